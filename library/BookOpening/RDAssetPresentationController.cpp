#include "RDAssetPresentationController.h"

#include "RDBasePresentingViewController.h"

#include "OsDispatch.h"

std::shared_ptr<RDAssetPresentationController> RDAssetPresentationController::create(std::shared_ptr<RDBasePresentingViewController> const& presented)
{
    auto controller = std::shared_ptr<RDAssetPresentationController>(new RDAssetPresentationController);
    controller->m_presented = presented;
    return controller;
}

std::shared_ptr<RDBasePresentingViewController> RDAssetPresentationController::assetPresenter() const
{
    return std::dynamic_pointer_cast<RDBasePresentingViewController>(presentedViewController());
}

void RDAssetPresentationController::presentationTransitionWillBegin()
{
    OsPresentationController::presentationTransitionWillBegin();
    if (auto presenter = assetPresenter())
        presenter->setStateShouldOpen(true);
}

void RDAssetPresentationController::presentationTransitionDidEnd(bool completed)
{
    OsPresentationController::presentationTransitionDidEnd(completed);
    // After the appearance that follows the presentation has run, so that
    // it still opens the book.
    OsDispatchQueue::main()->async([weak = weakAs<RDAssetPresentationController>()] {
        if (auto self = weak.lock())
            if (auto presenter = self->assetPresenter())
                presenter->setStateShouldOpen(false);
    });
}

void RDAssetPresentationController::dismissalTransitionWillBegin()
{
    OsPresentationController::dismissalTransitionWillBegin();
    if (auto presenter = assetPresenter())
        presenter->assetPresenterPrepareForDismissal();
}

void RDAssetPresentationController::dismissalTransitionDidEnd(bool completed)
{
    OsPresentationController::dismissalTransitionDidEnd(completed);
    OsDispatchQueue::main()->async([weak = weakAs<RDAssetPresentationController>()] {
        if (auto self = weak.lock())
            if (auto presenter = self->assetPresenter())
                presenter->assetPresenterDismissalDidEnd();
    });
}
