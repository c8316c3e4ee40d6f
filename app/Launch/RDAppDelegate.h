#pragma once

#include "OsApplicationDelegate.h"
#include "OsClock.h"
#include "OsDispatch.h"
#include "OsNotificationObserver.h"
#include "OsObject.h"
#include "OsPlayMediaIntent.h"

#include "AppGlobalActionHandler.h"
#include "RDCloudQuotaUIServices.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GZAssertion;
class HQRNimbraIdentityTokenTracker;
class HQRDrennickStatusMonitor;
class HQRDrennickStatusStateHandler;
class QXJUbiquityStatusMonitor;
class RDUbiquityOptInController;
class HXSyncUserDefaultsStateHandler;
class OsResponder;
class RDAppAnalyticsManager;
class RDAnalyticsSessionHost;
class YTAnalyticsController;
class YTTracker;
class RDAudiobookController;
class AppInternalActionHandler;
class GZCoalescingCallBlock;
class GZNetworkMonitor;
class RDAppAccountActionHandler;
class RDLibraryOperationObserver;
class RDMenuController;
class RDReachability;
class PLAnnotationProvider;
class RDAppImportCoordinator;
class RDAppLaunchCoordinator;
class RDAppLifecycleObserver;
class RDAppOpenInPlaceCoordinator;
class RDAppSceneManager;
class RDAssetMetadataCache;
class RDEngagementManager;
class RDLaunchLibraryReloadDecision;
class RDLaunchOperationQueue;
class RDLibrary;
class RDLibraryDataSource;
class RDLibraryItemStateProvider;
class RDLibraryAssetIsNewManager;
class RDLibraryAssetIsNewManagerDelegate;
class RDSceneController;
class RDStoreController;
class ServiceCenter;

