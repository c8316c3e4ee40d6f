#pragma once

#include "HXTransaction.h"
#include "RDAppAnalyticsManager.h"

#include "OsObject.h"
#include "OsOpenURLContext.h"
#include "OsSceneConnectionOptions.h"

#include <functional>
#include <optional>
#include <string>
#include <memory>
#include <vector>

class OsScene;
class OsSceneSession;
class OsUserActivity;
class OsViewController;
class OsWindow;
class OsWindowScene;
class RDAppSceneManager;
class RDAnalyticsSessionHost;
class RDRootBarCoordinator;
class RDRootViewController;
class RDSceneInfo;

// Scene kinds.
enum class RDSceneType : uint64_t { Book = 0, Primary = 1, AccountInformation = 2, EndOfBook = 3 };

inline constexpr char const* RDSceneStateRestorationActivityType = "com.kestrane.Folira.sceneStateRestoration";
inline constexpr char const* RDSceneStateRestorationForAccountInfoActivityType = "com.kestrane.Folira.sceneStateRestorationForAccountInfo";
inline constexpr char const* RDSceneStateRestorationForEndOfBookActivityType = "com.kestrane.Folira.sceneStateRestorationForEndOfBook";
inline constexpr char const* RDAccountInfoSceneActivityType = "RDAccountInfoSceneActivityType";
inline constexpr char const* RDEndOfBookSceneActivityType = "RDEndOfBookSceneActivityType";

// How an open book's close control behaves in a window.
enum class RDSceneCloseType : int64_t {
    ForegroundSingle = 0,
    ForegroundMultiple = 1,
    DismissInPlace = 2,
    ReturnToPrimaryScene = 3, // the control reads "Library"
    AdoptRootBar = 4,
};

// The controller of one window: sets the window up, takes the scene's
// callbacks, presents for the window and hands opened URLs to the
// application delegate. It is also the welcome presenter of its window.
class RDSceneController : public OsObject, public RDAppAnalyticsManagerDelegate {
public:
    static std::shared_ptr<RDSceneController> create(std::weak_ptr<RDAppSceneManager> sceneManager, RDSceneType);

    RDSceneType sceneType() const { return m_sceneType; }
    std::shared_ptr<OsWindowScene> scene() const { return m_scene.lock(); }
    std::shared_ptr<OsSceneSession> session() const { return m_session.lock(); }
    std::shared_ptr<OsWindow> window() const { return m_window; }
    std::shared_ptr<RDRootViewController> rootViewController() const { return m_rootViewController; }

    // The book a book window was asked to show.
    std::optional<std::string> const& requestAssetID() const { return m_requestAssetID; }
    void setRequestAssetID(std::optional<std::string> assetID) { m_requestAssetID = std::move(assetID); }
    // The book open in this window (set by the presenters), and whether it
    // is an audiobook.
    std::optional<std::string> const& openBookAssetID() const { return m_openBookAssetID; }
    void setOpenBookAssetID(std::optional<std::string> assetID, bool isAudiobook = false)
    {
        m_openBookAssetID = std::move(assetID);
        m_openBookIsAudiobook = isAudiobook;
    }
    bool shouldPerformStateRestoration() const { return m_shouldPerformStateRestoration; }
    void setShouldPerformStateRestoration(bool value) { m_shouldPerformStateRestoration = value; }
    // Set while this window hosts the root bar.
    std::shared_ptr<RDRootBarCoordinator> rootBarCoordinator() const { return m_rootBarCoordinator; }
    void setRootBarCoordinator(std::shared_ptr<RDRootBarCoordinator> coordinator) { m_rootBarCoordinator = std::move(coordinator); }
    RDSceneCloseType closeTypeState() const { return m_closeTypeState; }
    void updateCloseTypeState(RDSceneCloseType type) { m_closeTypeState = type; }
    OsDictionary const& endOfBookUserInfo() const { return m_endOfBookUserInfo; }
    void updateEndOfBookSceneWithUserInfo(OsDictionary userInfo) { m_endOfBookUserInfo = std::move(userInfo); }
    // A read-book activity that came with a new window: its book becomes the
    // window's request.
    void handleCreateSceneUserActivityWhenReady(std::shared_ptr<OsUserActivity> const&);
    // A window without a scene (before the first one connects).
    void setupPlaceholderWindow();

    // What the window saves for restoration, and what is known of it.
    OsDictionary dataForStateRestoration() const;
    std::shared_ptr<RDSceneInfo> sceneInfo() const;
    static std::shared_ptr<RDSceneInfo> sceneInfoFromSceneSession(std::shared_ptr<OsSceneSession> const&);

