#include "RDAuxiliarySceneMainFlowController.h"

#include "OsAlertController.h"
#include "OsViewController.h"

std::shared_ptr<RDAuxiliarySceneMainFlowController> RDAuxiliarySceneMainFlowController::create()
{
    return std::shared_ptr<RDAuxiliarySceneMainFlowController>(new RDAuxiliarySceneMainFlowController);
}

void RDAuxiliarySceneMainFlowController::presenterShowAlertController(std::shared_ptr<OsAlertController> const& alert, bool animated)
{
    auto delegate = m_delegate.lock();
    auto root = delegate ? delegate->rootViewController() : nullptr;
    if (root && alert)
        root->presentViewController(alert, animated);
}

std::shared_ptr<OsViewController> RDAuxiliarySceneMainFlowController::presenterModalPresentingViewController()
{
    auto delegate = m_delegate.lock();
    return delegate ? delegate->flowControllerModalPresentingViewController() : nullptr;
}

void RDAuxiliarySceneMainFlowController::presenterShowModalController(std::shared_ptr<OsViewController> const& viewController,
    bool animated, std::function<void()> completion)
{
    auto presenter = presenterModalPresentingViewController();
    if (!presenter || !viewController) {
        if (completion)
            completion();
        return;
    }
    presenter->presentViewController(viewController, animated, std::move(completion));
}

void RDAuxiliarySceneMainFlowController::presenterFinishModalTransitionsWithCompletion(std::function<void()> completion)
{
    if (completion)
        completion();
}

void RDAuxiliarySceneMainFlowController::presenterVisibleViewControllerWillChangeAnimated(bool animated)
{
    if (auto delegate = m_delegate.lock())
        delegate->mainFlowControllerVisibleViewControllerWillChangeAnimated(*this, animated);
}

void RDAuxiliarySceneMainFlowController::presenterVisibleViewControllerDidChangeAnimated(bool animated)
{
    if (auto delegate = m_delegate.lock())
        delegate->mainFlowControllerVisibleViewControllerDidChangeAnimated(*this, animated);
}
