#pragma once

#include "OsApplicationShortcutItem.h"
#include "OsClock.h"
#include "OsObject.h"
#include "OsResponder.h"
#include "OsOpenURLContext.h"
#include "OsRunLoop.h"
#include "OsSceneConnectionOptions.h"
#include "OsSceneRequestOptions.h"
#include "OsURL.h"
#include "OsValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class OsApplicationDelegate;
class OsScene;
class OsSceneSession;
class OsScreen;
class OsUserActivity;
class OsWindow;
class OsWindowScene;

// Raw values are the platform's.
enum class OsApplicationState : int64_t { Active = 0, Inactive = 1, Background = 2 };
char const* OsApplicationStateName(OsApplicationState);

using OsBackgroundTaskIdentifier = uint64_t;
inline constexpr OsBackgroundTaskIdentifier OsBackgroundTaskInvalid = 0;

// Posted on the default notification centre with the application as object.
inline constexpr char const* OsApplicationDidFinishLaunchingNotification = "OsApplicationDidFinishLaunchingNotification";
inline constexpr char const* OsApplicationDidBecomeActiveNotification = "OsApplicationDidBecomeActiveNotification";
inline constexpr char const* OsApplicationWillResignActiveNotification = "OsApplicationWillResignActiveNotification";
inline constexpr char const* OsApplicationDidEnterBackgroundNotification = "OsApplicationDidEnterBackgroundNotification";
inline constexpr char const* OsApplicationWillEnterForegroundNotification = "OsApplicationWillEnterForegroundNotification";
inline constexpr char const* OsApplicationWillTerminateNotification = "OsApplicationWillTerminateNotification";
inline constexpr char const* OsApplicationDidReceiveMemoryWarningNotification = "OsApplicationDidReceiveMemoryWarningNotification";
inline constexpr char const* OsApplicationProtectedDataWillBecomeUnavailableNotification =
    "OsApplicationProtectedDataWillBecomeUnavailableNotification";
inline constexpr char const* OsApplicationProtectedDataDidBecomeAvailableNotification =
    "OsApplicationProtectedDataDidBecomeAvailableNotification";

// Keys of the options of openURL and of the application delegate's
// applicationOpenURLOptions.
inline constexpr char const* OsApplicationOpenURLOptionsSourceApplicationKey = "OsApplicationOpenURLOptionsSourceApplicationKey";
inline constexpr char const* OsApplicationOpenURLOptionsAnnotationKey = "OsApplicationOpenURLOptionsAnnotationKey";
inline constexpr char const* OsApplicationOpenURLOptionsOpenInPlaceKey = "OsApplicationOpenURLOptionsOpenInPlaceKey";

// Errors of scene requests.
inline constexpr char const* OsSceneErrorDomain = "OsSceneErrorDomain";
enum class OsSceneError : int64_t { MultipleScenesNotSupported = 0, RequestDenied = 1 };

// The application object: one per process, made by OsApplicationMain from
// the application class name (a subclass of this class). It owns the scene
// sessions and connected scenes, drives the life cycle that it reports to
// its delegate, to the scenes' delegates and as notifications, opens URLs,
// and counts background tasks. Main thread only, except the background
// tasks, which any thread may begin and end.
class OsApplication : public OsResponder {
public:
    // Sends an action to the target, or, without one, up the responder chain
    // of the key window; false when no responder handled it.
    bool sendActionToTarget(std::string const& action, std::shared_ptr<OsResponder> const& target, std::shared_ptr<OsObject> const& sender);
    static std::shared_ptr<OsApplication> create();
    ~OsApplication() override;

    // The application of this process. The application host installs the
    // one it makes; outside a host (tests) a plain one is made on first use.
    static std::shared_ptr<OsApplication> sharedApplication();
    static void setSharedApplication(std::shared_ptr<OsApplication>);

