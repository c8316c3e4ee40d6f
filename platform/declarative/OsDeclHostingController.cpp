#include "OsDeclHostingController.h"

#include "OsAccessibilitySettings.h"
#include "OsAlertController.h"
#include "OsDeclNodes.h"
#include "OsDispatch.h"
#include "OsLayer.h"
#include "OsRenderer.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsWindow.h"

#include <algorithm>

namespace {

// A sheet of a declarative tree: its own hosting controller, placed at the
// bottom of its container at the height of its first detent.
class OsDeclSheetController final : public OsDeclHostingController {
public:
    static std::shared_ptr<OsDeclSheetController> make(OsDeclView root, OsDeclDetent detent, bool popover, OsRect anchor)
    {
        auto controller = std::shared_ptr<OsDeclSheetController>(new OsDeclSheetController(std::move(root)));
        controller->m_detent = detent;
        controller->m_popover = popover;
        controller->m_anchor = anchor;
        controller->setModalPresentationStyle(OsModalPresentationStyle::Custom);
        return controller;
    }

protected:
    OsRect frameForPresentationInContainer(OsRect container) const override
    {
        if (m_popover) {
            // Below its anchor, as wide as it wants up to the container.
            auto* self = const_cast<OsDeclSheetController*>(this);
            OsSize wanted = self->sizeThatFits({ std::min<OsFloat>(container.size.width, 375), std::nullopt });
            OsFloat x = std::clamp(m_anchor.midX() - wanted.width / 2, container.minX(), std::max(container.minX(), container.maxX() - wanted.width));
            OsFloat y = std::min(m_anchor.maxY() + 8, std::max(container.minY(), container.maxY() - wanted.height));
            return { x, y, wanted.width, std::min(wanted.height, container.size.height) };
        }
        OsFloat height = m_detent.resolvedHeight(container.size.height);
        return { container.origin.x, container.maxY() - height, container.size.width, height };
    }

private:
    explicit OsDeclSheetController(OsDeclView root) : OsDeclHostingController(std::move(root)) { }
    OsDeclDetent m_detent;
    bool m_popover { false };
    OsRect m_anchor;
};

OsAlertActionStyle declAlertStyle(std::string const& role)
{
    if (role == "cancel")
        return OsAlertActionStyle::Cancel;
    if (role == "destructive")
        return OsAlertActionStyle::Destructive;
    return OsAlertActionStyle::Default;
}

double declZIndexOf(OsDeclElement const& e);

} // namespace

// ---- hosting view -------------------------------------------------------------------

std::shared_ptr<OsDeclHostingView> OsDeclHostingView::create(OsDeclView root, OsRect frame)
{
    auto view = std::shared_ptr<OsDeclHostingView>(new OsDeclHostingView(frame));
    view->m_graph = OsDeclGraph::create(std::move(root));
    std::weak_ptr<OsDeclHostingView> weak = view;
    view->m_graph->setNeedsUpdateHandler([weak] {
        if (auto strong = weak.lock())
            strong->setNeedsLayout();
    });
    // Accessibility settings and the text size are the device's, not the
    // traits': their notifications schedule the next pass.
    for (char const* name : { OsAccessibilityReduceMotionStatusDidChangeNotification, OsAccessibilityReduceTransparencyStatusDidChangeNotification,
             OsAccessibilityInvertColorsStatusDidChangeNotification, OsAccessibilityBoldTextStatusDidChangeNotification,
             OsAccessibilityVoiceOverStatusDidChangeNotification, OsContentSizeCategoryDidChangeNotification }) {
        auto observer = OsNotificationCenter::defaultCenter()->addObserverForName(std::string(name), nullptr, nullptr, [weak](OsNotification const&) {
            if (auto strong = weak.lock())
                strong->setNeedsLayout();
        });
        view->m_settingObservers.push_back(std::shared_ptr<void>(nullptr, [observer](void*) {
            OsNotificationCenter::defaultCenter()->removeObserver(observer);
        }));
    }
    view->setNeedsLayout();
    return view;
}

OsDeclHostingView::OsDeclHostingView(OsRect frame) : OsView(frame) { }

OsDeclHostingView::~OsDeclHostingView() = default;

