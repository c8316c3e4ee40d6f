#include "RDAnalyticsSessionHost.h"
#include "RDAppAnalyticsManager.h"
#include "RDAppLaunchCoordinator.h"
#include "RDEngagementManager.h"
#include "RDEngagementManagerAnalyticsHelper.h"
#include "RDSceneController.h"

#include "HXRCDataContainer.h"
#include "RDLibrary.h"
#include "YTAnalyticsController.h"
#include "YTEventReporter.h"
#include "LYUDragController.h"
#include "MWUIItemDescription.h"
#include "RDDragAndDropMonitor.h"
#include "RDLibraryAssetObject.h"
#include "OsDragSession.h"
#include "OsItemProvider.h"
#include "YTTracker.h"

#include "OsApplication.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {
// Stands where the scene controller stands: it counts forced ends and, when
// told to, ends the session as the scene controller would.
struct AnalyticsTestDelegate : RDAppAnalyticsManagerDelegate {
    std::atomic<int> forcedEnds { 0 };
    bool endWhenForced { false };
    std::shared_ptr<RDLibrary> library;
    std::shared_ptr<RDAppLaunchCoordinator> coordinator;
    std::shared_ptr<RDLibrary> analyticsManagerLibrary(RDAppAnalyticsManager&) override { return library; }
    std::shared_ptr<RDAppSceneManager> analyticsManagerSceneManager(RDAppAnalyticsManager&) override { return nullptr; }
    std::shared_ptr<RDSceneController> analyticsManagerSceneController(RDAppAnalyticsManager&) override { return nullptr; }
    void analyticsManagerForceEndSession(RDAppAnalyticsManager& manager) override
    {
        ++forcedEnds;
        if (endWhenForced)
            manager.analyticsEndSession();
    }
    void analyticsManagerDidRestoreSession(RDAppAnalyticsManager&) override { }
    std::shared_ptr<RDAppLaunchCoordinating> appLaunchCoordinator(RDAppAnalyticsManager&) override { return coordinator; }
};

class RDAppAnalyticsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A configuration is at hand, so the first session does not wait for one.
        auto container = HXRCDataContainer::defaultContainer();
        container->stageConfigs({ { "FRQFoliraDefaultsKeyAnalyticsJitterTimestampEnabled", true },
            { "FRQFoliraDefaultsKeyAnalyticsJitterTimestampLowerBound", 5 } });
        container->deployStagedDataIfNeeded();
        YTEventReporter::sharedInstance()->removeAllReportedEvents();
        delegate = std::make_shared<AnalyticsTestDelegate>();
        manager = RDAppAnalyticsManager::create();
        manager->setDelegate(delegate);
        manager->analyticsSetupTracking();
        controller = manager->analyticsController();
        ASSERT_TRUE(controller);
    }
    void endSession()
    {
        manager->analyticsEndSession();
        ASSERT_EVENTUALLY(controller->waitForSessionEnd(0));
    }
    std::shared_ptr<YTDataEvent const> lastEndEventData(std::string const& type)
    {
        auto ends = YTEventReporter::sharedInstance()->reportedEventsNamed(YTAppSessionEndEvent);
        return ends.empty() ? nullptr : ends.back().dataEventOfType(type);
    }
    std::shared_ptr<AnalyticsTestDelegate> delegate;
    std::shared_ptr<RDAppAnalyticsManager> manager;
    std::shared_ptr<YTAnalyticsController> controller;
};
}

