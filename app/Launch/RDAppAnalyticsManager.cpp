#include "RDAppAnalyticsManager.h"

#include "LYUDragController.h"
#include "RDDragAndDropMonitor.h"
#include "RDAppDelegate.h"
#include "RDAppLaunchCondition.h"
#include "RDAppLaunchCoordinating.h"
#include "RDEngagementManager.h"
#include "RDEngagementManagerAnalyticsHelper.h"
#include "RDMediaLibraryCache.h"
#include "RDPersonalizationEventController.h"
#include "RDSceneController.h"
#include "WidgetService.h"

#include "FRQConfigurationManager.h"
#include "GZAccountsProvider.h"
#include "HXJSConfiguration.h"
#include "HXRCDataContainer.h"
#include "RDLibrary.h"
#include "RDLibraryFetchRequest.h"
#include "SCAAccountController.h"
#include "SCABridge.h"
#include "SCAStore.h"
#include "YTDataEvent.h"
#include "YTTracker.h"

#include "OsDevice.h"
#include "OsLog.h"
#include "OsScreen.h"
#include "OsWindow.h"

#include <atomic>

namespace RDAppAnalyticsManagerDetail {
OsLog const& log()
{
    static OsLog const* log = new OsLog("com.kestrane.Folira", "RDAppAnalyticsManager");
    return *log;
}
constexpr uint64_t traceCode = 725353712;
constexpr double resetUserIDWaitSeconds = 0.001;
constexpr double resetSessionWaitSeconds = 10;
constexpr double remoteConfigurationWaitSeconds = 1;
constexpr int64_t pdfContentType = 3;
constexpr int64_t audiobookContentType = 6;
// The drag monitor is shared by every window's manager: it stays registered
// until the last manager that registered it has gone, not the first.
std::mutex dragMonitorLock;
int dragMonitorRegistrations = 0;
}

std::shared_ptr<RDAppAnalyticsManager> RDAppAnalyticsManager::create()
{
    OsSignpost::tracePoint(RDAppAnalyticsManagerDetail::traceCode, 50);
    auto manager = std::shared_ptr<RDAppAnalyticsManager>(new RDAppAnalyticsManager);
    manager->m_afterSessionStartQueue = OsDispatchQueue::createSerial("RDAppAnalyticsManager.afterSessionStartQueue", OsQoSClass::Utility);
    manager->m_afterSessionStartQueue->suspend();
    manager->m_resetUserIDObservation = OsUserDefaults::standardUserDefaults()->addObserver(kYTResetAnalyticsUserID, false,
        [weak = manager->weakAs<RDAppAnalyticsManager>()](std::string const&, OsValue const& newValue, OsValue const&) {
            if (auto self = weak.lock())
                self->resetUserDefaultsValueChanged(newValue);
        });
    manager->m_personalizationEventController = RDPersonalizationEventController::create();
    manager->m_coldLaunched = true;
    OsSignpost::tracePoint(RDAppAnalyticsManagerDetail::traceCode, 51);
    return manager;
}

RDAppAnalyticsManager::~RDAppAnalyticsManager()
{
    auto reporter = YTEventReporter::sharedInstance();
    SCAStore::sharedInstance()->removeObserver(reporter.get());
    SCAAccountController::sharedController()->removeObserver(reporter.get());
    reporter->removeDataProvider(this);
    if (m_registeredDragMonitor) {
        std::lock_guard lock(RDAppAnalyticsManagerDetail::dragMonitorLock);
        if (--RDAppAnalyticsManagerDetail::dragMonitorRegistrations == 0)
            LYUDragController::sharedInstance()->removeObserver(RDDragAndDropMonitor::sharedInstance().get());
    }
    if (m_deviceOrentationDidChangeObserver)
        OsNotificationCenter::defaultCenter()->removeObserver(m_deviceOrentationDidChangeObserver);
    if (m_resetUserIDObservation)
        OsUserDefaults::standardUserDefaults()->removeObserver(m_resetUserIDObservation);
    // Blocks still waiting for a session of this window run rather than
    // being dropped with the queue.
    if (!m_afterSessionStartQueueRunning)
        m_afterSessionStartQueue->resume();
}

std::shared_ptr<RDLibrary> RDAppAnalyticsManager::mainLibrary()
{
    auto delegate = this->delegate();
    return delegate ? delegate->analyticsManagerLibrary(*this) : nullptr;
}

