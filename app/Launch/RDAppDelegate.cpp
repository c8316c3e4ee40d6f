#include "RDAppDelegate.h"
#include "RDLibraryIndexer.h"
#include "HQRDrennickStatusMonitor.h"
#include "QXJUbiquityStatusMonitor.h"
#include "RDUbiquityOptInController.h"
#include "RDLastOpenBookManager.h"
#include "RDLibraryAssetIsNewManager.h"
#include "RDBookProgressController.h"

#include "PLProofingHelper.h"

#include "AppInternalActionHandler.h"
#include "DWQuillanDAAPClient.h"
#include "GZBag.h"
#include "HQRLocalCloudData.h"
#include "HQRUserPreferencesSync.h"
#include "HXLayerRenderer.h"
#include "HXSyncUserDefaults.h"
#include "LYUResourceLoader.h"
#include "MWUIResourceImageSet.h"
#include "OsAppearance.h"
#include "OsStoreCodeRedemptionViewController.h"
#include "OsStoreGiftViewController.h"
#include "RDAnalyticsSessionHost.h"
#include "RDAppAnalyticsManager.h"
#include "RDAudiobookController.h"
#include "RDAudiobookPlayer.h"
#include "RDAudiobookSleepTimer.h"
#include "RDCloudQuotaUIServices.h"
#include "RDDatabaseBackupFileManager.h"
#include "QXJFileWatcher.h"
#include "OsOperationQueue.h"
#include "SCABridge.h"
#include "SCAOfflineCache.h"
#include "DWLockFile.h"
#include "FRQConfigurationManager.h"
#include "GZNetworkMonitor.h"
#include "HXAnnotationSyncManager.h"
#include "HXAppKitBundleLoader.h"
#include "HXBookReadingTimeTracker.h"
#include "HXCoverEffects.h"
#include "MWUIStoreServices.h"
#include "MWUITemplate.h"
#include "PLAssetEngine.h"
#include "RDAppAccountActionHandler.h"
#include "RDLibraryOperationObserver.h"
#include "RDMenuController.h"
#include "OsFeatureFlags.h"
#include "BookReaderModuleFactory.h"
#include "RDReachability.h"
#include "RDStandardItemsCacheManager.h"
#include "RDiAPController.h"
#include "SCAMetricsController.h"
#include "MWUIEnvironmentColorSet.h"
#include "YTAnalyticsController.h"
#include "YTAppManager.h"
#include "GZAppGroup.h"
#include "GZCoalescingCallBlock.h"
#include "HXAppDelegateReference.h"
#include "HXBackgroundTaskAssertion.h"
#include "HXSignpostLogs.h"
#include "MWUIFeedNotifications.h"
#include "PLAnnotationProvider.h"
#include "PLPluginRegistry.h"
#include "RDAppImportCoordinator.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAppLifecycleObserver.h"
#include "RDAppOpenInPlaceCoordinator.h"
#include "RDAppSceneManager.h"
#include "RDAssetMetadataCache.h"
#include "RDEngagementManager.h"
#include "RDLaunchLibraryReloadDecision.h"
#include "RDLaunchOperationQueue.h"
#include "RDLibrary.h"
#include "RDLibraryBuild.h"
#include "RDLibraryDataSourcePlist.h"
#include "RDLibraryItemStateProvider.h"
#include "RDReaderPluginRegistration.h"
#include "RDRootBarNotifications.h"
#include "RDSceneFlowController.h"
#include "RDSceneController.h"
#include "YTViewControllerAnalytics.h"
#include "OsViewController.h"
#include "OsWindow.h"
#include "RDStoreController.h"
#include "RDUserActivityManager.h"
#include "SCADevice.h"
#include "ServiceCenter.h"
#include "ReadingActivityService.h"

#include "OsApplication.h"
#include "OsAudioSession.h"
#include "OsBundle.h"
#include "OsDevice.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsSceneSession.h"
#include "OsUserActivity.h"
#include "OsUserDefaults.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace RDAppDelegateDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDAppDelegate");
    return log;
}

constexpr uint64_t launchStepCode = 725353712;

void step(uint64_t number)
{
    OsSignpost::tracePoint(launchStepCode, number);
}

// A launch step bracketed by its pair of trace points.
void traced(uint64_t begin, std::function<void()> const& work)
{
    step(begin);
    work();
    step(begin + 1);
}

OsDuration seconds(double value)
{
    return std::chrono::duration_cast<OsDuration>(std::chrono::duration<double>(value));
}

// Runs the block on the main thread: at once when already there.
void onMainThread(std::function<void()> block)
{
    if (OsDispatchQueue::isMainThread())
        block();
    else
        OsDispatchQueue::main()->async(std::move(block));
}

// The delegate's answers to the new-item manager.
class IsNewManagerAnswers : public RDLibraryAssetIsNewManagerDelegate {
public:
    explicit IsNewManagerAnswers(std::weak_ptr<RDAppDelegate> delegate) : m_delegate(std::move(delegate)) { }
    bool isSyncingEnabledForIsNewManager(RDLibraryAssetIsNewManager&) override { return HXSyncUserDefaults::isAnnotationSyncOptedIn(); }
    void processedButNoHighWaterUpdateForAssetsWithIDs(std::vector<std::string> const& assetIDs) override
    {
        RDLibraryIndexer::processedButNoHighWaterUpdateForAssetsWithIDsShared(assetIDs);
    }
    void willMarkAssetFinished(std::string const& assetID, bool finished, std::optional<OsDate> finishedDate) override
    {
        auto delegate = m_delegate.lock();
        auto center = delegate ? delegate->serviceCenter() : nullptr;
        auto service = center ? center->registeredService<ReadingActivityService>(ReadingActivityService::serviceIdentifier) : nullptr;
        if (service)
            service->willMarkAssetFinished(assetID, finished, finishedDate);
    }

private:
    std::weak_ptr<RDAppDelegate> m_delegate;
};

constexpr char const* kAppLaunchBackgroundTaskIdentifier = "kAppLaunchBackgroundTaskIdentifier";
constexpr char const* kBackgroundAppIdentifier = "kBackgroundAppIdentifier";
constexpr double kAnalyticsTerminationBudget = 4.0;

OsDispatchQueueRef makeWorkloopQueue(std::string label, OsQoSClass qos, OsDispatchQueueRef const& target)
{
    OsDispatchQueue::Attributes attributes;
    attributes.qos = qos;
    attributes.target = target;
    return OsDispatchQueue::create(std::move(label), attributes);
}
}

std::shared_ptr<RDAppDelegate> RDAppDelegate::create()
{
    auto delegate = std::shared_ptr<RDAppDelegate>(new RDAppDelegate);
    if (!delegate->initialize())
        return nullptr;
    return delegate;
}

RDAppDelegate::~RDAppDelegate() = default;

std::shared_ptr<RDAppDelegate> RDAppDelegate::delegate()
{
    auto application = OsApplication::sharedApplication();
    auto appDelegate = application ? application->delegate() : nullptr;
    if (auto typed = std::dynamic_pointer_cast<RDAppDelegate>(appDelegate))
        return typed;
    // Outside the host (tests, tools) the delegate is known by its reference.
    return HXGetUnsafeAppDelegateReferenceAs<RDAppDelegate>();
}

std::shared_ptr<RDAppSceneManager> RDAppDelegate::sceneManager()
{
    auto appDelegate = delegate();
    return appDelegate ? appDelegate->m_sceneManager : nullptr;
}

std::shared_ptr<RDSceneController> RDAppDelegate::currentSceneController()
{
    auto manager = sceneManager();
    return manager ? manager->currentSceneController() : nullptr;
}

std::shared_ptr<RDSceneController> RDAppDelegate::anySceneController()
{
    auto manager = sceneManager();
    return manager ? manager->anySceneController() : nullptr;
}

std::shared_ptr<ServiceCenter> RDAppDelegate::serviceCenter() const
{
    std::lock_guard lock(m_objectsLock);
    if (!m_serviceCenter)
        HXIMLog().fault("RDAppDelegate.serviceCenter hasn't been created.");
    return m_serviceCenter;
}

std::shared_ptr<ServiceCenter> RDAppDelegate::serviceCenterIfCreated() const
{
    std::lock_guard lock(m_objectsLock);
    return m_serviceCenter;
}

std::shared_ptr<RDLibrary> RDAppDelegate::library() const
{
    std::lock_guard lock(m_objectsLock);
    return m_library.lock();
}

std::shared_ptr<RDLibraryItemStateProvider> RDAppDelegate::libraryItemStateProvider() const
{
    std::lock_guard lock(m_objectsLock);
    return m_libraryItemStateProvider;
}

std::shared_ptr<RDStoreController> RDAppDelegate::storeController() const
{
    std::lock_guard lock(m_objectsLock);
    return m_storeController;
}

std::shared_ptr<RDEngagementManager> RDAppDelegate::engagementManager() const
{
    std::lock_guard lock(m_objectsLock);
    return m_engagementManager;
}

std::shared_ptr<RDAssetMetadataCache> RDAppDelegate::assetMetadataCache() const
{
    std::lock_guard lock(m_objectsLock);
    return m_assetMetadataCache;
}

std::shared_ptr<RDLibraryDataSource> RDAppDelegate::proofingMgr() const
{
    std::lock_guard lock(m_objectsLock);
    return m_proofingMgr;
}

std::shared_ptr<PLAnnotationProvider> RDAppDelegate::sharedAnnotationProvider() const
{
    std::lock_guard lock(m_objectsLock);
    return m_sharedAnnotationProvider;
}

std::shared_ptr<RDLibraryAssetIsNewManager> RDAppDelegate::libraryAssetIsNewManager() const
{
    std::lock_guard lock(m_objectsLock);
    return m_libraryAssetIsNewManager;
}

