#pragma once

#include "OsObject.h"
#include "OsURL.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <string>

class OsSceneDelegate;
class OsSceneSession;
class OsUserActivity;

// Raw values are the platform's.
enum class OsSceneActivationState : int64_t {
    Unattached = -1,
    ForegroundActive = 0,
    ForegroundInactive = 1,
    Background = 2,
};
char const* OsSceneActivationStateName(OsSceneActivationState);

// Posted on the default notification centre with the scene as object.
inline constexpr char const* OsSceneWillConnectNotification = "OsSceneWillConnectNotification";
inline constexpr char const* OsSceneDidDisconnectNotification = "OsSceneDidDisconnectNotification";
inline constexpr char const* OsSceneDidActivateNotification = "OsSceneDidActivateNotification";
inline constexpr char const* OsSceneWillDeactivateNotification = "OsSceneWillDeactivateNotification";
inline constexpr char const* OsSceneWillEnterForegroundNotification = "OsSceneWillEnterForegroundNotification";
inline constexpr char const* OsSceneDidEnterBackgroundNotification = "OsSceneDidEnterBackgroundNotification";

// One connected part of the application's user interface. The application
// makes scenes for sessions, by the scene class named in the session's
// configuration, and drives their activation states.
class OsScene : public OsObject {
public:
    ~OsScene() override;

    std::shared_ptr<OsSceneSession> session() const { return m_session; }
    // The scene holds its delegate.
    std::shared_ptr<OsSceneDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<OsSceneDelegate> delegate) { m_delegate = std::move(delegate); }
    // The delegate's class name, for logs ("nil" without delegate).
    std::string delegateDescription() const;

    OsSceneActivationState activationState() const { return m_activationState; }
    std::string const& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    std::shared_ptr<OsUserActivity> userActivity() const { return m_userActivity; }
    void setUserActivity(std::shared_ptr<OsUserActivity> activity) { m_userActivity = std::move(activity); }

    // Asks the application to open the URL (see OsApplication::openURL).
    void openURL(OsURL const&, OsDictionary options, std::function<void(bool success)> completion);

protected:
    OsScene() = default;

private:
    friend class OsApplication;
    std::shared_ptr<OsSceneSession> m_session;
    std::shared_ptr<OsSceneDelegate> m_delegate;
    OsSceneActivationState m_activationState { OsSceneActivationState::Unattached };
    std::string m_title;
    std::shared_ptr<OsUserActivity> m_userActivity;
};