std::shared_ptr<RDAppSceneManager> RDAppAnalyticsManager::sceneManager()
{
    auto delegate = this->delegate();
    return delegate ? delegate->analyticsManagerSceneManager(*this) : nullptr;
}

// MARK: - Set-up

void RDAppAnalyticsManager::analyticsSetupTracking()
{
    auto controller = YTAnalyticsController::create();
    {
        std::lock_guard lock(m_stateLock);
        m_analyticsController = controller;
    }
    controller->setDelegate(weakAs<RDAppAnalyticsManager>());
    controller->setConfigurationProvider(weakAs<RDAppAnalyticsManager>());
    controller->start();
    updateTreatmentData();
    controller->setUserConfiguration(FRQConfigurationManager::sharedInstance());
    auto tracker = controller->applicationTracker();
    tracker->onSessionChangeWithBlock([weakTracker = std::weak_ptr<YTTracker>(tracker)](int64_t change) {
        auto tracker = weakTracker.lock();
        if (!tracker)
            return;
        OsNotificationCenter::defaultCenter()->postNotificationName(YTTrackerSessionChanged, tracker, { { "sessionChange", change } });
    });
    auto reporter = YTEventReporter::sharedInstance();
    reporter->addDataProvider(weakAs<RDAppAnalyticsManager>());
    OsNotificationCenter::defaultCenter()->addObserver(sharedAs<RDAppAnalyticsManager>(), &RDAppAnalyticsManager::onTreatmentDataChange,
        std::string(kYTBookTreatmentDataDidChange));
    OsDispatchQueue::global(OsQoSClass::UserInitiated)->async([reporter] {
        SCAStore::sharedInstance()->addObserver(reporter);
        SCAAccountController::sharedController()->addObserver(reporter);
    });
    auto delegate = this->delegate();
    if (auto coordinator = delegate ? delegate->appLaunchCoordinator(*this) : nullptr)
        coordinator->appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMaskFor(RDAppLaunchConditionScriptoraInitialized),
            [weakController = std::weak_ptr<YTAnalyticsController>(controller)](bool) {
                if (auto controller = weakController.lock())
                    controller->refreshSessionDataIfActive();
            });
    // Drags that end on store pages are reported as those from the shelves are.
    if (!m_registeredDragMonitor) {
        std::lock_guard lock(RDAppAnalyticsManagerDetail::dragMonitorLock);
        m_registeredDragMonitor = true;
        if (RDAppAnalyticsManagerDetail::dragMonitorRegistrations++ == 0)
            LYUDragController::sharedInstance()->addObserver(RDDragAndDropMonitor::sharedInstance());
    }
}

void RDAppAnalyticsManager::updateTreatmentData()
{
    OsDispatchQueue::global(OsQoSClass::Default)->async([weak = weakAs<RDAppAnalyticsManager>()] {
        auto self = weak.lock();
        auto controller = self ? self->analyticsController() : nullptr;
        if (controller)
            controller->setTreatmentData(HXRCDataContainer::defaultContainer()->treatmentData());
    });
}

void RDAppAnalyticsManager::onTreatmentDataChange(OsNotification const&)
{
    updateTreatmentData();
}

void RDAppAnalyticsManager::setupPersonalizationEventControllerWithEngagementManager(std::shared_ptr<RDEngagementManager> const& engagementManager)
{
    if (engagementManager)
        engagementManager->setupPersonalizationEventController(m_personalizationEventController);
}

// MARK: - Sessions

void RDAppAnalyticsManager::analyticsStartSession()
{
    using namespace RDAppAnalyticsManagerDetail;
    auto controller = analyticsController();
    if (!controller)
        return;
    auto defaults = OsUserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kYTResetAnalyticsUserID)) {
        if (auto delegate = this->delegate())
            delegate->analyticsManagerForceEndSession(*this);
        if (controller->waitForSessionEnd(resetUserIDWaitSeconds)) {
            controller->resetPrivateData({});
            defaults->setBool(false, kYTResetAnalyticsUserID);
        } else {
            log().error("analyticsStartSession: timed out wating for current session end and added {}s to the app foreground process.",
                OsPublic(resetUserIDWaitSeconds));
        }
    }
    auto assertion = controller->newSessionAssertion();
    std::shared_ptr<YTSessionAssertion> previous;
    {
        std::lock_guard lock(m_stateLock);
        previous = std::exchange(m_analyticsSessionAssertion, assertion);
    }
    previous.reset();
    HXRCDataContainer::defaultContainer()->deployStagedDataIfNeeded();
}

