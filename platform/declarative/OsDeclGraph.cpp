#include "OsDeclGraph.h"

#include "OsClock.h"
#include "OsDeclNodes.h"
#include "OsLog.h"
#include "OsObservableObject.h"
#include "OsAnyCancellable.h"

#include <algorithm>
#include <unordered_map>

namespace {

OsLog const& declLog()
{
    static auto* log = new OsLog("com.kestrane.folira.platform", "Declarative");
    return *log;
}

// The animation of the transaction being made (withAnimation), if any.
std::optional<OsDeclAnimation>& declCurrentTransaction()
{
    static std::optional<OsDeclAnimation> transaction;
    return transaction;
}

OsDeclTextMeasurer& declTextMeasurer()
{
    static OsDeclTextMeasurer measurer;
    return measurer;
}

size_t declCodePoints(std::string_view text)
{
    size_t n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

// Until a real text system is installed: fixed advances per character by
// weight, and greedy wrapping at spaces. Deterministic, so layouts can be
// checked exactly.
OsDeclTextLayout declEstimateText(std::string const& text, OsDeclFont const& font, std::string const& category,
    std::optional<OsFloat> maxWidth, std::optional<int> lineLimit, std::optional<OsFloat> maxHeight)
{
    OsFloat size = font.resolvedPointSize(category);
    OsFloat advance = size * (font.weight >= OsDeclFontWeight::Semibold ? 0.55 : 0.5);
    OsFloat lineHeight = std::ceil(size * 1.2);
    OsDeclTextLayout layout;
    if (text.empty())
        return layout;

    std::vector<OsFloat> lines;
    OsFloat current = 0;
    size_t start = 0;
    auto limitWidth = (maxWidth && std::isfinite(*maxWidth)) ? std::optional<OsFloat>(std::max<OsFloat>(*maxWidth, 0)) : std::nullopt;
    while (start <= text.size()) {
        size_t end = text.find_first_of(" \n", start);
        std::string_view word(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        OsFloat wordWidth = declCodePoints(word) * advance;
        OsFloat withSpace = current > 0 ? current + advance + wordWidth : wordWidth;
        if (limitWidth && current > 0 && withSpace > *limitWidth) {
            lines.push_back(current);
            current = wordWidth;
        } else {
            current = withSpace;
        }
        if (end == std::string::npos)
            break;
        if (text[end] == '\n') {
            lines.push_back(current);
            current = 0;
        }
        start = end + 1;
    }
    lines.push_back(current);

    size_t allowed = lines.size();
    if (lineLimit && *lineLimit > 0)
        allowed = std::min<size_t>(allowed, size_t(*lineLimit));
    if (maxHeight && std::isfinite(*maxHeight))
        allowed = std::min<size_t>(allowed, std::max<size_t>(1, size_t(std::floor(*maxHeight / lineHeight))));
    layout.truncated = allowed < lines.size();
    OsFloat width = 0;
    for (size_t i = 0; i < allowed; ++i)
        width = std::max(width, lines[i]);
    // A truncated line is filled up to the width with text and an ellipsis.
    if (limitWidth && (width > *limitWidth || layout.truncated)) {
        width = *limitWidth;
        layout.truncated = true;
    }
    layout.lineCount = int(allowed);
    layout.size = { std::ceil(width), lineHeight * OsFloat(allowed) };
    return layout;
}

size_t declDepth(OsDeclElement const* e)
{
    size_t depth = 0;
    for (; e; e = e->parent())
        ++depth;
    return depth;
}

} // namespace

void OsDeclSetTextMeasurer(OsDeclTextMeasurer measurer)
{
    declTextMeasurer() = std::move(measurer);
}

OsDeclTextLayout OsDeclMeasureText(std::string const& text, OsDeclFont const& font, std::string const& category,
    std::optional<OsFloat> maxWidth, std::optional<int> lineLimit, std::optional<OsFloat> maxHeight)
{
    if (auto const& measurer = declTextMeasurer())
        return measurer(text, font, category, maxWidth, lineLimit, maxHeight);
    return declEstimateText(text, font, category, maxWidth, lineLimit, maxHeight);
}

void OsDeclWithAnimation(std::optional<OsDeclAnimation> animation, std::function<void()> const& block)
{
    auto previous = declCurrentTransaction();
    declCurrentTransaction() = animation;
    block();
    declCurrentTransaction() = previous;
}

// ---- preferences -------------------------------------------------------------

void OsDeclPreferences::merge(OsDeclPreferences const& next)
{
    for (auto const& [key, entry] : next.values) {
        auto it = values.find(key);
        if (it == values.end()) {
            Entry combined { entry.defaultValue, entry.defaultValue, entry.reduce };
            if (combined.reduce && combined.value)
                combined.reduce(combined.value, entry.value);
            else
                combined.value = entry.value;
            values.emplace(key, std::move(combined));
        } else if (it->second.reduce) {
            it->second.reduce(it->second.value, entry.value);
        }
    }
}

// ---- state and context -------------------------------------------------------

void OsDeclStateSlot::changed()
{
    if (owner)
        owner->invalidate();
}

OsDeclStateSlot* OsDeclContext::slotAt(size_t index)
{
    return index < m_element.m_stateSlots.size() ? m_element.m_stateSlots[index].get() : nullptr;
}

void OsDeclContext::addSlot(std::shared_ptr<OsDeclStateSlot> slot)
{
    slot->owner = &m_element;
    size_t index = m_nextSlot - 1;
    if (index < m_element.m_stateSlots.size()) {
        // A slot of another type at this position: the body changed the
        // order of its states, which starts that state over.
        declLog().error("State {} of {} changed its type; it starts over", uint64_t(index), m_element.node().kindName());
        m_element.m_stateSlots[index]->owner = nullptr;
        m_element.m_stateSlots[index] = std::move(slot);
    } else {
        m_element.m_stateSlots.push_back(std::move(slot));
    }
}

OsDeclEnvironment const& OsDeclContext::env() const
{
    return m_element.environment();
}

void OsDeclContext::missingObject(char const* typeName) const
{
    OS_FATAL(std::string("No environment object of type ") + typeName + " for " + m_element.node().kindName()
        + ": a view above it must supply one with environmentObject");
}

void OsDeclContext::observe(OsObservableObject const& object)
{
    OsDeclElement* element = &m_element;
    auto alive = std::make_shared<bool>(true);
    auto cancellable = std::make_shared<OsAnyCancellable>(object.objectWillChange().sink([element, weakAlive = std::weak_ptr<bool>(alive)](OsVoid) {
        if (auto a = weakAlive.lock(); a && *a)
            element->invalidate();
    }));
    m_element.m_observations.push_back(alive);
    m_element.m_observations.push_back(cancellable);
}

// ---- elements ------------------------------------------------------------------

OsDeclElement::OsDeclElement(OsDeclGraph& graph, OsDeclElement* parent, std::shared_ptr<OsDeclNode const> node, std::string identity)
    : m_graph(graph)
    , m_parent(parent)
    , m_node(std::move(node))
    , m_identity(std::move(identity))
{
}

OsDeclElement::~OsDeclElement()
{
    for (auto& slot : m_stateSlots)
        slot->owner = nullptr;
}

void OsDeclElement::invalidate()
{
    if (m_dirty)
        return;
    m_dirty = true;
    m_graph.elementInvalidated(*this);
}

void OsDeclElement::invalidateLayout()
{
    for (OsDeclElement* e = this; e; e = e->m_parent) {
        if (e->m_sizeCache.empty() && !e->m_placed && e != this)
            break;
        e->m_sizeCache.clear();
        e->m_placed = false;
    }
}

void OsDeclElement::update(std::shared_ptr<OsDeclNode const> node, OsDeclEnvironment environment, bool force)
{
    auto previous = m_node;
    bool first = m_evaluationCount == 0;
    bool sameNode = previous && (previous == node || previous->isEqual(*node));
    bool sameEnvironment = environment == m_environment;
    m_node = std::move(node);
    if (!sameEnvironment)
        m_environment = std::move(environment);
    if (first || force || m_dirty || !sameNode || !sameEnvironment) {
        m_childEnvironment = m_environment;
        m_node->modifyEnvironment(m_childEnvironment);
        rebuild();
    }
    if (!first && previous && previous != m_node)
        m_node->didUpdate(*this, *previous);
}

void OsDeclElement::rebuild()
{
    ++m_evaluationCount;
    if (dynamic_cast<OsDeclComponent const*>(m_node.get()))
        m_graph.noteEvaluated(*this);
    m_observations.clear();
    OsDeclViews children;
    if (!m_node->buildsChildrenInLayout())
        m_node->makeChildren(*this, children);
    else
        for (auto const& child : m_children)
            children.push_back(OsDeclView(child->nodePointer()));
    m_dirty = false;
    reconcile(std::move(children));
    invalidateLayout();
}

void OsDeclElement::rebuildChildrenInLayout(OsDeclViews views)
{
    reconcile(std::move(views));
    m_sizeCache.clear();
}

namespace {

void declSplice(OsDeclViews const& in, OsDeclViews& out)
{
    for (auto const& view : in) {
        if (auto* group = dynamic_cast<OsDeclGroupNode const*>(view.node().get()))
            declSplice(group->views, out);
        else
            out.push_back(view);
    }
}

} // namespace

void OsDeclElement::reconcile(OsDeclViews declared)
{
    OsDeclViews views;
    views.reserve(declared.size());
    declSplice(declared, views);

    std::unordered_map<std::string, std::unique_ptr<OsDeclElement>> old;
    old.reserve(m_children.size());
    for (auto& child : m_children)
        old.emplace(child->m_identity, std::move(child));
    m_children.clear();
    m_children.reserve(views.size());

    auto axis = m_node->childAxis();
    bool passAxis = m_node->passesContainerAxis();
    for (size_t i = 0; i < views.size(); ++i) {
        auto const& node = views[i].node();
        auto explicitID = node->explicitIdentifier();
        std::string identity = explicitID ? "#" + *explicitID : std::to_string(i) + ":" + node->kindName();
        std::unique_ptr<OsDeclElement> element;
        if (auto it = old.find(identity); it != old.end()) {
            element = std::move(it->second);
            old.erase(it);
            element->setContainerAxis(passAxis ? m_containerAxis : axis);
            element->update(node, m_childEnvironment, false);
        } else {
            element = std::make_unique<OsDeclElement>(m_graph, this, node, identity);
            element->setContainerAxis(passAxis ? m_containerAxis : axis);
            element->update(node, m_childEnvironment, true);
            element->mountTree();
        }
        m_children.push_back(std::move(element));
    }
    for (auto& [identity, element] : old)
        element->unmountTree();
}

void OsDeclElement::mountTree()
{
    if (m_mounted)
        return;
    m_mounted = true;
    OsDeclElement* self = this;
    auto node = m_node;
    // Appear callbacks run after the update, when the whole tree is built.
    m_graph.enqueueAfterUpdate([self, node, alive = std::weak_ptr<bool>(aliveFlag())] {
        if (alive.lock())
            node->didMount(*self);
    });
}

std::shared_ptr<bool> const& OsDeclElement::aliveFlag()
{
    if (!m_alive)
        m_alive = std::make_shared<bool>(true);
    return m_alive;
}

void OsDeclElement::unmountTree()
{
    for (auto& child : m_children)
        child->unmountTree();
    if (m_mounted)
        m_node->willUnmount(*this);
    m_mounted = false;
    for (auto& slot : m_stateSlots)
        slot->owner = nullptr;
    m_observations.clear();
    m_alive.reset();
    m_graph.elementRemoved(*this);
}

void OsDeclElement::collectPreferences()
{
    OsDeclPreferences preferences;
    for (auto& child : m_children) {
        child->collectPreferences();
        preferences.merge(child->m_preferences);
    }
    m_node->applyPreferences(*this, preferences);
    m_preferences = std::move(preferences);
    m_node->preferencesDidSettle(*this);
}

OsSize OsDeclElement::sizeThatFits(OsDeclProposedSize proposal)
{
    auto key = std::make_pair(proposal.width, proposal.height);
    if (auto it = m_sizeCache.find(key); it != m_sizeCache.end())
        return it->second;
    m_graph.noteMeasured();
    OsSize size = m_node->sizeThatFits(*this, proposal);
    if (!std::isfinite(size.width) && !(proposal.width && std::isinf(*proposal.width)))
        size.width = 0;
    if (!std::isfinite(size.height) && !(proposal.height && std::isinf(*proposal.height)))
        size.height = 0;
    m_sizeCache.emplace(key, size);
    return size;
}

void OsDeclElement::place(OsRect frame)
{
    if (!OsRectIsFinite(frame))
        frame = OsRect(std::isfinite(frame.origin.x) ? frame.origin.x : 0, std::isfinite(frame.origin.y) ? frame.origin.y : 0,
            std::isfinite(frame.size.width) ? frame.size.width : 0, std::isfinite(frame.size.height) ? frame.size.height : 0);
    if (m_placed && frame == m_frame)
        return;
    auto animation = m_graph.placementAnimation();
    if (animation && m_frameWasSet && !(frame == m_frame))
        m_animation = OsDeclFrameAnimation { presentedFrame(), frame, OsClock::unixNow(), *animation };
    m_frame = frame;
    m_frameWasSet = true;
    m_placed = true;
    m_node->placeChildren(*this, frame);
}

OsRect OsDeclElement::presentedFrame() const
{
    if (!m_animation)
        return m_frame;
    double elapsed = OsClock::unixNow() - m_animation->start;
    if (elapsed >= m_animation->animation.totalDuration())
        return m_frame;
    double p = m_animation->animation.progressAt(elapsed);
    auto lerp = [p](OsFloat a, OsFloat b) { return a + (b - a) * p; };
    auto const& a = m_animation->from;
    auto const& b = m_animation->to;
    return { lerp(a.origin.x, b.origin.x), lerp(a.origin.y, b.origin.y), lerp(a.size.width, b.size.width), lerp(a.size.height, b.size.height) };
}

bool OsDeclElement::isAnimating() const
{
    return m_animation && OsClock::unixNow() - m_animation->start < m_animation->animation.totalDuration();
}

OsDeclElement* OsDeclElement::find(std::function<bool(OsDeclElement&)> const& match)
{
    if (match(*this))
        return this;
    for (auto& child : m_children) {
        if (auto* found = child->find(match))
            return found;
    }
    return nullptr;
}

void OsDeclElement::forEach(std::function<void(OsDeclElement&)> const& visit)
{
    visit(*this);
    for (auto& child : m_children)
        child->forEach(visit);
}

void OsDeclElement::dump(std::string& out, int depth) const
{
    out.append(size_t(depth) * 2, ' ');
    out += m_node->kindName();
    out += " " + OsStringFromRect(m_frame);
    m_node->appendDump(const_cast<OsDeclElement&>(*this), out);
    out += "\n";
    for (auto const& child : m_children)
        child->dump(out, depth + 1);
}

// ---- graph -----------------------------------------------------------------------

std::shared_ptr<OsDeclGraph> OsDeclGraph::create(OsDeclView root, OsDeclEnvironment environment)
{
    return std::shared_ptr<OsDeclGraph>(new OsDeclGraph(std::move(root), std::move(environment)));
}

OsDeclGraph::OsDeclGraph(OsDeclView root, OsDeclEnvironment environment)
    : m_rootView(std::move(root))
    , m_environment(std::move(environment))
{
}

OsDeclGraph::~OsDeclGraph()
{
    if (m_root)
        m_root->unmountTree();
    m_afterUpdate.clear();
}

void OsDeclGraph::setRoot(OsDeclView root)
{
    m_rootView = std::move(root);
    m_rootChanged = true;
    requestUpdate();
}

void OsDeclGraph::setEnvironment(OsDeclEnvironment environment)
{
    if (environment == m_environment)
        return;
    m_environment = std::move(environment);
    m_rootChanged = true;
    requestUpdate();
}

bool OsDeclGraph::needsUpdate() const
{
    return m_rootChanged || !m_dirty.empty();
}

void OsDeclGraph::requestUpdate()
{
    if (m_handlerCalled || m_updating)
        return;
    m_handlerCalled = true;
    if (m_needsUpdateHandler)
        m_needsUpdateHandler();
}

void OsDeclGraph::elementInvalidated(OsDeclElement& element)
{
    m_dirty.push_back(&element);
    if (auto animation = declCurrentTransaction()) {
        if (!element.environment().get(OsDeclEnvReduceMotion))
            m_pendingAnimation = animation;
    }
    requestUpdate();
}

void OsDeclGraph::elementRemoved(OsDeclElement& element)
{
    std::erase(m_dirty, &element);
    std::erase(m_lastEvaluated, &element);
}

std::optional<OsDeclAnimation> OsDeclGraph::currentAnimation() const
{
    return declCurrentTransaction();
}

void OsDeclGraph::update()
{
    if (m_updating)
        return;
    m_updating = true;
    m_handlerCalled = false;
    m_lastEvaluated.clear();
    for (int round = 0; round < 64 && needsUpdate(); ++round) {
        if (m_rootChanged || !m_root) {
            m_rootChanged = false;
            // A root of another kind is a new view, as a child would be.
            if (m_root && m_root->node().kindName() != m_rootView.node()->kindName()) {
                m_root->unmountTree();
                m_root.reset();
            }
            if (!m_root) {
                m_root = std::make_unique<OsDeclElement>(*this, nullptr, m_rootView.node(), "root");
                m_root->update(m_rootView.node(), m_environment, true);
                m_root->mountTree();
            } else {
                m_root->update(m_rootView.node(), m_environment, false);
            }
        }
        while (!m_dirty.empty()) {
            auto dirty = std::move(m_dirty);
            m_dirty.clear();
            std::sort(dirty.begin(), dirty.end(), [](auto* a, auto* b) { return declDepth(a) < declDepth(b); });
            for (auto* element : dirty) {
                // Removed elements left the list; ancestors rebuilt first
                // may have made this one clean already.
                if (std::find(m_dirty.begin(), m_dirty.end(), element) != m_dirty.end())
                    continue;
                if (element->m_dirty && element->m_mounted)
                    element->update(element->m_node, element->m_environment, true);
            }
        }
        m_root->collectPreferences();
        // Callbacks may queue more (an appearing view starts its task).
        while (!m_afterUpdate.empty()) {
            auto callbacks = std::move(m_afterUpdate);
            m_afterUpdate.clear();
            for (auto& callback : callbacks)
                callback();
        }
        if (round == 63 && needsUpdate())
            declLog().fault("Declarative views keep changing state on every update; stopping after 64 rounds");
    }
    m_updating = false;
}

void OsDeclGraph::layout(OsSize size)
{
    if (needsUpdate() || !m_root)
        update();
    m_lastMeasureCount = 0;
    if (!(size == m_size))
        m_root->invalidateLayout();
    m_size = size;
    auto proposal = OsDeclProposedSize::of(size);
    OsSize wanted = m_root->sizeThatFits(proposal);
    // The root is centred in the space, as a window centres its content.
    OsRect frame { (size.width - wanted.width) / 2, (size.height - wanted.height) / 2, wanted.width, wanted.height };
    m_placementAnimation = m_pendingAnimation;
    m_root->place(frame);
    m_placementAnimation.reset();
    m_pendingAnimation.reset();
}

OsSize OsDeclGraph::sizeThatFits(OsDeclProposedSize proposal)
{
    if (needsUpdate() || !m_root)
        update();
    return m_root->sizeThatFits(proposal);
}

std::string OsDeclGraph::dump() const
{
    std::string out;
    if (m_root)
        m_root->dump(out, 0);
    return out;
}
