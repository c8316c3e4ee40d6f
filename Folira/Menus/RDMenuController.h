#pragma once

#include "OsObject.h"

#include <memory>

class RDAppLaunchCoordinating;
class RDAppSceneManager;
class OsMenuBuilder;

// The menu-bar controller. It follows the key window so that the menus act
// on the window in front.
class RDMenuController : public OsObject {
public:
    static std::shared_ptr<RDMenuController> initWithAppLaunchCoordinator(std::shared_ptr<RDAppLaunchCoordinating> coordinator,
        std::shared_ptr<RDAppSceneManager> sceneManager);

    std::shared_ptr<RDAppLaunchCoordinating> appLaunchCoordinator() const { return m_appLaunchCoordinator; }
    std::shared_ptr<RDAppSceneManager> sceneManager() const { return m_sceneManager; }
    // The key window changed (the application became frontmost).
    void updateKeyWindow();
    int64_t keyWindowUpdateCount() const { return m_keyWindowUpdates; }
    // The application's additions to the menu bar being built.
    void buildMenuWithBuilder(OsMenuBuilder&);
    std::string className() const override { return "RDMenuController"; }

private:
    RDMenuController() = default;
    std::shared_ptr<RDAppLaunchCoordinating> m_appLaunchCoordinator;
    std::shared_ptr<RDAppSceneManager> m_sceneManager;
    int64_t m_keyWindowUpdates { 0 };
};
