#include "OsView.h"

#include "OsAppearance.h"

#include "OsDispatch.h"
#include "OsImageView.h"
#include "OsContextMenuInteraction.h"
#include "OsGestureRecognizer.h"
#include "OsLayoutEngine.h"
#include "OsViewAnimation.h"
#include "OsViewBoundsObservation.h"
#include "OsLog.h"
#include "OsRenderer.h"
#include "OsScreen.h"
#include "OsWindowScene.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace OsViewDetail {
static OsLog const& log()
{
    static OsLog log("com.kestrane.platform", "UI");
    return log;
}

static bool& animationsEnabled()
{
    static bool enabled = true;
    return enabled;
}

// Distributes the change of the container's length over the flexible parts
// of one axis (leading margin, length, trailing margin) in proportion to
// their current sizes, or evenly when they are all zero.
static void resizeAxis(double& origin, double& length, double oldContainer, double newContainer, bool flexibleLeading,
    bool flexibleLength, bool flexibleTrailing)
{
    double delta = newContainer - oldContainer;
    if (delta == 0 || !(flexibleLeading || flexibleLength || flexibleTrailing))
        return;
    double leading = origin;
    double trailing = oldContainer - origin - length;
    double total = (flexibleLeading ? leading : 0) + (flexibleLength ? length : 0) + (flexibleTrailing ? trailing : 0);
    int count = int(flexibleLeading) + int(flexibleLength) + int(flexibleTrailing);
    auto share = [&](bool flexible, double part) {
        if (!flexible)
            return 0.0;
        if (total > 0)
            return delta * (part / total);
        return delta / count;
    };
    double leadingDelta = share(flexibleLeading, leading);
    double lengthDelta = share(flexibleLength, length);
    origin += leadingDelta;
    length = std::max(0.0, length + lengthDelta);
}
} // namespace OsViewDetail

std::shared_ptr<OsView> OsView::create(OsRect frame)
{
    return std::shared_ptr<OsView>(new OsView(frame));
}

OsView::OsView(OsRect frame)
    : m_frame(frame)
    , m_bounds(OsRect({ 0, 0 }, frame.size))
    , m_layer(OsLayer::create())
{
    m_layer->m_view = this;
}

OsView::~OsView()
{
    m_layer->m_view = nullptr;
    OsViewBoundsObservationDetail::viewDestroyed(this);
    OsViewAnimator::forgetView(this);
    OsLayoutEngine::shared().itemDestroyed(this);
    for (auto& subview : m_subviews)
        subview->m_superview = nullptr;
}

void OsView::setFrame(OsRect frame)
{
    OsRenderer::noteDisplayChanged();
    if (OsViewAnimator::isRecording())
        recordAnimatedRect("frame", m_frame, frame);
    // Layout passes set every frame again; an unchanged one must not schedule
    // another pass, or the main queue never idles and lower-priority work
    // (the web engine's replies among it) starves.
    if (m_frame == frame)
        return;
    OsSize oldSize = m_bounds.size;
    OsRect oldBounds = m_bounds;
    m_frame = frame;
    m_bounds.size = frame.size;
    if (!(oldSize == frame.size)) {
        resizeSubviews(oldSize);
        setNeedsLayout();
        if (m_superview)
            m_superview->setNeedsLayout();
    }
    geometryChangedForLayout(!(oldSize == frame.size));
    if (!(oldSize == frame.size))
        OsViewBoundsObservationDetail::boundsChanged(*this, oldBounds);
}

void OsView::setBounds(OsRect bounds)
{
    OsRenderer::noteDisplayChanged();
    if (OsViewAnimator::isRecording()) {
        recordAnimatedRect("bounds", m_bounds, bounds);
        OsPoint c = center();
        recordAnimatedRect("frame", m_frame, OsRect(c.x - bounds.size.width / 2, c.y - bounds.size.height / 2, bounds.size.width, bounds.size.height));
    }
    OsSize oldSize = m_bounds.size;
    OsRect oldBounds = m_bounds;
    OsPoint center = this->center();
    m_bounds = bounds;
    m_frame.size = bounds.size;
    m_frame.origin = { center.x - bounds.size.width / 2, center.y - bounds.size.height / 2 };
    if (!(oldSize == bounds.size)) {
        resizeSubviews(oldSize);
        setNeedsLayout();
    }
    geometryChangedForLayout(!(oldSize == bounds.size));
    if (!(oldBounds == bounds))
        OsViewBoundsObservationDetail::boundsChanged(*this, oldBounds);
}

OsPoint OsView::center() const
{
    return { m_frame.origin.x + m_frame.size.width / 2, m_frame.origin.y + m_frame.size.height / 2 };
}

void OsView::setCenter(OsPoint center)
{
    OsRenderer::noteDisplayChanged();
    struct Notify {
        OsView& view;
        ~Notify() { view.geometryChangedForLayout(false); }
    } notify { *this };
    if (OsViewAnimator::isRecording())
        recordAnimatedRect("frame", m_frame, OsRect(center.x - m_frame.size.width / 2, center.y - m_frame.size.height / 2, m_frame.size.width, m_frame.size.height));
    m_frame.origin = { center.x - m_frame.size.width / 2, center.y - m_frame.size.height / 2 };
}

void OsView::resizeSubviews(OsSize oldSize)
{
    if (!m_autoresizesSubviews)
        return;
    for (auto& subview : m_subviews) {
        OsViewAutoresizing mask = subview->m_autoresizingMask;
        if (mask == OsViewAutoresizingNone)
            continue;
        OsRect frame = subview->m_frame;
        OsViewDetail::resizeAxis(frame.origin.x, frame.size.width, oldSize.width, m_bounds.size.width,
            mask & OsViewAutoresizingFlexibleLeftMargin, mask & OsViewAutoresizingFlexibleWidth,
            mask & OsViewAutoresizingFlexibleRightMargin);
        OsViewDetail::resizeAxis(frame.origin.y, frame.size.height, oldSize.height, m_bounds.size.height,
            mask & OsViewAutoresizingFlexibleTopMargin, mask & OsViewAutoresizingFlexibleHeight,
            mask & OsViewAutoresizingFlexibleBottomMargin);
        subview->setFrame(frame);
    }
}