void RDAppAnalyticsManager::analyticsEndSession()
{
    OsDispatchQueue::main()->async([weak = weakAs<RDAppAnalyticsManager>()] {
        if (auto self = weak.lock())
            self->terminateSession();
    });
}

void RDAppAnalyticsManager::appWillTerminate()
{
    terminateSession();
}

void RDAppAnalyticsManager::terminateSession()
{
    mqAnalyticsEndSession();
}

void RDAppAnalyticsManager::mqAnalyticsEndSession()
{
    std::shared_ptr<YTSessionAssertion> assertion;
    {
        std::lock_guard lock(m_stateLock);
        assertion = std::move(m_analyticsSessionAssertion);
    }
    if (assertion)
        assertion->invalidate();
}

void RDAppAnalyticsManager::resetUserDefaultsValueChanged(OsValue const& newValue)
{
    if (!newValue.boolValue())
        return;
    if (auto delegate = this->delegate())
        delegate->analyticsManagerForceEndSession(*this);
}

void RDAppAnalyticsManager::analyticsSetReferralURL(std::optional<OsURL> url, std::optional<std::string> sourceApplication)
{
    if (auto controller = analyticsController())
        controller->setReferralURL(std::move(url), std::move(sourceApplication));
}

void RDAppAnalyticsManager::evaluateBlockAfterSessionStart(std::function<void()> block)
{
    if (block)
        m_afterSessionStartQueue->async(std::move(block));
}

// MARK: - Controller callbacks

void RDAppAnalyticsManager::analyticsControllerWillStartSession(YTAnalyticsController&)
{
    using namespace RDAppAnalyticsManagerDetail;
    log().notice("analyticsControllerWillStartSession: start");
    if (didStartFirstSession())
        return;
    auto container = HXRCDataContainer::defaultContainer();
    if (!container->waitForConfiguration(remoteConfigurationWaitSeconds) && !container->isLoaded())
        log().error("analyticsControllerWillStartSession: Analytics remote configuration is not loaded.");
}

void RDAppAnalyticsManager::analyticsControllerDidStartSession(YTAnalyticsController& controller)
{
    RDAppAnalyticsManagerDetail::log().notice("analyticsControllerDidStartSession: start");
    {
        std::lock_guard lock(m_stateLock);
        m_didStartFirstSession = true;
    }
    auto tracker = controller.applicationTracker();
    if (tracker) {
        tracker->submitEventType(YTAppSessionStartEvent);
        tracker->timeEventType(YTAppSessionEndEvent);
    }
    // What reads windows, screens and the launch coordinator runs on the
    // main thread; the session may have ended again by then.
    OsDispatchQueue::main()->async([weak = weakAs<RDAppAnalyticsManager>(), startTime = controller.sessionStartTime()] {
        auto self = weak.lock();
        auto controller = self ? self->analyticsController() : nullptr;
        if (!controller || !startTime || controller->sessionStartTime() != startTime)
            return;
        if (auto tracker = controller->applicationTracker())
            self->pushCurrentOrientationData(*tracker);
        auto delegate = self->delegate();
        if (auto coordinator = delegate ? delegate->appLaunchCoordinator(*self) : nullptr)
            coordinator->appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMaskFor(RDAppLaunchConditionLibraryDidInitialize)
                    | RDAppLaunchConditionMaskFor(RDAppLaunchConditionRootBarStandardItemsReady),
                [weak, start = *startTime](bool) {
                    if (auto self = weak.lock())
                        self->startInitialAppStateQuery(start);
                });
        auto observer = OsNotificationCenter::defaultCenter()->addObserverForName(std::string(OsDeviceOrientationDidChangeNotification),
            nullptr, OsDispatchQueue::main(), [weak](OsNotification const&) {
                auto self = weak.lock();
                auto controller = self ? self->analyticsController() : nullptr;
                if (auto tracker = controller ? controller->applicationTracker() : nullptr)
                    self->pushCurrentOrientationData(*tracker);
            });
        std::lock_guard lock(self->m_stateLock);
        if (self->m_deviceOrentationDidChangeObserver)
            OsNotificationCenter::defaultCenter()->removeObserver(self->m_deviceOrentationDidChangeObserver);
        self->m_deviceOrentationDidChangeObserver = observer;
    });
    bool resume = false;
    {
        std::lock_guard lock(m_stateLock);
        resume = !std::exchange(m_afterSessionStartQueueRunning, true);
    }
    if (resume)
        m_afterSessionStartQueue->resume();
}