std::shared_ptr<RDLibraryOperationObserver> RDAppDelegate::libraryOperationObserver() const
{
    std::lock_guard lock(m_objectsLock);
    return m_libraryOperationObserver;
}

std::shared_ptr<GZNetworkMonitor> RDAppDelegate::networkMonitor() const
{
    std::lock_guard lock(m_objectsLock);
    return m_networkMonitor;
}

std::shared_ptr<RDReachability> RDAppDelegate::networkReachability() const
{
    std::lock_guard lock(m_objectsLock);
    if (!m_networkReachability)
        m_networkReachability = RDReachability::reachabilityForInternetConnection();
    return m_networkReachability;
}

bool RDAppDelegate::isConnectedToInternet() const
{
    auto reachability = networkReachability();
    return reachability->currentReachabilityStatus() != RDNotReachable && !reachability->connectionRequired();
}

void RDAppDelegate::appGlobalActionHandlerOpen(AppGlobalActionHandler&, OsURL const& url)
{
    OsApplication::sharedApplication()->openURL(url, {}, nullptr);
}

std::shared_ptr<RDLaunchOperationQueue> RDAppDelegate::preLaunchQueue() const
{
    std::lock_guard lock(m_queuesLock);
    return m_preLaunchQueue;
}

std::shared_ptr<RDLaunchOperationQueue> RDAppDelegate::librarySetupQueue() const
{
    std::lock_guard lock(m_queuesLock);
    return m_librarySetupQueue;
}

std::shared_ptr<RDLaunchOperationQueue> RDAppDelegate::startupQueue() const
{
    std::lock_guard lock(m_queuesLock);
    return m_startupQueue;
}

bool RDAppDelegate::initialize()
{
    using namespace RDAppDelegateDetail;
    OsSignpost::tracePoint(725353648);
    if (!OsDevice::hasBeenUnlockedSinceBoot()) {
        HXIMLog().error("Tried to launch before device has been unlocked.  We won't be able to read our databases.  Going away for now.");
        ::kill(::getpid(), SIGKILL);
        return false;
    }
    observeExtendedLaunchComplete();

    m_workloop = OsWorkloop::create("com.kestrane.Folira.workloop");
    m_coalescingQuillanBlock = GZCoalescingCallBlock::create("RDApp Quillan Authentication Request",
        [](GZCoalescingCallBlock::Completion done) {
            // The purchases client has nothing to update without a store account.
            if (done)
                done();
        });
    m_coalescingQuillanBlock->setCoalescingDelay(2.0);
    m_workloopUserInteractiveQueue = makeWorkloopQueue("com.kestrane.Folira.workloopUserInteractiveQueue", OsQoSClass::UserInteractive, m_workloop);
    m_workloopUserInitiatedQueue = makeWorkloopQueue("com.kestrane.Folira.workloopUserInitiateQueue", OsQoSClass::UserInitiated, m_workloop);
    m_workloopUtilityQueue = makeWorkloopQueue("com.kestrane.Folira.workloopUtilityQueue", OsQoSClass::Utility, m_workloop);
    m_workloopBackgroundQueue = makeWorkloopQueue("com.kestrane.Folira.workloopBackgroundQueue", OsQoSClass::Background, m_workloop);

    m_preLaunchQueue = RDLaunchOperationQueue::create("com.kestrane.Folira.preLaunch", HXSignpostPreLaunchQueue(), nullptr, true);
    m_preLaunchQueue->setQosClass(OsQoSClass::UserInitiated);
    m_librarySetupQueue = RDLaunchOperationQueue::create("com.kestrane.Folira.librarySetup", HXSignpostLibrarySetupQueue(), nullptr, true);
    m_librarySetupQueue->setQosClass(OsQoSClass::UserInitiated);
    m_startupQueue = RDLaunchOperationQueue::create("com.kestrane.Folira.startup", HXSignpostStartupQueue(), nullptr, false);
    m_startupQueue->setQosClass(OsQoSClass::UserInteractive);

    HXSetUnsafeAppDelegateReference(weakAs<OsObject>());
    m_appLaunchCoordinator = RDAppLaunchCoordinator::create();

    // Launching cannot complete before the main loop has turned once; on
    // that turn the first two launch queues are raised as well.
    auto holdID = OsSignpost::makeID();
    OsSignpost::beginInterval(HXSignpostLaunch(), "Hold at launch", holdID);
    auto holdAtLaunch = m_appLaunchCoordinator->appLaunchCoordinatorHoldAtLaunchingAssertion();
    OsDispatchQueue::main()->async([weak = weakAs<RDAppDelegate>(), holdAtLaunch, holdID] {
        if (holdAtLaunch)
            holdAtLaunch->invalidate();
        if (auto self = weak.lock()) {
            if (auto queue = self->preLaunchQueue())
                queue->setQosClass(OsQoSClass::UserInteractive);
            if (auto queue = self->librarySetupQueue())
                queue->setQosClass(OsQoSClass::UserInteractive);
        }
        OsSignpost::endInterval(HXSignpostLaunch(), "Hold at launch", holdID);
    });

    bool launchedToTest = OsApplication::sharedApplication()->launchedToTest();
    m_workloopUserInitiatedQueue->async([weak = weakAs<RDAppDelegate>(), launchedToTest] {
        traced(68, [&] {
            if (auto self = weak.lock())
                self->prewarmOfflineCache(launchedToTest);
        });
        // Made here, off the main thread, before anyone needs them.
        (void)GZBag::defaultBag();
    });
    m_workloopUserInitiatedQueue->async([] {
        // The preset themes are brought up to date before the first book
        // opens; the work itself hops to the main queue.
        if (OsFeatureFlags::isEnabled("Folira", "use_new_epub_reading_experience"))
            BookReaderModuleFactory::prewarmThemes();
    });
    m_workloopUserInitiatedQueue->async([] {
        auto id = OsSignpost::makeID();
        OsSignpost::beginInterval(HXSignpostLaunch(), "User Agent", id);
        (void)SCADevice::userAgent();
        OsSignpost::endInterval(HXSignpostLaunch(), "User Agent", id);
    });

    m_importCoordinator = RDAppImportCoordinator::create();
    m_openInPlaceCoordinator = RDAppOpenInPlaceCoordinator::create();
    m_sceneManager = RDAppSceneManager::create(m_appLaunchCoordinator, m_importCoordinator, m_openInPlaceCoordinator);
    m_analyticsApplicationState = 0;
    OsSignpost::tracePoint(725353708);
    finishLaunching();
    return true;
}

void RDAppDelegate::observeExtendedLaunchComplete()
{
    // The first of four notifications marks the end of the extended launch.
    auto center = OsNotificationCenter::defaultCenter();
    for (auto name : { MWUIFeedInitialContentReadyNotification, MWUIFeedViewControllerDidDisappearNotification,
             RDRootBarCoordinatorDidSwitchRootBarItemNotification, RDRootBarCoordinatorRootViewControllerDidDisappearNotification }) {
        m_extendedLaunchObservers.push_back(center->addObserverForName(std::string(name), nullptr, OsDispatchQueue::main(),
            [weak = weakAs<RDAppDelegate>()](OsNotification const& notification) {
                if (auto self = weak.lock())
                    self->extendedLaunchComplete(notification.name);
            }));
    }
    // The store feed does not run on this platform: its first content counts
    // as ready once the library, the first window and the script environment
    // are.
    auto mask = RDAppLaunchConditionMaskFor(RDAppLaunchConditionLibraryDidInitialize)
        | RDAppLaunchConditionMaskFor(RDAppLaunchConditionInitialWindowSceneDidConnect)
        | RDAppLaunchConditionMaskFor(RDAppLaunchConditionScriptoraInitialized);
    OsDispatchQueue::main()->async([weak = weakAs<RDAppDelegate>(), mask] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_appLaunchCoordinator->appLaunchCoordinatorOnConditionMask(mask, [weak](bool) {
            if (auto self = weak.lock(); self && !self->m_extendedLaunchObservers.empty())
                OsNotificationCenter::defaultCenter()->postNotificationName(MWUIFeedInitialContentReadyNotification);
        });
    });
}

void RDAppDelegate::extendedLaunchComplete(std::string const& notificationName)
{
    if (m_extendedLaunchObservers.empty())
        return;
    RDAppDelegateDetail::log().notice("Received {}. Marking extended launch as complete.", OsPublic(notificationName));
    auto center = OsNotificationCenter::defaultCenter();
    for (auto const& observer : m_extendedLaunchObservers)
        center->removeObserver(observer);
    m_extendedLaunchObservers.clear();
    if (notificationName == MWUIFeedInitialContentReadyNotification)
        return signalExtendedLaunchComplete();
    // Another screen went away first: the launch is only over once the
    // library, the first window and the script environment are there.
    OsDispatchQueue::main()->async([weak = weakAs<RDAppDelegate>()] {
        auto self = weak.lock();
        if (!self)
            return;
        auto mask = RDAppLaunchConditionMaskFor(RDAppLaunchConditionLibraryDidInitialize)
            | RDAppLaunchConditionMaskFor(RDAppLaunchConditionInitialWindowSceneDidConnect)
            | RDAppLaunchConditionMaskFor(RDAppLaunchConditionScriptoraInitialized);
        self->m_appLaunchCoordinator->appLaunchCoordinatorOnConditionMask(mask, [weak](bool) {
            if (auto self = weak.lock())
                self->signalExtendedLaunchComplete();
        });
    });
}

void RDAppDelegate::signalExtendedLaunchComplete()
{
    if (!m_appLaunchCoordinator->appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchConditionExtendedLaunchComplete))
        m_appLaunchCoordinator->signalConditionSatisfied(RDAppLaunchConditionExtendedLaunchComplete);
}

