#include "OsDeclGraph.h"

#include "OsClock.h"
#include "OsDeclNodes.h"
#include "OsLog.h"
#include "OsObservableObject.h"
#include "OsTextLayout.h"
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

// Text laid out by the platform's text system. Sizes are rounded up to
// whole points, so that offering a text its own width lays it out the same.
OsDeclTextLayout declPangoText(std::string const& text, OsFont const& font, std::optional<OsFloat> maxWidth, std::optional<int> lineLimit,
    std::optional<OsFloat> maxHeight)
{
    OsDeclTextLayout result;
    if (text.empty())
        return result;
    auto limitWidth = (maxWidth && std::isfinite(*maxWidth)) ? std::optional<OsFloat>(std::max<OsFloat>(*maxWidth, 0)) : std::nullopt;
    OsFloat lineHeight = std::ceil(font.lineHeight());
    if (limitWidth && *limitWidth < 1) {
        // Asked for its minimum: nothing of the text shows but one line's height.
        result.size = { 0, lineHeight };
        result.lineCount = 1;
        result.truncated = true;
        result.firstBaseline = result.lastBaseline = font.ascender();
        return result;
    }
    double width = limitWidth ? double(*limitWidth) : INFINITY;
    OsTextLayout full(text, font, width, 0, OsLineBreakMode::ByWordWrapping);
    auto lines = full.lines();
    size_t allowed = lines.size();
    if (lineLimit && *lineLimit > 0)
        allowed = std::min<size_t>(allowed, size_t(*lineLimit));
    if (maxHeight && std::isfinite(*maxHeight)) {
        size_t fitting = 0;
        while (fitting < allowed && lines[fitting].rect.maxY() <= *maxHeight + 0.5)
            ++fitting;
        allowed = std::max<size_t>(1, fitting);
    }
    if (allowed == 0)
        return result;
    result.truncated = allowed < lines.size();
    OsSize size = full.size();
    if (result.truncated) {
        OsTextLayout shown(text, font, width, int64_t(allowed), OsLineBreakMode::ByTruncatingTail);
        size = shown.size();
        auto shownLines = shown.lines();
        result.firstBaseline = shown.firstBaseline();
        result.lastBaseline = shownLines.empty() ? result.firstBaseline : shownLines[std::min(allowed, shownLines.size()) - 1].baseline;
        // A truncated line fills the width with text and its ellipsis.
        if (limitWidth)
            size.width = *limitWidth;
    } else {
        result.firstBaseline = full.firstBaseline();
        result.lastBaseline = lines.back().baseline;
    }
    result.lineCount = int(allowed);
    result.size = { std::ceil(size.width - 1e-6), std::ceil(size.height - 1e-6) };
    if (limitWidth)
        result.size.width = std::min(result.size.width, std::max<OsFloat>(*limitWidth, 0));
    return result;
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

OsDeclTextLayout OsDeclMeasureText(std::string const& text, OsFont const& font, std::optional<OsFloat> maxWidth, std::optional<int> lineLimit,
    std::optional<OsFloat> maxHeight)
{
    if (auto const& measurer = declTextMeasurer())
        return measurer(text, font, maxWidth, lineLimit, maxHeight);
    return declPangoText(text, font, maxWidth, lineLimit, maxHeight);
}

OsFont OsDeclResolvedFont(OsDeclEnvironment const& environment)
{
    return environment.get(OsDeclEnvFont).resolved(environment.get(OsDeclEnvContentSizeCategory), environment.get(OsDeclEnvBoldText));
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

void OsDeclContext::noteRead(void const* key) const
{
    auto& keys = m_element.m_readKeys;
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
        keys.push_back(key);
}

void OsDeclContext::noteObjectRead(std::type_index type) const
{
    auto& types = m_element.m_readObjects;
    if (std::find(types.begin(), types.end(), type) == types.end())
        types.push_back(type);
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
    m_graph.elementDestroyed(*this);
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
        if (e->m_sizeCache.empty() && !e->m_placed && e->m_guideMemo.empty() && e != this)
            break;
        e->m_sizeCache.clear();
        e->m_guideMemo.clear();
        e->m_placed = false;
    }
}

bool OsDeclElement::subtreeSetsGuide(OsDeclAlignmentID const& guide)
{
    for (auto const& [id, sets] : m_guideMemo) {
        if (id == &guide)
            return sets;
    }
    bool sets = m_node->setsAlignmentGuide(guide);
    // Views built at layout time (geometry readers) keep their guides inside.
    for (size_t i = 0; !sets && !m_node->buildsChildrenInLayout() && i < m_children.size(); ++i)
        sets = m_children[i]->subtreeSetsGuide(guide);
    m_guideMemo.emplace_back(&guide, sets);
    return sets;
}

std::optional<OsFloat> OsDeclElement::explicitAlignment(OsDeclAlignmentID const& guide, OsSize size)
{
    if (!subtreeSetsGuide(guide))
        return std::nullopt;
    return m_node->explicitAlignment(*this, guide, size);
}

OsDeclViewDimensions OsDeclElement::dimensions(OsSize size)
{
    return { size.width, size.height, [this, size](OsDeclAlignmentID const& guide) { return explicitAlignment(guide, size); } };
}

void OsDeclElement::update(std::shared_ptr<OsDeclNode const> node, OsDeclEnvironment environment, bool force)
{
    auto previous = m_node;
    bool first = m_evaluationCount == 0;
    bool sameNode = previous && (previous == node || previous->isEqual(*node));
    bool sameEnvironment = environment == m_environment;
    m_node = std::move(node);
    std::optional<OsDeclEnvironment> previousEnvironment;
    if (!sameEnvironment) {
        previousEnvironment = std::move(m_environment);
        m_environment = std::move(environment);
    }
    if (first || force || m_dirty || !sameNode) {
        m_childEnvironment = m_environment;
        m_node->modifyEnvironment(m_childEnvironment);
        rebuild();
    } else if (!sameEnvironment) {
        m_childEnvironment = m_environment;
        m_node->modifyEnvironment(m_childEnvironment);
        // A body is built again only when something it read changed; its
        // children still see the new environment.
        bool isComponent = dynamic_cast<OsDeclComponent const*>(m_node.get()) != nullptr;
        if (!isComponent || readsChangedBetween(*previousEnvironment, m_environment)) {
            rebuild();
        } else {
            for (auto& child : m_children)
                child->update(child->m_node, m_childEnvironment, false);
            invalidateLayout();
        }
    }
    if (!first && previous && previous != m_node)
        m_node->didUpdate(*this, *previous);
}

bool OsDeclElement::readsChangedBetween(OsDeclEnvironment const& before, OsDeclEnvironment const& after) const
{
    for (auto const* key : m_readKeys) {
        if (!before.sameValue(key, after))
            return true;
    }
    for (auto const& type : m_readObjects) {
        if (!before.sameObject(type, after))
            return true;
    }
    return false;
}

void OsDeclElement::rebuild()
{
    ++m_evaluationCount;
    if (dynamic_cast<OsDeclComponent const*>(m_node.get()))
        m_graph.noteEvaluated(*this);
    m_observations.clear();
    m_readKeys.clear();
    m_readObjects.clear();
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
    m_guideMemo.clear();
}

namespace {

// The element that carries a view's transition: the view's own, or one
// reached through the modifiers wrapped around it.
OsDeclElement* declTransitionCarrier(OsDeclElement* e)
{
    for (; e; e = e->children().size() == 1 ? e->children().front().get() : nullptr) {
        if (e->node().transition())
            return e;
        if (!e->node().passesContainerAxis())
            return nullptr;
    }
    return nullptr;
}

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
    std::unordered_map<OsDeclElement const*, size_t> oldIndex;
    old.reserve(m_children.size());
    for (size_t i = 0; i < m_children.size(); ++i) {
        oldIndex[m_children[i].get()] = i;
        old.emplace(m_children[i]->m_identity, std::move(m_children[i]));
    }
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
            if (auto* carrier = declTransitionCarrier(element.get()))
                carrier->startTransition(false);
        }
        m_children.push_back(std::move(element));
    }
    for (auto& [identity, element] : old) {
        element->unmountTree();
        // A view leaving with a transition stays to be drawn until it is out.
        auto* carrier = declTransitionCarrier(element.get());
        if (carrier && carrier->startTransition(true)) {
            size_t index = oldIndex[element.get()];
            m_departing.push_back({ std::move(element), carrier, index });
            m_graph.noteDeparting(*this);
        }
    }
}