void RDAppAnalyticsManager::pushCurrentOrientationData(YTTracker& tracker)
{
    tracker.popDataEventType(YTOrientationData::typeName);
    if (tracker.optedIn())
        tracker.pushDataEvent(currentOrientationData(), {}, __FILE__, __LINE__);
}

std::shared_ptr<YTDataEvent const> RDAppAnalyticsManager::currentOrientationData() const
{
    auto screen = OsScreen::mainScreen()->bounds();
    OsRect window = OsRectZero;
    if (auto key = OsWindow::keyWindow())
        window = key->bounds();
    return YTOrientationDataMake(YTDeviceOrientationFromCurrentOrientation(), screen.size.height, screen.size.width, window.size.height,
        window.size.width);
}

void RDAppAnalyticsManager::analyticsControllerWillEndSession(YTAnalyticsController& controller)
{
    using namespace RDAppAnalyticsManagerDetail;
    log().notice("analyticsControllerWillEndSession: start");
    auto application = OsApplication::sharedApplication();
    m_analyticsLock.withLock([&] {
        if (m_analyticsBackgroundTaskIdentifier != OsBackgroundTaskInvalid || !application)
            return;
        m_analyticsBackgroundTaskIdentifier = application->beginBackgroundTask("RDAppAnalyticsManager", [weak = weakAs<RDAppAnalyticsManager>()] {
            auto self = weak.lock();
            if (!self)
                return;
            // The expiration handler runs without the lock.
            auto identifier = self->m_analyticsBackgroundTaskIdentifier;
            if (identifier == OsBackgroundTaskInvalid)
                return;
            log().error("Background Task: {} (RDAppAnalyticsManager) expired before endSession completed, ending it with -endBackgroundTask:.",
                OsPublic(int64_t(identifier)));
            if (auto application = OsApplication::sharedApplication())
                application->endBackgroundTask(identifier);
            self->m_analyticsBackgroundTaskIdentifier = OsBackgroundTaskInvalid;
        });
        log().notice("Background Task: {} (RDAppAnalyticsManager) created.", OsPublic(int64_t(m_analyticsBackgroundTaskIdentifier)));
    });

    double readTime = 0, listenTime = 0;
    int64_t readCount = 0, listenCount = 0;
    {
        std::lock_guard lock(m_stateLock);
        readTime = std::exchange(m_analyticsAccumulatedReadTime, 0);
        readCount = int64_t(m_analyticsAccumulatedReadIDs.size());
        m_analyticsAccumulatedReadIDs.clear();
        listenTime = std::exchange(m_analyticsAccumulatedListenTime, 0);
        listenCount = int64_t(m_analyticsAccumulatedListenIDs.size());
        m_analyticsAccumulatedListenIDs.clear();
    }
    auto tracker = controller.applicationTracker();
    if (tracker) {
        tracker->popDataEventType(YTSessionReadingData::typeName);
        tracker->pushDataEvent(YTSessionReadingDataMake(readTime, YTRoundIntegerToSignificantFigures(readCount, 1)), {}, __FILE__, __LINE__);
        tracker->popDataEventType(YTSessionListeningData::typeName);
        tracker->pushDataEvent(YTSessionListeningDataMake(listenTime, YTRoundIntegerToSignificantFigures(listenCount, 1)), {}, __FILE__,
            __LINE__);
        auto appDelegate = RDAppDelegate::delegate();
        auto engagement = appDelegate ? appDelegate->engagementManager() : nullptr;
        if (auto helper = engagement ? engagement->analyticsHelper() : nullptr)
            helper->collectLocalSignalsAnalyticsWithTracker(tracker);
    }

    OsNotificationObserverRef observer;
    bool suspend = false;
    {
        std::lock_guard lock(m_stateLock);
        observer = std::exchange(m_deviceOrentationDidChangeObserver, nullptr);
        suspend = std::exchange(m_afterSessionStartQueueRunning, false);
    }
    if (observer)
        OsNotificationCenter::defaultCenter()->removeObserver(observer);
    if (suspend)
        m_afterSessionStartQueue->suspend();
}