void RDAppDelegate::updateAppearanceProxies()
{
    // The platform store's own screens follow the store's key colour.
    auto keyColor = MWUIEnvironmentColorSet::appKeyColorForMode(0);
    OsAppearance::appearanceWhenContainedInInstancesOfClasses<OsNavigationBar, OsStoreGiftViewController>().setTintColor(keyColor);
    OsAppearance::appearanceWhenContainedInInstancesOfClasses<OsNavigationBar, OsStoreCodeRedemptionViewController>().setTintColor(keyColor);
}

void RDAppDelegate::finishLaunching()
{
    using namespace RDAppDelegateDetail;
    m_workloopUtilityQueue->async([] { HQRUserPreferencesSync::copyChangedLocalPreferencesToGroupContainer(); });
    step(0);
    traced(2, [this] { setupUbiquity(); });
    traced(46, [this] { updateAppearanceProxies(); });
    (void)HXLayerRenderer::sharedInstance();
    auto weak = weakAs<RDAppDelegate>();
    auto preLaunch = preLaunchQueue();
    preLaunch->addOperationWithBlock([] {
        traced(52, [] {
            auto url = OsBundle::mainBundle()->URLForResource(FRQFoliraDefaultsNamespace, "json");
            auto status = FRQConfigurationManager::sharedInstance()->registerNamespace(FRQFoliraDefaultsNamespace, url, FRQBundleID);
            if (!status)
                log().error("Could not register the remote configuration defaults: {}", OsPublic(status.error().description()));
        });
    });
    preLaunch->addOperationWithBlock([] { traced(116, [] { RDStandardItemsCacheManager::prewarm(); }); });
    preLaunch->addOperationWithBlock([] { traced(10, [] { RDiAPController::setup(); }); });
    preLaunch->addOperationWithBlock([weak] {
        traced(78, [weak] {
            auto center = ServiceCenter::initWithAppConfiguration();
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_objectsLock);
                self->m_serviceCenter = center;
            }
        });
    });
    preLaunch->addOperationWithBlock([weak] {
        traced(32, [weak] {
            if (auto self = weak.lock())
                self->qDeleteLocalNimbraDataIfUserLoggedOutFromNimbraWithCompletion(nullptr);
        });
    });
    m_workloopUserInitiatedQueue->async([] { DWQuillanDAAPClient::preWarmSync(); });
    preLaunch->addOperationWithBlock([weak] {
        traced(14, [weak] {
            auto provider = PLAnnotationProvider::sharedInstance();
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_objectsLock);
                self->m_sharedAnnotationProvider = provider;
            }
        });
    });
    preLaunch->addOperationWithBlock([weak] {
        traced(34, [weak] {
            auto observer = RDLibraryOperationObserver::init();
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_objectsLock);
                self->m_libraryOperationObserver = observer;
            }
        });
    });
    preLaunch->addOperationWithBlock([] {
        traced(36, [] {
            // Errors are ignored: whoever takes the lock reports its own.
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::path(DWLockFile::tunoraSyncLockFilePath()).parent_path(), ignored);
        });
    });
    preLaunch->addOperationWithBlock([weak] {
        traced(38, [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            auto manager = self->m_sceneManager;
            OsDispatchQueue::main()->async([manager] {
                manager->setInitialUserTransaction(manager->newShowURLTransactionWithOriginatingSceneController(nullptr, std::nullopt));
            });
        });
    });
    preLaunch->addOperationWithBlock([weak] {
        traced(16, [weak] {
            if (auto self = weak.lock())
                self->setupLibrary();
        });
    });
    preLaunch->addOperationWithBlock([] { traced(70, [] { MWUITemplate::manager(); }); });
    preLaunch->addOperationWithBlock([] { traced(18, [] { HXCoverEffects::shared(); }); });
    preLaunch->addOperationWithBlock([] {
        traced(40, [] { (void)OsAudioSession::sharedInstance()->setCategory(OsAudioSessionCategoryPlayback); });
    });
    if (SCAOfflineCache::runFromCache()) {
        preLaunch->addOperationWithBlock([queue = m_workloopUserInitiatedQueue] {
            queue->async([] {
                (void)GZBag::defaultBag();
                LYUResourceLoader::prewarmOfflineCache();
            });
        });
    }
    // On the main thread: the network path monitor on its own serial queue.
    {
        auto monitor = GZNetworkMonitor::initWithQueue(OsDispatchQueue::create("com.kestrane.Folira.networkMonitoringQueue"));
        std::lock_guard lock(m_objectsLock);
        m_networkMonitor = monitor;
    }
    m_bcSyncUserDefaultsStateHandler = HXSyncUserDefaults::makeOSStateHandler();
    preLaunch->addOperationWithBlock([weak] {
        traced(20, [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            self->librarySetupQueue()->addOperationWithBlock([weak] {
                auto self = weak.lock();
                if (!self)
                    return;
                if (auto center = self->serviceCenter())
                    center->setupServices(self->library(), self);
                traced(54, [&] { self->setupUserEngagement(); });
                self->startupQueue()->activate();
            });
        });
    });
    step(1);
}

void RDAppDelegate::setupUbiquity()
{
    m_nimbraIdentityTokenTracker = std::make_shared<HQRNimbraIdentityTokenTracker>();
    auto weak = weakAs<OsObject>();
    auto documents = QXJUbiquityStatusMonitor::initWithDelegate(weak);
    documents->registerCoordinatingObserver(weak);
    auto courseMaterials = QXJUbiquityStatusMonitor::tunorauUbiquitousStatusMonitorWithDelegate(weak);
    auto database = drennickStatusMonitor();
    database->registerCoordinatingObserver(weak);
    auto optIn = RDUbiquityOptInController::initWithStatusMonitor(documents, courseMaterials, database);
    auto stateHandler = HQRDrennickStatusMonitor::makeOSStateHandler();
    std::lock_guard lock(m_objectsLock);
    m_ubiquityStatusMonitor = documents;
    m_tunorauUbiquityStatusMonitor = courseMaterials;
    m_ubiquityOptInController = optIn;
    m_syncUserDefaultsStateHandler = stateHandler;
}

std::shared_ptr<HQRDrennickStatusMonitor> RDAppDelegate::drennickStatusMonitor()
{
    return HQRDrennickStatusMonitor::sharedMonitor();
}

std::shared_ptr<QXJUbiquityStatusMonitor> RDAppDelegate::ubiquityStatusMonitor() const
{
    std::lock_guard lock(m_objectsLock);
    return m_ubiquityStatusMonitor;
}

std::shared_ptr<QXJUbiquityStatusMonitor> RDAppDelegate::tunorauUbiquityStatusMonitor() const
{
    std::lock_guard lock(m_objectsLock);
    return m_tunorauUbiquityStatusMonitor;
}

std::shared_ptr<RDUbiquityOptInController> RDAppDelegate::ubiquityOptInController() const
{
    std::lock_guard lock(m_objectsLock);
    return m_ubiquityOptInController;
}

void RDAppDelegate::setupLibrary()
{
    librarySetupQueue()->addOperationWithBlock([weak = weakAs<RDAppDelegate>()] {
        if (auto self = weak.lock())
            self->buildLibrary();
    });
}

void RDAppDelegate::buildLibrary()
{
    using namespace RDAppDelegateDetail;
    log().notice("Began setting up library");
    step(24);
    auto built = RDLibraryBuild::run();
    {
        std::lock_guard lock(m_objectsLock);
        m_assetMetadataCache = built.assetMetadataCache;
        m_trelmarkController = built.trelmarkController;
        m_proofingMgr = built.proofingMgr;
        m_untetheredPlistDataSource = built.untetheredPlistDataSource;
        m_ubiquityVosDataSource = built.ubiquityVosDataSource;
        m_tunorauUbiquityVosDataSource = built.tunorauUbiquityVosDataSource;
        m_library = built.library;
        if (built.library)
            built.library->setDelegate(weakAs<OsObject>());
        m_libraryItemStateProvider = RDLibraryItemStateProvider::create(built.library);
        m_storeController = RDStoreController::create(built.library, built.downloadDataSource);
    }
    // The model starts fetching its sources as soon as it is made.
    initialDataSourceFetchInitiated();
    log().notice("Signaling library did initialize");
    OsDispatchQueue::main()->async([coordinator = m_appLaunchCoordinator] {
        coordinator->signalConditionSatisfied(RDAppLaunchConditionLibraryDidInitialize);
    });
    RDLibraryIndexer::scheduleIndexingAfterLaunch([coordinator = m_appLaunchCoordinator](std::function<void()> block) {
        coordinator->appLaunchCoordinatorPerformBlockWhenLaunched(std::move(block));
    });
    step(25);
}

void RDAppDelegate::setupUserEngagement()
{
    std::lock_guard lock(m_objectsLock);
    if (!m_engagementManager)
        m_engagementManager = RDEngagementManager::create();
}