TEST_F(RDAppAnalyticsManagerTest, SessionsReportWhatWasReadAndListenedToAndRunWaitingBlocks)
{
    std::atomic<bool> waited { false };
    manager->evaluateBlockAfterSessionStart([&] { waited = true; });
    EXPECT_FALSE(manager->isAfterSessionStartQueueRunning());
    EXPECT_FALSE(waited);

    manager->analyticsStartSession();
    ASSERT_EVENTUALLY(waited.load());
    EXPECT_TRUE(manager->didStartFirstSession());
    EXPECT_EQ(YTEventReporter::sharedInstance()->reportedEventsNamed(YTAppSessionStartEvent).size(), 1u);
    ASSERT_EVENTUALLY(controller->sessionData()[YTSessionDataKeyLaunchType].integerValue() == 1);
    ASSERT_EVENTUALLY(controller->applicationTracker()->pendingDataEventOfType(YTOrientationData::typeName));

    auto host = RDAnalyticsSessionHost::initWithAnalyticsManager(manager);
    host->readSessionDidEnd("book-1", 30);
    host->readSessionDidEnd("book-1", 12); // the same book counts once
    host->readSessionDidEnd("", 99);       // dropped, time included
    host->readSessionDidEnd(std::nullopt, 5);
    host->playSessionDidEnd("audio-1", 7);
    EXPECT_EQ(manager->analyticsAccumulatedReadTime(), 42);
    EXPECT_EQ(manager->analyticsAccumulatedReadIDs(), (std::set<std::string> { "book-1" }));

    endSession();
    auto reading = lastEndEventData(YTSessionReadingData::typeName);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->valueForField("timeSpentReading").realValue(), 42);
    EXPECT_EQ(reading->valueForField("uniqueBooksRead").integerValue(), 1);
    auto listening = lastEndEventData(YTSessionListeningData::typeName);
    ASSERT_TRUE(listening);
    EXPECT_EQ(listening->valueForField("timeSpentListening").realValue(), 7);
    EXPECT_EQ(manager->analyticsAccumulatedReadTime(), 0);
    EXPECT_TRUE(manager->analyticsAccumulatedReadIDs().empty());
    EXPECT_FALSE(manager->isColdLaunched());
    EXPECT_FALSE(manager->isAfterSessionStartQueueRunning());
    // The background task held while the session closed is over.
    EXPECT_EQ(manager->analyticsBackgroundTaskIdentifier(), OsBackgroundTaskInvalid);
    EXPECT_EQ(OsApplication::sharedApplication()->backgroundTaskCount(), 0);

    // Blocks given between sessions wait for the next one, which is warm
    // and reports nothing read.
    std::atomic<bool> next { false };
    manager->evaluateBlockAfterSessionStart([&] { next = true; });
    manager->analyticsStartSession();
    ASSERT_EVENTUALLY(next.load());
    ASSERT_EVENTUALLY(controller->sessionData()[YTSessionDataKeyLaunchType].integerValue() == 2);
    endSession();
    reading = lastEndEventData(YTSessionReadingData::typeName);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->valueForField("timeSpentReading").realValue(), 0);
    EXPECT_EQ(reading->valueForField("uniqueBooksRead").integerValue(), 0);
    EXPECT_EQ(YTEventReporter::sharedInstance()->reportedEventsNamed(YTAppSessionEndEvent).size(), 2u);
}

TEST_F(RDAppAnalyticsManagerTest, ResettingTheAnalyticsIdentityWaitsForTheSessionToEnd)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto before = controller->contentPrivateIDForContentID("book-1");
    // No session runs: the identity is reset at the start and the key
    // cleared. Setting the key asks for an end at once, the start again.
    defaults->setBool(true, kYTResetAnalyticsUserID);
    EXPECT_EQ(delegate->forcedEnds, 1);
    manager->analyticsStartSession();
    EXPECT_EQ(delegate->forcedEnds, 2);
    EXPECT_FALSE(defaults->boolForKey(kYTResetAnalyticsUserID));
    EXPECT_EQ(controller->privateDataResetCount(), 1);
    EXPECT_NE(controller->contentPrivateIDForContentID("book-1"), before);
    ASSERT_EVENTUALLY(controller->isSessionRunning());

    // Asked while a session runs: the session is asked to end at once...
    defaults->setBool(true, kYTResetAnalyticsUserID);
    EXPECT_EQ(delegate->forcedEnds, 3);
    // ...and a start before it ended keeps the key for the next start.
    manager->analyticsStartSession();
    EXPECT_TRUE(defaults->boolForKey(kYTResetAnalyticsUserID));
    EXPECT_EQ(controller->privateDataResetCount(), 1);

    endSession();
    manager->analyticsStartSession();
    EXPECT_FALSE(defaults->boolForKey(kYTResetAnalyticsUserID));
    EXPECT_EQ(controller->privateDataResetCount(), 2);
}