void RDAppAnalyticsManager::analyticsControllerDidEndSession(YTAnalyticsController& controller)
{
    using namespace RDAppAnalyticsManagerDetail;
    log().notice("analyticsControllerDidEndSession: start");
    controller.unsetLaunchedFromShortcutItem();
    {
        std::lock_guard lock(m_stateLock);
        m_coldLaunched = false;
    }
    m_analyticsLock.withLock([&] {
        if (m_analyticsBackgroundTaskIdentifier == OsBackgroundTaskInvalid)
            return;
        log().notice("Background Task: {} (RDAppAnalyticsManager) no longer need, ending it with -endBackgroundTask:.",
            OsPublic(int64_t(m_analyticsBackgroundTaskIdentifier)));
        if (auto application = OsApplication::sharedApplication())
            application->endBackgroundTask(m_analyticsBackgroundTaskIdentifier);
        m_analyticsBackgroundTaskIdentifier = OsBackgroundTaskInvalid;
    });
}

void RDAppAnalyticsManager::analyticsControllerResetSessionWithCompletion(YTAnalyticsController& controller,
    std::function<void()> completion)
{
    using namespace RDAppAnalyticsManagerDetail;
    log().notice("resetSessionWithCompletion: start");
    auto inSession = std::make_shared<std::atomic<bool>>(false);
    OsDispatchQueue::main()->async([weak = weakAs<RDAppAnalyticsManager>(), inSession] {
        auto self = weak.lock();
        if (!self)
            return;
        inSession->store(self->analyticsSessionAssertion() != nullptr);
        if (auto delegate = self->delegate())
            delegate->analyticsManagerForceEndSession(*self);
    });
    OsDispatchQueue::global(OsQoSClass::Default)->async(
        [weak = weakAs<RDAppAnalyticsManager>(), controller = controller.sharedAs<YTAnalyticsController>(), inSession,
            completion = std::move(completion)] {
            bool ended = controller->waitForSessionEnd(resetSessionWaitSeconds);
            if (!ended)
                log().error("\"resetSessionWithCompletion: Failed to end session\"");
            log().notice("resetSessionWithCompletion: waitForSessionEnd completed. inSession: {} sessionEnded: {}",
                OsPublic(int64_t(inSession->load())), OsPublic(int64_t(ended)));
            OsDispatchQueue::main()->async([weak, inSession, ended, completion] {
                if (auto self = weak.lock(); self && inSession->load() && ended) {
                    self->analyticsStartSession();
                    if (auto delegate = self->delegate())
                        delegate->analyticsManagerDidRestoreSession(*self);
                }
                if (completion)
                    completion();
            });
        });
}

// MARK: - Configuration and session data

OsValue RDAppAnalyticsManager::analyticsControllerConfigurationForKey(std::string const& key)
{
    static std::map<std::string, std::string> const keyPaths {
        { kYTJitterTimestampEnabled, "FRQFoliraDefaultsKeyAnalyticsJitterTimestampEnabled" },
        { kYTJitterTimestampLowerBound, "FRQFoliraDefaultsKeyAnalyticsJitterTimestampLowerBound" },
        { kYTJitterTimestampUpperBound, "FRQFoliraDefaultsKeyAnalyticsJitterTimestampUpperBound" },
    };
    auto found = keyPaths.find(key);
    if (found == keyPaths.end())
        return {};
    return HXRCDataContainer::defaultContainer()->valueForKeyPath(found->second);
}