bool RDAppDelegate::applicationWillFinishLaunchingWithOptions(OsApplication&, OsDictionary const&)
{
    m_appLifecycleObserver = RDAppLifecycleObserver::create(m_appLaunchCoordinator);
    auto weak = weakAs<RDAppDelegate>();
    auto call = [weak](void (RDAppDelegate::*handler)()) {
        return [weak, handler] {
            if (auto self = weak.lock())
                ((*self).*handler)();
        };
    };
    m_appLifecycleObserver->setOnWillEnterForeground(call(&RDAppDelegate::handleApplicationWillEnterForeground));
    m_appLifecycleObserver->setOnDidEnterBackground(call(&RDAppDelegate::handleApplicationDidEnterBackground));
    m_appLifecycleObserver->setOnWillResignActive(call(&RDAppDelegate::handleApplicationWillResignActive));
    m_appLifecycleObserver->setOnDidBecomeActive(call(&RDAppDelegate::handleApplicationDidBecomeActive));
    m_appLifecycleObserver->setOnWillResignFrontmost(call(&RDAppDelegate::handleApplicationWillResignFrontmost));
    m_appLifecycleObserver->setOnDidBecomeFrontmost(call(&RDAppDelegate::handleApplicationDidBecomeFrontmost));
    preLaunchQueue()->addOperationWithBlock([application = OsApplication::sharedApplication()] {
        PLAssetEngine::setAppInfoMgr(application);
        PLAssetEngine::setStoreMgr(application);
    });
    return true;
}

bool RDAppDelegate::applicationDidFinishLaunchingWithOptions(OsApplication&, OsDictionary const& launchOptions)
{
    using namespace RDAppDelegateDetail;
    OsSignpost::tracePoint(725353652);
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->registerDefaults(OsDictionary { { "RDReadingGoalsIncludePDFsUserDefaultsKey", false } });

    // The reading-goals switch lives in the application group, where the
    // widget reads it.
    auto goals = defaults->objectForKey("RDReadingGoalsUserDefaultsKey");
    auto groupDefaults = GZAppGroup::folira()->userDefaults();
    groupDefaults->registerDefaults(OsDictionary { { "RDReadingGoalsUserDefaultsKey", goals.isNull() ? OsValue(true) : goals } });
    if (!goals.isNull()) {
        groupDefaults->setObject(goals, "RDReadingGoalsUserDefaultsKey");
        defaults->removeObjectForKey("RDReadingGoalsUserDefaultsKey");
    }

    if (defaults->objectForKey("RDIncludeBookStoreResultsInSearch").isNull()) {
        auto exclude = defaults->objectForKey("RDExcludeBookStoreResultsInSearch");
        bool excluded = exclude.isNumber() && exclude.boolValue();
        defaults->setObject(int64_t(excluded ? 0 : 1), "RDIncludeBookStoreResultsInSearch");
        defaults->removeObjectForKey("RDExcludeBookStoreResultsInSearch");
    }
    defaults->synchronize();

    OsApplication::sharedApplication()->setMinimumBackgroundFetchInterval(3600);
    log().notice("Registering Link actions");
    createBackgroundTaskAssertionForLaunch();
    m_launchOptions = launchOptions;
    HXIMLog().notice("Folira launching with launchOptions={}", OsPrivate(OsValue(launchOptions).debugDescription()));

    auto weak = weakAs<RDAppDelegate>();
    auto startup = startupQueue();
    startup->addOperationWithBlock([weak] {
        if (auto self = weak.lock())
            self->m_sceneManager->startJavascriptAppWithLibrary(self->library(), self->libraryItemStateProvider(),
                self->serviceCenter(), self->storeController(), self->engagementManager());
    });
    startup->addOperationWithBlock([weak] {
        traced(80, [weak] {
            if (auto self = weak.lock())
                self->kickoffFinishLaunching();
        });
    });
    auto withLibrary = [weak](uint64_t begin, std::function<void(RDLibrary&)> work) {
        return [weak, begin, work = std::move(work)] {
            traced(begin, [&] {
                auto self = weak.lock();
                if (auto library = self ? self->library() : nullptr)
                    work(*library);
            });
        };
    };
    startup->addOperationWithBlock(withLibrary(82, [](RDLibrary& library) { library.migrateLibraryIfNeeded(); }));
    startup->addOperationWithBlock([] { traced(84, [] { DWQuillanDAAPClient::workaround_18397698(); }); });
    startup->addOperationWithBlock([weak] {
        traced(86, [weak] {
            auto self = weak.lock();
            if (auto provider = self ? self->sharedAnnotationProvider() : nullptr) {
                provider->loadObjectra();
                provider->upgradeAnnotationsIfNeeded();
            }
        });
    });
    startup->addOperationWithBlock([weak] {
        traced(88, [weak] {
            if (auto self = weak.lock())
                self->mergeSyncSidecar();
        });
    });
    startup->addOperationWithBlock(withLibrary(90, [](RDLibrary& library) { library.cleanupDefaultCollections(); }));
    startup->addOperationWithBlock([weak] {
        traced(92, [weak] {
            auto self = weak.lock();
            auto library = self ? self->library() : nullptr;
            if (!library)
                return;
            library->collectionController()->setEnableCloudMerge(true);
            library->assetDetailsManager()->setAnnotationProvider(self->sharedAnnotationProvider());
            library->assetDetailsManager()->setEnableCloudMerge(true);
        });
    });
    startup->addOperationWithBlock(withLibrary(106, [](RDLibrary& library) { library.bootstrapSamplesCollectionIfNeeded(); }));
    startup->addOperationWithBlock(withLibrary(108, [](RDLibrary& library) { library.checkDatabaseIntegrity(); }));
    startup->addOperationWithBlock([weak] {
        traced(94, [weak] {
            auto self = weak.lock();
            if (auto library = self ? self->library() : nullptr)
                HXBookReadingTimeTracker::sharedInstance()->setLibraryDelegate(library);
        });
    });
    startup->addOperationWithBlock([weak, launchOptions] {
        OsDispatchQueue::main()->async([weak, launchOptions] {
            traced(96, [&] {
                if (auto self = weak.lock())
                    self->didFinishUpgradingWithOptions(launchOptions);
            });
        });
    });
    startup->addOperationWithBlock(withLibrary(98, [](RDLibrary& library) { library.priceManager()->invalidate(false); }));
    startup->addOperationWithBlock([weak] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->m_queuesLock);
            self->m_startupQueue = nullptr;
        }
    });

    // Desktop window tabbing is off where the desktop-class bundle exists.
    OsDispatchQueue::main()->async([] {
        if (auto bundle = HXAppKitBundleLoader::quarnelBundleClass())
            bundle->setAllowsAutomaticWindowTabbing(false);
    });
    OsApplication::sharedApplication()->registerForRemoteNotifications();
    YTAppManager::sharedInstance()->startAppSessionWithApplicationGroupIdentifier(GZFoliraGroupContainerIdentifier, true);

    auto extendedLaunchComplete = RDAppLaunchConditionMaskFor(RDAppLaunchConditionExtendedLaunchComplete);
    m_appLaunchCoordinator->appLaunchCoordinatorOnConditionMask(extendedLaunchComplete, [weak](bool) {
        if (auto self = weak.lock())
            self->createActionHandlers();
    });
    m_menuController = RDMenuController::initWithAppLaunchCoordinator(m_appLaunchCoordinator, m_sceneManager);
    m_appLaunchCoordinator->appLaunchCoordinatorOnConditionMask(extendedLaunchComplete, [weak](bool) {
        if (auto self = weak.lock())
            self->startAudiobookAndEngagement();
    });
    OsSignpost::tracePoint(725353664);
    return true;
}

void RDAppDelegate::createActionHandlers()
{
    m_appAccountActionHandler = RDAppAccountActionHandler::initWithSceneManager(m_sceneManager);
    m_appGlobalActionHandler = AppGlobalActionHandler::initWithSceneManager(m_sceneManager);
    m_appGlobalActionHandler->setDelegate(weakAs<RDAppDelegate>());
    if (SCADevice::isInternalBuild())
        m_appInternalActionHandler = AppInternalActionHandler::initWithApplication(OsApplication::sharedApplication(), m_sceneManager);
}

void RDAppDelegate::startAudiobookAndEngagement()
{
    m_audiobookController = RDAudiobookController::initWithPlayer(RDAudiobookPlayer::sharedInstance(), RDAudiobookSleepTimer::defaultTimer(),
        GZBag::defaultBag(), SCABridge::sharedInstance());
    m_audiobookController->setDelegate(weakAs<OsObject>());
    SCAMetricsController::shared()->startSubmission();
    auto engagement = engagementManager();
    if (!engagement)
        return;
    engagement->reportAppOpenEvent();
    // The primary window's analytics manager is read here, on the main
    // thread that owns the windows, and used on the utility queue.
    m_workloopUtilityQueue->async([engagement, analytics = primarySceneControllerAnalyticsManager()] {
        engagement->setupSessionDonor();
        if (analytics)
            analytics->setupPersonalizationEventControllerWithEngagementManager(engagement);
    });
}

std::shared_ptr<RDAppAnalyticsManager> RDAppDelegate::primarySceneControllerAnalyticsManager() const
{
    auto primary = m_sceneManager ? m_sceneManager->primarySceneController() : nullptr;
    return primary ? primary->analyticsManager() : nullptr;
}

std::shared_ptr<YTAnalyticsController> RDAppDelegate::primaryAnalyticsController() const
{
    auto manager = primarySceneControllerAnalyticsManager();
    return manager ? manager->analyticsController() : nullptr;
}

std::shared_ptr<YTTracker> RDAppDelegate::analyticsTrackerForStoreServices(std::shared_ptr<OsObject> const&) const
{
    auto controller = primaryAnalyticsController();
    return controller ? controller->applicationTracker() : nullptr;
}

std::shared_ptr<RDAnalyticsSessionHost> RDAppDelegate::analyticsSessionHost() const
{
    auto primary = m_sceneManager ? m_sceneManager->primarySceneController() : nullptr;
    return primary ? primary->analyticsSessionHost() : nullptr;
}

