#pragma once

#include "RDSceneController.h"

#include <functional>
#include <vector>

class RDAppLaunchCoordinator;
class RDCriticalAlertCoordinator;

// Chooses, creates and connects the controller of each connecting window and
// answers which controller is current, primary or default for a request.
class RDSceneFlowController : public OsObject {
public:
    static std::shared_ptr<RDSceneFlowController> create(std::shared_ptr<RDAppLaunchCoordinator> launchCoordinator,
        std::shared_ptr<RDCriticalAlertCoordinator> criticalAlertCoordinator, std::weak_ptr<RDAppSceneManager> sceneManager);

    void routeSceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const&, std::shared_ptr<OsSceneSession> const&,
        OsSceneConnectionOptions const&);
    void sceneDidDisconnect(std::shared_ptr<OsScene> const&);

    std::shared_ptr<RDSceneController> primarySceneController() const;
    std::shared_ptr<RDSceneController> currentSceneController() const;
    std::shared_ptr<RDSceneController> anySceneController() const;
    std::shared_ptr<RDSceneController> defaultSceneControllerForTransaction(std::shared_ptr<HXTransaction> const&) const;
    std::shared_ptr<RDSceneController> sceneControllerForScene(std::shared_ptr<OsScene> const&) const;
    std::vector<std::shared_ptr<RDSceneController>> sceneControllers() const { return m_sceneControllers; }
    // Completes with the primary controller once its window has connected.
    void requestPrimaryScene(std::function<void(std::shared_ptr<RDSceneController>)>);

    // "RDDisableSceneStateRestoration" in the standard defaults.
    bool isSceneStateRestorationDisabled() const;

    // The kind of window a connecting session asks for.
    static RDSceneType sceneTypeForConnection(std::shared_ptr<OsSceneSession> const&, OsSceneConnectionOptions const&,
        bool hasPrimary);

private:
    RDSceneFlowController() = default;
    std::shared_ptr<RDAppLaunchCoordinator> m_launchCoordinator;
    std::shared_ptr<RDCriticalAlertCoordinator> m_criticalAlertCoordinator;
    std::weak_ptr<RDAppSceneManager> m_sceneManager;
    std::vector<std::shared_ptr<RDSceneController>> m_sceneControllers;
    std::vector<std::function<void(std::shared_ptr<RDSceneController>)>> m_primaryWaiters;
};
