#include "RDAppDelegate.h"

#include "FRQConfigurationManager.h"
#include "GZAppGroup.h"
#include "GZCoalescingCallBlock.h"
#include "HXAppDelegateReference.h"
#include "HXSignpostLogs.h"
#include "PLPluginRegistry.h"
#include "RDAppImportCoordinator.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAppLifecycleObserver.h"
#include "RDAppOpenInPlaceCoordinator.h"
#include "RDAppSceneManager.h"
#include "RDAssetMetadataCache.h"
#include "RDEngagementManager.h"
#include "RDLaunchOperationQueue.h"
#include "RDLibrary.h"
#include "RDLibraryBuild.h"
#include "RDLibraryItemStateProvider.h"
#include "RDReaderPluginRegistration.h"
#include "RDSceneFlowController.h"
#include "RDSceneController.h"
#include "RDStoreController.h"
#include "SCADevice.h"
#include "ServiceCenter.h"

#include "OsApplication.h"
#include "OsBundle.h"
#include "OsDevice.h"
#include "OsLog.h"
#include "OsSceneSession.h"
#include "OsUserDefaults.h"

#include <csignal>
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
    m_workloopUserInitiatedQueue->async([launchedToTest] {
        traced(68, [] { });
        (void)launchedToTest;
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
    // Extended launch is complete once the library, the first window and the
    // script environment are all there.
    auto mask = RDAppLaunchConditionMaskFor(RDAppLaunchConditionLibraryDidInitialize)
        | RDAppLaunchConditionMaskFor(RDAppLaunchConditionInitialWindowSceneDidConnect)
        | RDAppLaunchConditionMaskFor(RDAppLaunchConditionScriptoraInitialized);
    OsDispatchQueue::main()->async([weak = weakAs<RDAppDelegate>(), mask] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_appLaunchCoordinator->appLaunchCoordinatorOnConditionMask(mask, [weak](bool) {
            auto self = weak.lock();
            if (self && !self->m_appLaunchCoordinator->appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchConditionExtendedLaunchComplete))
                self->m_appLaunchCoordinator->signalConditionSatisfied(RDAppLaunchConditionExtendedLaunchComplete);
        });
    });
}

void RDAppDelegate::finishLaunching()
{
    using namespace RDAppDelegateDetail;
    step(0);
    traced(2, [] { });
    traced(46, [] { });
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
    preLaunch->addOperationWithBlock([] { traced(116, [] { }); });
    preLaunch->addOperationWithBlock([] { traced(10, [] { }); });
    preLaunch->addOperationWithBlock([weak] {
        traced(78, [weak] {
            auto center = ServiceCenter::initWithAppConfiguration();
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_objectsLock);
                self->m_serviceCenter = center;
            }
        });
    });
    preLaunch->addOperationWithBlock([] { traced(32, [] { }); });
    preLaunch->addOperationWithBlock([weak] {
        // The shared annotation provider arrives with the annotation store;
        // until then readers run without one.
        traced(14, [] { });
    });
    preLaunch->addOperationWithBlock([] { traced(34, [] { }); });
    preLaunch->addOperationWithBlock([] { traced(36, [] { }); });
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
    preLaunch->addOperationWithBlock([] { traced(70, [] { }); });
    preLaunch->addOperationWithBlock([] { traced(18, [] { }); });
    preLaunch->addOperationWithBlock([] { traced(40, [] { }); });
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
    log().notice("Signaling library did initialize");
    OsDispatchQueue::main()->async([coordinator = m_appLaunchCoordinator] {
        coordinator->signalConditionSatisfied(RDAppLaunchConditionLibraryDidInitialize);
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
    preLaunchQueue()->addOperationWithBlock([] { });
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

    log().notice("Registering Link actions");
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
    startup->addOperationWithBlock([] { traced(84, [] { }); });
    startup->addOperationWithBlock([] { traced(86, [] { }); });
    startup->addOperationWithBlock([] { traced(88, [] { }); });
    startup->addOperationWithBlock(withLibrary(90, [](RDLibrary& library) { library.cleanupDefaultCollections(); }));
    startup->addOperationWithBlock([] { traced(92, [] { }); });
    startup->addOperationWithBlock(withLibrary(106, [](RDLibrary& library) { library.bootstrapSamplesCollectionIfNeeded(); }));
    startup->addOperationWithBlock(withLibrary(108, [](RDLibrary& library) { library.checkDatabaseIntegrity(); }));
    startup->addOperationWithBlock([] { traced(94, [] { }); });
    startup->addOperationWithBlock([weak, launchOptions] {
        OsDispatchQueue::main()->async([weak, launchOptions] {
            traced(96, [&] {
                if (auto self = weak.lock())
                    self->didFinishUpgradingWithOptions(launchOptions);
            });
        });
    });
    startup->addOperationWithBlock([] { traced(98, [] { }); });
    startup->addOperationWithBlock([weak] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->m_queuesLock);
            self->m_startupQueue = nullptr;
        }
    });

    m_appLaunchCoordinator->appLaunchCoordinatorOnConditionMask(
        RDAppLaunchConditionMaskFor(RDAppLaunchConditionExtendedLaunchComplete), [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto engagement = self->engagementManager()) {
                engagement->reportAppOpenEvent();
                self->m_workloopUtilityQueue->async([engagement] { engagement->setupSessionDonor(); });
            }
        });
    OsSignpost::tracePoint(725353664);
    return true;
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
    traced(28, [&] {
        if ((queue = librarySetupQueue()))
            queue->waitUntilAllOperationsAreFinished();
    });
    {
        std::lock_guard lock(m_queuesLock);
        m_librarySetupQueue = nullptr;
    }
    traced(30, [] { });
    OsDispatchQueue::main()->async([weak = weakAs<RDAppDelegate>()] {
        if (auto self = weak.lock())
            self->setupAEAssetFactory();
    });
    traced(64, [] { });
}

void RDAppDelegate::setupAEAssetFactory()
{
    RDReaderPluginRegistration::registerPlugins(*PLPluginRegistry::sharedInstance(), m_sharedAnnotationProvider);
}

void RDAppDelegate::didFinishUpgradingWithOptions(OsDictionary const&)
{
    m_sceneManager->showMainViewControllerOrWelcomeScreen();
}

void RDAppDelegate::applicationWillTerminate(OsApplication&)
{
    OsUserDefaults::standardUserDefaults()->synchronize();
    GZAppGroup::folira()->userDefaults()->synchronize();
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