std::shared_ptr<YTTracker> RDAppDelegate::keyWindowAnalyticsTracker() const
{
    // Events belong to what the person is looking at in the key window; the
    // root bar is hosted by the primary window's root view controller.
    auto current = m_sceneManager ? m_sceneManager->currentSceneController() : nullptr;
    auto window = current ? current->window() : nullptr;
    auto root = window ? window->rootViewController() : nullptr;
    auto visible = root ? yt_deepestVisibleChildViewControllerIncludePresented(root, true) : nullptr;
    return visible ? yt_effectiveAnalyticsTracker(*visible) : nullptr;
}

void RDAppDelegate::listeningSessionWillEnd()
{
    if (auto host = analyticsSessionHost())
        host->listeningSessionWillEnd();
}

void RDAppDelegate::readSessionDidEnd(std::optional<std::string> const& contentID, double readTime)
{
    if (auto host = analyticsSessionHost())
        host->readSessionDidEnd(contentID, readTime);
}

void RDAppDelegate::playSessionDidEnd(std::optional<std::string> const& contentID, double playTime)
{
    if (auto host = analyticsSessionHost())
        host->playSessionDidEnd(contentID, playTime);
}

std::optional<std::string> RDAppDelegate::contentPrivateIDForContentID(std::string const& contentID) const
{
    auto host = analyticsSessionHost();
    return host ? host->contentPrivateIDForContentID(contentID) : std::nullopt;
}

std::optional<std::string> RDAppDelegate::contentUserIDForContentID(std::string const& contentID) const
{
    auto host = analyticsSessionHost();
    return host ? host->contentUserIDForContentID(contentID) : std::nullopt;
}

void RDAppDelegate::resetAnalyticsIdentifier(std::shared_ptr<OsObject> const&)
{
    OsUserDefaults::standardUserDefaults()->setBool(true, kYTResetAnalyticsUserID);
}

std::shared_ptr<OsResponder> RDAppDelegate::targetForActionWithSender(std::string const& action, std::shared_ptr<OsObject> const& sender) const
{
    if (m_appAccountActionHandler && m_appAccountActionHandler->canPerformAction(action, sender))
        return m_appAccountActionHandler;
    if (m_appGlobalActionHandler && m_appGlobalActionHandler->canPerformAction(action, sender))
        return m_appGlobalActionHandler;
    if (m_appInternalActionHandler && m_appInternalActionHandler->canPerformActionWithSender(action, sender))
        return m_appInternalActionHandler;
    if (m_audiobookController && m_audiobookController->canPerformAction(action, sender))
        return m_audiobookController;
    return nullptr;
}

void RDAppDelegate::prewarmOfflineCache(bool launchedToTest)
{
    bool generate = SCAOfflineCache::generateCache();
    bool run = SCAOfflineCache::runFromCache();
    auto yesNo = [](bool value) { return std::string(value ? "YES" : "NO"); };
    RDAppDelegateDetail::log().info("Prewarming offline cache, generate={}, run={}, QRX={}", OsPublic(yesNo(generate)), OsPublic(yesNo(run)),
        OsPublic(yesNo(launchedToTest)));
    if (!run)
        return;
    (void)GZBag::defaultBag();
    LYUResourceLoader::prewarmOfflineCache();
    SCAStoreHTTPRequest::prewarmOfflineCache();
}

void RDAppDelegate::cloudStorageUpgradeSheetWasDismissed()
{
    if (HXSyncUserDefaults::isNimbraDriveEnabledForFolira())
        reloadUbiquityDataSources();
}

void RDAppDelegate::reloadUbiquityDataSources()
{
    auto library = this->library();
    if (!library)
        return;
    std::shared_ptr<RDLibraryDataSource> documents, courseMaterials;
    {
        std::lock_guard lock(m_objectsLock);
        documents = m_ubiquityVosDataSource;
        courseMaterials = m_tunorauUbiquityVosDataSource;
    }
    if (documents)
        library->reloadDataSource(*documents);
    if (courseMaterials)
        library->reloadDataSource(*courseMaterials);
}

void RDAppDelegate::qDeleteLocalNimbraDataIfUserLoggedOutFromNimbraWithCompletion(std::function<void()> completion)
{
    HQRNimbraBaseLog().notice("q_deleteLocalNimbraDataIfUserLoggedOutFromNimbraWithCompletion:");
    auto tracker = m_nimbraIdentityTokenTracker;
    tracker->fetchCurrentToken();
    if (!tracker->didUnacknowledgedNimbraLogoutOccur()) {
        tracker->acknowledgeNimbraIdentity();
        if (completion)
            completion();
        return;
    }
    HQRNimbraBaseLog().notice("User logged out from Nimbra.  Deleting local copies of cloud data.");
    deleteCloudDataWithCompletion([tracker, completion = std::move(completion)] {
        HQRNimbraBaseLog().notice("Deleted local copies of cloud data in response to logout.");
        tracker->acknowledgeNimbraIdentity();
        if (completion)
            completion();
    });
}

void RDAppDelegate::logIfError(std::optional<OsError> const& error, std::string const& operation)
{
    if (error)
        RDAppDelegateDetail::log().error("Error {}: {}", OsPublic(operation), OsPublic(error->description()));
}

void RDAppDelegate::deleteCloudDataWithCompletion(std::function<void()> completion)
{
    using Step = std::function<void(std::function<void()>)>;
    auto weak = weakAs<RDAppDelegate>();
    // Each step ends by calling the next; a store that fails is logged and
    // the chain goes on.
    auto logged = [weak](std::string operation, std::function<void(std::function<void(std::optional<OsError>)>)> remove) -> Step {
        return [weak, operation = std::move(operation), remove = std::move(remove)](std::function<void()> next) {
            remove([weak, operation, next](std::optional<OsError> error) {
                if (auto self = weak.lock())
                    self->logIfError(error, operation);
                next();
            });
        };
    };
    // At launch this runs before the library and the annotation store are
    // set up; their local cloud copies go all the same.
    auto library = this->library();
    auto provider = sharedAnnotationProvider();
    if (!provider)
        provider = PLAnnotationProvider::sharedInstance();
    std::vector<Step> steps {
        logged("deleting the library's cloud data", [library](auto done) {
            if (library)
                library->deleteCloudDataWithCompletion(done);
            else
                HQRLocalCloudData::deleteComponent("Library", done); // what the library's own deletion removes
        }),
        logged("deleting the annotations' cloud data", [provider](auto done) { provider->deleteCloudDataWithCompletion(done); }),
        logged("deleting the reading statistics sync data", [](auto done) { HXReadingStatisticsSyncManager::deleteCloudDataWithCompletion(done); }),
        logged("deleting the reading statistics", [](auto done) { HXReadingStatisticsController::deleteCloudDataWithCompletion(done); }),
        [](std::function<void()> next) { HXNimbraBaseController::deleteCloudDataWithCompletion([next](std::optional<OsError>) { next(); }); },
        logged("deleting the global metadata", [](auto done) { HQRCloudGlobalMetadataManager::deleteCloudDataWithCompletion(done); }),
        [center = serviceCenterIfCreated()](std::function<void()> next) {
            if (center)
                center->deleteCloudData(next);
            else
                next();
        },
    };
    struct Chain {
        std::vector<Step> steps;
        std::function<void()> completion;
        static void runFrom(std::shared_ptr<Chain> const& chain, size_t index)
        {
            if (index == chain->steps.size()) {
                if (auto completion = std::exchange(chain->completion, nullptr))
                    completion();
                return;
            }
            chain->steps[index]([chain, index] { runFrom(chain, index + 1); });
        }
    };
    auto chain = std::make_shared<Chain>();
    chain->steps = std::move(steps);
    chain->completion = std::move(completion);
    Chain::runFrom(chain, 0);
}

void RDAppDelegate::mergeSyncSidecar()
{
    static std::once_flag watchInstalled;
    std::call_once(watchInstalled, [weak = weakAs<RDAppDelegate>()] {
        auto queue = OsOperationQueue::create("RDAppDelegate.syncSidecarWatch");
        queue->setMaxConcurrentOperationCount(1);
        QXJFileWatcher::shared()->watchFileAtPath(RDDatabaseBackupFileManager::mergeSyncSidecarPath(), queue, [weak](QXJFileWatcherEvent event) {
            if (event != QXJFileWatcherEvent::Modified && event != QXJFileWatcherEvent::Created)
                return;
            if (auto self = weak.lock())
                self->mergeSyncSidecar();
        });
    });
    // The task ends once, by the merge's completion or by expiration.
    auto application = OsApplication::sharedApplication();
    auto task = std::make_shared<std::atomic<OsBackgroundTaskIdentifier>>(OsBackgroundTaskInvalid);
    auto end = [application, task] {
        auto identifier = task->exchange(OsBackgroundTaskInvalid);
        if (identifier != OsBackgroundTaskInvalid)
            application->endBackgroundTask(identifier);
    };
    task->store(application->beginBackgroundTask("RDAppDelegate merge", end));
    RDDatabaseBackupFileManager::initWithLibrary(nullptr, sharedAnnotationProvider())->mergeSyncSidecarWithCompletionBlock(end);
}