bool OsDeclElement::startTransition(bool removal)
{
    auto const* transition = m_node->transition();
    if (!transition)
        return false;
    auto animation = transition->animation ? transition->animation : m_graph.transactionAnimation();
    auto effects = removal ? transition->removal : transition->insertion;
    if (!animation || effects.empty() || !(animation->totalDuration() > 0))
        return false;
    if (m_environment.get(OsDeclEnvReduceMotion)) {
        // Without motion: whatever moved or scaled fades instead.
        bool fades = false;
        std::erase_if(effects, [&](OsDeclTransition::Effect const& e) {
            fades = fades || e.kind == OsDeclTransition::Effect::Kind::Opacity;
            return e.kind != OsDeclTransition::Effect::Kind::Opacity;
        });
        if (!fades)
            effects.push_back({ OsDeclTransition::Effect::Kind::Opacity });
    }
    m_transitionRun = TransitionRun { std::move(effects), removal, OsClock::unixNow(), *animation };
    return true;
}

OsDeclTransitionState OsDeclElement::transitionState() const
{
    if (!m_transitionRun)
        return {};
    auto const& run = *m_transitionRun;
    double elapsed = OsClock::unixNow() - run.start;
    bool done = elapsed >= run.animation.totalDuration();
    if (done && !run.removal)
        return {};
    double progress = done ? 1 : run.animation.progressAt(elapsed);
    double amount = run.removal ? progress : 1 - progress;
    bool rtl = m_environment.get(OsDeclEnvLayoutDirection) == OsDeclLayoutDirection::RightToLeft;
    return OsDeclTransitionStateAt(run.effects, amount, m_frame.size, rtl);
}