std::shared_ptr<OsView> OsView::superview() const
{
    return m_superview ? m_superview->sharedAs<OsView>() : nullptr;
}

void OsView::replaceSlotSubview(std::shared_ptr<OsView>& slot, std::shared_ptr<OsView> view, bool atBack)
{
    if (slot)
        slot->removeFromSuperview();
    slot = std::move(view);
    if (!slot)
        return;
    if (atBack)
        insertSubviewAtIndex(slot, 0);
    else
        addSubview(slot);
}

OsView* OsView::rootAncestor() const
{
    auto* view = const_cast<OsView*>(this);
    while (view->m_superview)
        view = view->m_superview;
    return view;
}

std::shared_ptr<OsWindow> OsView::window() const
{
    auto* window = dynamic_cast<OsWindow*>(rootAncestor());
    return window ? window->sharedAs<OsWindow>() : nullptr;
}

bool OsView::isInVisibleWindow() const
{
    auto* window = dynamic_cast<OsWindow*>(rootAncestor());
    return window && !window->isHidden();
}

bool OsView::isDescendantOfView(OsView const* ancestor) const
{
    for (auto* view = this; view; view = view->m_superview) {
        if (view == ancestor)
            return true;
    }
    return false;
}

void OsView::addSubview(std::shared_ptr<OsView> const& view)
{
    if (view)
        moveSubview(view, m_subviews.size() - (view->m_superview == this ? 1 : 0));
}

void OsView::insertSubviewAtIndex(std::shared_ptr<OsView> const& view, size_t index)
{
    if (view)
        moveSubview(view, index);
}

void OsView::insertSubviewAboveSubview(std::shared_ptr<OsView> const& view, std::shared_ptr<OsView> const& sibling)
{
    if (!view)
        return;
    auto found = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    if (found == m_subviews.end())
        return addSubview(view);
    size_t index = size_t(found - m_subviews.begin()) + 1;
    if (view->m_superview == this) {
        auto current = std::find(m_subviews.begin(), m_subviews.end(), view);
        if (size_t(current - m_subviews.begin()) < index)
            --index;
    }
    moveSubview(view, index);
}

void OsView::insertSubviewBelowSubview(std::shared_ptr<OsView> const& view, std::shared_ptr<OsView> const& sibling)
{
    if (!view)
        return;
    auto found = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    if (found == m_subviews.end())
        return addSubview(view);
    size_t index = size_t(found - m_subviews.begin());
    if (view->m_superview == this) {
        auto current = std::find(m_subviews.begin(), m_subviews.end(), view);
        if (size_t(current - m_subviews.begin()) < index)
            --index;
    }
    moveSubview(view, index);
}

void OsView::bringSubviewToFront(std::shared_ptr<OsView> const& view)
{
    if (view && view->m_superview == this)
        moveSubview(view, m_subviews.size() - 1);
}

void OsView::sendSubviewToBack(std::shared_ptr<OsView> const& view)
{
    if (view && view->m_superview == this)
        moveSubview(view, 0);
}

void OsView::detachSubview(OsView& view)
{
    auto found = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto const& v) { return v.get() == &view; });
    if (found != m_subviews.end())
        m_subviews.erase(found);
    view.m_superview = nullptr;
}

void OsView::moveSubview(std::shared_ptr<OsView> const& view, size_t index)
{
    OS_ASSERT_MAIN_THREAD();
    OsRenderer::noteDisplayChanged();
    if (isDescendantOfView(view.get())) {
        OsViewDetail::log().error("Refusing to add {} as a subview of itself or of one of its descendants",
            OsPublic(view->className()));
        return;
    }
    if (view->m_superview == this) {
        // A move within the same superview: no tree callbacks.
        auto current = std::find(m_subviews.begin(), m_subviews.end(), view);
        auto keep = *current;
        m_subviews.erase(current);
        m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), keep);
        return;
    }

    auto keepAlive = view; // the old superview may hold the last reference
    if (view->m_superview)
        OsLayoutEngine::shared().detachSubtree(*view);
    OsWindow* oldWindow = dynamic_cast<OsWindow*>(view->rootAncestor());
    OsWindow* newWindow = dynamic_cast<OsWindow*>(rootAncestor());
    bool wasVisible = view->isInVisibleWindow();
    bool willBeVisible = isInVisibleWindow();

    if (wasVisible != willBeVisible)
        view->forEachOwnedViewController([&](OsViewController& vc) { vc.beginAppearanceTransition(willBeVisible, false); });
    if (oldWindow != newWindow)
        view->notifyWillMoveToWindow(newWindow);
    view->willMoveToSuperview(this);
    if (auto* oldSuperview = view->m_superview) {
        oldSuperview->willRemoveSubview(*view);
        oldSuperview->detachSubview(*view);
        oldSuperview->setNeedsLayout();
    }
    m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), view);
    view->m_superview = this;
    OsLayoutEngine::shared().attachedToSuperview(*view);
    view->didMoveToSuperview();
    didAddSubview(*view);
    if (oldWindow != newWindow)
        view->notifyDidMoveToWindow();
    if (wasVisible != willBeVisible)
        view->forEachOwnedViewController([](OsViewController& vc) { vc.endAppearanceTransition(); });
    setNeedsLayout();
    if (view->m_needsLayout)
        view->setNeedsLayout();
}

void OsView::removeFromSuperview()
{
    OS_ASSERT_MAIN_THREAD();
    OsRenderer::noteDisplayChanged();
    auto* superview = m_superview;
    if (!superview)
        return;
    auto keepAlive = sharedAs<OsView>();
    OsLayoutEngine::shared().detachSubtree(*this);
    OsWindow* oldWindow = dynamic_cast<OsWindow*>(rootAncestor());
    bool wasVisible = isInVisibleWindow();
    if (wasVisible)
        forEachOwnedViewController([](OsViewController& vc) { vc.beginAppearanceTransition(false, false); });
    if (oldWindow)
        notifyWillMoveToWindow(nullptr);
    willMoveToSuperview(nullptr);
    superview->willRemoveSubview(*this);
    superview->detachSubview(*this);
    didMoveToSuperview();
    if (oldWindow)
        notifyDidMoveToWindow();
    if (wasVisible)
        forEachOwnedViewController([](OsViewController& vc) { vc.endAppearanceTransition(); });
    superview->setNeedsLayout();
}