void RDAppDelegate::kickoffFinishLaunching()
{
    using namespace RDAppDelegateDetail;
    std::shared_ptr<RDLaunchOperationQueue> queue;
    traced(26, [&] {
        if ((queue = preLaunchQueue()))
            queue->waitUntilAllOperationsAreFinished();
    });
    {
        std::lock_guard lock(m_queuesLock);
        m_preLaunchQueue = nullptr;
    }
    // The store's placeholder artwork is the program's own, drawn as a template.
    MWUIResources::registerResourceImageSet(MWUIResourceImageSet::imageSetWithBundle(OsBundle::mainBundle(),
        { { "placeholderBooks", "RelatedProxyGraphicBook" } }, MWUIImageRenderingMode::AlwaysTemplate));
    traced(28, [&] {
        if ((queue = librarySetupQueue()))
            queue->waitUntilAllOperationsAreFinished();
    });
    {
        std::lock_guard lock(m_queuesLock);
        m_librarySetupQueue = nullptr;
    }
    traced(30, [&] {
        if (auto optIn = ubiquityOptInController())
            optIn->finalizeSetup();
        RDCloudQuotaUIServices::sharedInstance()->addObserver(weakAs<RDAppDelegate>());
        HXSyncUserDefaults::syncDefaultsWithPrivacyAccess();
    });
    OsDispatchQueue::main()->async([weak = weakAs<RDAppDelegate>()] {
        if (auto self = weak.lock())
            self->setupAEAssetFactory();
    });
    traced(64, [&] {
        MWUIStoreServices::sharedInstance()->setDelegate(weakAs<OsObject>());
        if (auto library = this->library())
            HXAnnotationSyncManager::sharedInstance()->setDelegate(library->assetDetailsManager());
    });
}

void RDAppDelegate::setupAEAssetFactory()
{
    RDReaderPluginRegistration::registerPlugins(*PLPluginRegistry::sharedInstance(), sharedAnnotationProvider());
}

void RDAppDelegate::applicationDidDiscardSceneSessions(OsApplication& application, std::vector<std::shared_ptr<OsSceneSession>> const& sessions)
{
    m_sceneManager->applicationDidDiscardSceneSessions(application, sessions);
}

std::optional<bool> RDAppDelegate::applicationOpenURLOptions(OsApplication&, OsURL const& url, OsDictionary const& options)
{
    return applicationOpenURLOptionsSceneController(url, options, nullptr);
}

bool RDAppDelegate::applicationOpenURLOptionsSceneController(OsURL const& url, OsDictionary const& options,
    std::shared_ptr<RDSceneController> const& sceneController)
{
    OsSignpost::tracePoint(725353656);
    static OsLog const sceneLog("com.kestrane.Folira", "Scene");
    auto session = sceneController ? sceneController->session() : nullptr;
    sceneLog.info("applicationOpenURL: url={}, options={}, withSceneID={}", OsPrivate(url.absoluteString()),
        OsPrivate(OsValue(options).debugDescription()), OsPublic(session ? session->persistentIdentifier() : std::string("(null)")));
    m_appLaunchCoordinator->appLaunchCoordinatorPerformBlockWhenLaunched(
        [weak = weakAs<RDAppDelegate>(), url, options, sceneController] {
            OsDispatchQueue::main()->async([weak, url, options, sceneController] {
                if (auto self = weak.lock())
                    self->applicationOpenURLNow(url, options, sceneController);
            });
        });
    return true;
}

void RDAppDelegate::applicationOpenURLNow(OsURL const& url, OsDictionary const& options,
    std::shared_ptr<RDSceneController> const& sceneController)
{
    auto controller = sceneController ? sceneController : m_sceneManager->currentSceneController();
    auto transaction = controller ? controller->newShowURLTransaction()
                                  : m_sceneManager->newShowURLTransactionWithOriginatingSceneController(nullptr, std::nullopt);
    std::optional<std::string> sourceApplication;
    if (auto value = options.find(OsApplicationOpenURLOptionsSourceApplicationKey); value && value->isString())
        sourceApplication = value->stringValue();
    OsValue annotation;
    if (auto value = options.find(OsApplicationOpenURLOptionsAnnotationKey))
        annotation = *value;
    auto flag = [&](char const* key, bool fallback) {
        auto value = options.find(key);
        return value && value->isNumber() ? value->boolValue() : fallback;
    };
    if (auto analytics = primarySceneControllerAnalyticsManager())
        analytics->analyticsSetReferralURL(url, sourceApplication);
    RDAppSceneManager::URLHandlingOptions handling;
    handling.likelyUserInitiated = false;
    handling.canImport = true;
    handling.openInPlace = false;
    handling.openAfterImport = flag("RDApplicationOpenURLOptionsOpenAfterImportKey", true);
    handling.importInPlace = flag("RDApplicationImportInPlaceKey", false);
    handling.showLibraryAllCollection = flag("RDApplicationShowLibraryAllCollectionKey", false);
    handling.switchToLibrary = true;
    m_sceneManager->handleApplicationURL(url, sourceApplication, annotation, handling, transaction, nullptr);
}

// MARK: - Entry points for activities, intents and quick actions

std::optional<bool> RDAppDelegate::applicationWillContinueUserActivityWithType(OsApplication&, std::string const& type)
{
    return RDUserActivityManager::sharedInstance()->willContinueActivityWithType(type, nullptr);
}

std::optional<bool> RDAppDelegate::applicationContinueUserActivity(OsApplication&, std::shared_ptr<OsUserActivity> const& activity)
{
    return RDUserActivityManager::sharedInstance()->continueActivity(activity, nullptr);
}

void RDAppDelegate::applicationPerformActionForShortcutItem(OsApplication&, OsApplicationShortcutItem const& item,
    std::function<void(bool)> completionHandler)
{
    performActionForShortcutItemSceneController(item, nullptr, std::move(completionHandler));
}

void RDAppDelegate::performActionForShortcutItemSceneController(OsApplicationShortcutItem const& item,
    std::shared_ptr<RDSceneController> const& sceneController, std::function<void(bool)> completionHandler)
{
    auto session = sceneController ? sceneController->session() : nullptr;
    HXSceneLog().info("Performing shortcut: shortcutItem={}, withSceneID={}", OsPrivate(item.type),
        OsPublic(session ? session->persistentIdentifier() : std::string("(null)")));
    OsSignpost::tracePoint(725353660);
    auto complete = [completionHandler = std::move(completionHandler)](bool succeeded) {
        if (completionHandler)
            completionHandler(succeeded);
    };
    auto mask = RDAppLaunchConditionMaskFor(RDAppLaunchConditionDataSourceFetchDidInitiate)
        | RDAppLaunchConditionMaskFor(RDAppLaunchConditionLaunching);
    m_appLaunchCoordinator->appLaunchCoordinatorOnConditionMask(mask, [self = sharedAs<RDAppDelegate>(), item, complete](bool) {
        self->performShortcutWhenReady(item, complete);
    });
}

void RDAppDelegate::performShortcutWhenReady(OsApplicationShortcutItem const& item, std::function<void(bool)> const& complete)
{
    auto manager = m_sceneManager;
    if (item.type == "com.kestrane.Folira.openStoreSearch") {
        HXSceneLog().info("Performing shortcut: Search store");
        manager->requestPrimaryScene([manager, complete](std::shared_ptr<RDSceneController> controller) {
            if (!controller)
                return complete(false);
            auto transaction = controller->newShowURLTransaction();
            auto books = manager->bookPresenter();
            auto showSearch = [manager, transaction, complete] {
                if (auto store = manager->storePresenter())
                    store->showStoreSearchWithTransaction(transaction);
                complete(true);
            };
            if (books)
                books->closeAllPresentersForSingleSceneWithTransaction(transaction, false, showSearch);
            else
                showSearch();
        });
        return;
    }
    if (item.type == RDUserActivityTypeAssetReading) {
        HXSceneLog().info("Performing shortcut: Read book");
        std::string assetID;
        if (auto value = item.userInfo.find("assetID"); value && value->isString())
            assetID = value->stringValue();
        if (assetID.empty()) {
            HXSceneLog().error("Missing or invalid asset identifier.");
            return complete(false);
        }
        // Book windows are not offered here yet, so no other window can be
        // presenting the book: it opens in the primary window.
        HXSceneLog().info("Performing shortcut: Requesting primary scene");
        manager->requestPrimaryScene([manager, assetID, complete](std::shared_ptr<RDSceneController> controller) {
            if (!controller)
                return complete(false);
            auto transaction = controller->newShowAssetTransaction();
            if (auto books = manager->bookPresenter()) {
                OsDictionary options { { "RDBookPresentingForceLargeCover", true }, { "PLAudiobookOptionsShouldNotAutoplayKey", false } };
                books->showAssetWithTransaction(transaction, assetID, nullptr, options, nullptr);
            }
            complete(true);
        });
        return;
    }
    HXSceneLog().error("Unknown action type '{}'.", OsPublic(item.type));
    complete(false);
}

void RDAppDelegate::applicationHandleIntent(OsApplication&, std::shared_ptr<OsIntent> const& intent,
    std::function<void(OsPlayMediaIntentResponse)> completionHandler)
{
    FoliraVocenaLog().notice("Handling Vocena Intent: {}", OsPrivate(intent ? intent->className() : std::string("(null)")));
    auto complete = [completionHandler = std::move(completionHandler)](OsPlayMediaIntentResponseCode code) {
        if (completionHandler)
            completionHandler(OsPlayMediaIntentResponse { code, nullptr });
    };
    std::optional<OsMediaItem> mediaItem;
    if (auto play = std::dynamic_pointer_cast<OsPlayMediaIntent>(intent); play && !play->mediaItems().empty())
        mediaItem = play->mediaItems().back();
    m_appLaunchCoordinator->appLaunchCoordinatorPerformBlockWhenLaunched([self = sharedAs<RDAppDelegate>(), mediaItem, complete] {
        auto playOrFail = [self, complete](std::string const& assetID) {
            if (assetID.empty()) {
                FoliraVocenaLog().error("No assetID");
                return complete(OsPlayMediaIntentResponseCode::Failure);
            }
            self->playAudiobookWithAssetID(assetID, [complete](OsPlayMediaIntentResponse response) { complete(response.code); });
        };
        if (mediaItem && !mediaItem->identifier.empty()) {
            auto url = OsURL::parse(mediaItem->identifier);
            return playOrFail(url ? RDLibraryAssetIDFromURL(*url) : std::string());
        }
        // No item named: the most recently opened audiobook that can play.
        OsDispatchQueue::main()->async([self, playOrFail] {
            auto library = self->library();
            std::vector<RDLibraryAsset> audiobooks;
            if (library) {
                for (auto const& asset : library->assets()) {
                    if (asset.isAudiobook() && asset.canOpen() && asset.lastOpenDate)
                        audiobooks.push_back(asset);
                }
            }
            std::stable_sort(audiobooks.begin(), audiobooks.end(),
                [](RDLibraryAsset const& a, RDLibraryAsset const& b) { return *a.lastOpenDate > *b.lastOpenDate; });
            std::string assetID;
            if (!audiobooks.empty()) {
                assetID = audiobooks.front().assetID;
                FoliraVocenaLog().notice("Current audiobook assetID:{}", OsPrivate(assetID));
            }
            playOrFail(assetID);
        });
    });
}

