#include "OsPresentationController.h"

#include "OsViewController.h"

std::shared_ptr<OsPresentationController> OsPresentationController::create(std::shared_ptr<OsViewController> const& presented)
{
    std::shared_ptr<OsPresentationController> controller(new OsPresentationController);
    controller->m_presented = presented;
    return controller;
}

std::shared_ptr<OsViewController> OsPresentationController::presentingViewController() const
{
    auto presented = m_presented.lock();
    return presented ? presented->presentingViewController() : nullptr;
}

bool OsPresentationController::attemptInteractiveDismissal()
{
    auto presented = m_presented.lock();
    if (!presented || !presented->presentingViewController() || presented->isBeingPresented() || presented->isBeingDismissed())
        return false;
    auto style = presented->modalPresentationStyle();
    bool sheet = style == OsModalPresentationStyle::Automatic || style == OsModalPresentationStyle::PageSheet
        || style == OsModalPresentationStyle::FormSheet;
    if (!sheet)
        return false;
    auto self = sharedAs<OsPresentationController>();
    auto delegate = m_delegate.lock();
    if (presented->isModalInPresentation() || (delegate && !delegate->presentationControllerShouldDismiss(*this))) {
        if (delegate)
            delegate->presentationControllerDidAttemptToDismiss(*this);
        return false;
    }
    if (delegate)
        delegate->presentationControllerWillDismiss(*this);
    std::weak_ptr<OsAdaptivePresentationControllerDelegate> weakDelegate = delegate;
    presented->dismissViewController(true, [self, weakDelegate] {
        if (auto delegate = weakDelegate.lock())
            delegate->presentationControllerDidDismiss(*self);
    });
    return true;
}