// The application delegate and composition root: its creation builds the
// queues of start-up, the launch coordinator, the coordinators and the scene
// manager and starts the launch sequence, in which the library and its data
// sources are built. It keeps the application-level objects for the life of
// the process (the library weakly: the library framework keeps it as its
// default library).
class RDAppDelegate : public OsObject,
                      public OsApplicationDelegate,
                      public RDAppGlobalActionHandlerDelegate,
                      public RDCloudQuotaUIServicesObserver {
public:
    static constexpr char const* registeredClassName = "RDAppDelegate";

    // Refuses to run before the device has been unlocked once since boot:
    // then it logs and kills its own process.
    static std::shared_ptr<RDAppDelegate> create();
    ~RDAppDelegate() override;

    // The application's delegate when it is an RDAppDelegate.
    static std::shared_ptr<RDAppDelegate> delegate();
    static std::shared_ptr<RDAppSceneManager> sceneManager();
    static std::shared_ptr<RDSceneController> currentSceneController();
    static std::shared_ptr<RDSceneController> anySceneController();

    // Owned objects.
    std::shared_ptr<RDAppLaunchCoordinator> appLaunchCoordinator() const { return m_appLaunchCoordinator; }
    std::shared_ptr<RDAppSceneManager> ownedSceneManager() const { return m_sceneManager; }
    std::shared_ptr<ServiceCenter> serviceCenter() const;
    // The objects below are written on the launch queues and read from any
    // thread: every read takes the lock that guards their writes.
    std::shared_ptr<RDLibrary> library() const;
    std::shared_ptr<RDLibraryItemStateProvider> libraryItemStateProvider() const;
    std::shared_ptr<RDStoreController> storeController() const;
    std::shared_ptr<RDEngagementManager> engagementManager() const;
    std::shared_ptr<RDAssetMetadataCache> assetMetadataCache() const;
    std::shared_ptr<RDLibraryDataSource> proofingMgr() const;
    std::shared_ptr<PLAnnotationProvider> sharedAnnotationProvider() const;
    // The cloud status monitors and the opt-in flow, made on the main thread
    // as launching finishes.
    std::shared_ptr<QXJUbiquityStatusMonitor> ubiquityStatusMonitor() const;
    std::shared_ptr<QXJUbiquityStatusMonitor> tunorauUbiquityStatusMonitor() const;
    std::shared_ptr<RDUbiquityOptInController> ubiquityOptInController() const;
    std::shared_ptr<HQRDrennickStatusStateHandler> syncUserDefaultsStateHandler() const { return m_syncUserDefaultsStateHandler; }
    static std::shared_ptr<HQRDrennickStatusMonitor> drennickStatusMonitor();
    // Made when launch upgrading finishes; the delegate answers its questions.
    std::shared_ptr<RDLibraryAssetIsNewManager> libraryAssetIsNewManager() const;
    std::shared_ptr<RDLaunchOperationQueue> preLaunchQueue() const;
    std::shared_ptr<RDLaunchOperationQueue> librarySetupQueue() const;
    std::shared_ptr<RDLaunchOperationQueue> startupQueue() const;
    OsDispatchQueueRef workloopUserInitiatedQueue() const { return m_workloopUserInitiatedQueue; }
    OsDictionary launchOptions() const { return m_launchOptions; }
    // While set, the launch does not reopen the last open book (another
    // display is about to show a book of its own). Any thread.
    bool suppressOpenLastBook() const { return m_suppressOpenLastBook; }
    void setSuppressOpenLastBook(bool value) { m_suppressOpenLastBook = value; }
    // Reachable and needing no connection set-up first.
    bool isConnectedToInternet() const;
    // Created on first use.
    std::shared_ptr<RDReachability> networkReachability() const;
    std::shared_ptr<GZNetworkMonitor> networkMonitor() const;
    std::shared_ptr<RDLibraryOperationObserver> libraryOperationObserver() const;
    std::shared_ptr<RDMenuController> menuController() const { return m_menuController; }
    std::shared_ptr<RDAppAccountActionHandler> appAccountActionHandler() const { return m_appAccountActionHandler; }
    std::shared_ptr<AppGlobalActionHandler> appGlobalActionHandler() const { return m_appGlobalActionHandler; }
    std::shared_ptr<AppInternalActionHandler> appInternalActionHandler() const { return m_appInternalActionHandler; }
    std::shared_ptr<RDAudiobookController> audiobookController() const { return m_audiobookController; }
    std::shared_ptr<HXSyncUserDefaultsStateHandler> bcSyncUserDefaultsStateHandler() const { return m_bcSyncUserDefaultsStateHandler; }
    // The analytics manager of the primary window's controller, or nothing.
    std::shared_ptr<RDAppAnalyticsManager> primarySceneControllerAnalyticsManager() const;
    // Analytics hooks: the primary window's controller and session host,
    // the key window's tracker, and what readers and players report.
    std::shared_ptr<YTAnalyticsController> primaryAnalyticsController() const;
    std::shared_ptr<YTTracker> analyticsTrackerForStoreServices(std::shared_ptr<OsObject> const& storeServices) const;
    std::shared_ptr<RDAnalyticsSessionHost> analyticsSessionHost() const;
    std::shared_ptr<YTTracker> keyWindowAnalyticsTracker() const;
    void listeningSessionWillEnd();
    void readSessionDidEnd(std::optional<std::string> const& contentID, double readTime);
    void playSessionDidEnd(std::optional<std::string> const& contentID, double playTime);
    std::optional<std::string> contentPrivateIDForContentID(std::string const& contentID) const;
    std::optional<std::string> contentUserIDForContentID(std::string const& contentID) const;
    // The analytics identity is replaced when the next session starts.
    void resetAnalyticsIdentifier(std::shared_ptr<OsObject> const& sender);
    // The action-target look-up: the account, global and internal action
    // handlers and the audiobook controller, in that order; the first that
    // can perform the action is its target.
    std::shared_ptr<OsResponder> targetForActionWithSender(std::string const& action, std::shared_ptr<OsObject> const& sender) const;
    // From the cloud quota services: the cloud sources reload when cloud
    // documents are on.
    void cloudStorageUpgradeSheetWasDismissed() override;
    // At launch: after a sign-out from the cloud service that the program
    // has not accepted yet, the local copies of cloud data are deleted; then
    // the current account is accepted. The completion (may be empty) runs once.
    void qDeleteLocalNimbraDataIfUserLoggedOutFromNimbraWithCompletion(std::function<void()> completion);
    // Before every resume from background: after a sign-out from the cloud
    // service that the program has not accepted, the process ends itself at
    // once (the next launch deletes the local copies of cloud data);
    // otherwise the current account is accepted and the completion runs.
    void dieIfUnacknowledgedNimbraLogoutOccurredWithCompletion(std::function<void()> completion);
    // Deletes the local copies of cloud data, store by store, one after
    // another; a failing store is logged and the chain goes on.
    void deleteCloudDataWithCompletion(std::function<void()> completion);
    // Merges the sibling program's sync sidecar into the annotations; the
    // first run installs a watch that merges again whenever it changes.
    void mergeSyncSidecar();

    // RDAppGlobalActionHandlerDelegate
    void appGlobalActionHandlerOpen(AppGlobalActionHandler&, OsURL const&) override;
    std::shared_ptr<GZCoalescingCallBlock> coalescingQuillanBlock() const { return m_coalescingQuillanBlock; }
    std::shared_ptr<GZCoalescingCallBlock> coalescedUpdateEnableSync() const { return m_coalescedUpdateEnableSync; }

    // 0 background (after initialisation), 1 inactive, 2 active: what the
    // windows' analytics sessions follow.
    int64_t analyticsApplicationState() const { return m_analyticsApplicationState; }

    // Application delegate.
    bool applicationWillFinishLaunchingWithOptions(OsApplication&, OsDictionary const& launchOptions) override;
    bool applicationDidFinishLaunchingWithOptions(OsApplication&, OsDictionary const& launchOptions) override;
    void applicationWillTerminate(OsApplication&) override;
    std::optional<bool> applicationOpenURLOptions(OsApplication&, OsURL const&, OsDictionary const& options) override;
    void applicationDidDiscardSceneSessions(OsApplication&, std::vector<std::shared_ptr<OsSceneSession>> const&) override;

    std::optional<bool> applicationWillContinueUserActivityWithType(OsApplication&, std::string const& type) override;
    std::optional<bool> applicationContinueUserActivity(OsApplication&, std::shared_ptr<OsUserActivity> const&) override;
    void applicationPerformActionForShortcutItem(OsApplication&, OsApplicationShortcutItem const&,
        std::function<void(bool succeeded)> completionHandler) override;
    // Voice-assistant requests: a play-media intent plays an audiobook (the
    // one it names, else the most recent one that can play).
    void applicationHandleIntent(OsApplication&, std::shared_ptr<OsIntent> const&,
        std::function<void(OsPlayMediaIntentResponse)> completionHandler);

    // URLs from the platform or from a window; handled once launched.
    bool applicationOpenURLOptionsSceneController(OsURL const&, OsDictionary const& options,
        std::shared_ptr<RDSceneController> const& sceneController);
    // Quick actions from the platform or from a window; handled once the
    // library has begun fetching and the launch screen is done.
    void performActionForShortcutItemSceneController(OsApplicationShortcutItem const&, std::shared_ptr<RDSceneController> const&,
        std::function<void(bool succeeded)> completionHandler);

    // Saves the windows' state and the defaults, and rewrites the backup of
    // the library under a background task.
    void saveStateClosing(bool closing);
    // Waits for the primary window, then shows the welcome screen or the library.
    void showMainViewControllerOrWelcomeScreen();
    bool libraryReloadForLaunchStarted() const;

    // Answers of the library model.
    void initialDataSourceFetchInitiated();
    void libraryDidReload();

    std::string className() const override { return registeredClassName; }

private:
    RDAppDelegate() = default;
    bool initialize();
    void finishLaunching();
    void updateAppearanceProxies();
    void setupLibrary();
    void setupUbiquity();
    // The cloud-documents and course-materials sources read their books again.
    void reloadUbiquityDataSources();
    void buildLibrary();
    void setupUserEngagement();
    void kickoffFinishLaunching();
    void setupAEAssetFactory();
    void didFinishUpgradingWithOptions(OsDictionary const& launchOptions);
    void observeExtendedLaunchComplete();
    void extendedLaunchComplete(std::string const& notificationName);
    void signalExtendedLaunchComplete();
    void applicationOpenURLNow(OsURL const&, OsDictionary const& options, std::shared_ptr<RDSceneController> const&);
    void reportWidgetEngagement(OsURL const&);
    void performShortcutWhenReady(OsApplicationShortcutItem const&, std::function<void(bool)> const&);
    void playAudiobookWithAssetID(std::string const& assetID, std::function<void(OsPlayMediaIntentResponse)> const&);

    // Application-state transitions, reached through the lifecycle observer
    // once the library exists.
    void handleApplicationWillEnterForeground();
    void handleApplicationDidEnterBackground();
    void handleApplicationDidBecomeActive();
    void handleApplicationWillResignActive();
    void handleApplicationDidBecomeFrontmost();
    void handleApplicationWillResignFrontmost() { }
    void handleApplicationWillTerminate();
    void resumeFromBackground();
    enum class AnalyticsVisibilityChange { WillDisappear, DidDisappear, Update };
    void analyticsVisibility(AnalyticsVisibilityChange);
    void cleanup();

    // Launch completion.
    void createBackgroundTaskAssertionForLaunch();
    void reloadLibraryForLaunch();
    void runPostLibraryReloadJobs();
    void startObservingNotifications();
    void endObservingNotifications();
    void signalEnableSyncCheck();
    void networkReachabilityChanged(std::shared_ptr<RDReachability> const&);
    void createActionHandlers();
    void startAudiobookAndEngagement();
    void logIfError(std::optional<OsError> const&, std::string const& operation);
    std::shared_ptr<ServiceCenter> serviceCenterIfCreated() const;
    void prewarmOfflineCache(bool launchedToTest);

    OsDispatchQueueRef m_workloop;
    OsDispatchQueueRef m_workloopUserInteractiveQueue;
    OsDispatchQueueRef m_workloopUserInitiatedQueue;
    OsDispatchQueueRef m_workloopUtilityQueue;
    OsDispatchQueueRef m_workloopBackgroundQueue;
    mutable std::mutex m_queuesLock;
    std::shared_ptr<RDLaunchOperationQueue> m_preLaunchQueue;
    std::shared_ptr<RDLaunchOperationQueue> m_librarySetupQueue;
    std::shared_ptr<RDLaunchOperationQueue> m_startupQueue;
    std::shared_ptr<GZCoalescingCallBlock> m_coalescingQuillanBlock;
    std::shared_ptr<RDAppLaunchCoordinator> m_appLaunchCoordinator;
    std::shared_ptr<RDAppImportCoordinator> m_importCoordinator;
    std::shared_ptr<RDAppOpenInPlaceCoordinator> m_openInPlaceCoordinator;
    std::shared_ptr<RDAppSceneManager> m_sceneManager;
    std::shared_ptr<RDAppLifecycleObserver> m_appLifecycleObserver;
    mutable std::mutex m_objectsLock;
    std::shared_ptr<ServiceCenter> m_serviceCenter;
    std::shared_ptr<PLAnnotationProvider> m_sharedAnnotationProvider;
    std::shared_ptr<RDAssetMetadataCache> m_assetMetadataCache;
    std::weak_ptr<RDLibrary> m_library;
    std::shared_ptr<RDLibraryItemStateProvider> m_libraryItemStateProvider;
    std::shared_ptr<RDStoreController> m_storeController;
    std::shared_ptr<RDLibraryDataSource> m_proofingMgr;
    std::shared_ptr<RDLibraryDataSource> m_trelmarkController;
    std::shared_ptr<RDLibraryDataSource> m_untetheredPlistDataSource;
    std::shared_ptr<RDLibraryDataSource> m_ubiquityVosDataSource;
    std::shared_ptr<RDLibraryDataSource> m_tunorauUbiquityVosDataSource;
    std::shared_ptr<RDEngagementManager> m_engagementManager;
    OsDictionary m_launchOptions;
    int64_t m_analyticsApplicationState { 0 };
    std::optional<OsTimePoint> m_analyticsTimeoutStart;
    std::vector<OsNotificationObserverRef> m_extendedLaunchObservers;
    std::vector<OsNotificationObserverRef> m_notificationObservers;
    bool m_observingNotifications { false };
    std::shared_ptr<RDLaunchLibraryReloadDecision> m_libraryReloadDecision;
    std::shared_ptr<GZCoalescingCallBlock> m_coalescedUpdateEnableSync;
    bool m_cleanedUp { false };
    std::atomic<bool> m_suppressOpenLastBook { false };
    std::shared_ptr<RDLibraryOperationObserver> m_libraryOperationObserver;
    std::shared_ptr<GZNetworkMonitor> m_networkMonitor;
    mutable std::shared_ptr<RDReachability> m_networkReachability;
    std::shared_ptr<RDMenuController> m_menuController;
    std::shared_ptr<RDAppAccountActionHandler> m_appAccountActionHandler;
    std::shared_ptr<AppGlobalActionHandler> m_appGlobalActionHandler;
    std::shared_ptr<AppInternalActionHandler> m_appInternalActionHandler;
    std::shared_ptr<RDAudiobookController> m_audiobookController;
    std::shared_ptr<HXSyncUserDefaultsStateHandler> m_bcSyncUserDefaultsStateHandler;
    std::shared_ptr<HQRNimbraIdentityTokenTracker> m_nimbraIdentityTokenTracker;
    std::shared_ptr<QXJUbiquityStatusMonitor> m_ubiquityStatusMonitor;
    std::shared_ptr<QXJUbiquityStatusMonitor> m_tunorauUbiquityStatusMonitor;
    std::shared_ptr<RDUbiquityOptInController> m_ubiquityOptInController;
    std::shared_ptr<HQRDrennickStatusStateHandler> m_syncUserDefaultsStateHandler;
    std::shared_ptr<RDLibraryAssetIsNewManager> m_libraryAssetIsNewManager;
    std::shared_ptr<RDLibraryAssetIsNewManagerDelegate> m_isNewManagerDelegate;
};