void RDAppDelegate::playAudiobookWithAssetID(std::string const& assetID, std::function<void(OsPlayMediaIntentResponse)> const& complete)
{
    static OsDictionary const playOptions {
        { "PLAudioBookForceAudiobookPlayIfCurrentAsset", true },
        { "RDBookPresentWithoutAnimations", true },
        { "PLAudiobookOptionsShouldBeginPlaybackInBackground", true },
    };
    RDAppDelegateDetail::onMainThread([manager = m_sceneManager, assetID, complete] {
        manager->requestPrimaryScene([manager, assetID, complete](std::shared_ptr<RDSceneController> controller) {
            auto books = manager->bookPresenter();
            if (!controller || !books) {
                FoliraVocenaLog().error("Failed to show asset with error:{}", OsPublic(std::string("no window")));
                return complete({ OsPlayMediaIntentResponseCode::Failure, nullptr });
            }
            auto transaction = controller->newShowURLTransaction();
            books->showAssetWithTransaction(transaction, assetID, nullptr, playOptions, [assetID, complete](bool shown) {
                if (!shown) {
                    FoliraVocenaLog().error("Failed to show asset with error:{}", OsPublic(std::string("the book could not be opened")));
                    return complete({ OsPlayMediaIntentResponseCode::Failure, nullptr });
                }
                FoliraVocenaLog().notice("Playback succeeded for assetID:{}", OsPrivate(assetID));
                complete({ OsPlayMediaIntentResponseCode::Success, nullptr });
            });
        });
    });
}

// MARK: - Application-state transitions

void RDAppDelegate::analyticsVisibility(AnalyticsVisibilityChange change)
{
    auto manager = m_sceneManager;
    if (!manager)
        return;
    switch (change) {
    case AnalyticsVisibilityChange::WillDisappear:
        manager->analyticsVisibilityWillDisappear();
        break;
    case AnalyticsVisibilityChange::DidDisappear:
        manager->analyticsVisibilityDidDisappear();
        break;
    case AnalyticsVisibilityChange::Update:
        manager->analyticsVisibilityUpdate();
        break;
    }
}

void RDAppDelegate::handleApplicationWillEnterForeground()
{
    RDUserActivityManager::sharedInstance()->willEnterForeground();
    resumeFromBackground();
}

void RDAppDelegate::resumeFromBackground()
{
    dieIfUnacknowledgedNimbraLogoutOccurredWithCompletion([weak = weakAs<RDAppDelegate>()] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto store = self->storeController()) {
            store->refreshUpdateCountAsync();
            store->downloadQueueReload();
        }
        std::shared_ptr<RDLibraryDataSource> untethered;
        {
            std::lock_guard lock(self->m_objectsLock);
            untethered = self->m_untetheredPlistDataSource;
        }
        // Books copied in while the application was away show up now.
        if (auto plist = std::dynamic_pointer_cast<RDLibraryDataSourcePlist>(untethered))
            plist->reloadIfChanged();
        if (self->m_coalescedUpdateEnableSync)
            self->m_workloopUserInitiatedQueue->async([weak] {
                if (auto self = weak.lock())
                    self->signalEnableSyncCheck();
            });
        if (auto monitor = self->ubiquityStatusMonitor())
            monitor->restartObserving();
        auto database = drennickStatusMonitor();
        database->restartObserving();
        RDAppDelegateDetail::log().info("ResumeFromBackground: isNimbraBaseEnabled: {}", OsPublic(std::string(database->isNimbraBaseEnabled() ? "YES" : "NO")));
    });
}

void RDAppDelegate::dieIfUnacknowledgedNimbraLogoutOccurredWithCompletion(std::function<void()> completion)
{
    HQRNimbraBaseLog().notice("_dieIfUnacknowledgedNimbraLogoutOcccurredWithCompletion:");
    auto tracker = m_nimbraIdentityTokenTracker;
    tracker->fetchCurrentToken();
    if (tracker->didUnacknowledgedNimbraLogoutOccur()) {
        // The local copies of the signed-out account's data must not be used
        // by this process; the next launch deletes them before anything reads them.
        HQRNimbraBaseLog().notice("User logged out of Nimbra.  Signalling to prevent a crash");
        ::kill(::getpid(), SIGKILL);
        return;
    }
    tracker->acknowledgeNimbraIdentity();
    if (completion)
        completion();
}

void RDAppDelegate::handleApplicationDidEnterBackground()
{
    RDUserActivityManager::sharedInstance()->didEnterBackground();
    m_analyticsApplicationState = 0;
    analyticsVisibility(AnalyticsVisibilityChange::DidDisappear);
    auto assertions = HXBackgroundTaskAssertion::sharedInstance();
    assertions->claimAssertionForIdentifier(RDAppDelegateDetail::kBackgroundAppIdentifier, "Backgrounding in progress");
    OsDispatchQueue::main()->async([weak = weakAs<RDAppDelegate>(), assertions] {
        if (auto self = weak.lock()) {
            if (auto library = self->library()) {
                for (auto const& source : library->dataSources())
                    source->clearAgingDocumentInbox();
            }
            self->saveStateClosing(true);
        }
        assertions->releaseAssertionForIdentifier(RDAppDelegateDetail::kBackgroundAppIdentifier);
    });
}

void RDAppDelegate::handleApplicationDidBecomeActive()
{
    if (m_analyticsApplicationState == 1)
        analyticsVisibility(AnalyticsVisibilityChange::DidDisappear);
    m_analyticsApplicationState = 2;
    analyticsVisibility(AnalyticsVisibilityChange::Update);
}

void RDAppDelegate::handleApplicationWillResignActive()
{
    OsUserDefaults::standardUserDefaults()->removeObjectForKey("RDGenerateOfflineCache");
    m_analyticsApplicationState = 1;
    analyticsVisibility(AnalyticsVisibilityChange::WillDisappear);
}

void RDAppDelegate::handleApplicationDidBecomeFrontmost()
{
    auto activity = OsSignpost::makeID();
    OsSignpost::beginInterval(HXSignpostLaunch(), "RDAppLaunchQuillanUpdate", activity);
    m_coalescingQuillanBlock->signalWithCompletion([] { RDAppDelegateDetail::log().notice("Updated HQRQuillanDAAPClient on app launch"); });
    OsSignpost::endInterval(HXSignpostLaunch(), "RDAppLaunchQuillanUpdate", activity);
    if (m_menuController)
        m_menuController->updateKeyWindow();
}

void RDAppDelegate::applicationWillTerminate(OsApplication&)
{
    m_analyticsTimeoutStart = OsClock::now();
    // The defaults are written at once: when termination comes before the
    // library exists the rest below never runs, and nothing stored may be lost.
    OsUserDefaults::standardUserDefaults()->synchronize();
    GZAppGroup::folira()->userDefaults()->synchronize();
    m_appLaunchCoordinator->appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMaskFor(RDAppLaunchConditionLibraryDidInitialize),
        [weak = weakAs<RDAppDelegate>()](bool) {
            if (auto self = weak.lock())
                self->handleApplicationWillTerminate();
        });
}

void RDAppDelegate::handleApplicationWillTerminate()
{
    using namespace RDAppDelegateDetail;
    if (m_sceneManager)
        m_sceneManager->analyticsForceEndSession();
    saveStateClosing(true);
    cleanup();
    double elapsed = 0;
    if (m_analyticsTimeoutStart)
        elapsed = std::chrono::duration<double>(OsClock::now() - *m_analyticsTimeoutStart).count();
    double remaining = std::max(0.0, kAnalyticsTerminationBudget - elapsed);
    log().info("Terminating; {}s left for the windows' analytics sessions", remaining);
    if (auto flow = m_sceneManager ? m_sceneManager->sceneFlowController() : nullptr)
        flow->enumerateSceneController(
            [remaining](std::shared_ptr<RDSceneController> const& sceneController, bool&) {
                auto manager = sceneController ? sceneController->analyticsManager() : nullptr;
                if (!manager)
                    return;
                manager->appWillTerminate();
                if (auto controller = manager->analyticsController())
                    controller->waitForSessionEnd(remaining);
            },
            true);
    YTAppManager::sharedInstance()->appSessionDidTerminate();
}

void RDAppDelegate::cleanup()
{
    if (m_cleanedUp)
        return;
    m_cleanedUp = true;
    endObservingNotifications();
    std::lock_guard lock(m_objectsLock);
    m_sharedAnnotationProvider = nullptr;
}