void OsView::notifyWillMoveToWindow(OsWindow* window)
{
    willMoveToWindow(window);
    for (auto& subview : std::vector<std::shared_ptr<OsView>>(m_subviews))
        subview->notifyWillMoveToWindow(window);
}

void OsView::notifyDidMoveToWindow()
{
    // A gesture under way ends (cancelled) when its view leaves the window,
    // so that its actions still run exactly once to the end.
    if (!window()) {
        OsViewAnimator::removeAllAnimations(*this);
        for (auto& recognizer : std::vector<std::shared_ptr<OsGestureRecognizer>>(m_gestureRecognizers))
            recognizer->detachFromView(), recognizer->attachToView(sharedAs<OsView>());
    } else {
        OsAppearance::applyToView(*this);
    }
    didMoveToWindow();
    for (auto& subview : std::vector<std::shared_ptr<OsView>>(m_subviews))
        subview->notifyDidMoveToWindow();
}

void OsView::forEachOwnedViewController(std::function<void(OsViewController&)> const& body)
{
    std::vector<std::shared_ptr<OsViewController>> controllers;
    std::function<void(OsView&)> collect = [&](OsView& view) {
        if (auto vc = view.m_viewController.lock())
            controllers.push_back(vc);
        for (auto& subview : view.m_subviews)
            collect(*subview);
    };
    collect(*this);
    for (auto& vc : controllers)
        body(*vc);
}

