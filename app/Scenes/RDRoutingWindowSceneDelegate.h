#pragma once

#include "OsObject.h"
#include "OsWindowSceneDelegate.h"

class RDSceneController;

// The scene delegate the platform makes for every window scene (registered
// as "_RDRoutingWindowSceneDelegate"): the connection goes to the scene
// manager, every later callback to the scene controller it routed to.
class RDRoutingWindowSceneDelegate : public OsObject, public OsWindowSceneDelegate {
public:
    static constexpr char const* registeredClassName = "_RDRoutingWindowSceneDelegate";
    static std::shared_ptr<RDRoutingWindowSceneDelegate> create();

    std::shared_ptr<RDSceneController> sceneController() const { return m_sceneController; }
    void setSceneController(std::shared_ptr<RDSceneController> controller) { m_sceneController = std::move(controller); }

    void sceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const&, std::shared_ptr<OsSceneSession> const&,
        OsSceneConnectionOptions const&) override;
    void sceneDidDisconnect(std::shared_ptr<OsScene> const&) override;
    void sceneWillEnterForeground(std::shared_ptr<OsScene> const&) override;
    void sceneDidEnterBackground(std::shared_ptr<OsScene> const&) override;
    void sceneOpenURLContexts(std::shared_ptr<OsScene> const&, std::vector<OsOpenURLContext> const&) override;
    std::shared_ptr<OsUserActivity> stateRestorationActivityForScene(std::shared_ptr<OsScene> const&) override;
    void sceneWillContinueUserActivityWithType(std::shared_ptr<OsScene> const&, std::string const&) override;
    void sceneContinueUserActivity(std::shared_ptr<OsScene> const&, std::shared_ptr<OsUserActivity> const&) override;
    void windowScenePerformActionForShortcutItem(std::shared_ptr<OsWindowScene> const&, OsApplicationShortcutItem const&,
        std::function<void(bool)> completionHandler) override;
    std::shared_ptr<OsWindow> window() const override;
    std::string className() const override { return registeredClassName; }

private:
    RDRoutingWindowSceneDelegate() = default;
    std::shared_ptr<RDSceneController> m_sceneController;
};