void RDAppDelegate::saveStateClosing(bool)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->synchronize();
    GZAppGroup::folira()->userDefaults()->synchronize();
    auto application = OsApplication::sharedApplication();
    // Ends once, whichever of expiration and completion comes first.
    struct Task {
        std::mutex lock;
        OsBackgroundTaskIdentifier identifier { OsBackgroundTaskInvalid };
        bool ended { false };
    };
    auto task = std::make_shared<Task>();
    auto end = [application, task] {
        OsBackgroundTaskIdentifier identifier;
        {
            std::lock_guard lock(task->lock);
            if (task->ended)
                return;
            task->ended = true;
            identifier = task->identifier;
        }
        if (identifier != OsBackgroundTaskInvalid)
            application->endBackgroundTask(identifier);
    };
    auto identifier = application->beginBackgroundTask("RDAppDelegate SaveState", end);
    {
        std::lock_guard lock(task->lock);
        task->identifier = identifier;
        if (identifier == OsBackgroundTaskInvalid)
            task->ended = true;
    }
    if (!library()) {
        // Nothing to back up; the task ends now rather than keeping the
        // process alive until the platform expires it.
        RDAppDelegateDetail::log().error("library not initialized while saving state");
        return end();
    }
    m_workloopUtilityQueue->async([end] {
        // The library's backup file is rewritten here once the cloud backup exists.
        end();
    });
}

// MARK: - Launch completion

void RDAppDelegate::createBackgroundTaskAssertionForLaunch()
{
    using namespace RDAppDelegateDetail;
    auto assertions = HXBackgroundTaskAssertion::sharedInstance();
    assertions->claimAssertionForIdentifier(kAppLaunchBackgroundTaskIdentifier, "Launch in progress");
    // Whichever condition comes first releases; the other finds it spent.
    auto release = std::make_shared<std::function<void()>>([assertions] {
        assertions->releaseAssertionForIdentifier(kAppLaunchBackgroundTaskIdentifier);
    });
    auto once = [release](bool) {
        if (auto block = std::exchange(*release, nullptr))
            block();
    };
    m_appLaunchCoordinator->appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMaskFor(RDAppLaunchConditionLaunched), once);
    m_appLaunchCoordinator->appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMaskFor(RDAppLaunchConditionLibraryDidFinishReloading), once);
}

void RDAppDelegate::didFinishUpgradingWithOptions(OsDictionary const&)
{
    using namespace RDAppDelegateDetail;
    auto coordinator = m_appLaunchCoordinator;
    if (auto library = this->library()) {
        auto manager = RDLibraryAssetIsNewManager::initWithLibrary(library, sharedAnnotationProvider(), m_workloopBackgroundQueue);
        auto answers = std::make_shared<IsNewManagerAnswers>(weakAs<RDAppDelegate>());
        manager->setDelegate(answers);
        std::lock_guard lock(m_objectsLock);
        m_isNewManagerDelegate = answers;
        m_libraryAssetIsNewManager = manager;
    }
    m_libraryReloadDecision = RDLaunchLibraryReloadDecision::create(coordinator,
        [weak = weakAs<RDAppDelegate>()] {
            if (auto self = weak.lock())
                self->reloadLibraryForLaunch();
        },
        [coordinator] { return "launchCoordinator: " + coordinator->description(); });
    m_libraryReloadDecision->startWhenNeeded(OsApplication::sharedApplication()->applicationState() == OsApplicationState::Background);
    // Forgets the book to reopen when the application was away too long.
    RDLastOpenBookManager::sharedInstance()->prewarmAppState();
    showMainViewControllerOrWelcomeScreen();
    OsDispatchQueue::main()->after(seconds(1.0), [weak = weakAs<RDAppDelegate>()] {
        if (auto self = weak.lock(); self && self->storeController())
            self->storeController()->downloadQueueReload();
    });
}

bool RDAppDelegate::libraryReloadForLaunchStarted() const
{
    return m_libraryReloadDecision && m_libraryReloadDecision->hasStarted();
}

void RDAppDelegate::showMainViewControllerOrWelcomeScreen()
{
    RDAppDelegateDetail::onMainThread([weak = weakAs<RDAppDelegate>()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_appLaunchCoordinator->appLaunchCoordinatorOnConditionMask(
            RDAppLaunchConditionMaskFor(RDAppLaunchConditionPrimaryWindowSceneReadyInSupportedInterfaceOrientation), [weak](bool) {
                if (auto self = weak.lock())
                    self->m_sceneManager->showMainViewControllerOrWelcomeScreen();
            });
    });
}

void RDAppDelegate::reloadLibraryForLaunch()
{
    auto library = this->library();
    if (!library)
        return;
    library->reloadAllDataSources([weak = weakAs<RDAppDelegate>()] {
        if (auto self = weak.lock()) {
            self->runPostLibraryReloadJobs();
            self->libraryDidReload();
        }
    });
}

void RDAppDelegate::runPostLibraryReloadJobs()
{
    using namespace RDAppDelegateDetail;
    auto interval = OsSignpost::makeID();
    OsSignpost::beginInterval(HXSignpostLibrary(), "Post-Library Reload", interval);
    log().notice("Running Post-Library Reload launch jobs");
    if (auto manager = libraryAssetIsNewManager()) {
        manager->updateStaleEpubIDs();
        manager->resetIsNewIfNeeded();
    }
    if (auto provider = sharedAnnotationProvider())
        RDBookProgressController::preWarmWithAnnotationProvider(provider);
    if (auto monitor = ubiquityStatusMonitor())
        monitor->restartObserving();
    drennickStatusMonitor()->restartObserving();
    log().info("DidFinishUpgrading: Is user opted in: {}", OsPublic(std::string(drennickStatusMonitor()->isNimbraBaseEnabled() ? "YES" : "NO")));
    startObservingNotifications();
    m_coalescedUpdateEnableSync = GZCoalescingCallBlock::create("RDAppDelegate", [](GZCoalescingCallBlock::Completion done) {
        // Cloud sync stays off until the cloud services are in place.
        if (done)
            done();
    });
    m_coalescedUpdateEnableSync->setCoalescingDelay(1.0);
    signalEnableSyncCheck();
    OsDispatchQueue::main()->async([weak = weakAs<RDAppDelegate>()] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto store = self->storeController()) {
            store->startAllowingRefreshUpdateCount();
            store->refreshUpdateCountAsync();
        }
    });
    log().notice("Completed all Post-Library Reload launch jobs");
    OsSignpost::endInterval(HXSignpostLibrary(), "Post-Library Reload", interval);
}

void RDAppDelegate::networkReachabilityChanged(std::shared_ptr<RDReachability> const& reachability)
{
    if (!reachability || reachability->currentReachabilityStatus() == RDNotReachable || reachability->connectionRequired())
        return;
    RDAppDelegateDetail::log().info("Network now reachable.  Is user opted in: {}",
        OsPublic(std::string(drennickStatusMonitor()->isNimbraBaseEnabled() ? "YES" : "NO")));
    if (auto monitor = ubiquityStatusMonitor(); monitor && monitor->isNimbraDriveEnabled())
        reloadUbiquityDataSources();
}

void RDAppDelegate::signalEnableSyncCheck()
{
    if (m_coalescedUpdateEnableSync)
        m_coalescedUpdateEnableSync->signalWithCompletion();
}

void RDAppDelegate::startObservingNotifications()
{
    if (m_observingNotifications)
        return;
    m_observingNotifications = true;
    if (auto proofing = std::dynamic_pointer_cast<PLProofingMgr>(proofingMgr()))
        proofing->startSession();
    auto center = OsNotificationCenter::defaultCenter();
    auto weak = weakAs<RDAppDelegate>();
    m_notificationObservers.push_back(center->addObserverForName(std::string("kPLStoreEnabledChangedNotification"), nullptr, nullptr,
        [weak](OsNotification const&) {
            if (auto self = weak.lock(); self && self->storeController())
                self->storeController()->refreshUpdateCountAsync();
        }));
    m_notificationObservers.push_back(center->addObserverForName(std::string(OsUserDefaultsDidChangeNotification), nullptr, nullptr,
        [weak](OsNotification const&) {
            if (auto self = weak.lock())
                self->m_workloopUserInitiatedQueue->async([weak] {
                    if (auto self = weak.lock())
                        self->signalEnableSyncCheck();
                });
        }));
    OsDispatchQueue::main()->async([weak] {
        auto self = weak.lock();
        if (!self || !self->m_observingNotifications)
            return;
        self->m_notificationObservers.push_back(OsNotificationCenter::defaultCenter()->addObserverForName(
            std::string(kNetworkReachabilityChangedNotification), nullptr, nullptr, [weak](OsNotification const& notification) {
                if (auto self = weak.lock())
                    self->networkReachabilityChanged(notification.objectAs<RDReachability>());
            }));
        self->networkReachability()->startNotifier();
    });
    if (auto monitor = networkMonitor())
        monitor->start();
}

void RDAppDelegate::endObservingNotifications()
{
    auto center = OsNotificationCenter::defaultCenter();
    for (auto const& observer : m_notificationObservers)
        center->removeObserver(observer);
    m_notificationObservers.clear();
    networkReachability()->stopNotifier();
    if (auto monitor = networkMonitor())
        monitor->stop();
    if (m_observingNotifications) {
        if (auto proofing = std::dynamic_pointer_cast<PLProofingMgr>(proofingMgr()))
            proofing->stopSession();
    }
    m_observingNotifications = false;
}

void RDAppDelegate::initialDataSourceFetchInitiated()
{
    OsDispatchQueue::main()->async([coordinator = m_appLaunchCoordinator] {
        coordinator->signalConditionSatisfied(RDAppLaunchConditionDataSourceFetchDidInitiate);
    });
}

void RDAppDelegate::libraryDidReload()
{
    OsDispatchQueue::main()->async([coordinator = m_appLaunchCoordinator] {
        if (!coordinator->appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchConditionLibraryDidFinishReloading))
            coordinator->signalConditionSatisfied(RDAppLaunchConditionLibraryDidFinishReloading);
    });
}