std::shared_ptr<OsView> OsView::viewWithTag(int64_t tag)
{
    if (m_tag == tag)
        return sharedAs<OsView>();
    for (auto& subview : m_subviews) {
        if (auto found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

void OsView::setHidden(bool hidden)
{
    bool changed = hidden != m_hidden;
    m_hidden = hidden;
    if (changed && m_superview)
        m_superview->subviewLayoutInputsDidChange(*this);
    OsRenderer::noteDisplayChanged();
}

void OsView::setAlpha(double alpha)
{
    OsRenderer::noteDisplayChanged();
    double value = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
    if (OsViewAnimator::isRecording() && value != m_alpha) {
        std::weak_ptr<OsView> weak = sharedAs<OsView>();
        OsViewAnimator::recordChange(*this, "alpha", m_alpha, value, [weak](OsAnimatableValue const& v) {
            if (auto view = weak.lock(); view && std::holds_alternative<double>(v))
                view->m_alpha = std::get<double>(v);
        });
    }
    m_alpha = value;
}

bool OsView::accessibilityActivate()
{
    if (m_tapActions.empty())
        return false;
    auto keepAlive = sharedAs<OsView>();
    auto actions = m_tapActions;
    for (auto& action : actions)
        action.second();
    return true;
}

uint64_t OsView::addTapAction(std::function<void()> action)
{
    uint64_t token = m_nextTapToken++;
    m_tapActions.emplace_back(token, std::move(action));
    return token;
}

void OsView::removeTapAction(uint64_t token)
{
    std::erase_if(m_tapActions, [&](auto const& entry) { return entry.first == token; });
}

void OsView::setNeedsLayout()
{
    m_needsLayout = true;
    if (auto* window = dynamic_cast<OsWindow*>(rootAncestor()))
        window->scheduleLayoutPass();
}

void OsView::runLayout()
{
    m_needsLayout = false;
    auto vc = m_viewController.lock();
    if (vc)
        vc->viewWillLayoutSubviews();
    OsLayoutEngine::shared().applyFramesToSubviewsOf(*this);
    layoutSubviews();
    if (vc)
        vc->viewDidLayoutSubviews();
}

void OsView::layoutIfNeeded()
{
    auto keepAlive = sharedAs<OsView>();
    updateConstraintsInTree();
    OsLayoutEngine::shared().markChangedViews();
    if (m_needsLayout)
        runLayout();
    for (auto& subview : std::vector<std::shared_ptr<OsView>>(m_subviews))
        subview->layoutIfNeeded();
}

void OsView::sizeToFit()
{
    OsSize size = sizeThatFits(m_bounds.size);
    setFrame(OsRect(m_frame.origin, size));
}

std::shared_ptr<OsViewController> OsView::owningViewController() const
{
    return m_viewController.lock();
}

std::string OsView::dumpNumber(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", value == 0 ? 0.0 : value);
        return text;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string result(text);
    while (result.back() == '0')
        result.pop_back();
    return result;
}

std::string OsView::dumpQuoted(std::string const& text)
{
    std::string result = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            result += "\\\"";
            break;
        case '\\':
            result += "\\\\";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\t':
            result += "\\t";
            break;
        default:
            result += c;
        }
    }
    return result + "\"";
}

void OsView::appendDumpAttributes(std::string& out) const
{
    out += " frame=(" + dumpNumber(m_frame.origin.x) + ", " + dumpNumber(m_frame.origin.y) + ", "
        + dumpNumber(m_frame.size.width) + ", " + dumpNumber(m_frame.size.height) + ")";
    if (m_hidden)
        out += " hidden";
    if (m_alpha != 1)
        out += " alpha=" + dumpNumber(m_alpha);
    if (m_tag != 0)
        out += " tag=" + std::to_string(m_tag);
    std::string label = accessibilityLabel();
    if (!label.empty())
        out += " label=" + dumpQuoted(label);
    if (!m_accessibilityIdentifier.empty())
        out += " id=" + dumpQuoted(m_accessibilityIdentifier);
}

void OsView::dumpInto(std::string& out, int depth) const
{
    out.append(size_t(depth) * 2, ' ');
    out += className();
    appendDumpAttributes(out);
    if (auto vc = m_viewController.lock()) {
        out += " vc=" + vc->className();
        vc->appendDumpAttributes(out);
    }
    out += '\n';
    for (auto& subview : m_subviews)
        subview->dumpInto(out, depth + 1);
}

std::string OsView::dumpViewTree() const
{
    std::string out;
    dumpInto(out, 0);
    return out;
}

namespace OsViewDetail {
static OsTimingParameters timingForOptions(OsViewAnimationOptions options)
{
    switch ((options >> 16) & 0xF) {
    case 1:
        return OsCubicTimingParameters::forCurve(OsViewAnimationCurve::EaseIn);
    case 2:
        return OsCubicTimingParameters::forCurve(OsViewAnimationCurve::EaseOut);
    case 3:
        return OsCubicTimingParameters::forCurve(OsViewAnimationCurve::Linear);
    default:
        return OsCubicTimingParameters::forCurve(OsViewAnimationCurve::EaseInOut);
    }
}
} // namespace OsViewDetail

void OsView::animateWithDuration(double duration, double delay, OsViewAnimationOptions options,
    std::function<void()> const& animations, std::function<void(bool)> completion)
{
    OsViewAnimator::animate(OsViewDetail::timingForOptions(options), duration, delay, animations, std::move(completion));
}

void OsView::animateWithDuration(double duration, std::function<void()> const& animations,
    std::function<void(bool)> completion)
{
    animateWithDuration(duration, 0, OsViewAnimationOptionCurveEaseInOut, animations, std::move(completion));
}

bool OsView::areAnimationsEnabled()
{
    return OsViewDetail::animationsEnabled();
}

void OsView::setAnimationsEnabled(bool enabled)
{
    OsViewDetail::animationsEnabled() = enabled;
}

void OsView::performWithoutAnimation(std::function<void()> const& actions)
{
    bool was = areAnimationsEnabled();
    setAnimationsEnabled(false);
    if (actions)
        actions();
    setAnimationsEnabled(was);
}

// Drawing.

namespace OsViewDetail {
// Colours animate component by component, light then dark; an unset colour
// is clear.
static std::vector<double> colorComponents(std::optional<OsColor> const& color)
{
    OsColor c = color.value_or(OsColor::clearColor());
    OsColor::Components dark = c.dark.value_or(OsColor::Components { c.red, c.green, c.blue, c.alpha });
    return { c.red, c.green, c.blue, c.alpha, dark.red, dark.green, dark.blue, dark.alpha };
}

static std::vector<double> transformComponents(OsAffineTransform const& t)
{
    return { t.a, t.b, t.c, t.d, t.tx, t.ty };
}
} // namespace OsViewDetail

void OsView::setBackgroundColor(std::optional<OsColor> color)
{
    if (OsViewAnimator::isRecording() && color != m_backgroundColor) {
        std::weak_ptr<OsView> weak = sharedAs<OsView>();
        OsViewAnimator::recordChange(*this, "backgroundColor", OsViewDetail::colorComponents(m_backgroundColor),
            OsViewDetail::colorComponents(color), [weak, color](OsAnimatableValue const& v) {
                if (auto view = weak.lock(); view && std::holds_alternative<std::vector<double>>(v)) {
                    auto const& c = std::get<std::vector<double>>(v);
                    if (c == OsViewDetail::colorComponents(color))
                        view->m_backgroundColor = color;
                    else {
                        OsColor value { c[0], c[1], c[2], c[3] };
                        if ((color && color->isDynamic()) || (view->m_backgroundColor && view->m_backgroundColor->isDynamic()))
                            value.dark = OsColor::Components { c[4], c[5], c[6], c[7] };
                        view->m_backgroundColor = value;
                    }
                }
            });
    }
    m_backgroundColor = color;
    OsRenderer::noteDisplayChanged();
}

void OsView::setTransform(OsAffineTransform transform)
{
    OsAffineTransform old = m_layer->transform();
    if (OsViewAnimator::isRecording() && !(old == transform)) {
        std::weak_ptr<OsView> weak = sharedAs<OsView>();
        OsViewAnimator::recordChange(*this, "transform", OsViewDetail::transformComponents(old),
            OsViewDetail::transformComponents(transform), [weak](OsAnimatableValue const& v) {
                if (auto view = weak.lock(); view && std::holds_alternative<std::vector<double>>(v)) {
                    auto const& c = std::get<std::vector<double>>(v);
                    view->m_layer->setTransform({ c[0], c[1], c[2], c[3], c[4], c[5] });
                }
            });
    }
    m_layer->setTransform(transform);
}

void OsView::updateContributedSnapshot(std::function<void()> done)
{
    if (done)
        OsDispatchQueue::main()->async(std::move(done));
}

OsAffineTransform OsView::presentationTransform() const
{
    auto value = OsViewAnimator::presentationValue(*this, "transform");
    if (!value || !std::holds_alternative<std::vector<double>>(*value) || std::get<std::vector<double>>(*value).size() != 6)
        return m_layer->transform();
    auto const& c = std::get<std::vector<double>>(*value);
    return { c[0], c[1], c[2], c[3], c[4], c[5] };
}

std::optional<OsColor> OsView::presentationBackgroundColor() const
{
    auto value = OsViewAnimator::presentationValue(*this, "backgroundColor");
    if (!value || !std::holds_alternative<std::vector<double>>(*value) || std::get<std::vector<double>>(*value).size() != 8)
        return m_backgroundColor;
    auto const& c = std::get<std::vector<double>>(*value);
    OsColor color { c[0], c[1], c[2], c[3] };
    if (c[4] != c[0] || c[5] != c[1] || c[6] != c[2] || c[7] != c[3])
        color.dark = OsColor::Components { c[4], c[5], c[6], c[7] };
    return color;
}

OsColor OsView::tintColor() const
{
    for (auto const* view = this; view; view = view->m_superview) {
        if (view->m_tintColor)
            return *view->m_tintColor;
    }
    return OsColor::tintColor();
}

void OsView::setTintColor(std::optional<OsColor> color)
{
    m_tintColor = color;
    m_tintColorFromAppearance = false;
    OsRenderer::noteDisplayChanged();
}

void OsView::setAppearanceTintColor(OsColor color)
{
    if (m_tintColor && !m_tintColorFromAppearance)
        return;
    m_tintColor = color;
    m_tintColorFromAppearance = true;
    OsRenderer::noteDisplayChanged();
}

void OsView::setContentMode(OsViewContentMode mode)
{
    m_contentMode = mode;
    OsRenderer::noteDisplayChanged();
}

void OsView::setOverrideUserInterfaceStyle(OsUserInterfaceStyle style)
{
    if (m_overrideUserInterfaceStyle == style)
        return;
    // The views below whose traits this changes hear of it, after the change.
    std::vector<std::pair<std::shared_ptr<OsView>, OsTraitCollection>> affected;
    std::function<void(OsView&)> collect = [&](OsView& view) {
        affected.emplace_back(view.sharedAs<OsView>(), view.traitCollection());
        for (auto const& subview : view.m_subviews)
            collect(*subview);
    };
    collect(*this);
    m_overrideUserInterfaceStyle = style;
    OsRenderer::noteDisplayChanged();
    for (auto const& [view, previous] : affected) {
        if (!(view->traitCollection() == previous))
            view->traitCollectionDidChange(previous);
    }
}

OsTraitCollection OsView::traitCollection() const
{
    OsTraitCollection traits;
    auto* window = dynamic_cast<OsWindow*>(rootAncestor());
    auto scene = window ? window->windowScene() : nullptr;
    traits = scene ? scene->traitCollection() : OsScreen::mainScreen()->traitCollection();
    for (auto const* view = this; view; view = view->m_superview) {
        if (view->m_overrideUserInterfaceStyle != OsUserInterfaceStyle::Unspecified) {
            traits.userInterfaceStyle = view->m_overrideUserInterfaceStyle;
            break;
        }
    }
    return traits;
}

void OsView::setNeedsDisplay()
{
    OsRenderer::noteDisplayChanged();
}

OsImage OsView::snapshotImage(std::optional<OsRect> rect, double scale) const
{
    return OsRenderer::imageOfView(const_cast<OsView&>(*this), rect, scale);
}

std::shared_ptr<OsView> OsView::snapshotViewAfterScreenUpdates(bool afterUpdates)
{
    if (afterUpdates)
        layoutIfNeeded();
    auto view = OsImageView::create(snapshotImage());
    view->setFrame(m_frame);
    return view;
}

std::shared_ptr<OsView> OsView::resizableSnapshotViewFromRect(OsRect rect, bool afterUpdates, OsEdgeInsets capInsets)
{
    if (afterUpdates)
        layoutIfNeeded();
    auto image = snapshotImage(rect).resizableImageWithCapInsets(capInsets, OsImageResizingMode::Stretch);
    auto view = OsImageView::create(image);
    view->setFrame({ 0, 0, rect.width(), rect.height() });
    return view;
}

// ---- Input: responder chain, hit testing, conversion ----

std::shared_ptr<OsResponder> OsView::nextResponder() const
{
    if (auto vc = m_viewController.lock())
        return vc;
    if (m_superview)
        return m_superview->sharedAs<OsView>();
    return nullptr;
}

namespace OsViewDetail {
static OsPoint fromSuperview(OsView const& view, OsPoint q);
} // namespace OsViewDetail

bool OsView::pointInside(OsPoint point, OsEvent const*) const
{
    return m_bounds.contains(point);
}

std::shared_ptr<OsView> OsView::hitTest(OsPoint point, OsEvent const* event)
{
    if (m_hidden || m_alpha < 0.01 || !m_userInteractionEnabled)
        return nullptr;
    if (!pointInside(point, event))
        return nullptr;
    auto subviews = m_subviews;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        auto& subview = *it;
        // Into the subview's coordinates through its transform, so that a
        // turned or scaled view is hit where it is drawn.
        OsPoint local = OsViewDetail::fromSuperview(*subview, point);
        if (auto hit = subview->hitTest(local, event))
            return hit;
    }
    return sharedAs<OsView>();
}