std::optional<YTSessionDataValue> RDAppAnalyticsManager::analyticsSessionDataForKey(std::string const& key)
{
    if (key == YTSessionDataKeyJSVersion)
        return OsValue(SCABridge::sharedInstance()->appVersion());
    auto accounts = GZAccountsProvider::sharedProvider();
    if (key == YTSessionDataKeyStoreFrontID) {
        auto storefront = accounts->currentStorefront();
        return storefront ? OsValue(*storefront) : OsValue();
    }
    if (key == YTSessionDataKeyNimbraLoggedIn)
        return OsValue(accounts->isUserSignedInToNimbra());
    if (key == YTSessionDataKeyTunoraLoggedIn)
        return OsValue(accounts->isUserSignedInToTunora());
    if (key == YTSessionDataKeyNimbraDriveOptIn)
        return OsValue(accounts->isGlobalNimbraDriveSyncOptedIn());
    if (key == YTSessionDataKeyLaunchType)
        return YTLaunchType { isColdLaunched() ? 1 : 2 };
    if (key == YTSessionDataKeyHasWidgets)
        return OsValue(WidgetService::hasWidgetConfigurations());
    return std::nullopt;
}

bool RDAppAnalyticsManager::analyticsSessionDataIsMainWindow()
{
    auto delegate = this->delegate();
    auto sceneController = delegate ? delegate->analyticsManagerSceneController(*this) : nullptr;
    return sceneController && sceneController->sceneType() == RDSceneType::Primary;
}

std::vector<std::shared_ptr<OsObject>> RDAppAnalyticsManager::additionalEventProcessors()
{
    return { m_personalizationEventController };
}

std::optional<int64_t> RDAppAnalyticsManager::eventReporterPageCountForPDFContentID(YTEventReporter&, std::string const& contentID)
{
    std::optional<int64_t> pageCount;
    auto lookUp = [&] {
        auto delegate = RDAppDelegate::delegate();
        auto library = delegate ? delegate->library() : nullptr;
        auto asset = library ? library->libraryAssetOnMainQueueWithAssetID(contentID) : std::nullopt;
        if (asset && asset->contentType == RDAppAnalyticsManagerDetail::pdfContentType)
            pageCount = asset->pageCount;
    };
    if (OsDispatchQueue::isMainThread())
        lookUp();
    else
        OsDispatchQueue::main()->sync(lookUp);
    return pageCount;
}

// MARK: - Accessors

std::shared_ptr<YTAnalyticsController> RDAppAnalyticsManager::analyticsController() const
{
    std::lock_guard lock(m_stateLock);
    return m_analyticsController;
}

std::set<std::string> RDAppAnalyticsManager::analyticsAccumulatedReadIDs() const
{
    std::lock_guard lock(m_stateLock);
    return m_analyticsAccumulatedReadIDs;
}

std::set<std::string> RDAppAnalyticsManager::analyticsAccumulatedListenIDs() const
{
    std::lock_guard lock(m_stateLock);
    return m_analyticsAccumulatedListenIDs;
}

double RDAppAnalyticsManager::analyticsAccumulatedReadTime() const
{
    std::lock_guard lock(m_stateLock);
    return m_analyticsAccumulatedReadTime;
}

void RDAppAnalyticsManager::setAnalyticsAccumulatedReadTime(double seconds)
{
    std::lock_guard lock(m_stateLock);
    m_analyticsAccumulatedReadTime = seconds;
}

double RDAppAnalyticsManager::analyticsAccumulatedListenTime() const
{
    std::lock_guard lock(m_stateLock);
    return m_analyticsAccumulatedListenTime;
}

void RDAppAnalyticsManager::setAnalyticsAccumulatedListenTime(double seconds)
{
    std::lock_guard lock(m_stateLock);
    m_analyticsAccumulatedListenTime = seconds;
}

void RDAppAnalyticsManager::addReadTime(std::string const& contentID, double seconds)
{
    std::lock_guard lock(m_stateLock);
    m_analyticsAccumulatedReadTime += seconds;
    m_analyticsAccumulatedReadIDs.insert(contentID);
}

void RDAppAnalyticsManager::addListenTime(std::string const& contentID, double seconds)
{
    std::lock_guard lock(m_stateLock);
    m_analyticsAccumulatedListenTime += seconds;
    m_analyticsAccumulatedListenIDs.insert(contentID);
}

std::shared_ptr<YTSessionAssertion> RDAppAnalyticsManager::analyticsSessionAssertion() const
{
    std::lock_guard lock(m_stateLock);
    return m_analyticsSessionAssertion;
}

bool RDAppAnalyticsManager::isColdLaunched() const
{
    std::lock_guard lock(m_stateLock);
    return m_coldLaunched;
}

