#include "RDSceneFlowController.h"

#include "HXAssertionReporting.h"
#include "RDRoutingWindowSceneDelegate.h"

#include "OsLog.h"
#include "OsScene.h"
#include "OsSceneSession.h"
#include "OsUserActivity.h"
#include "OsUserDefaults.h"
#include "OsWindow.h"
#include "OsWindowScene.h"

std::shared_ptr<RDSceneFlowController> RDSceneFlowController::create(std::shared_ptr<RDAppLaunchCoordinator> launchCoordinator,
    std::shared_ptr<RDCriticalAlertCoordinator> criticalAlertCoordinator, std::weak_ptr<RDAppSceneManager> sceneManager)
{
    auto controller = std::shared_ptr<RDSceneFlowController>(new RDSceneFlowController);
    controller->m_launchCoordinator = std::move(launchCoordinator);
    controller->m_criticalAlertCoordinator = std::move(criticalAlertCoordinator);
    controller->m_sceneManager = std::move(sceneManager);
    return controller;
}

RDSceneType RDSceneFlowController::sceneTypeForConnection(std::shared_ptr<OsSceneSession> const& session,
    OsSceneConnectionOptions const& options, bool hasPrimary)
{
    std::vector<std::string> types;
    for (auto const& activity : options.userActivities)
        types.push_back(activity->activityType());
    if (session && session->stateRestorationActivity())
        types.push_back(session->stateRestorationActivity()->activityType());
    for (auto const& type : types) {
        if (type == "RDAccountInfoSceneActivityType" || type == RDSceneStateRestorationForAccountInfoActivityType)
            return RDSceneType::AccountInformation;
        if (type == "RDEndOfBookSceneActivityType" || type == RDSceneStateRestorationForEndOfBookActivityType)
            return RDSceneType::EndOfBook;
    }
    if (session) {
        auto stored = session->userInfo().find("sceneType");
        if (stored && stored->isInteger() && stored->integerValue() == int64_t(RDSceneType::Book) && hasPrimary)
            return RDSceneType::Book;
    }
    return hasPrimary ? RDSceneType::Book : RDSceneType::Primary;
}

void RDSceneFlowController::routeSceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const& scene,
    std::shared_ptr<OsSceneSession> const& session, OsSceneConnectionOptions const& options)
{
    HX_CHECK_MAIN_THREAD();
    auto type = sceneTypeForConnection(session, options, primarySceneController() != nullptr);
    auto controller = RDSceneController::create(m_sceneManager, type);
    if (auto routing = std::dynamic_pointer_cast<RDRoutingWindowSceneDelegate>(scene->delegate()))
        routing->setSceneController(controller);
    if (session) {
        auto info = session->userInfo();
        info.set("sceneType", int64_t(type));
        session->setUserInfo(info);
    }
    m_sceneControllers.push_back(controller);
    controller->sceneWillConnectToSessionOptions(scene, session, options);
    if (type == RDSceneType::Primary) {
        auto waiters = std::move(m_primaryWaiters);
        for (auto const& waiter : waiters)
            waiter(controller);
    }
}

void RDSceneFlowController::sceneDidDisconnect(std::shared_ptr<OsScene> const& scene)
{
    std::erase_if(m_sceneControllers, [&](auto const& controller) { return controller->scene() == scene || !controller->scene(); });
}

std::shared_ptr<RDSceneController> RDSceneFlowController::primarySceneController() const
{
    for (auto const& controller : m_sceneControllers) {
        if (controller->sceneType() == RDSceneType::Primary)
            return controller;
    }
    return nullptr;
}

std::shared_ptr<RDSceneController> RDSceneFlowController::currentSceneController() const
{
    auto key = OsWindow::keyWindow();
    for (auto const& controller : m_sceneControllers) {
        if (key && controller->window() == key)
            return controller;
    }
    return primarySceneController();
}

std::shared_ptr<RDSceneController> RDSceneFlowController::anySceneController() const
{
    for (auto const& controller : m_sceneControllers) {
        if (controller->scene())
            return controller;
    }
    return nullptr;
}

std::shared_ptr<RDSceneController> RDSceneFlowController::defaultSceneControllerForTransaction(std::shared_ptr<HXTransaction> const& transaction) const
{
    if (transaction) {
        if (auto target = std::dynamic_pointer_cast<RDSceneController>(transaction->targetSceneController()))
            return target;
        if (auto origin = std::dynamic_pointer_cast<RDSceneController>(transaction->originatingSceneController()))
            return origin;
    }
    return currentSceneController();
}

std::shared_ptr<RDSceneController> RDSceneFlowController::sceneControllerForScene(std::shared_ptr<OsScene> const& scene) const
{
    for (auto const& controller : m_sceneControllers) {
        if (controller->scene() == scene)
            return controller;
    }
    return nullptr;
}

void RDSceneFlowController::requestPrimaryScene(std::function<void(std::shared_ptr<RDSceneController>)> completion)
{
    if (!completion)
        return;
    if (auto primary = primarySceneController(); primary && primary->scene())
        return completion(primary);
    m_primaryWaiters.push_back(std::move(completion));
}

bool RDSceneFlowController::isSceneStateRestorationDisabled() const
{
    return OsUserDefaults::standardUserDefaults()->boolForKey("RDDisableSceneStateRestoration");
}