namespace OsViewDetail {
// A view's transform turns its drawing about the centre of its frame; the
// frame itself stays the untransformed rectangle. These map a point between a
// view's own coordinates and its superview's, as the renderer draws it.
static OsPoint toSuperview(OsView const& view, OsPoint p)
{
    OsRect frame = view.frame();
    OsRect bounds = view.bounds();
    double cx = frame.size.width / 2, cy = frame.size.height / 2;
    OsPoint local { p.x - bounds.origin.x - cx, p.y - bounds.origin.y - cy };
    OsAffineTransform t = view.transform();
    if (!t.isIdentity())
        local = t.apply(local);
    return { frame.origin.x + cx + local.x, frame.origin.y + cy + local.y };
}

static OsPoint fromSuperview(OsView const& view, OsPoint q)
{
    OsRect frame = view.frame();
    OsRect bounds = view.bounds();
    double cx = frame.size.width / 2, cy = frame.size.height / 2;
    OsPoint local { q.x - frame.origin.x - cx, q.y - frame.origin.y - cy };
    OsAffineTransform t = view.transform();
    if (!t.isIdentity())
        local = t.inverted().apply(local);
    return { bounds.origin.x + cx + local.x, bounds.origin.y + cy + local.y };
}

// The view and its ancestors, the view first.
static std::vector<OsView const*> chainToRoot(OsView const* view)
{
    std::vector<OsView const*> chain;
    for (auto const* v = view; v; v = v->superview().get())
        chain.push_back(v);
    return chain;
}

static bool anyTransformed(std::vector<OsView const*> const& chain)
{
    for (auto const* v : chain)
        if (!v->transform().isIdentity())
            return true;
    return false;
}

// From a view's coordinates to its root's.
static OsPoint upToRoot(std::vector<OsView const*> const& chain, OsPoint point)
{
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        point = toSuperview(*chain[i], point);
    return point;
}

// From the root's coordinates down to the first view of the chain.
static OsPoint downFromRoot(std::vector<OsView const*> const& chain, OsPoint point)
{
    for (size_t i = chain.size() - 1; i > 0; --i)
        point = fromSuperview(*chain[i - 1], point);
    return point;
}

static OsPoint convertBetween(std::vector<OsView const*> const& mine, std::vector<OsView const*> const* theirs, OsPoint point)
{
    OsPoint rootPoint = upToRoot(mine, point);
    if (!theirs)
        return rootPoint;
    OsView const* myRoot = mine.back();
    OsView const* theirRoot = theirs->back();
    if (theirRoot != myRoot) {
        // Different trees: windows share the screen's coordinates.
        rootPoint = { rootPoint.x + myRoot->frame().origin.x - theirRoot->frame().origin.x,
            rootPoint.y + myRoot->frame().origin.y - theirRoot->frame().origin.y };
    }
    return downFromRoot(*theirs, rootPoint);
}

// A rectangle through a conversion: the box around its four corners when a
// transform turns or scales it, else moved as a whole (so sizes stay exact).
static OsRect convertRectBetween(std::vector<OsView const*> const& from, std::vector<OsView const*> const* to, OsRect rect)
{
    auto standard = rect.standardized();
    if (!anyTransformed(from) && !(to && anyTransformed(*to)))
        return OsRect(convertBetween(from, to, standard.origin), standard.size);
    OsPoint corners[4] = { standard.origin, { standard.maxX(), standard.minY() }, { standard.minX(), standard.maxY() },
        { standard.maxX(), standard.maxY() } };
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (auto const& corner : corners) {
        OsPoint p = convertBetween(from, to, corner);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return OsRect(minX, minY, maxX - minX, maxY - minY);
}
} // namespace OsViewDetail

OsPoint OsView::convertPointToView(OsPoint point, OsView const* view) const
{
    auto mine = OsViewDetail::chainToRoot(this);
    if (!view)
        return OsViewDetail::convertBetween(mine, nullptr, point);
    auto theirs = OsViewDetail::chainToRoot(view);
    return OsViewDetail::convertBetween(mine, &theirs, point);
}

OsPoint OsView::convertPointFromView(OsPoint point, OsView const* view) const
{
    auto mine = OsViewDetail::chainToRoot(this);
    if (!view)
        return OsViewDetail::downFromRoot(mine, point);
    auto theirs = OsViewDetail::chainToRoot(view);
    return OsViewDetail::convertBetween(theirs, &mine, point);
}

OsRect OsView::convertRectToView(OsRect rect, OsView const* view) const
{
    if (rect.isNull())
        return rect;
    auto mine = OsViewDetail::chainToRoot(this);
    if (!view)
        return OsViewDetail::convertRectBetween(mine, nullptr, rect);
    auto theirs = OsViewDetail::chainToRoot(view);
    return OsViewDetail::convertRectBetween(mine, &theirs, rect);
}

OsRect OsView::convertRectFromView(OsRect rect, OsView const* view) const
{
    if (rect.isNull())
        return rect;
    auto mine = OsViewDetail::chainToRoot(this);
    if (!view) {
        // From the root's coordinates: the root's chain is the root alone.
        std::vector<OsView const*> root { mine.back() };
        return OsViewDetail::convertRectBetween(root, &mine, rect);
    }
    auto theirs = OsViewDetail::chainToRoot(view);
    return OsViewDetail::convertRectBetween(theirs, &mine, rect);
}

void OsView::touchesEnded(OsTouchSet const& touches, OsEvent const* event)
{
    if (!m_tapActions.empty()) {
        for (auto const& touch : touches) {
            if (touch->view().get() != this)
                continue;
            OsPoint now = touch->locationInView(this);
            if (pointInside(now, event) && !touch->hasMovedBeyondTapDistance()) {
                accessibilityActivate();
                return;
            }
        }
    }
    OsResponder::touchesEnded(touches, event);
}

void OsView::addGestureRecognizer(std::shared_ptr<OsGestureRecognizer> const& recognizer)
{
    if (!recognizer)
        return;
    if (auto old = recognizer->view(); old && old.get() != this)
        old->removeGestureRecognizer(recognizer);
    if (std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer) != m_gestureRecognizers.end())
        return;
    m_gestureRecognizers.push_back(recognizer);
    recognizer->attachToView(sharedAs<OsView>());
}

