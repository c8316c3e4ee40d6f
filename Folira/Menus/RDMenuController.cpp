#include "RDMenuController.h"

#include "HelpMenuCommands.h"

std::shared_ptr<RDMenuController> RDMenuController::initWithAppLaunchCoordinator(std::shared_ptr<RDAppLaunchCoordinating> coordinator,
    std::shared_ptr<RDAppSceneManager> sceneManager)
{
    auto controller = std::shared_ptr<RDMenuController>(new RDMenuController);
    controller->m_appLaunchCoordinator = std::move(coordinator);
    controller->m_sceneManager = std::move(sceneManager);
    return controller;
}

void RDMenuController::updateKeyWindow()
{
    ++m_keyWindowUpdates;
}

void RDMenuController::buildMenuWithBuilder(OsMenuBuilder& builder)
{
    customizeHelpMenu(builder);
}