void OsDeclHostingView::setRootView(OsDeclView root)
{
    m_graph->setRoot(std::move(root));
    setNeedsLayout();
}

void OsDeclHostingView::setEnvironment(OsDeclEnvironment environment)
{
    m_hostEnvironment = std::move(environment);
    updateEnvironment();
    setNeedsLayout();
}

OsDeclEnvironment OsDeclHostingView::environmentFromTraits() const
{
    auto traits = traitCollection();
    auto sizeClass = [](OsUserInterfaceSizeClass c) -> std::optional<OsDeclSizeClass> {
        switch (c) {
        case OsUserInterfaceSizeClass::Compact:
            return OsDeclSizeClass::Compact;
        case OsUserInterfaceSizeClass::Regular:
            return OsDeclSizeClass::Regular;
        default:
            return std::nullopt;
        }
    };
    OsDeclEnvironment env;
    env.set(OsDeclEnvColorScheme, traits.userInterfaceStyle == OsUserInterfaceStyle::Dark ? OsDeclColorScheme::Dark : OsDeclColorScheme::Light);
    env.set(OsDeclEnvContentSizeCategory, traits.preferredContentSizeCategory);
    env.set(OsDeclEnvLayoutDirection,
        traits.layoutDirection == OsUserInterfaceLayoutDirection::RightToLeft ? OsDeclLayoutDirection::RightToLeft : OsDeclLayoutDirection::LeftToRight);
    env.set(OsDeclEnvHorizontalSizeClass, sizeClass(traits.horizontalSizeClass));
    env.set(OsDeclEnvVerticalSizeClass, sizeClass(traits.verticalSizeClass));
    env.set(OsDeclEnvDisplayScale, traits.displayScale > 0 ? traits.displayScale : 1.0);
    env.set(OsDeclEnvReduceMotion, OsAccessibilitySettings::isReduceMotionEnabled());
    env.set(OsDeclEnvReduceTransparency, OsAccessibilitySettings::isReduceTransparencyEnabled());
    env.set(OsDeclEnvInvertColors, OsAccessibilitySettings::isInvertColorsEnabled());
    env.set(OsDeclEnvBoldText, OsAccessibilitySettings::isBoldTextEnabled());
    env.set(OsDeclEnvVoiceOverEnabled, OsAccessibilitySettings::isVoiceOverRunning());
    env.set(OsDeclEnvSafeAreaInsets, safeAreaInsets());
    return env;
}

void OsDeclHostingView::updateEnvironment()
{
    auto env = environmentFromTraits();
    env.merge(m_hostEnvironment);
    m_graph->setEnvironment(std::move(env));
}

void OsDeclHostingView::traitCollectionDidChange(OsTraitCollection const&)
{
    setNeedsLayout();
}

void OsDeclHostingView::didMoveToWindow()
{
    setNeedsLayout();
}

void OsDeclHostingView::safeAreaInsetsDidChange()
{
    setNeedsLayout();
}

void OsDeclHostingView::layoutSubviews()
{
    updateEnvironment();
    m_graph->layout(bounds().size);
    materialise();
    if (m_didLayout)
        m_didLayout();
}

OsSize OsDeclHostingView::sizeThatFits(OsSize size) const
{
    const_cast<OsDeclHostingView*>(this)->updateEnvironment();
    return m_graph->sizeThatFits(OsDeclProposedSize::of(size));
}

std::shared_ptr<OsView> OsDeclHostingView::platformViewForElement(OsDeclElement const& element) const
{
    auto it = m_shown.find(&element);
    if (it == m_shown.end() || it->second.lifetime.expired())
        return nullptr;
    return it->second.view;
}

