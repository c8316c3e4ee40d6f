#pragma once

#include "OsNavigationController.h"
#include "OsViewController.h"
#include "OsViewControllerTransitioning.h"

#include <functional>
#include <memory>

class RDTransitioningViewController;

class RDTransitioningViewControllerDelegate {
public:
    virtual ~RDTransitioningViewControllerDelegate() = default;
    virtual void transitionControllerWillTransitionFromViewController(RDTransitioningViewController&,
        std::shared_ptr<OsViewController> const& /*from*/, std::shared_ptr<OsViewController> const& /*to*/) { }
    virtual void transitionControllerDidTransitionFromViewController(RDTransitioningViewController&,
        std::shared_ptr<OsViewController> const& /*from*/, std::shared_ptr<OsViewController> const& /*to*/) { }
};

// Shows one content view controller at a time and swaps it for another with
// an animated transition object. The content is the single top view
// controller of an inner navigation controller whose bars stay hidden.
// Main thread only; one transition at a time (a newer request takes the
// place of the stored transition, completion and source).
class RDTransitioningViewController : public OsViewController, public OsNavigationControllerDelegate {
public:
    using Completion = std::function<void(bool finished)>;
    static std::shared_ptr<RDTransitioningViewController> initWithContentViewController(std::shared_ptr<OsViewController> content);

    std::shared_ptr<OsViewController> contentViewController() const { return m_navController->topViewController(); }
    // Replaces the content without animation.
    void setContentViewController(std::shared_ptr<OsViewController> content);
    void transitionToContentViewController(std::shared_ptr<OsViewController> content,
        std::shared_ptr<OsViewControllerAnimatedTransitioning> transition, Completion completion);

    bool isTransitioning() const { return m_transitioning; }
    std::shared_ptr<RDTransitioningViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RDTransitioningViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<OsNavigationController> const& navController() const { return m_navController; }
    std::shared_ptr<OsViewControllerAnimatedTransitioning> const& transition() const { return m_transition; }
    std::shared_ptr<OsViewController> const& sourceViewController() const { return m_sourceViewController; }

    // The inner navigation controller's coordinator; the parent's when the
    // inner controller itself asks while answering.
    std::shared_ptr<OsViewControllerTransitionCoordinator> containerTransitionCoordinator();

    // Runs a transition directly between two view controllers in the
    // container's view, passing its finished flag on to the completion.
    void performTransitionFromViewController(std::shared_ptr<OsViewController> const& from, std::shared_ptr<OsViewController> const& to,
        std::shared_ptr<OsViewControllerAnimatedTransitioning> const& transition, Completion completion);

    void viewDidLoad() override;

    // OsNavigationControllerDelegate
    std::shared_ptr<OsObject> navigationControllerAnimationControllerForOperation(OsNavigationController&, OsNavigationControllerOperation,
        std::shared_ptr<OsViewController> const&, std::shared_ptr<OsViewController> const&) override;
    void navigationControllerWillShowViewController(OsNavigationController&, std::shared_ptr<OsViewController> const&, bool) override;
    void navigationControllerDidShowViewController(OsNavigationController&, std::shared_ptr<OsViewController> const&, bool) override;

    std::string className() const override { return "RDTransitioningViewController"; }

private:
    RDTransitioningViewController() = default;
    void delegateWillTransition(std::shared_ptr<OsViewController> const& from, std::shared_ptr<OsViewController> const& to);
    void delegateDidTransition(std::shared_ptr<OsViewController> const& from, std::shared_ptr<OsViewController> const& to);
    void finishTransition();

    bool m_transitioning { false };
    bool m_gettingTransitionCoordinator { false };
    std::weak_ptr<RDTransitioningViewControllerDelegate> m_delegate;
    std::shared_ptr<OsViewController> m_sourceViewController;
    std::shared_ptr<OsNavigationController> m_navController;
    std::shared_ptr<OsViewControllerAnimatedTransitioning> m_transition;
    Completion m_completion;
};