void OsView::removeGestureRecognizer(std::shared_ptr<OsGestureRecognizer> const& recognizer)
{
    auto it = std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer);
    if (it == m_gestureRecognizers.end())
        return;
    auto keepAlive = recognizer;
    m_gestureRecognizers.erase(it);
    recognizer->detachFromView();
    recognizer->attachToView(nullptr);
}

// ---- Motion ----

void OsView::recordAnimatedRect(char const* key, OsRect from, OsRect to)
{
    if (from == to)
        return;
    std::weak_ptr<OsView> weak = sharedAs<OsView>();
    bool isFrame = std::string_view(key) == "frame";
    OsViewAnimator::recordChange(*this, key, from, to, [weak, isFrame](OsAnimatableValue const& v) {
        auto view = weak.lock();
        if (!view || !std::holds_alternative<OsRect>(v))
            return;
        if (isFrame)
            view->setFrame(std::get<OsRect>(v));
        else
            view->setBounds(std::get<OsRect>(v));
    });
}

OsRect OsView::presentationFrame() const
{
    auto value = OsViewAnimator::presentationValue(*this, "frame");
    return value && std::holds_alternative<OsRect>(*value) ? std::get<OsRect>(*value) : m_frame;
}

OsRect OsView::presentationBounds() const
{
    auto value = OsViewAnimator::presentationValue(*this, "bounds");
    return value && std::holds_alternative<OsRect>(*value) ? std::get<OsRect>(*value) : m_bounds;
}

double OsView::presentationAlpha() const
{
    auto value = OsViewAnimator::presentationValue(*this, "alpha");
    return value && std::holds_alternative<double>(*value) ? std::get<double>(*value) : m_alpha;
}