bool OsDeclElement::isTransitioning() const
{
    return m_transitionRun && OsClock::unixNow() - m_transitionRun->start < m_transitionRun->animation.totalDuration();
}

bool OsDeclElement::purgeDeparted()
{
    std::erase_if(m_departing, [](Departing const& d) { return !d.carrier->isTransitioning(); });
    return !m_departing.empty();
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

std::optional<OsDeclAnimation> OsDeclElement::frameAnimation() const
{
    if (m_animation && OsClock::unixNow() - m_animation->start < m_animation->animation.totalDuration())
        return m_animation->animation;
    return std::nullopt;
}

bool OsDeclElement::isAnimating() const
{
    return (m_animation && OsClock::unixNow() - m_animation->start < m_animation->animation.totalDuration()) || isTransitioning()
        || m_node->isAnimatingAppearance(const_cast<OsDeclElement&>(*this));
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
    // Elements tell the graph when they go; let them while it is whole.
    m_root.reset();
}

void OsDeclGraph::noteDeparting(OsDeclElement& parent)
{
    if (std::find(m_withDeparting.begin(), m_withDeparting.end(), &parent) == m_withDeparting.end())
        m_withDeparting.push_back(&parent);
}

void OsDeclGraph::setRoot(OsDeclView root)
{
    if (auto transaction = declCurrentTransaction())
        m_pendingTransaction = transaction;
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
        m_pendingTransaction = animation;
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
    // Views whose removal ended go now (dropping one may drop others).
    auto parents = m_withDeparting;
    for (auto* parent : parents) {
        if (std::find(m_withDeparting.begin(), m_withDeparting.end(), parent) != m_withDeparting.end() && !parent->purgeDeparted())
            std::erase(m_withDeparting, parent);
    }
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
    m_pendingTransaction.reset();
    // Geometry readers build their content while being placed, so the sizes
    // and frames it reports up are gathered again now; observers hear of a
    // change after the layout, as they do after an update.
    m_root->collectPreferences();
    while (!m_afterUpdate.empty()) {
        auto callbacks = std::move(m_afterUpdate);
        m_afterUpdate.clear();
        for (auto& callback : callbacks)
            callback();
    }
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