TEST_F(RDAppAnalyticsManagerTest, AResetRestartsARunningSessionAndAlwaysCompletes)
{
    delegate->endWhenForced = true;
    manager->analyticsStartSession();
    ASSERT_EVENTUALLY(controller->isSessionRunning());
    auto firstStart = controller->sessionStartTime();
    std::atomic<int> completions { 0 };
    controller->resetSessionWithCompletion([&] { ++completions; });
    ASSERT_EVENTUALLY(completions == 1);
    ASSERT_EVENTUALLY(controller->isSessionRunning());
    EXPECT_EQ(controller->sessionCount(), 2);

    // Without a running session the reset completes and starts nothing.
    endSession();
    controller->resetSessionWithCompletion([&] { ++completions; });
    ASSERT_EVENTUALLY(completions == 2);
    EXPECT_FALSE(controller->isSessionRunning());
    EXPECT_EQ(controller->sessionCount(), 2);
    EXPECT_TRUE(firstStart);
}

TEST_F(RDAppAnalyticsManagerTest, TheInitialLibraryPictureIsReportedOnlyForItsOwnSession)
{
    delegate->coordinator = RDAppLaunchCoordinator::create();
    delegate->library = RDLibrary::instantiateLibraryWithDataSources({});
    manager->analyticsStartSession();
    ASSERT_EVENTUALLY(controller->isSessionRunning());
    // The session ends before the library and the root bar are ready: its
    // query is skipped when they are.
    endSession();
    delegate->coordinator->signalConditionSatisfied(RDAppLaunchConditionLibraryDidInitialize);
    delegate->coordinator->signalConditionSatisfied(RDAppLaunchConditionRootBarStandardItemsReady);
    manager->analyticsStartSession();
    ASSERT_EVENTUALLY(!YTEventReporter::sharedInstance()->reportedEventsNamed(YTInitialAppStateQueryEvent).empty());
    auto events = YTEventReporter::sharedInstance()->reportedEventsNamed(YTInitialAppStateQueryEvent);
    ASSERT_EQ(events.size(), 1u);
    for (auto const* type : { YTLibraryData::typeName, YTCollectionSummaryData::typeName, YTReadingNowData::typeName })
        EXPECT_TRUE(events[0].dataEventOfType(type)) << type;
    // Its data events are taken off the tracker again.
    EXPECT_FALSE(controller->applicationTracker()->pendingDataEventOfType(YTLibraryData::typeName));
    ASSERT_EVENTUALLY(OsApplication::sharedApplication()->backgroundTaskCount() == 0);
}

TEST_F(RDAppAnalyticsManagerTest, ConfigurationAndSessionDataAnswers)
{
    EXPECT_EQ(manager->analyticsControllerConfigurationForKey(kYTJitterTimestampEnabled), OsValue(true));
    EXPECT_EQ(manager->analyticsControllerConfigurationForKey(kYTJitterTimestampLowerBound), OsValue(5));
    EXPECT_TRUE(manager->analyticsControllerConfigurationForKey(kYTJitterTimestampUpperBound).isNull());
    EXPECT_TRUE(manager->analyticsControllerConfigurationForKey("somethingElse").isNull());
    EXPECT_FALSE(manager->analyticsSessionDataForKey("somethingElse"));
    EXPECT_EQ(controller->configuration()[kYTJitterTimestampEnabled], OsValue(true));

    struct Case {
        RDSceneType type;
        bool isMain;
    };
    for (auto const& c : { Case { RDSceneType::Primary, true }, Case { RDSceneType::Book, false },
             Case { RDSceneType::AccountInformation, false }, Case { RDSceneType::EndOfBook, false } }) {
        SCOPED_TRACE(int(c.type));
        auto sceneController = RDSceneController::create({}, c.type);
        auto analytics = sceneController->analyticsManager();
        EXPECT_EQ(analytics->delegate(), sceneController);
        EXPECT_EQ(analytics->analyticsSessionDataIsMainWindow(), c.isMain);
        EXPECT_FALSE(analytics->analyticsSessionDataIsParallel());
        EXPECT_EQ(sceneController->analyticsSessionHost()->analyticsManager(), analytics);
    }
}