    // Held weakly: the host (or the test) owns the delegate.
    std::shared_ptr<OsApplicationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OsApplicationDelegate> delegate) { m_delegate = std::move(delegate); }

    OsApplicationState applicationState() const { return m_state; }
    bool supportsMultipleScenes() const;
    static bool isRunningInStoreDemoMode() { return false; }
    // Whether a test harness started the application to run a test.
    bool launchedToTest() const { return m_launchedToTest; }
    void setLaunchedToTestForTesting(bool value) { m_launchedToTest = value; }

    // Whether files protected until unlock can be read now: the device's
    // unlocked-since-boot state, unless a test says otherwise. Changing it
    // tells the delegate and posts the notifications.
    bool isProtectedDataAvailable() const;
    void setProtectedDataAvailableForTesting(bool);

    // Scenes and sessions.
    std::vector<std::shared_ptr<OsScene>> connectedScenes() const { return m_scenes; }
    std::vector<std::shared_ptr<OsSceneSession>> openSessions() const { return m_sessions; }
    std::shared_ptr<OsWindow> keyWindow() const;
    // Connects the session's scene (a new session when none is given) and
    // brings it forward, or, when it is connected, brings it forward; the
    // user activity comes with the connection, or is continued by a scene
    // that was already connected. Without support for several scenes only a
    // connected session can be activated. Errors reach the handler (may be
    // empty) on the main queue.
    void requestSceneSessionActivation(std::shared_ptr<OsSceneSession> const&, std::shared_ptr<OsUserActivity> const&,
        OsSceneActivationRequestOptions const&, std::function<void(OsError const&)> errorHandler);
    // Disconnects the session's scene and forgets the session; the delegate
    // hears that it was discarded.
    void requestSceneSessionDestruction(std::shared_ptr<OsSceneSession> const&, OsSceneDestructionRequestOptions const&,
        std::function<void(OsError const&)> errorHandler);

    // URLs. A URL of a scheme the application owns is delivered, on a later
    // turn of the main loop, to the key window scene (as one URL context
    // from the application itself) and the completion gets whether someone
    // took it. This device has no other application: other URLs are not
    // opened, and the completion gets false.
    bool canOpenURL(OsURL const&) const;
    void openURL(OsURL const&, OsDictionary options, std::function<void(bool success)> completion);

    // Background fetch: the least time between two background fetches
    // (0: never fetch, the default).
    double minimumBackgroundFetchInterval() const { return m_minimumBackgroundFetchInterval; }
    void setMinimumBackgroundFetchInterval(double seconds) { m_minimumBackgroundFetchInterval = seconds; }
    // Remote notifications: the application asks to receive them.
    void registerForRemoteNotifications() { m_registeredForRemoteNotifications = true; }
    bool isRegisteredForRemoteNotifications() const { return m_registeredForRemoteNotifications; }

    // Background tasks keep the program running (the application host waits
    // for them before it terminates). Once the application has been in the
    // background for backgroundTimeAllowance, the expiration handlers of the
    // tasks still running are called on the main thread; each should end
    // its task. Ending an unknown or already-ended task is reported and
    // otherwise ignored.
    OsBackgroundTaskIdentifier beginBackgroundTask(std::string name, std::function<void()> expirationHandler);
    OsBackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler)
    {
        return beginBackgroundTask({}, std::move(expirationHandler));
    }
    void endBackgroundTask(OsBackgroundTaskIdentifier);
    int64_t backgroundTaskCount() const;
    // Seconds left before expiration; a very large value in the foreground.
    double backgroundTimeRemaining() const;
    static constexpr double backgroundTimeAllowance = 30;

    // Hooks for subclasses. The snapshot hook runs after the application
    // entered the background; accessibilityInitialize runs once, when
    // accessibility is first enabled.
    virtual void prepareForDefaultImageSnapshotForScreen(std::shared_ptr<OsScreen> const&) { }
    virtual bool runTest(std::string const& name, OsDictionary const& options) { return false; }
    virtual void accessibilityInitialize() { }
    bool isAccessibilityEnabled() const { return m_accessibilityEnabled; }
    void setAccessibilityEnabled(bool);

    // The life cycle. The application host drives it; tests may too.
    // Calls will-finish and did-finish launching and posts the launch
    // notification; answers what did-finish answered.
    bool finishLaunching(OsDictionary const& launchOptions);
    // Connects a scene for the session (a new session when none is given),
    // by the session's configuration; a restored session keeps its stored
    // configuration. In the foreground the scene enters the foreground too,
    // and becomes active when the application is active.
    std::shared_ptr<OsScene> connectScene(std::shared_ptr<OsSceneSession> session, OsSceneConnectionOptions const&);
    void disconnectScene(std::shared_ptr<OsScene> const&);
    // Foreground scenes become active, then the application.
    void becomeActive();
    void resignActive();
    // Resigns active first when needed; the scenes save their restoration
    // activities, which are stored with the sessions.
    void enterBackground();
    void enterForeground();
    // Calls will-terminate once and stores the sessions.
    void terminate();
    bool hasTerminated() const { return m_terminated; }

    // Delivers URL contexts as the platform delivers opened URLs: to the
    // given scene, else the key window scene, else the first connected
    // scene with a delegate; without one, to the application delegate.
    // Answers whether anyone took them.
    bool deliverURLContexts(std::vector<OsOpenURLContext> const&, std::shared_ptr<OsScene> target = nullptr);

    // Sessions kept in the device folder. Loading replaces the open
    // sessions; a damaged store is reported, kept aside before the next
    // save, and leaves no sessions.
    void loadStoredSessions();
    OsStatus saveSessions();
    // The session a launch restores: the first stored application session.
    std::shared_ptr<OsSceneSession> sessionToRestore() const;

protected:
    OsApplication();

private:
    struct BackgroundTask {
        std::string name;
        std::function<void()> expirationHandler;
        bool expired { false };
    };

    void postNotification(char const* name);
    std::shared_ptr<OsWindowScene> makeScene(std::shared_ptr<OsSceneSession> const&);
    void sceneEnterForeground(std::shared_ptr<OsScene> const&);
    void sceneBecomeActive(std::shared_ptr<OsScene> const&);
    void sceneResignActive(std::shared_ptr<OsScene> const&);
    void sceneEnterBackground(std::shared_ptr<OsScene> const&);
    std::shared_ptr<OsScene> preferredSceneForDelivery() const;
    void scheduleBackgroundExpiration();
    void cancelBackgroundExpiration();
    void expireBackgroundTasks();

    std::weak_ptr<OsApplicationDelegate> m_delegate;
    OsApplicationState m_state { OsApplicationState::Inactive };
    bool m_terminated { false };
    bool m_launchedToTest { false };
    bool m_accessibilityEnabled { false };
    double m_minimumBackgroundFetchInterval { 0 };
    bool m_registeredForRemoteNotifications { false };
    bool m_accessibilityInitialized { false };
    std::optional<bool> m_protectedDataAvailable;
    std::vector<std::shared_ptr<OsSceneSession>> m_sessions;
    std::vector<std::shared_ptr<OsScene>> m_scenes;
    bool m_sessionStoreDamaged { false };

    mutable std::mutex m_tasksLock;
    std::map<OsBackgroundTaskIdentifier, BackgroundTask> m_tasks;
    OsBackgroundTaskIdentifier m_nextTask { 1 };
    std::optional<OsTimePoint> m_backgroundSince;
    OsCancellableRef m_expiration;
};
