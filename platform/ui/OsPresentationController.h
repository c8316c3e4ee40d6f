#pragma once

#include "OsGeometry.h"
#include "OsObject.h"
#include "OsTraitCollection.h"

#include <memory>
#include <optional>

class OsPresentationController;
class OsView;
class OsViewController;

// Raw values are the platform's.
enum class OsModalPresentationStyle : int64_t {
    Automatic = -2,
    None = -1,
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    Custom = 4,
    OverFullScreen = 5,
    OverCurrentContext = 6,
    Popover = 7,
};
enum class OsModalTransitionStyle : int64_t { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };

// Answers for a presented sheet that the user may swipe away, and how a
// presentation adapts to the size it meets.
class OsAdaptivePresentationControllerDelegate {
public:
    virtual ~OsAdaptivePresentationControllerDelegate() = default;
    // False keeps the sheet on the screen.
    virtual bool presentationControllerShouldDismiss(OsPresentationController&) { return true; }
    virtual void presentationControllerDidAttemptToDismiss(OsPresentationController&) { }
    virtual void presentationControllerWillDismiss(OsPresentationController&) { }
    virtual void presentationControllerDidDismiss(OsPresentationController&) { }
    // The style to take where the presentation adapts (a popover in a
    // horizontally compact size); empty: not answered. The form with the
    // traits is asked first. None keeps the presentation as it is.
    virtual std::optional<OsModalPresentationStyle> adaptivePresentationStyleForPresentationControllerTraitCollection(OsPresentationController&, OsTraitCollection const&) { return std::nullopt; }
    virtual std::optional<OsModalPresentationStyle> adaptivePresentationStyleForPresentationController(OsPresentationController&) { return std::nullopt; }
};

// Manages one presentation: which view controller is presented, by which,
// where its view goes in the container, how it adapts, and whether the user
// may swipe it away.
class OsPresentationController : public OsObject {
public:
    static std::shared_ptr<OsPresentationController> create(std::shared_ptr<OsViewController> const& presented);
    std::shared_ptr<OsViewController> presentedViewController() const { return m_presented.lock(); }
    std::shared_ptr<OsViewController> presentingViewController() const;
    std::shared_ptr<OsAdaptivePresentationControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OsAdaptivePresentationControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The style the presentation takes: the presented view controller's,
    // or the one it adapted to.
    OsModalPresentationStyle presentationStyle() const;
    // Where the presentation's views live while presented, and the presented
    // view.
    std::shared_ptr<OsView> containerView() const { return m_containerView.lock(); }
    std::shared_ptr<OsView> presentedView() const;
    // The presented view's frame in the container; the default follows the
    // style.
    virtual OsRect frameOfPresentedViewInContainerView() const;
    // Moves the presented view to its frame (after a change of the
    // container or of what decides the frame).
    void containerViewDidLayout();

    // Transition hooks: the views of the presentation go in after the
    // presented view has joined the container, and leave with it.
    virtual void presentationTransitionWillBegin() { }
    virtual void presentationTransitionDidEnd(bool completed) { }
    virtual void dismissalTransitionWillBegin() { }
    virtual void dismissalTransitionDidEnd(bool completed) { }

    // The user swipes the sheet down. Full-screen styles and view
    // controllers that are modal in presentation stay; otherwise the
    // delegate decides, and a dismissal tells it before and after. Answers
    // whether the sheet is being dismissed.
    bool attemptInteractiveDismissal();
    // Whether the current (or last) presentation was ended by the user from
    // outside the presented view controller: a swipe, or a tap outside.
    bool wasDismissedInteractively() const { return m_dismissedInteractively; }

protected:
    OsPresentationController() = default;
    // The style to take in the traits; the default keeps the style.
    virtual OsModalPresentationStyle adaptivePresentationStyleForTraitCollection(OsTraitCollection const&) const;
    OsRect containerBounds() const { return m_containerBounds; }
    OsTraitCollection const& traitCollection() const { return m_traits; }
    bool isPresenting() const { return m_presenting; }
    void noteInteractiveDismissal() { m_dismissedInteractively = true; }
    std::weak_ptr<OsViewController> m_presented;

private:
    friend class OsViewController;
    friend class OsPopoverPresentationController;
    // Called by the presenting view controller before the presented view
    // joins the container; a given style stands for the adapted one.
    void prepareForPresentation(std::shared_ptr<OsView> const& container, OsRect containerBounds, OsTraitCollection const&,
        std::optional<OsModalPresentationStyle> style = std::nullopt);
    void endPresentation();

    std::weak_ptr<OsAdaptivePresentationControllerDelegate> m_delegate;
    std::weak_ptr<OsView> m_containerView;
    OsRect m_containerBounds;
    OsTraitCollection m_traits;
    std::optional<OsModalPresentationStyle> m_adaptedStyle;
    bool m_presenting { false };
    bool m_dismissedInteractively { false };
};
