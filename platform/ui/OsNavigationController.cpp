#include "OsNavigationController.h"

#include "OsView.h"

namespace OsNavigationControllerDetail {
// Height of the navigation bar the headless screen reserves when it is shown.
inline constexpr double navigationBarHeight = 50;
} // namespace OsNavigationControllerDetail

std::shared_ptr<OsNavigationController> OsNavigationController::create(std::shared_ptr<OsViewController> root)
{
    std::shared_ptr<OsNavigationController> navigation(new OsNavigationController);
    if (root)
        navigation->setViewControllers({ root }, false);
    return navigation;
}

std::shared_ptr<OsViewController> OsNavigationController::topViewController() const
{
    return m_stack.empty() ? nullptr : m_stack.back();
}

std::shared_ptr<OsViewController> OsNavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (!top)
        return nullptr;
    auto visible = top;
    while (auto presented = visible->presentedViewController())
        visible = presented;
    return visible;
}

OsRect OsNavigationController::contentFrame() const
{
    auto view = viewIfLoaded();
    OsRect bounds = view ? view->bounds() : OsRectZero;
    if (!m_navigationBarHidden) {
        double bar = std::min(OsNavigationControllerDetail::navigationBarHeight, bounds.size.height);
        bounds.origin.y += bar;
        bounds.size.height -= bar;
    }
    return bounds;
}

void OsNavigationController::viewDidLoad()
{
    auto bounds = view()->bounds();
    m_navigationBar = OsNavigationBar::create(
        OsRect(bounds.origin, OsSize { bounds.size.width, std::min(OsNavigationControllerDetail::navigationBarHeight, bounds.size.height) }));
    m_navigationBar->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleBottomMargin);
    m_navigationBar->setHidden(m_navigationBarHidden);
    view()->addSubview(m_navigationBar);
    if (auto top = topViewController()) {
        auto topView = top->view();
        topView->setFrame(contentFrame());
        topView->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
        view()->addSubview(topView);
    }
}

void OsNavigationController::showTop(std::shared_ptr<OsViewController> const& previousTop, bool animated,
    OsNavigationControllerOperation operation)
{
    auto top = topViewController();
    if (top == previousTop)
        return;
    auto self = sharedAs<OsNavigationController>();
    auto delegate = m_delegate.lock();
    std::shared_ptr<OsObject> animator;
    if (delegate && operation != OsNavigationControllerOperation::None)
        animator = delegate->navigationControllerAnimationControllerForOperation(*self, operation, previousTop, top);
    if (top && delegate)
        delegate->navigationControllerWillShowViewController(*self, top, animated);
    if (isViewLoaded()) {
        if (previousTop) {
            if (auto oldView = previousTop->viewIfLoaded(); oldView && oldView->superview() == viewIfLoaded())
                oldView->removeFromSuperview();
        }
        if (top) {
            auto topView = top->view();
            topView->setFrame(contentFrame());
            topView->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
            viewIfLoaded()->addSubview(topView);
        }
    }
    if (top && delegate)
        delegate->navigationControllerDidShowViewController(*self, top, animated);
}

void OsNavigationController::setViewControllers(std::vector<std::shared_ptr<OsViewController>> controllers, bool animated)
{
    auto previousTop = topViewController();
    std::erase(controllers, nullptr);
    auto self = sharedAs<OsViewController>();
    for (auto& old : std::vector<std::shared_ptr<OsViewController>>(m_stack)) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
            old->willMoveToParentViewController(nullptr);
            if (old != previousTop)
                old->removeFromParentViewController();
        }
    }
    m_stack = controllers;
    for (auto& vc : m_stack) {
        if (vc->parentViewController() != self)
            addChildViewController(vc);
    }
    showTop(previousTop, animated, OsNavigationControllerOperation::None);
    if (previousTop && std::find(m_stack.begin(), m_stack.end(), previousTop) == m_stack.end())
        previousTop->removeFromParentViewController();
    for (auto& vc : m_stack)
        vc->didMoveToParentViewController(self);
}

void OsNavigationController::pushViewController(std::shared_ptr<OsViewController> const& controller, bool animated)
{
    if (!controller || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
        return;
    auto previousTop = topViewController();
    addChildViewController(controller);
    m_stack.push_back(controller);
    showTop(previousTop, animated, OsNavigationControllerOperation::Push);
    controller->didMoveToParentViewController(sharedAs<OsViewController>());
}

std::shared_ptr<OsViewController> OsNavigationController::popViewController(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    auto popped = m_stack.back();
    popped->willMoveToParentViewController(nullptr);
    m_stack.pop_back();
    showTop(popped, animated, OsNavigationControllerOperation::Pop);
    popped->removeFromParentViewController();
    return popped;
}

std::vector<std::shared_ptr<OsViewController>> OsNavigationController::popToRootViewController(bool animated)
{
    std::vector<std::shared_ptr<OsViewController>> popped;
    if (m_stack.size() < 2)
        return popped;
    auto previousTop = topViewController();
    popped.assign(m_stack.begin() + 1, m_stack.end());
    for (auto& vc : popped)
        vc->willMoveToParentViewController(nullptr);
    m_stack.resize(1);
    showTop(previousTop, animated, OsNavigationControllerOperation::Pop);
    for (auto& vc : popped)
        vc->removeFromParentViewController();
    return popped;
}

void OsNavigationController::setNavigationBarHidden(bool hidden, bool)
{
    if (m_navigationBarHidden == hidden)
        return;
    m_navigationBarHidden = hidden;
    if (m_navigationBar)
        m_navigationBar->setHidden(hidden);
    if (auto top = topViewController(); top && isViewLoaded()) {
        if (auto topView = top->viewIfLoaded())
            topView->setFrame(contentFrame());
    }
}

OsInterfaceOrientationMask OsNavigationController::supportedInterfaceOrientations() const
{
    if (auto top = topViewController())
        return top->supportedInterfaceOrientations();
    return OsViewController::supportedInterfaceOrientations();
}

bool OsNavigationController::shouldAutorotate() const
{
    if (auto top = topViewController())
        return top->shouldAutorotate();
    return OsViewController::shouldAutorotate();
}
