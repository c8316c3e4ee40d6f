#include "OsViewController.h"

#include "OsDevice.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsNavigationController.h"
#include "OsPopoverPresentationController.h"
#include "OsSheetPresentationController.h"
#include "OsScreen.h"
#include "OsView.h"
#include "OsViewControllerTransitionCoordinator.h"
#include "OsWindow.h"

#include <algorithm>

namespace OsViewControllerDetail {
static OsLog const& log()
{
    static OsLog log("com.kestrane.platform", "UI");
    return log;
}

static bool takesPresenterOffScreen(OsModalPresentationStyle style)
{
    return style == OsModalPresentationStyle::FullScreen || style == OsModalPresentationStyle::CurrentContext;
}

static bool presentsInContext(OsModalPresentationStyle style)
{
    return style == OsModalPresentationStyle::CurrentContext || style == OsModalPresentationStyle::OverCurrentContext;
}

static OsRect centered(OsRect container, OsSize size)
{
    size.width = std::min(size.width, container.size.width);
    size.height = std::min(size.height, container.size.height);
    return OsRect(container.origin.x + (container.size.width - size.width) / 2,
        container.origin.y + (container.size.height - size.height) / 2, size.width, size.height);
}
} // namespace OsViewControllerDetail

// A view taken off the screen by a full-screen presentation, and where it
// goes back.
struct OsViewController::CoveredView {
    std::shared_ptr<OsView> view;
    std::weak_ptr<OsView> superview;
    size_t index { 0 };
};

std::shared_ptr<OsViewController> OsViewController::create()
{
    return std::shared_ptr<OsViewController>(new OsViewController);
}

OsViewController::OsViewController() = default;
OsViewController::~OsViewController() = default;

std::shared_ptr<OsView> OsViewController::view()
{
    loadViewIfNeeded();
    return m_view;
}

void OsViewController::loadViewIfNeeded()
{
    if (m_view)
        return;
    loadView();
    if (!m_view)
        setView(OsView::create(OsScreen::mainScreen()->bounds()));
    viewDidLoad();
}

void OsViewController::loadView()
{
    setView(OsView::create(OsScreen::mainScreen()->bounds()));
}

void OsViewController::setView(std::shared_ptr<OsView> view)
{
    if (m_view == view)
        return;
    if (m_view && m_view->m_viewController.lock().get() == this)
        m_view->m_viewController.reset();
    m_view = std::move(view);
    if (m_view)
        m_view->m_viewController = weakAs<OsViewController>();
}

void OsViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    auto keepAlive = sharedAs<OsViewController>();
    if (isAppearing) {
        if (m_appearanceState == AppearanceState::Appearing || m_appearanceState == AppearanceState::Appeared)
            return;
        m_appearanceState = AppearanceState::Appearing;
        viewWillAppear(animated);
    } else {
        if (m_appearanceState == AppearanceState::Disappearing || m_appearanceState == AppearanceState::Disappeared)
            return;
        m_appearanceState = AppearanceState::Disappearing;
        viewWillDisappear(animated);
    }
}

void OsViewController::endAppearanceTransition()
{
    auto keepAlive = sharedAs<OsViewController>();
    bool animated = m_transitionCoordinator && m_transitionCoordinator->isAnimated();
    if (m_appearanceState == AppearanceState::Appearing) {
        m_appearanceState = AppearanceState::Appeared;
        viewDidAppear(animated);
    } else if (m_appearanceState == AppearanceState::Disappearing) {
        m_appearanceState = AppearanceState::Disappeared;
        viewDidDisappear(animated);
    }
}

