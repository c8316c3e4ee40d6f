#pragma once

#include "OsError.h"
#include "OsOpenURLContext.h"
#include "OsSceneConnectionOptions.h"

#include <memory>
#include <string>
#include <vector>

class OsScene;
class OsSceneSession;
class OsUserActivity;

// What a scene tells its delegate. Every method is optional. The platform
// makes the delegate by the class name of the session's configuration; the
// scene holds it. All calls arrive on the main thread.
class OsSceneDelegate {
public:
    virtual ~OsSceneDelegate() = default;

    virtual void sceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const&,
        std::shared_ptr<OsSceneSession> const&, OsSceneConnectionOptions const&) { }
    virtual void sceneDidDisconnect(std::shared_ptr<OsScene> const&) { }
    virtual void sceneDidBecomeActive(std::shared_ptr<OsScene> const&) { }
    virtual void sceneWillResignActive(std::shared_ptr<OsScene> const&) { }
    virtual void sceneWillEnterForeground(std::shared_ptr<OsScene> const&) { }
    virtual void sceneDidEnterBackground(std::shared_ptr<OsScene> const&) { }

    virtual void sceneOpenURLContexts(std::shared_ptr<OsScene> const&, std::vector<OsOpenURLContext> const&) { }
    virtual void sceneWillContinueUserActivityWithType(std::shared_ptr<OsScene> const&, std::string const&) { }
    virtual void sceneContinueUserActivity(std::shared_ptr<OsScene> const&, std::shared_ptr<OsUserActivity> const&) { }
    virtual void sceneDidFailToContinueUserActivityWithTypeError(std::shared_ptr<OsScene> const&, std::string const&,
        OsError const&) { }
    virtual void sceneDidUpdateUserActivity(std::shared_ptr<OsScene> const&, std::shared_ptr<OsUserActivity> const&) { }

    // Asked when the scene goes to the background; the answer is stored as
    // the session's state-restoration activity (null clears it).
    virtual std::shared_ptr<OsUserActivity> stateRestorationActivityForScene(std::shared_ptr<OsScene> const&)
    {
        return nullptr;
    }
};