void OsView::animateWithDuration(double duration, double delay, double dampingRatio, double initialSpringVelocity,
    OsViewAnimationOptions, std::function<void()> const& animations, std::function<void(bool)> completion)
{
    auto spring = OsSpringTimingParameters::withDampingRatio(dampingRatio, std::max(duration, 0.01), initialSpringVelocity);
    OsViewAnimator::animate(spring, duration, delay, animations, std::move(completion));
}

void OsView::animateWithSpringParameters(OsSpringTimingParameters const& spring, double delay, OsViewAnimationOptions,
    std::function<void()> const& animations, std::function<void(bool)> completion)
{
    OsViewAnimator::animate(spring, spring.settlingDuration(), delay, animations, std::move(completion));
}

void OsView::transitionWithView(std::shared_ptr<OsView> const& view, double duration, OsViewAnimationOptions options,
    std::function<void()> const& animations, std::function<void(bool)> completion)
{
    if (!view || !areAnimationsEnabled() || duration <= 0) {
        performWithoutAnimation(animations);
        if (completion)
            OsDispatchQueue::main()->async([completion = std::move(completion)] { completion(true); });
        return;
    }
    // The content changes at once; the screen blends from the old content
    // to the new over the duration (the renderer reads the "transition"
    // progress, and the kind from the options).
    std::weak_ptr<OsView> weak = view;
    OsViewAnimator::animate(OsViewDetail::timingForOptions(options), duration, 0, [&] {
        performWithoutAnimation(animations);
        view->m_transitionOptions = options;
        OsViewAnimator::recordChange(*view, "transition", 0.0, 1.0, [](OsAnimatableValue const&) { });
    }, std::move(completion));
}

void OsView::transitionFromView(std::shared_ptr<OsView> const& fromView, std::shared_ptr<OsView> const& toView, double duration,
    OsViewAnimationOptions options, std::function<void(bool)> completion)
{
    auto superview = fromView ? fromView->superview() : nullptr;
    if (!superview || !toView) {
        if (completion)
            OsDispatchQueue::main()->async([completion = std::move(completion)] { completion(false); });
        return;
    }
    transitionWithView(superview, duration, options, [&] {
        superview->insertSubviewAboveSubview(toView, fromView);
        fromView->removeFromSuperview();
    }, std::move(completion));
}

// ---- Layout: constraints, guides, intrinsic size ----

void OsView::geometryChangedForLayout(bool sizeChanged)
{
    auto& engine = OsLayoutEngine::shared();
    if (!engine.participates(this))
        return;
    if (m_translatesAutoresizingMask || !m_superview)
        engine.viewGeometryChanged(*this);
    else if (sizeChanged && (m_safeAreaGuide || m_marginsGuide || m_readableGuide))
        engine.viewGeometryChanged(*this);
}

void OsView::setTranslatesAutoresizingMaskIntoConstraints(bool value)
{
    if (value == m_translatesAutoresizingMask)
        return;
    m_translatesAutoresizingMask = value;
    OsLayoutEngine::shared().viewGeometryChanged(*this);
    if (m_superview)
        m_superview->setNeedsLayout();
}

void OsView::invalidateIntrinsicContentSize()
{
    OsLayoutEngine::shared().intrinsicSizeChanged(*this);
    if (m_superview)
        m_superview->subviewLayoutInputsDidChange(*this);
}

void OsView::setContentHuggingPriorityForAxis(OsLayoutPriority priority, OsLayoutConstraintAxis axis)
{
    m_hugging[int(axis)] = priority;
    invalidateIntrinsicContentSize();
}

void OsView::setContentCompressionResistancePriorityForAxis(OsLayoutPriority priority, OsLayoutConstraintAxis axis)
{
    m_compression[int(axis)] = priority;
    invalidateIntrinsicContentSize();
}

OsView* OsView::nearestCommonAncestor(OsView* a, OsView* b)
{
    for (OsView* candidate = a; candidate; candidate = candidate->m_superview)
        if (b->isDescendantOfView(candidate))
            return candidate;
    return nullptr;
}

void OsView::installConstraint(std::shared_ptr<OsLayoutConstraint> const& constraint)
{
    if (std::find(m_constraints.begin(), m_constraints.end(), constraint) == m_constraints.end())
        m_constraints.push_back(constraint);
}

void OsView::uninstallConstraint(OsLayoutConstraint& constraint)
{
    for (auto item : { constraint.firstItem(), constraint.secondItem() }) {
        for (OsView* view = item ? item->layoutOwnerView() : nullptr; view; view = view->m_superview)
            std::erase_if(view->m_constraints, [&](auto const& c) { return c.get() == &constraint; });
    }
}

void OsView::addConstraint(std::shared_ptr<OsLayoutConstraint> const& constraint)
{
    if (constraint)
        constraint->setActive(true);
}

void OsView::addConstraints(std::vector<std::shared_ptr<OsLayoutConstraint>> const& constraints)
{
    OsLayoutConstraint::activateConstraints(constraints);
}

void OsView::removeConstraint(std::shared_ptr<OsLayoutConstraint> const& constraint)
{
    if (constraint)
        constraint->setActive(false);
}

void OsView::removeConstraints(std::vector<std::shared_ptr<OsLayoutConstraint>> const& constraints)
{
    OsLayoutConstraint::deactivateConstraints(constraints);
}

void OsView::setNeedsUpdateConstraints()
{
    m_needsUpdateConstraints = true;
    setNeedsLayout();
}

void OsView::updateConstraintsIfNeeded()
{
    auto keepAlive = sharedAs<OsView>();
    for (auto& subview : std::vector<std::shared_ptr<OsView>>(m_subviews))
        subview->updateConstraintsIfNeeded();
    if (m_needsUpdateConstraints) {
        m_needsUpdateConstraints = false;
        updateConstraints();
    }
}

void OsView::updateConstraintsInTree()
{
    updateConstraintsIfNeeded();
}