TEST(RDAnalyticsSessionHost, ListeningEndsTheSessionOnlyInTheBackground)
{
    auto manager = RDAppAnalyticsManager::create();
    manager->analyticsSetupTracking();
    auto host = RDAnalyticsSessionHost::initWithAnalyticsManager(manager);
    auto tracker = manager->analyticsController()->applicationTracker();
    auto application = OsApplication::sharedApplication();
    application->becomeActive();
    host->listeningSessionWillEnd();
    EXPECT_FALSE(tracker->pendingDataEventOfType(YTSessionEndReasonData::typeName));
    application->resignActive();
    application->enterBackground();
    host->listeningSessionWillEnd();
    auto reason = tracker->pendingDataEventOfType(YTSessionEndReasonData::typeName);
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->valueForField("endReasonType").integerValue(), 2);
}

TEST(RDEngagementManagerAnalyticsHelper, PropertiesAndSyncOutcomes)
{
    // A configuration without "bookWasRead" keeps it sample-capable.
    auto engagement = RDEngagementManager::create();
    engagement->setupPersonalizationEventController(RDPersonalizationEventController::create({ { "share" }, { "audiobookWasPlayed" } }));
    auto helper = engagement->analyticsHelper();
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->sampleCapableProperties(), (std::set<std::string> { "bookWasRead", "audiobookWasPlayed" }));
    EXPECT_EQ(helper->standardProperties(), (std::set<std::string> { "share" }));
    EXPECT_EQ(RDEngagementManagerAnalyticsHelper::extendedPropertyKey("bookWasRead", true), "bookWasRead-sample");
    EXPECT_EQ(RDEngagementManagerAnalyticsHelper::extendedPropertyKey("bookWasRead", false), "bookWasRead-non-sample");

    auto metadata = engagement->metadata();
    helper->registerSyncToNimbraBaseError(std::nullopt);
    EXPECT_FALSE(metadata->lastSyncToNimbraBaseErrorTimestamp());
    helper->registerSyncToNimbraBaseError(OsError("TestDomain", 4, "offline"));
    EXPECT_TRUE(metadata->lastSyncToNimbraBaseError());
    EXPECT_TRUE(metadata->lastSyncToNimbraBaseErrorTimestamp());
    helper->registerSyncToNimbraBaseSuccess(); // a success keeps the earlier error
    EXPECT_TRUE(metadata->lastSyncToNimbraBaseError());
    EXPECT_TRUE(metadata->lastSyncToNimbraBaseSuccessTimestamp());
    helper->registerSyncFromNimbraBaseSuccess();
    EXPECT_TRUE(metadata->lastSyncFromNimbraBaseSuccessTimestamp());
}