bool RDAppAnalyticsManager::didStartFirstSession() const
{
    std::lock_guard lock(m_stateLock);
    return m_didStartFirstSession;
}

OsBackgroundTaskIdentifier RDAppAnalyticsManager::analyticsBackgroundTaskIdentifier() const
{
    return const_cast<OsUnfairLock&>(m_analyticsLock).withLock([&] { return m_analyticsBackgroundTaskIdentifier; });
}

bool RDAppAnalyticsManager::isAfterSessionStartQueueRunning() const
{
    std::lock_guard lock(m_stateLock);
    return m_afterSessionStartQueueRunning;
}

// MARK: - Initial app-state query

void RDAppAnalyticsManager::startInitialAppStateQuery(OsDate sessionStartTime)
{
    auto controller = analyticsController();
    if (!controller)
        return;
    controller->performAfterPrivateDataFetched([weak = weakAs<RDAppAnalyticsManager>(), sessionStartTime] {
        OsDispatchQueue::main()->async([weak, sessionStartTime] {
            auto self = weak.lock();
            auto controller = self ? self->analyticsController() : nullptr;
            auto tracker = controller ? controller->applicationTracker() : nullptr;
            if (!tracker)
                return;
            using namespace RDAppAnalyticsManagerDetail;
            tracker->timeEventType(YTInitialAppStateQueryEvent);
            struct Query {
                std::mutex lock;
                OsBackgroundTaskIdentifier task { OsBackgroundTaskInvalid };
                std::shared_ptr<YTDataEvent const> libraryData;
                std::shared_ptr<YTDataEvent const> collectionSummary;
                std::shared_ptr<YTDataEvent const> readingNow;
                void endTask()
                {
                    OsBackgroundTaskIdentifier identifier;
                    {
                        std::lock_guard guard(lock);
                        identifier = std::exchange(task, OsBackgroundTaskInvalid);
                    }
                    auto application = OsApplication::sharedApplication();
                    if (identifier != OsBackgroundTaskInvalid && application)
                        application->endBackgroundTask(identifier);
                }
            };
            auto query = std::make_shared<Query>();
            if (auto application = OsApplication::sharedApplication()) {
                auto identifier = application->beginBackgroundTask("Analytics_InitialAppStateQuery", [query] { query->endTask(); });
                std::lock_guard guard(query->lock);
                query->task = identifier;
            }
            auto began = OsClock::now();
            auto group = OsDispatchGroup::create();
            if (auto library = self->mainLibrary()) {
                group->enter();
                library->analyticsGetLibraryDataUsingAnalyticsController(controller, [query, group](std::shared_ptr<YTLibraryData> data) {
                    {
                        std::lock_guard guard(query->lock);
                        query->libraryData = std::move(data);
                    }
                    group->leave();
                });
                group->enter();
                library->analyticsGetCollectionSummaryData([query, group](std::shared_ptr<YTCollectionSummaryData> data) {
                    {
                        std::lock_guard guard(query->lock);
                        query->collectionSummary = std::move(data);
                    }
                    group->leave();
                });
                group->enter();
                self->getFromLibraryAssetProviderReadingNowData(library, [query, group](std::shared_ptr<YTDataEvent const> data) {
                    {
                        std::lock_guard guard(query->lock);
                        query->readingNow = std::move(data);
                    }
                    group->leave();
                });
            } else {
                log().notice("main library souldn't be nil {}", OsPublic(std::string(self->delegate() ? "<delegate>" : "nil")));
                log().fault("self.mainLibrary return nil maybe due to a nil value on `delegate` attributs");
            }
            group->notify(OsDispatchQueue::main(), [weak, query, began, sessionStartTime] {
                auto self = weak.lock();
                auto controller = self ? self->analyticsController() : nullptr;
                auto tracker = controller ? controller->applicationTracker() : nullptr;
                if (tracker) {
                    double spent = std::chrono::duration<double>(OsClock::now() - began).count();
                    auto assertion = self->analyticsSessionAssertion();
                    log().info("Spent {}s waiting for all InitialAppStateQueryEvent data, appSession={}", OsPublic(spent),
                        OsPublic(std::string(assertion ? "<assertion>" : "nil")));
                    auto current = controller->sessionStartTime();
                    if (!current) {
                        log().error("InitialAppStateQueryEvent skipped because no session exists!");
                    } else if (current->secondsSinceReferenceDate != sessionStartTime.secondsSinceReferenceDate) {
                        log().error("InitialAppStateQueryEvent skipped because a different session has started: {} vs {}",
                            OsPublic(current->iso8601()), OsPublic(sessionStartTime.iso8601()));
                    } else {
                        std::lock_guard guard(query->lock);
                        tracker->pushDataEvent(query->libraryData, {}, __FILE__, __LINE__);
                        tracker->pushDataEvent(query->collectionSummary, {}, __FILE__, __LINE__);
                        tracker->pushDataEvent(query->readingNow, {}, __FILE__, __LINE__);
                    }
                    if (current && current->secondsSinceReferenceDate == sessionStartTime.secondsSinceReferenceDate) {
                        tracker->submitTimedEventType(YTInitialAppStateQueryEvent);
                        tracker->popDataEventType(YTLibraryData::typeName);
                        tracker->popDataEventType(YTCollectionSummaryData::typeName);
                        tracker->popDataEventType(YTReadingNowData::typeName);
                    }
                }
                query->endTask();
            });
        });
    });
}