    // Scene callbacks, forwarded by the routing scene delegate.
    void sceneWillConnectToSessionOptions(std::shared_ptr<OsScene> const&, std::shared_ptr<OsSceneSession> const&,
        OsSceneConnectionOptions const&);
    void sceneDidDisconnect(std::shared_ptr<OsScene> const&);
    void sceneOpenURLContexts(std::shared_ptr<OsScene> const&, std::vector<OsOpenURLContext> const&);
    std::shared_ptr<OsUserActivity> stateRestorationActivityForScene(std::shared_ptr<OsScene> const&);
    void sceneWillContinueUserActivityWithType(std::shared_ptr<OsScene> const&, std::string const& type);
    void sceneContinueUserActivity(std::shared_ptr<OsScene> const&, std::shared_ptr<OsUserActivity> const&);
    void windowScenePerformActionForShortcutItem(std::shared_ptr<OsWindowScene> const&, OsApplicationShortcutItem const&,
        std::function<void(bool)> completionHandler);

    std::shared_ptr<HXTransaction> newShowURLTransaction();
    std::shared_ptr<HXTransaction> newShowAssetTransaction();

    // The view controller that modal presentations for this window go on.
    std::shared_ptr<OsViewController> mainViewControllerForModalPresenting() const;
    void presentViewController(std::shared_ptr<OsViewController> const&, bool animated, std::function<void()> completion);

    // The main view of the window (the library), replacing the waiting screen.
    void showMainViewController();

    // Welcome presenter.
    void presentWelcomeViewController(std::shared_ptr<OsViewController> const&);
    void dismissWelcomeViewController(bool animated, std::function<void()> completion);
    std::shared_ptr<OsViewController> welcomeViewController() const { return m_welcomeViewController; }

    // The view controllers of this window's hierarchy (children and
    // presented ones, depth first from the root) that conform.
    std::vector<std::shared_ptr<OsViewController>> presenterViewControllersConformingToProtocol(
        std::function<bool(OsViewController const&)> const& conforms) const;
    // This window's analytics: one session per foreground period.
    std::shared_ptr<RDAppAnalyticsManager> const& analyticsManager() const { return m_analyticsManager; }
    void setAnalyticsManager(std::shared_ptr<RDAppAnalyticsManager> manager) { m_analyticsManager = std::move(manager); }
    std::shared_ptr<RDAnalyticsSessionHost> const& analyticsSessionHost() const { return m_analyticsSessionHost; }
    void setAnalyticsSessionHost(std::shared_ptr<RDAnalyticsSessionHost> host) { m_analyticsSessionHost = std::move(host); }
    std::shared_ptr<YTAnalyticsController> yt_analyticsController() const;
    void sceneWillEnterForeground(std::shared_ptr<OsScene> const&);
    void sceneDidEnterBackground(std::shared_ptr<OsScene> const&);
    // Ends the running session for the reason (1 background, 3 forced);
    // from any thread, the work moves to the main thread.
    void analyticsManagerForceEndSessionReason(std::shared_ptr<RDAppAnalyticsManager> const&, int64_t reason);

    // RDAppAnalyticsManagerDelegate
    std::shared_ptr<RDLibrary> analyticsManagerLibrary(RDAppAnalyticsManager&) override;
    std::shared_ptr<RDAppSceneManager> analyticsManagerSceneManager(RDAppAnalyticsManager&) override;
    std::shared_ptr<RDSceneController> analyticsManagerSceneController(RDAppAnalyticsManager&) override;
    void analyticsManagerForceEndSession(RDAppAnalyticsManager&) override;
    void analyticsManagerDidRestoreSession(RDAppAnalyticsManager&) override;
    std::shared_ptr<RDAppLaunchCoordinating> appLaunchCoordinator(RDAppAnalyticsManager&) override;

    std::string className() const override { return "RDSceneController"; }

private:
    RDSceneController() = default;
    std::weak_ptr<RDAppSceneManager> m_sceneManager;
    RDSceneType m_sceneType { RDSceneType::Primary };
    std::weak_ptr<OsWindowScene> m_scene;
    std::weak_ptr<OsSceneSession> m_session;
    std::shared_ptr<OsWindow> m_window;
    std::shared_ptr<RDRootViewController> m_rootViewController;
    std::shared_ptr<OsViewController> m_welcomeViewController;
    std::optional<std::string> m_requestAssetID;
    std::optional<std::string> m_openBookAssetID;
    bool m_openBookIsAudiobook { false };
    bool m_shouldPerformStateRestoration { false };
    std::shared_ptr<RDRootBarCoordinator> m_rootBarCoordinator;
    RDSceneCloseType m_closeTypeState { RDSceneCloseType::ForegroundSingle };
    OsDictionary m_endOfBookUserInfo;
    std::shared_ptr<RDAppAnalyticsManager> m_analyticsManager;
    std::shared_ptr<RDAnalyticsSessionHost> m_analyticsSessionHost;
};