void OsViewController::addChildViewController(std::shared_ptr<OsViewController> const& child)
{
    OS_ASSERT_MAIN_THREAD();
    if (!child || child.get() == this || child->m_parent.lock().get() == this)
        return;
    for (auto ancestor = parentViewController(); ancestor; ancestor = ancestor->parentViewController()) {
        if (ancestor == child) {
            OsViewControllerDetail::log().error("Refusing to add {} as a child of its own descendant",
                OsPublic(child->className()));
            return;
        }
    }
    if (child->m_parent.lock())
        child->removeFromParentViewController();
    auto self = sharedAs<OsViewController>();
    child->willMoveToParentViewController(self);
    m_children.push_back(child);
    child->m_parent = self;
}

void OsViewController::removeFromParentViewController()
{
    OS_ASSERT_MAIN_THREAD();
    auto parent = m_parent.lock();
    if (!parent)
        return;
    auto keepAlive = sharedAs<OsViewController>();
    std::erase_if(parent->m_children, [&](auto const& c) { return c.get() == this; });
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<OsNavigationController> OsViewController::navigationController() const
{
    for (auto ancestor = parentViewController(); ancestor; ancestor = ancestor->parentViewController()) {
        if (auto navigation = std::dynamic_pointer_cast<OsNavigationController>(ancestor))
            return navigation;
    }
    return nullptr;
}

std::shared_ptr<OsViewController> OsViewController::presentingViewController() const
{
    if (auto presenting = m_presenting.lock())
        return presenting;
    // Children of a presented view controller share its presenter.
    for (auto ancestor = parentViewController(); ancestor; ancestor = ancestor->parentViewController()) {
        if (auto presenting = ancestor->m_presenting.lock())
            return presenting;
    }
    return nullptr;
}

std::shared_ptr<OsPresentationController> OsViewController::presentationController()
{
    if (!m_presentationController)
        m_presentationController = makePresentationController();
    return m_presentationController;
}

std::shared_ptr<OsPresentationController> OsViewController::makePresentationController()
{
    auto self = sharedAs<OsViewController>();
    switch (m_modalPresentationStyle) {
    case OsModalPresentationStyle::Popover:
        return OsPopoverPresentationController::create(self);
    case OsModalPresentationStyle::Automatic:
    case OsModalPresentationStyle::PageSheet:
    case OsModalPresentationStyle::FormSheet:
        return OsSheetPresentationController::create(self);
    default:
        return OsPresentationController::create(self);
    }
}

std::shared_ptr<OsPopoverPresentationController> OsViewController::popoverPresentationController()
{
    if (m_modalPresentationStyle != OsModalPresentationStyle::Popover)
        return nullptr;
    return std::dynamic_pointer_cast<OsPopoverPresentationController>(presentationController());
}

std::shared_ptr<OsSheetPresentationController> OsViewController::sheetPresentationController()
{
    if (auto popover = popoverPresentationController())
        return popover->adaptiveSheetPresentationController();
    return std::dynamic_pointer_cast<OsSheetPresentationController>(presentationController());
}

void OsViewController::setModalPresentationStyle(OsModalPresentationStyle style)
{
    if (style == m_modalPresentationStyle)
        return;
    m_modalPresentationStyle = style;
    // A controller made for the old style is replaced, unless it is in use.
    if (m_presentationController && !m_presenting.lock() && !m_beingPresented)
        m_presentationController.reset();
}

void OsViewController::viewWillTransitionToSizeWithTransitionCoordinator(OsSize size,
    std::shared_ptr<OsViewControllerTransitionCoordinator> const& coordinator)
{
    auto keepAlive = sharedAs<OsViewController>();
    for (auto const& child : std::vector<std::shared_ptr<OsViewController>>(m_children))
        child->viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    if (auto presented = m_presented)
        presented->viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
}

std::shared_ptr<OsViewControllerTransitionCoordinator> OsViewController::transitionCoordinator() const
{
    if (m_transitionCoordinator)
        return m_transitionCoordinator;
    for (auto ancestor = parentViewController(); ancestor; ancestor = ancestor->parentViewController()) {
        if (ancestor->m_transitionCoordinator)
            return ancestor->m_transitionCoordinator;
    }
    return nullptr;
}

OsInterfaceOrientationMask OsViewController::supportedInterfaceOrientations() const
{
    return OsDevice::isPad() ? OsInterfaceOrientationMaskAll : OsInterfaceOrientationMaskAllButUpsideDown;
}

void OsViewController::appendDumpAttributes(std::string& out) const
{
    if (!m_title.empty())
        out += " title=" + OsView::dumpQuoted(m_title);
    if (auto presenting = m_presenting.lock()) {
        out += " presented-by=" + presenting->className();
        out += " style=" + std::to_string(int64_t(m_modalPresentationStyle));
    }
}

std::shared_ptr<OsViewController> OsViewController::rootAncestor()
{
    auto root = sharedAs<OsViewController>();
    while (auto parent = root->parentViewController())
        root = parent;
    return root;
}

std::shared_ptr<OsWindow> OsViewController::hierarchyWindow()
{
    auto root = rootAncestor();
    if (auto view = root->viewIfLoaded())
        return view->window();
    return nullptr;
}

OsRect OsViewController::frameForPresentationInContainer(OsRect container) const
{
    return standardFrameForPresentation(m_modalPresentationStyle, container, m_preferredContentSize);
}

OsRect OsViewController::standardFrameForPresentation(OsModalPresentationStyle style, OsRect container, OsSize preferredContentSize)
{
    using Style = OsModalPresentationStyle;
    bool pad = OsDevice::isPad();
    switch (style) {
    case Style::FormSheet:
        if (!pad)
            return container;
        return OsViewControllerDetail::centered(container,
            preferredContentSize.width > 0 && preferredContentSize.height > 0 ? preferredContentSize
                                                                                : OsSize { 540, 620 });
    case Style::Automatic:
    case Style::PageSheet:
    case Style::Popover:
        if (!pad)
            return container;
        return OsViewControllerDetail::centered(container, { 704, container.size.height - 40 });
    default:
        return container;
    }
}

void OsViewController::presentViewController(std::shared_ptr<OsViewController> const& presented, bool animated,
    std::function<void()> completion)
{
    OS_ASSERT_MAIN_THREAD();
    if (!presented) {
        OsViewControllerDetail::log().error("Application tried to present a null view controller on {}",
            OsPublic(className()));
        return;
    }
    auto window = hierarchyWindow();
    if (!window) {
        OsViewControllerDetail::log().error(
            "Attempt to present {} on {} whose view is not in the window hierarchy", OsPublic(presented->className()),
            OsPublic(className()));
        return;
    }
    std::weak_ptr<OsViewController> weakSelf = sharedAs<OsViewController>();
    std::weak_ptr<OsWindow> weakWindow = window;
    window->enqueueTransition([weakSelf, weakWindow, presented, animated, completion = std::move(completion)]() mutable {
        auto self = weakSelf.lock();
        auto window = weakWindow.lock();
        if (!self || !window) {
            if (window)
                window->finishTransition();
            return;
        }
        self->performPresentation(presented, animated, std::move(completion), window);
    });
}

void OsViewController::performPresentation(std::shared_ptr<OsViewController> const& presented, bool animated,
    std::function<void()> completion, std::shared_ptr<OsWindow> const& window)
{
    using namespace OsViewControllerDetail;
    auto style = presented->m_modalPresentationStyle;
    auto controller = presented->presentationController();

    // The presenter is the top of this hierarchy, or for the context styles
    // the nearest ancestor that defines a presentation context.
    auto presenter = rootAncestor();
    if (presentsInContext(style)) {
        for (auto candidate = sharedAs<OsViewController>(); candidate; candidate = candidate->parentViewController()) {
            if (candidate->m_definesPresentationContext) {
                presenter = candidate;
                break;
            }
        }
    }
    auto presenterView = presenter->viewIfLoaded();
    if (!presenterView || presenterView->window() != window) {
        log().error("Attempt to present {} on {} whose view is not in the window hierarchy",
            OsPublic(presented->className()), OsPublic(className()));
        return window->finishTransition();
    }
    if (presenter->m_presented) {
        log().error("Attempt to present {} on {} which is already presenting {}", OsPublic(presented->className()),
            OsPublic(presenter->className()), OsPublic(presenter->m_presented->className()));
        return window->finishTransition();
    }
    if (presented->m_presenting.lock() || presented->parentViewController() || presented == presenter) {
        log().error("Application tried to present {} modally, but it is already presented or is a child view controller",
            OsPublic(presented->className()));
        return window->finishTransition();
    }

    presenter->m_presented = presented;
    presented->m_presenting = presenter;
    presented->m_beingPresented = true;
    auto coordinator = OsViewControllerTransitionCoordinator::create(animated, presenter, presented);
    presented->m_transitionCoordinator = coordinator;
    presenter->m_transitionCoordinator = coordinator;

    std::shared_ptr<OsView> container = window;
    size_t insertionIndex = window->subviews().size();
    OsRect containerBounds = window->bounds();
    if (presentsInContext(style) && presenterView->superview()) {
        container = presenterView->superview();
        auto const& siblings = container->subviews();
        insertionIndex = size_t(std::find(siblings.begin(), siblings.end(), presenterView) - siblings.begin()) + 1;
        containerBounds = presenterView->frame();
    }
    // The presentation adapts to the traits it meets (a popover in a
    // compact width becomes a sheet) and places the view.
    controller->prepareForPresentation(container, containerBounds, presenterView->traitCollection());
    style = controller->presentationStyle();
    controller->presentationTransitionWillBegin();
    auto view = presented->view();
    view->setFrame(controller->frameOfPresentedViewInContainerView());

    bool covers = takesPresenterOffScreen(style);
    presented->beginAppearanceTransition(true, animated);
    if (covers)
        presenter->beginAppearanceTransition(false, animated);

    std::weak_ptr<OsWindow> weakWindow = window;
    OsDispatchQueue::main()->async([presenter, presented, presenterView, container, insertionIndex, covers, coordinator,
                                       controller, weakWindow, completion = std::move(completion)] {
        container->insertSubviewAtIndex(presented->view(), std::min(insertionIndex, container->subviews().size()));
        controller->presentationTransitionDidEnd(true);
        presented->endAppearanceTransition();
        if (covers) {
            auto covered = std::make_shared<CoveredView>();
            covered->view = presenterView;
            if (auto superview = presenterView->superview()) {
                auto const& siblings = superview->subviews();
                covered->superview = superview;
                covered->index = size_t(std::find(siblings.begin(), siblings.end(), presenterView) - siblings.begin());
            }
            presented->m_covered = covered;
            presenterView->removeFromSuperview();
            presenter->endAppearanceTransition();
        }
        presented->m_beingPresented = false;
        presented->m_transitionCoordinator.reset();
        presenter->m_transitionCoordinator.reset();
        coordinator->finish();
        if (completion)
            completion();
        if (auto window = weakWindow.lock())
            window->finishTransition();
    });
}

void OsViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    OS_ASSERT_MAIN_THREAD();
    // A view controller that presents nothing dismisses the presentation it
    // belongs to; a child asks the top of its hierarchy.
    auto presenter = sharedAs<OsViewController>();
    if (!presenter->m_presented) {
        auto root = rootAncestor();
        if (root->m_presented)
            presenter = root;
        else if (auto presenting = root->m_presenting.lock())
            presenter = presenting;
    }
    if (!presenter->m_presented) {
        if (completion)
            OsDispatchQueue::main()->async(std::move(completion));
        return;
    }
    auto window = presenter->m_presented->viewIfLoaded() ? presenter->m_presented->viewIfLoaded()->window() : nullptr;
    if (!window)
        window = presenter->hierarchyWindow();
    if (!window) {
        // Nothing of the presentation is on the screen: unlink at once.
        std::vector<std::shared_ptr<OsViewController>> stack;
        for (auto vc = presenter->m_presented; vc; vc = vc->m_presented)
            stack.push_back(vc);
        for (auto& vc : stack) {
            if (auto controller = vc->m_presentationController) {
                controller->dismissalTransitionDidEnd(true);
                controller->endPresentation();
            }
            vc->m_presenting.reset();
            vc->m_presented.reset();
        }
        presenter->m_presented.reset();
        if (completion)
            OsDispatchQueue::main()->async(std::move(completion));
        return;
    }
    std::weak_ptr<OsViewController> weakPresenter = presenter;
    std::weak_ptr<OsWindow> weakWindow = window;
    window->enqueueTransition([weakPresenter, weakWindow, animated, completion = std::move(completion)]() mutable {
        auto presenter = weakPresenter.lock();
        auto window = weakWindow.lock();
        if (!presenter || !window) {
            if (completion)
                OsDispatchQueue::main()->async(std::move(completion));
            if (window)
                window->finishTransition();
            return;
        }
        presenter->performDismissal(animated, std::move(completion), window);
    });
}

