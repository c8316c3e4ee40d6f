#include "RDBookSceneMainViewController.h"

#include "RDAssetPresenting.h"
#include "SCAWindowManager.h"

#include "OsClassRegistry.h"
#include "OsView.h"
#include "OsViewControllerTransitionCoordinator.h"
#include "OsWindow.h"

std::shared_ptr<RDBookSceneMainViewController> RDBookSceneMainViewController::create()
{
    return std::shared_ptr<RDBookSceneMainViewController>(new RDBookSceneMainViewController);
}

void RDBookSceneMainViewController::registerClass()
{
    OsClassRegistry::registerClass("RDBookSceneMainViewController", [] { return create(); });
}

std::shared_ptr<RDAuxiliarySceneMainFlowController> RDBookSceneMainViewController::mainFlowController()
{
    if (!m_mainFlowController) {
        m_mainFlowController = RDAuxiliarySceneMainFlowController::create();
        m_mainFlowController->setDelegate(std::weak_ptr<RDAuxiliarySceneMainFlowControllerDelegate>(sharedAs<RDBookSceneMainViewController>()));
    }
    return m_mainFlowController;
}

std::shared_ptr<OsViewController> RDBookSceneMainViewController::rootViewController()
{
    std::shared_ptr<OsViewController> root = sharedAs<OsViewController>();
    while (auto parent = root->parentViewController())
        root = parent;
    return root;
}

std::shared_ptr<OsViewController> RDBookSceneMainViewController::modalPresentingViewController()
{
    auto root = rootViewController();
    auto presented = root->presentedViewController();
    if (presented && std::dynamic_pointer_cast<RDAssetPresenting>(presented))
        return presented;
    return root;
}

void RDBookSceneMainViewController::viewWillTransitionToSizeWithTransitionCoordinator(OsSize size,
    std::shared_ptr<OsViewControllerTransitionCoordinator> const& coordinator)
{
    if (!coordinator)
        return;
    coordinator->animateAlongsideTransition({}, [weak = weakAs<RDBookSceneMainViewController>()](OsViewControllerTransitionCoordinator&) {
        auto self = weak.lock();
        if (!self)
            return;
        auto view = self->viewIfLoaded();
        SCAWindowManager::sharedInstance()->updateWindowSizeIfNeeded(view ? view->window() : nullptr);
    });
    OsViewController::viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
}