void OsDeclHostingView::materialise()
{
    std::map<OsDeclElement const*, Shown> next;
    std::map<OsView*, size_t> nextIndex;
    OsDeclElement* root = m_graph->root();
    if (!root)
        return;

    bool animating = false;
    double frameInterval = 0.016;
    std::function<void(OsDeclElement&, OsView&, OsPoint, bool)> visit = [&](OsDeclElement& element, OsView& parent, OsPoint parentOrigin, bool inMask) {
        if (!inMask && !OsDeclElementIsShown(element))
            return;
        animating = animating || element.isAnimating();
        // A moving frame that asks for a shorter interval is drawn that often.
        if (auto moving = element.frameAnimation(); moving && moving->preferredFrameInterval && *moving->preferredFrameInterval > 0)
            frameInterval = std::min(frameInterval, std::max(0.001, *moving->preferredFrameInterval));
        std::shared_ptr<OsView> view;
        auto existing = m_shown.find(&element);
        if (existing != m_shown.end() && !existing->second.lifetime.expired() && existing->second.kind == std::type_index(typeid(element.node())))
            view = existing->second.view;
        if (!view)
            view = element.node().makePlatformView(element);

        OsView* childParent = &parent;
        OsPoint childOrigin = parentOrigin;
        if (view) {
            OsRect frame = element.presentedFrame();
            view->setFrame(frame.offsetBy(-parentOrigin.x, -parentOrigin.y));
            // Dynamic colours resolve in the element's colour scheme.
            view->setOverrideUserInterfaceStyle(
                element.environment().get(OsDeclEnvColorScheme) == OsDeclColorScheme::Dark ? OsUserInterfaceStyle::Dark : OsUserInterfaceStyle::Light);
            element.node().updatePlatformView(element, *view);
            size_t& index = nextIndex[&parent];
            if (view->superview().get() != &parent || index >= parent.subviews().size() || parent.subviews()[index] != view)
                parent.insertSubviewAtIndex(view, index);
            ++index;
            next.insert_or_assign(&element, Shown { view, element.lifetime(), std::type_index(typeid(element.node())) });
            childParent = view.get();
            childOrigin = frame.origin;
        }
        // Siblings with a higher z-index are shown above the others.
        std::vector<OsDeclElement*> children;
        for (auto const& child : element.children())
            children.push_back(child.get());
        // Views on their way out are drawn where they were until they are out.
        for (auto const& departing : element.departing()) {
            animating = true;
            children.insert(children.begin() + std::min(departing.index, children.size()), departing.element.get());
        }
        std::stable_sort(children.begin(), children.end(), [](auto* a, auto* b) { return declZIndexOf(*a) < declZIndexOf(*b); });
        auto* mask = OsDeclAppearanceNode::maskElement(element);
        for (auto* child : children) {
            if (child != mask)
                visit(*child, *childParent, childOrigin, inMask);
        }
        // A mask view is drawn off screen, and its picture masks the layer.
        if (mask && view) {
            OsRect frame = element.presentedFrame();
            auto canvas = OsView::create(OsRect(0, 0, frame.size.width, frame.size.height));
            visit(*mask, *canvas, frame.origin, true);
            auto layer = OsLayer::create();
            layer->setFrame(OsRect(0, 0, frame.size.width, frame.size.height));
            layer->setContents(OsRenderer::imageOfView(*canvas));
            view->layer()->setMask(layer);
        }
    };
    visit(*root, *this, OsPoint {}, false);

    for (auto& [element, shown] : m_shown) {
        auto it = next.find(element);
        if (it == next.end() || it->second.view != shown.view)
            shown.view->removeFromSuperview();
    }
    m_shown = std::move(next);

    // While something moves, the next frame lays out and shows it again.
    if (animating && !m_frameScheduled) {
        m_frameScheduled = true;
        std::weak_ptr<OsDeclHostingView> weak = sharedAs<OsDeclHostingView>();
        OsDispatchQueue::main()->after(std::chrono::microseconds(int64_t(frameInterval * 1e6)), [weak] {
            if (auto strong = weak.lock()) {
                strong->m_frameScheduled = false;
                strong->setNeedsLayout();
            }
        });
    }
}

namespace {

double declZIndexOf(OsDeclElement const& e)
{
    for (auto const* n = &e; n; n = n->children().size() == 1 ? n->children().front().get() : nullptr) {
        if (auto* z = dynamic_cast<OsDeclZIndexNode const*>(&n->node()))
            return z->value;
        if (!n->node().passesContainerAxis())
            break;
    }
    return 0;
}

} // namespace

// ---- hosting controller ---------------------------------------------------------------

