#include "RDTransitioningViewController.h"

#include "OsView.h"
#include "OsViewControllerTransitionCoordinator.h"

namespace RDTransitioningDetail {

// A transition between exactly two view controllers inside one container view.
class OneToOneTransitionContext : public OsViewControllerContextTransitioning {
public:
    OneToOneTransitionContext(std::shared_ptr<OsView> container, std::shared_ptr<OsViewController> from, std::shared_ptr<OsViewController> to,
        std::function<void(bool)> completion)
        : m_container(std::move(container))
        , m_from(std::move(from))
        , m_to(std::move(to))
        , m_completion(std::move(completion))
    {
    }
    std::shared_ptr<OsView> containerView() const override { return m_container; }
    std::shared_ptr<OsViewController> viewControllerForKey(std::string const& key) const override
    {
        return key == fromKey ? m_from : key == toKey ? m_to : nullptr;
    }
    std::shared_ptr<OsView> viewForKey(std::string const& key) const override
    {
        auto controller = viewControllerForKey(key);
        return controller ? controller->view() : nullptr;
    }
    bool transitionWasCancelled() const override { return false; }
    void completeTransition(bool didComplete) override
    {
        // An animator that reports twice must not finish the transition twice.
        if (auto completion = std::exchange(m_completion, nullptr))
            completion(didComplete);
    }

private:
    std::shared_ptr<OsView> m_container;
    std::shared_ptr<OsViewController> m_from;
    std::shared_ptr<OsViewController> m_to;
    std::function<void(bool)> m_completion;
};

// Runs the work once a presentation or dismissal that the controller takes
// part in has ended, so that the swap does not land in the middle of it.
void finishOngoingModalTransitionAnimations(OsViewController& controller, std::function<void()> work)
{
    auto coordinator = controller.transitionCoordinator();
    if (!coordinator || coordinator->isComplete())
        return work();
    coordinator->animateAlongsideTransition({}, [work = std::move(work)](OsViewControllerTransitionCoordinator&) { work(); });
}

}

std::shared_ptr<RDTransitioningViewController> RDTransitioningViewController::initWithContentViewController(std::shared_ptr<OsViewController> content)
{
    auto controller = std::shared_ptr<RDTransitioningViewController>(new RDTransitioningViewController);
    controller->m_navController = OsNavigationController::create(std::move(content));
    return controller;
}

void RDTransitioningViewController::viewDidLoad()
{
    m_navController->setDelegate(weakAs<RDTransitioningViewController>());
    m_navController->setNavigationBarHidden(true, false);
    addChildViewController(m_navController);
    auto inner = m_navController->view();
    inner->setFrame(view()->bounds());
    inner->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
    view()->addSubview(inner);
    m_navController->didMoveToParentViewController(sharedAs<OsViewController>());
}

void RDTransitioningViewController::setContentViewController(std::shared_ptr<OsViewController> content)
{
    m_sourceViewController = contentViewController();
    auto source = m_sourceViewController;
    std::vector<std::shared_ptr<OsViewController>> stack;
    if (content)
        stack.push_back(content);
    m_navController->setViewControllers(std::move(stack), false);
    // The navigation controller says nothing when it is left empty.
    if (!content) {
        delegateWillTransition(source, nullptr);
        delegateDidTransition(source, nullptr);
        m_sourceViewController.reset();
    }
}

void RDTransitioningViewController::transitionToContentViewController(std::shared_ptr<OsViewController> content,
    std::shared_ptr<OsViewControllerAnimatedTransitioning> transition, Completion completion)
{
    auto weak = weakAs<RDTransitioningViewController>();
    RDTransitioningDetail::finishOngoingModalTransitionAnimations(*this,
        [weak, content = std::move(content), transition = std::move(transition), completion = std::move(completion)]() mutable {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_transition = std::move(transition);
            self->m_completion = std::move(completion);
            self->m_sourceViewController = self->contentViewController();
            self->m_transitioning = true;
            if (content && content->isViewLoaded())
                content->view()->setFrame(self->isViewLoaded() ? self->view()->bounds() : content->view()->frame());
            auto source = self->m_sourceViewController;
            std::vector<std::shared_ptr<OsViewController>> stack;
            if (content)
                stack.push_back(content);
            self->m_navController->setViewControllers(std::move(stack), true);
            if (!content || content == source) {
                // No show happens: an emptied stack, or the same content.
                self->delegateWillTransition(source, content);
                self->delegateDidTransition(source, content);
                self->finishTransition();
            }
        });
}

std::shared_ptr<OsObject> RDTransitioningViewController::navigationControllerAnimationControllerForOperation(OsNavigationController&,
    OsNavigationControllerOperation, std::shared_ptr<OsViewController> const&, std::shared_ptr<OsViewController> const&)
{
    return std::dynamic_pointer_cast<OsObject>(m_transition);
}

void RDTransitioningViewController::navigationControllerWillShowViewController(OsNavigationController&,
    std::shared_ptr<OsViewController> const& shown, bool)
{
    delegateWillTransition(m_sourceViewController, shown);
}

void RDTransitioningViewController::navigationControllerDidShowViewController(OsNavigationController&,
    std::shared_ptr<OsViewController> const& shown, bool)
{
    delegateDidTransition(m_sourceViewController, shown);
    finishTransition();
}

void RDTransitioningViewController::finishTransition()
{
    auto completion = std::exchange(m_completion, nullptr);
    m_transition.reset();
    m_sourceViewController.reset();
    m_transitioning = false;
    if (completion)
        completion(true);
}

void RDTransitioningViewController::delegateWillTransition(std::shared_ptr<OsViewController> const& from, std::shared_ptr<OsViewController> const& to)
{
    if (auto delegate = m_delegate.lock())
        delegate->transitionControllerWillTransitionFromViewController(*this, from, to);
}

void RDTransitioningViewController::delegateDidTransition(std::shared_ptr<OsViewController> const& from, std::shared_ptr<OsViewController> const& to)
{
    if (auto delegate = m_delegate.lock())
        delegate->transitionControllerDidTransitionFromViewController(*this, from, to);
}

std::shared_ptr<OsViewControllerTransitionCoordinator> RDTransitioningViewController::containerTransitionCoordinator()
{
    if (m_gettingTransitionCoordinator) {
        auto parent = parentViewController();
        return parent ? parent->transitionCoordinator() : nullptr;
    }
    m_gettingTransitionCoordinator = true;
    auto coordinator = m_navController->transitionCoordinator();
    m_gettingTransitionCoordinator = false;
    return coordinator;
}

void RDTransitioningViewController::performTransitionFromViewController(std::shared_ptr<OsViewController> const& from,
    std::shared_ptr<OsViewController> const& to, std::shared_ptr<OsViewControllerAnimatedTransitioning> const& transition, Completion completion)
{
    auto context = std::make_shared<RDTransitioningDetail::OneToOneTransitionContext>(view(), from, to,
        [completion = std::move(completion)](bool finished) {
            if (completion)
                completion(finished);
        });
    if (!transition)
        return context->completeTransition(true);
    transition->animateTransition(context);
}
