#pragma once

#include "OsObject.h"
#include "OsSceneConfiguration.h"
#include "OsValue.h"

#include <memory>
#include <string>

class OsScene;
class OsUserActivity;

// A window the application has, connected to a scene or only remembered by
// the platform (in the background, or from an earlier run). Open sessions
// are kept in the device folder across runs, with their state-restoration
// activity and user information.
class OsSceneSession : public OsObject {
public:
    static std::shared_ptr<OsSceneSession> create(std::string persistentIdentifier, OsSceneConfiguration);

    std::string const& persistentIdentifier() const { return m_persistentIdentifier; }
    std::string const& role() const { return m_configuration.role; }
    OsSceneConfiguration const& configuration() const { return m_configuration; }
    // The connected scene, if any.
    std::shared_ptr<OsScene> scene() const { return m_scene.lock(); }
    // What the scene's delegate answered when the scene last went to the
    // background; null when it answered nothing.
    std::shared_ptr<OsUserActivity> stateRestorationActivity() const { return m_stateRestorationActivity; }
    // The application's own information about the session; it must be
    // storable in a property list to survive a restart.
    OsDictionary const& userInfo() const { return m_userInfo; }
    void setUserInfo(OsDictionary userInfo) { m_userInfo = std::move(userInfo); }

private:
    friend class OsApplication;
    friend class OsSceneSessionStore;
    OsSceneSession() = default;

    std::string m_persistentIdentifier;
    OsSceneConfiguration m_configuration;
    std::weak_ptr<OsScene> m_scene;
    std::shared_ptr<OsUserActivity> m_stateRestorationActivity;
    OsDictionary m_userInfo;
};
