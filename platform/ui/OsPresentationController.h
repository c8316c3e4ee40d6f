#pragma once

#include "OsObject.h"

#include <memory>

class OsPresentationController;
class OsViewController;

// Answers for a presented sheet that the user may swipe away.
class OsAdaptivePresentationControllerDelegate {
public:
    virtual ~OsAdaptivePresentationControllerDelegate() = default;
    // False keeps the sheet on the screen.
    virtual bool presentationControllerShouldDismiss(OsPresentationController&) { return true; }
    virtual void presentationControllerDidAttemptToDismiss(OsPresentationController&) { }
    virtual void presentationControllerWillDismiss(OsPresentationController&) { }
    virtual void presentationControllerDidDismiss(OsPresentationController&) { }
};

// Manages one presentation: which view controller is presented, by which,
// and whether the user may swipe it away.
class OsPresentationController : public OsObject {
public:
    static std::shared_ptr<OsPresentationController> create(std::shared_ptr<OsViewController> const& presented);

    std::shared_ptr<OsViewController> presentedViewController() const { return m_presented.lock(); }
    std::shared_ptr<OsViewController> presentingViewController() const;
    std::shared_ptr<OsAdaptivePresentationControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OsAdaptivePresentationControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The user swipes the sheet down. Full-screen styles and view
    // controllers that are modal in presentation stay; otherwise the
    // delegate decides, and a dismissal tells it before and after. Answers
    // whether the sheet is being dismissed.
    bool attemptInteractiveDismissal();

private:
    OsPresentationController() = default;
    std::weak_ptr<OsViewController> m_presented;
    std::weak_ptr<OsAdaptivePresentationControllerDelegate> m_delegate;
};