TEST(RDEngagementManagerAnalyticsHelper, LocalSignalsAreCoarsened)
{
    struct CountCase {
        OsValue count;
        std::optional<double> reported;
    };
    for (auto const& c : { CountCase { 12, 10.0 }, CountCase { 13, 15.0 }, CountCase { 2, 0.0 }, CountCase { 3, 5.0 },
             CountCase { "many", std::nullopt }, CountCase { OsValue(), std::nullopt } }) {
        SCOPED_TRACE(c.count.debugDescription());
        EXPECT_EQ(RDEngagementManagerAnalyticsHelper::coarsenedCount(c.count), c.reported);
    }
    auto day = OsDate::fromTimeIntervalSince1970(1700006400); // a midnight, UTC
    EXPECT_EQ(RDEngagementManagerAnalyticsHelper::coarsenedTimestampMilliseconds(day.addingTimeInterval(10 * 3600 + 29 * 60 + 59)),
        int64_t(1700006400 + 10 * 3600) * 1000);
    EXPECT_EQ(RDEngagementManagerAnalyticsHelper::coarsenedTimestampMilliseconds(day.addingTimeInterval(10 * 3600 + 30 * 60)),
        int64_t(1700006400 + 11 * 3600) * 1000);

    auto engagement = RDEngagementManager::create();
    engagement->setupPersonalizationEventController(RDPersonalizationEventController::create());
    auto metadata = engagement->metadata();
    metadata->setPropertyCounts({ { "bookWasRead-sample", 12 }, { "bookWasRead-non-sample", 3 }, { "share", 13 } });
    metadata->setLastSyncFromNimbraBaseSuccessTimestamp(day.addingTimeInterval(10 * 3600 + 29 * 60 + 59));
    metadata->setLastSyncToNimbraBaseError(OsError("TestDomain", 4, "offline"));
    auto tracker = YTTracker::create("Test", YTEventReporter::sharedInstance());
    engagement->analyticsHelper()->collectLocalSignalsAnalyticsWithTracker(tracker);
    engagement->analyticsHelper()->collectLocalSignalsAnalyticsWithTracker(tracker); // replaces, never piles up
    ASSERT_EQ(tracker->pendingDataEvents().size(), 1u);
    auto signals = tracker->pendingDataEventOfType(YTUserEventStorageData::typeName);
    ASSERT_TRUE(signals);
    EXPECT_EQ(signals->valueForField("readingSampleCount"), OsValue(10.0));
    EXPECT_EQ(signals->valueForField("readCount"), OsValue(5.0));
    EXPECT_EQ(signals->valueForField("shareCount"), OsValue(15.0));
    EXPECT_TRUE(signals->valueForField("playCount").isNull());
    EXPECT_EQ(signals->valueForField("lastSyncFromCloudTimestamp").integerValue(), int64_t(1700006400 + 10 * 3600) * 1000);
    EXPECT_EQ(signals->valueForField("lastSyncToCloudError"), OsValue(OsError("TestDomain", 4, "offline").localizedDescription()));
    EXPECT_TRUE(signals->valueForField("lastSyncToCloudTimestamp").isNull());

    // An opted-out tracker gets nothing.
    auto optedOut = YTTracker::create("Out", YTEventReporter::sharedInstance());
    optedOut->setOptedIn(false);
    engagement->analyticsHelper()->collectLocalSignalsAnalyticsWithTracker(optedOut);
    EXPECT_TRUE(optedOut->pendingDataEvents().empty());
}

// Every finished drag is reported once, with the books' and store items'
// identifiers, while any window's analytics manager is alive.
TEST(RDAppAnalyticsManagerDrags, FinishedDragsAreReportedOnceWhileAnyManagerLives)
{
    auto reporter = YTEventReporter::sharedInstance();
    reporter->removeAllReportedEvents();
    auto dragController = LYUDragController::sharedInstance();
    auto first = RDAppAnalyticsManager::create();
    first->analyticsSetupTracking();
    auto second = RDAppAnalyticsManager::create();
    second->analyticsSetupTracking();
    EXPECT_EQ(dragController->observerCount(), 1u);

    RDLibraryAsset book;
    book.assetID = "book-1";
    RDLibraryAsset nameless;
    auto items = std::vector<std::shared_ptr<OsDragItem>> { OsDragItem::create(OsItemProvider::create()),
        OsDragItem::create(OsItemProvider::create()), OsDragItem::create(OsItemProvider::create()),
        OsDragItem::create(OsItemProvider::create()) };
    items[0]->setLocalObject(RDLibraryAssetObject::create(book));
    items[1]->setLocalObject(MWUIItemDescription::create("store-7"));
    items[2]->setLocalObject(RDLibraryAssetObject::create(nameless));
    auto session = OsDragSession::create(items);
    dragController->dragSessionDidEnd(session);
    RDDragAndDropMonitor::sharedInstance()->processWithDragSession(session);
    auto drags = reporter->reportedEventsNamed("dragDrop");
    ASSERT_EQ(drags.size(), 1u) << "a session ending on two listeners counts once";
    EXPECT_EQ(drags[0].contentIDs, (std::vector<std::string> { "book-1", "store-7" }));

    // A manager's set-up work on other queues may hold it a moment longer.
    std::weak_ptr<RDAppAnalyticsManager> firstGone = first, secondGone = second;
    first.reset();
    ASSERT_EVENTUALLY(firstGone.expired());
    EXPECT_EQ(dragController->observerCount(), 1u) << "the other window still reports drags";
    second.reset();
    ASSERT_EVENTUALLY(secondGone.expired());
    EXPECT_EQ(dragController->observerCount(), 0u);
    dragController->dragSessionDidEnd(OsDragSession::create(items));
    EXPECT_EQ(reporter->reportedEventsNamed("dragDrop").size(), 1u);
}