void OsViewController::performDismissal(bool animated, std::function<void()> completion,
    std::shared_ptr<OsWindow> const& window)
{
    if (!m_presented) {
        if (completion)
            OsDispatchQueue::main()->async(std::move(completion));
        return window->finishTransition();
    }
    auto presenter = sharedAs<OsViewController>();
    // Top of the stack first.
    std::vector<std::shared_ptr<OsViewController>> stack;
    for (auto vc = m_presented; vc; vc = vc->m_presented)
        stack.push_back(vc);
    std::reverse(stack.begin(), stack.end());

    auto bottom = stack.back();
    auto coordinator = OsViewControllerTransitionCoordinator::create(animated, stack.front(), presenter);
    for (auto& vc : stack) {
        vc->m_beingDismissed = true;
        vc->m_transitionCoordinator = coordinator;
        if (vc->m_presentationController)
            vc->m_presentationController->dismissalTransitionWillBegin();
        vc->beginAppearanceTransition(false, animated);
    }
    m_transitionCoordinator = coordinator;
    auto covered = bottom->m_covered;
    if (covered)
        beginAppearanceTransition(true, animated);

    std::weak_ptr<OsWindow> weakWindow = window;
    OsDispatchQueue::main()->async([presenter, stack, covered, coordinator, weakWindow, completion = std::move(completion)] {
        for (auto& vc : stack) {
            if (auto view = vc->viewIfLoaded())
                view->removeFromSuperview();
            if (auto controller = vc->m_presentationController) {
                controller->dismissalTransitionDidEnd(true);
                controller->endPresentation();
            }
            vc->endAppearanceTransition();
        }
        if (covered) {
            if (auto superview = covered->superview.lock())
                superview->insertSubviewAtIndex(covered->view, std::min(covered->index, superview->subviews().size()));
            presenter->endAppearanceTransition();
        }
        for (auto& vc : stack) {
            vc->m_presented.reset();
            vc->m_presenting.reset();
            vc->m_covered.reset();
            vc->m_beingDismissed = false;
            vc->m_transitionCoordinator.reset();
        }
        presenter->m_presented.reset();
        presenter->m_transitionCoordinator.reset();
        coordinator->finish();
        if (completion)
            completion();
        if (auto window = weakWindow.lock())
            window->finishTransition();
    });
}

std::shared_ptr<OsResponder> OsViewController::nextResponder() const
{
    if (auto view = viewIfLoaded()) {
        if (auto superview = view->superview())
            return superview;
    }
    if (auto presenting = presentingViewController())
        return presenting;
    if (auto parent = parentViewController())
        return parent;
    return nullptr;
}

std::shared_ptr<OsWindow> OsViewController::responderWindow() const
{
    auto view = viewIfLoaded();
    return view ? view->window() : nullptr;
}