void RDAppAnalyticsManager::getFromLibraryAssetProviderReadingNowData(std::shared_ptr<RDLibrary> const& library,
    std::function<void(std::shared_ptr<YTDataEvent const>)> completion)
{
    library->performBackgroundReadOnlyBlock([weak = weakAs<RDAppAnalyticsManager>(), library, completion = std::move(completion)] {
        auto self = weak.lock();
        auto controller = self ? self->analyticsController() : nullptr;
        if (!controller)
            return completion(nullptr);
        auto request = fetchRequestForRecentlyEngaged();
        request.fetchLimit = uint64_t(std::max<int64_t>(0, HXJSConfiguration::sharedInstance()->numberOfBooksAllowedInRecentsList()));
        auto assets = RDLibraryExecuteFetchRequest(library->assets(), request);
        struct Summary {
            OsUnfairLock lock;
            std::vector<std::shared_ptr<YTReadingNowItemTypeData>> items;
        };
        auto summary = std::make_shared<Summary>();
        summary->items.resize(assets.size());
        auto group = OsDispatchGroup::create();
        for (size_t i = 0; i < assets.size(); ++i) {
            auto const& asset = assets[i];
            std::string contentID = asset.assetID;
            YTContentType type { YTContentTypeEnumFromAssetType(asset.contentType) };
            auto privateID = controller->contentPrivateIDForContentID(contentID);
            auto userID = controller->contentUserIDForContentID(contentID);
            if (asset.contentType == RDAppAnalyticsManagerDetail::audiobookContentType) {
                group->enter();
                self->currentProgressForAudiobookAsset(asset, [summary, group, i, privateID, userID, type, contentID](double progress) {
                    auto item = YTReadingNowItemTypeDataMake(privateID, userID, type, progress, contentID);
                    summary->lock.withLock([&] { summary->items[i] = item; });
                    group->leave();
                });
            } else {
                auto item = YTReadingNowItemTypeDataMake(privateID, userID, type, asset.readingProgress, contentID);
                summary->lock.withLock([&] { summary->items[i] = item; });
            }
        }
        group->notify(OsDispatchQueue::global(OsQoSClass::Background), [summary, completion] {
            auto items = summary->lock.withLock([&] { return summary->items; });
            completion(YTReadingNowDataMake(items));
        });
    });
}

void RDAppAnalyticsManager::currentProgressForAudiobookAsset(RDLibraryAsset const& asset, std::function<void(double)> completion)
{
    bool cloud = asset.isCloud;
    RDMediaLibraryCache::sharedInstance()->fetchAssetsWithIDs({ asset.assetID }, cloud ? 1 : 0,
        [cloud, completion = std::move(completion)](std::vector<RDMediaLibraryAsset> found) {
            double readPercent = 0;
            if (!found.empty() && found.front().collection) {
                auto const& collection = *found.front().collection;
                double duration = cloud ? collection.cloudDuration : collection.localDuration;
                double remaining = cloud ? collection.cloudTimeRemaining : collection.localTimeRemaining;
                if (duration > 0)
                    readPercent = std::clamp((duration - remaining) / duration, 0.0, 1.0);
            }
            completion(readPercent);
        });
}