std::shared_ptr<OsDeclHostingController> OsDeclHostingController::create(OsDeclView root)
{
    return std::shared_ptr<OsDeclHostingController>(new OsDeclHostingController(std::move(root)));
}

OsDeclHostingController::OsDeclHostingController(OsDeclView root) : m_root(std::move(root)) { }

void OsDeclHostingController::loadView()
{
    auto view = OsDeclHostingView::create(m_root);
    auto weak = weakAs<OsDeclHostingController>();
    view->setDidLayoutHandler([weak] {
        if (auto strong = weak.lock())
            strong->updatePresentations();
    });
    setView(view);
}

std::shared_ptr<OsDeclHostingView> OsDeclHostingController::hostingView()
{
    return std::static_pointer_cast<OsDeclHostingView>(view());
}

void OsDeclHostingController::setRootView(OsDeclView root)
{
    m_root = root;
    if (isViewLoaded())
        hostingView()->setRootView(std::move(root));
}

OsSize OsDeclHostingController::sizeThatFits(OsDeclProposedSize proposal)
{
    hostingView()->updateEnvironment();
    return hostingView()->graph()->sizeThatFits(proposal);
}

void OsDeclHostingController::viewDidLayoutSubviews()
{
    updatePresentations();
}

std::shared_ptr<OsViewController> OsDeclHostingController::presentedControllerForElement(OsDeclElement const& element) const
{
    auto it = m_presentations.find(&element);
    if (it == m_presentations.end() || it->second.lifetime.expired())
        return nullptr;
    return it->second.controller;
}

void OsDeclHostingController::updatePresentations()
{
    auto* root = hostingView()->graph()->root();
    if (!root)
        return;
    std::map<OsDeclElement const*, Presentation> next;
    root->forEach([&](OsDeclElement& element) {
        auto* node = dynamic_cast<OsDeclPresentationNode const*>(&element.node());
        if (!node)
            return;
        bool wanted = node->isPresented && node->isPresented.value();
        auto existing = m_presentations.find(&element);
        bool shown = existing != m_presentations.end() && !existing->second.lifetime.expired() && existing->second.controller->presentingViewController();
        if (wanted && !shown) {
            std::shared_ptr<OsViewController> controller;
            auto binding = node->isPresented;
            if (node->kind == OsDeclPresentationNode::Kind::Alert || node->kind == OsDeclPresentationNode::Kind::ConfirmationDialog) {
                auto alert = OsAlertController::create(node->title,
                    node->message.empty() ? std::nullopt : std::optional<std::string>(node->message),
                    node->kind == OsDeclPresentationNode::Kind::Alert ? OsAlertControllerStyle::Alert : OsAlertControllerStyle::ActionSheet);
                auto buttons = node->buttons;
                if (buttons.empty())
                    buttons.push_back({ "OK", "cancel", {} });
                for (auto const& button : buttons) {
                    auto action = button.action;
                    alert->addAction(OsAlertAction::create(button.title, declAlertStyle(button.role), [binding, action](OsAlertAction&) {
                        binding.set(false);
                        if (action)
                            action();
                    }));
                }
                controller = alert;
            } else if (node->content) {
                bool popover = node->kind == OsDeclPresentationNode::Kind::Popover;
                controller = OsDeclSheetController::make(node->content(), node->detents.empty() ? OsDeclDetent::large() : node->detents.front(), popover,
                    element.frame());
            }
            if (controller) {
                presentViewController(controller, true);
                next[&element] = { controller, element.lifetime() };
            }
        } else if (shown) {
            next[&element] = existing->second;
            if (!wanted) {
                auto controller = existing->second.controller;
                controller->dismissViewController(true);
                next.erase(&element);
            } else if (node->content) {
                if (auto sheet = std::dynamic_pointer_cast<OsDeclHostingController>(existing->second.controller))
                    sheet->setRootView(node->content());
            }
        }
    });
    // Presentations whose element went away are dismissed with it.
    for (auto& [element, presentation] : m_presentations) {
        if (!next.count(element) && presentation.controller->presentingViewController())
            presentation.controller->dismissViewController(false);
    }
    m_presentations = std::move(next);
}
