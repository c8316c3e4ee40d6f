#include "RDRoutingWindowSceneDelegate.h"

#include "RDAppDelegate.h"
#include "RDAppSceneManager.h"
#include "RDSceneController.h"
#include "RDSceneFlowController.h"

std::shared_ptr<RDRoutingWindowSceneDelegate> RDRoutingWindowSceneDelegate::create()
{
    return std::shared_ptr<RDRoutingWindowSceneDelegate>(new RDRoutingWindowSceneDelegate);
}

void RDRoutingWindowSceneDelegate::sceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const& scene,
    std::shared_ptr<OsSceneSession> const& session, OsSceneConnectionOptions const& options)
{
    if (auto manager = RDAppDelegate::sceneManager())
        manager->routeSceneWillConnectToSessionOptions(scene, session, options);
}

void RDRoutingWindowSceneDelegate::sceneDidDisconnect(std::shared_ptr<OsScene> const& scene)
{
    if (m_sceneController)
        m_sceneController->sceneDidDisconnect(scene);
    if (auto manager = RDAppDelegate::sceneManager())
        manager->sceneFlowController()->sceneDidDisconnect(scene);
}

void RDRoutingWindowSceneDelegate::sceneOpenURLContexts(std::shared_ptr<OsScene> const& scene, std::vector<OsOpenURLContext> const& contexts)
{
    if (m_sceneController)
        m_sceneController->sceneOpenURLContexts(scene, contexts);
}

std::shared_ptr<OsUserActivity> RDRoutingWindowSceneDelegate::stateRestorationActivityForScene(std::shared_ptr<OsScene> const& scene)
{
    return m_sceneController ? m_sceneController->stateRestorationActivityForScene(scene) : nullptr;
}

std::shared_ptr<OsWindow> RDRoutingWindowSceneDelegate::window() const
{
    return m_sceneController ? m_sceneController->window() : nullptr;
}

void RDRoutingWindowSceneDelegate::sceneWillContinueUserActivityWithType(std::shared_ptr<OsScene> const& scene, std::string const& type)
{
    if (m_sceneController)
        m_sceneController->sceneWillContinueUserActivityWithType(scene, type);
}

void RDRoutingWindowSceneDelegate::sceneContinueUserActivity(std::shared_ptr<OsScene> const& scene,
    std::shared_ptr<OsUserActivity> const& activity)
{
    if (m_sceneController)
        m_sceneController->sceneContinueUserActivity(scene, activity);
}

void RDRoutingWindowSceneDelegate::windowScenePerformActionForShortcutItem(std::shared_ptr<OsWindowScene> const& scene,
    OsApplicationShortcutItem const& item, std::function<void(bool)> completionHandler)
{
    if (m_sceneController)
        return m_sceneController->windowScenePerformActionForShortcutItem(scene, item, std::move(completionHandler));
    if (completionHandler)
        completionHandler(false);
}

void RDRoutingWindowSceneDelegate::sceneWillEnterForeground(std::shared_ptr<OsScene> const& scene)
{
    if (m_sceneController)
        m_sceneController->sceneWillEnterForeground(scene);
}

void RDRoutingWindowSceneDelegate::sceneDidEnterBackground(std::shared_ptr<OsScene> const& scene)
{
    if (m_sceneController)
        m_sceneController->sceneDidEnterBackground(scene);
}