OsSize OsView::systemLayoutSizeFittingSize(OsSize target)
{
    return systemLayoutSizeFittingSize(target, OsLayoutPriorityFittingSizeLevel, OsLayoutPriorityFittingSizeLevel);
}

OsSize OsView::systemLayoutSizeFittingSize(OsSize target, OsLayoutPriority horizontal, OsLayoutPriority vertical)
{
    updateConstraintsIfNeeded();
    return OsLayoutEngine::shared().fittingSize(*this, target, horizontal, vertical);
}

void OsView::setLayoutMargins(OsEdgeInsets margins)
{
    if (margins == m_layoutMargins)
        return;
    m_layoutMargins = margins;
    if (m_marginsGuide || m_readableGuide)
        OsLayoutEngine::shared().viewGeometryChanged(*this);
    // Constraints on margin attributes hold the margins in their constants.
    for (auto& constraint : OsLayoutEngine::shared().constraintsAffecting(*this))
        OsLayoutEngine::shared().constantChanged(*constraint);
    layoutMarginsDidChange();
    setNeedsLayout();
}

OsEdgeInsets OsView::safeAreaInsets() const
{
    if (m_windowSafeAreaInsets)
        return *m_windowSafeAreaInsets;
    if (!m_superview)
        return {};
    // The part of the superview's safe-area insets that overlaps this view.
    OsEdgeInsets outer = m_superview->safeAreaInsets();
    OsRect b = m_superview->bounds();
    OsRect f = m_frame;
    OsEdgeInsets insets;
    insets.left = std::max(0.0, outer.left - (f.minX() - b.minX()));
    insets.top = std::max(0.0, outer.top - (f.minY() - b.minY()));
    insets.right = std::max(0.0, outer.right - (b.maxX() - f.maxX()));
    insets.bottom = std::max(0.0, outer.bottom - (b.maxY() - f.maxY()));
    return insets;
}

void OsView::setSafeAreaInsetsForWindow(OsEdgeInsets insets)
{
    m_windowSafeAreaInsets = insets;
    std::function<void(OsView&)> notify = [&](OsView& view) {
        if (view.m_safeAreaGuide || view.m_readableGuide)
            OsLayoutEngine::shared().viewGeometryChanged(view);
        view.safeAreaInsetsDidChange();
        for (auto& subview : view.m_subviews)
            notify(*subview);
    };
    notify(*this);
}

OsEdgeInsets OsView::insetsForGuide(OsLayoutGuide const& guide) const
{
    if (&guide == m_safeAreaGuide.get())
        return safeAreaInsets();
    OsEdgeInsets margins = m_layoutMargins;
    if (&guide == m_marginsGuide.get())
        return margins;
    if (&guide == m_readableGuide.get()) {
        double width = std::max(0.0, m_bounds.size.width - margins.left - margins.right);
        double extra = std::max(0.0, width - readableContentWidth) / 2;
        return { margins.top, margins.left + extra, margins.bottom, margins.right + extra };
    }
    return {};
}

namespace OsViewDetail {
static std::shared_ptr<OsLayoutGuide> makeSystemGuide(OsView& view, std::string identifier)
{
    auto guide = OsLayoutGuide::create();
    guide->setIdentifier(std::move(identifier));
    view.addLayoutGuide(guide);
    return guide;
}
} // namespace OsViewDetail

std::shared_ptr<OsLayoutGuide> OsView::safeAreaLayoutGuide()
{
    if (!m_safeAreaGuide) {
        m_safeAreaGuide = OsViewDetail::makeSystemGuide(*this, "OsViewSafeAreaLayoutGuide");
        m_safeAreaGuide->m_systemInsets = true;
    }
    return m_safeAreaGuide;
}

std::shared_ptr<OsLayoutGuide> OsView::layoutMarginsGuide()
{
    if (!m_marginsGuide) {
        m_marginsGuide = OsViewDetail::makeSystemGuide(*this, "OsViewLayoutMarginsGuide");
        m_marginsGuide->m_systemInsets = true;
    }
    return m_marginsGuide;
}

std::shared_ptr<OsLayoutGuide> OsView::readableContentGuide()
{
    if (!m_readableGuide) {
        m_readableGuide = OsViewDetail::makeSystemGuide(*this, "OsViewReadableContentGuide");
        m_readableGuide->m_systemInsets = true;
    }
    return m_readableGuide;
}

void OsView::addLayoutGuide(std::shared_ptr<OsLayoutGuide> const& guide)
{
    if (!guide || guide->m_owningView == this)
        return;
    if (guide->m_owningView)
        guide->m_owningView->removeLayoutGuide(guide);
    guide->m_owningView = this;
    m_layoutGuides.push_back(guide);
}

void OsView::removeLayoutGuide(std::shared_ptr<OsLayoutGuide> const& guide)
{
    auto it = std::find(m_layoutGuides.begin(), m_layoutGuides.end(), guide);
    if (it == m_layoutGuides.end())
        return;
    for (auto& constraint : OsLayoutEngine::shared().constraintsAffecting(*guide))
        constraint->setActive(false);
    OsLayoutEngine::shared().itemDestroyed(guide.get());
    guide->m_owningView = nullptr;
    m_layoutGuides.erase(it);
}

void OsView::addInteraction(std::shared_ptr<OsInteraction> const& interaction)
{
    if (!interaction || std::find(m_interactions.begin(), m_interactions.end(), interaction) != m_interactions.end())
        return;
    if (auto old = interaction->view())
        old->removeInteraction(interaction);
    interaction->willMoveToView(this);
    m_interactions.push_back(interaction);
    interaction->m_view = sharedAs<OsView>();
    interaction->didMoveToView(this);
}

void OsView::removeInteraction(std::shared_ptr<OsInteraction> const& interaction)
{
    auto it = std::find(m_interactions.begin(), m_interactions.end(), interaction);
    if (it == m_interactions.end())
        return;
    auto keepAlive = interaction;
    interaction->willMoveToView(nullptr);
    m_interactions.erase(it);
    interaction->m_view.reset();
    interaction->didMoveToView(nullptr);
}
