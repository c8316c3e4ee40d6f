#include "GZAppGroup.h"
#include "HXRCDataContainer.h"
#include "MWUIEnvironmentColorSet.h"
#include "OsStoreCodeRedemptionViewController.h"
#include "OsStoreGiftViewController.h"
#include "OsWindow.h"
#include "RDAppAnalyticsManager.h"
#include "RDAppSceneManager.h"
#include "RDSceneController.h"
#include "YTAnalyticsController.h"
#include "YTAppManager.h"
#include "YTEventReporter.h"
#include "YTTracker.h"
#include "YTViewControllerAnalytics.h"
#include "HXAnalyticsVisibility.h"
#include "HQRLocalCloudData.h"
#include "HXBackgroundTaskAssertion.h"
#include "HQRDrennickStatusMonitor.h"
#include "HXSyncUserDefaults.h"
#include "QXJUbiquityStatusMonitor.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourceUbiquityVos.h"
#include "RDUbiquityOptInController.h"
#include "MWUIFeedNotifications.h"
#include "RDAppDelegate.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAppLaunchHarness.h"
#include "RDLaunchLibraryReloadDecision.h"
#include "RDUserActivityManager.h"

#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "OsUserActivity.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

TEST(RDAppDelegateLifecycle, TransitionsFollowThePlatformEvents)
{
    RDAppLaunchHarness harness;
    harness.start();
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLaunched));
    auto& application = *harness.application;
    auto& delegate = *harness.delegate;
    ASSERT_EVENTUALLY(delegate.analyticsApplicationState() == 2);

    auto reading = OsUserActivity::create(RDUserActivityTypeAssetReading);
    RDUserActivityManager::sharedInstance()->setCurrentActivity(reading);
    OsUserDefaults::standardUserDefaults()->setBool(true, "RDGenerateOfflineCache");

    application.resignActive();
    ASSERT_EVENTUALLY(delegate.analyticsApplicationState() == 1);
    EXPECT_TRUE(OsUserDefaults::standardUserDefaults()->objectForKey("RDGenerateOfflineCache").isNull());
    application.becomeActive();
    ASSERT_EVENTUALLY(delegate.analyticsApplicationState() == 2);

    // Leaving: the activity resigns, the state is saved under background
    // work that ends by itself.
    application.enterBackground();
    ASSERT_EVENTUALLY(delegate.analyticsApplicationState() == 0);
    EXPECT_FALSE(reading->isCurrent());
    ASSERT_EVENTUALLY(!HXBackgroundTaskAssertion::sharedInstance()->holdsAssertionForIdentifier("kBackgroundAppIdentifier"));
    ASSERT_EVENTUALLY(application.backgroundTaskCount() == 0);

    application.enterForeground();
    ASSERT_EVENTUALLY(reading->isCurrent());
    application.becomeActive();
    ASSERT_EVENTUALLY(delegate.analyticsApplicationState() == 2);

    application.terminate();
    ASSERT_EVENTUALLY(delegate.sharedAnnotationProvider() == nullptr);
    ASSERT_EVENTUALLY(application.backgroundTaskCount() == 0);
}

// Coming back to the foreground first checks the cloud account: a sign-out
// that the program has not accepted ends the process before it resumes;
// the account that is still signed in is accepted and the resume goes on.
TEST(RDAppDelegateLifecycle, ResumeChecksForACloudSignOutFirst)
{
    auto group = GZAppGroup::folira()->userDefaults();
    group->setObject("token-A", HQRNimbraIdentityTokenTracker::currentTokenKey);
    OsUserDefaults::standardUserDefaults()->setObject("token-A", HQRNimbraIdentityTokenTracker::acknowledgedTokenKey);
    RDAppLaunchHarness harness;
    harness.start();
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLibraryDidFinishReloading));
    auto& application = *harness.application;
    application.enterBackground();
    ASSERT_EVENTUALLY(harness.delegate->analyticsApplicationState() == 0);

    // Still signed in to the accepted account: the resume runs.
    application.enterForeground();
    ASSERT_EVENTUALLY(!OsLogStore::find("ResumeFromBackground: isNimbraBaseEnabled").empty());
    EXPECT_EQ(OsLogStore::find("_dieIfUnacknowledgedNimbraLogoutOcccurredWithCompletion:").size(), 1u);
    EXPECT_EQ(OsUserDefaults::standardUserDefaults()->stringForKey(HQRNimbraIdentityTokenTracker::acknowledgedTokenKey),
        std::optional<std::string>("token-A"));

    // Signed out meanwhile: the check ends the process and never resumes.
    group->removeObjectForKey(HQRNimbraIdentityTokenTracker::currentTokenKey);
    EXPECT_EXIT(
        {
            bool resumed = false;
            harness.delegate->dieIfUnacknowledgedNimbraLogoutOccurredWithCompletion([&] { resumed = true; });
            std::exit(resumed ? 1 : 0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
}

// The cloud status monitors answer from the sync switches: the launch reads
// them, finishes the opt-in flow's set-up over the cloud-documents source,
// and every resume reads them again.
TEST(RDAppDelegateLifecycle, CloudStatusFollowsTheSyncSwitches)
{
    auto group = GZAppGroup::folira()->userDefaults();
    for (auto key : { HXSyncUserDefaults::signedIntoNimbraKey, HXSyncUserDefaults::nimbraBaseSyncKey, HXSyncUserDefaults::globalNimbraDriveSyncKey })
        group->setBool(true, key);
    RDAppLaunchHarness harness;
    harness.start();
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLibraryDidFinishReloading));
    auto& delegate = *harness.delegate;

    auto documents = delegate.ubiquityStatusMonitor();
    auto courseMaterials = delegate.tunorauUbiquityStatusMonitor();
    ASSERT_TRUE(documents && courseMaterials);
    EXPECT_FALSE(documents->isNimbraDriveEnabled()) << "cloud documents are off for this program";
    EXPECT_TRUE(courseMaterials->isNimbraDriveEnabled());
    EXPECT_EQ(documents->coordinatingObservers(), std::vector<std::shared_ptr<OsObject>> { harness.delegate });
    EXPECT_EQ(RDAppDelegate::drennickStatusMonitor()->coordinatingObservers(), std::vector<std::shared_ptr<OsObject>> { harness.delegate });
    EXPECT_EVENTUALLY(!OsLogStore::find("DidFinishUpgrading: Is user opted in: YES").empty());
    EXPECT_EQ(delegate.syncUserDefaultsStateHandler()->stateDictionary()["isNimbraBaseEnabled"], OsValue(true));
    auto optIn = delegate.ubiquityOptInController();
    ASSERT_TRUE(optIn);
    EXPECT_EQ(optIn->drennickStatusMonitor(), RDAppDelegate::drennickStatusMonitor());
    ASSERT_TRUE(optIn->cloudEligibilityManager());
    EXPECT_EQ(optIn->cloudEligibilityManager()->statusMonitor(), documents);
    EXPECT_TRUE(std::dynamic_pointer_cast<RDLibraryDataSourceUbiquityVos>(optIn->cloudEligibilityManager()->eligibleBooksProvider()));

    // Switched on for this program and signed out of the cloud database while away.
    group->setBool(true, HXSyncUserDefaults::nimbraDriveForFoliraKey);
    group->setBool(false, HXSyncUserDefaults::nimbraBaseSyncKey);
    auto& application = *harness.application;
    application.enterBackground();
    ASSERT_EVENTUALLY(delegate.analyticsApplicationState() == 0);
    application.enterForeground();
    ASSERT_EVENTUALLY(!OsLogStore::find("ResumeFromBackground: isNimbraBaseEnabled: NO").empty());
    EXPECT_TRUE(documents->isNimbraDriveEnabled());
    EXPECT_FALSE(RDAppDelegate::drennickStatusMonitor()->isNimbraBaseEnabled());
}

TEST(RDAppDelegateLifecycle, ExtendedLaunchWaitsForWindowLibraryAndScriptsWhenAScreenLeavesFirst)
{
    OsLogStore::clear();
    RDAppLaunchHarness harness;
    harness.start({}, false);
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLibraryDidInitialize));
    auto center = OsNotificationCenter::defaultCenter();
    center->postNotificationName(MWUIFeedViewControllerDidDisappearNotification);
    center->postNotificationName("didSwitchRootBarItemNotification");
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_FALSE(harness.satisfied(RDAppLaunchConditionExtendedLaunchComplete)) << "no window yet";

    harness.connect();
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionExtendedLaunchComplete));
    EXPECT_EQ(OsLogStore::find("Marking extended launch as complete", "RDAppDelegate").size(), 1u) << "the first notification only";
    EXPECT_EQ(OsLogStore::find("Received MWUIFeedViewControllerDidDisappearNotification", "RDAppDelegate").size(), 1u);
}

TEST(RDLaunchLibraryReloadDecision, TriggersStartOneReload)
{
    enum class Trigger { ExtendedLaunch, Background, CarDisplay, CarDisplayThenExtendedLaunch, Nothing };
    struct Row {
        char const* name;
        Trigger trigger;
        double reloadedBy;   // seconds on the virtual clock
        bool fault;
    };
    std::vector<Row> const rows {
        { "extended launch: one second of grace", Trigger::ExtendedLaunch, 1.5, false },
        { "launch into the background", Trigger::Background, 0, false },
        { "in-car display", Trigger::CarDisplay, 0, false },
        { "two triggers", Trigger::CarDisplayThenExtendedLaunch, 0, false },
        { "nothing: the five-second fallback", Trigger::Nothing, 5, true },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        OsVirtualClockScope clock;
        OsLogStore::clear();
        auto coordinator = RDAppLaunchCoordinator::create();
        int reloads = 0;
        auto decision = RDLaunchLibraryReloadDecision::create(coordinator, [&] { ++reloads; }, [] { return "state"; });
        double now = 0;
        auto advanceTo = [&](double time) {
            clock.advance(time - now);
            now = time;
            OsTestRunMainLoopUntil([] { return false; }, 0.02);
        };
        decision->startWhenNeeded(row.trigger == Trigger::Background);
        if (row.trigger == Trigger::CarDisplay || row.trigger == Trigger::CarDisplayThenExtendedLaunch)
            coordinator->signalConditionSatisfied(RDAppLaunchConditionInitialDashelSceneDidConnect);
        if (row.trigger == Trigger::ExtendedLaunch || row.trigger == Trigger::CarDisplayThenExtendedLaunch) {
            advanceTo(0.5);
            coordinator->signalConditionSatisfied(RDAppLaunchConditionExtendedLaunchComplete);
        }
        advanceTo(now);
        if (row.reloadedBy > 0) {
            advanceTo(row.reloadedBy - 0.01);
            EXPECT_EQ(reloads, 0) << "not before its time";
            advanceTo(row.reloadedBy + 0.01);
        }
        EXPECT_EQ(reloads, 1);
        EXPECT_TRUE(decision->hasStarted());
        advanceTo(20);
        EXPECT_EQ(reloads, 1) << "later triggers find the reload spent";
        EXPECT_EQ(OsLogStore::find("Extended launch isn't complete after 5s").size(), row.fault ? 1u : 0u);
    }
}

// The primary window keeps an analytics session while it is in the
// foreground; going to the background ends it for that reason, and
// termination closes it within the budget.
TEST(RDAppDelegateLifecycle, TheWindowsAnalyticsSessionFollowsTheForeground)
{
    auto container = HXRCDataContainer::defaultContainer();
    container->stageConfigs({ { "loaded", true } });
    container->deployStagedDataIfNeeded();
    YTEventReporter::sharedInstance()->removeAllReportedEvents();
    RDAppLaunchHarness harness;
    harness.start();
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLaunched));
    auto& application = *harness.application;
    auto& delegate = *harness.delegate;
    auto controller = delegate.primaryAnalyticsController();
    ASSERT_TRUE(controller);
    ASSERT_EVENTUALLY(controller->isSessionRunning());
    EXPECT_EQ(delegate.keyWindowAnalyticsTracker(), controller->applicationTracker());
    EXPECT_EQ(delegate.analyticsTrackerForStoreServices(nullptr), controller->applicationTracker());
    auto primary = RDAppDelegate::sceneManager()->primarySceneController();
    auto root = primary && primary->window() ? primary->window()->rootViewController() : nullptr;
    ASSERT_TRUE(root);
    application.becomeActive();
    EXPECT_EQ(hx_currentLifeCycleState(*root), HXAnalyticsViewLifeCycleState::Appeared);
    // What the person looks at reports to its own tracker once it has one.
    auto visible = yt_deepestVisibleChildViewControllerIncludePresented(root, true);
    auto own = YTTracker::create("shelf", YTEventReporter::sharedInstance());
    yt_setAnalyticsTracker(*visible, own);
    EXPECT_EQ(delegate.keyWindowAnalyticsTracker(), own);
    yt_setAnalyticsTracker(*visible, nullptr);
    application.resignActive();
    EXPECT_EQ(hx_currentLifeCycleState(*root), HXAnalyticsViewLifeCycleState::AboutToDisappear);
    delegate.readSessionDidEnd("book-1", 20);
    EXPECT_TRUE(delegate.contentPrivateIDForContentID("book-1"));

    application.enterBackground();
    ASSERT_EVENTUALLY(controller->waitForSessionEnd(0));
    EXPECT_EQ(hx_currentLifeCycleState(*root), HXAnalyticsViewLifeCycleState::Disappeared);
    auto ends = YTEventReporter::sharedInstance()->reportedEventsNamed(YTAppSessionEndEvent);
    ASSERT_EQ(ends.size(), 1u);
    auto reason = ends[0].dataEventOfType(YTSessionEndReasonData::typeName);
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->valueForField("endReasonType").integerValue(), 1);
    auto reading = ends[0].dataEventOfType(YTSessionReadingData::typeName);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->valueForField("timeSpentReading").realValue(), 20);

    application.enterForeground();
    ASSERT_EVENTUALLY(controller->isSessionRunning());
    EXPECT_EQ(controller->sessionCount(), 2);
    application.becomeActive();
    EXPECT_EQ(hx_currentLifeCycleState(*root), HXAnalyticsViewLifeCycleState::Appeared);

    application.terminate();
    ASSERT_EVENTUALLY(!YTAppManager::sharedInstance()->sessionGroupIdentifier());
    EXPECT_TRUE(controller->waitForSessionEnd(0));
    EXPECT_EQ(YTEventReporter::sharedInstance()->reportedEventsNamed(YTAppSessionEndEvent).size(), 2u);
    EXPECT_EQ(hx_currentLifeCycleState(*root), HXAnalyticsViewLifeCycleState::Disappeared) << "termination ends the views' sessions";
}

TEST(RDAppDelegateLifecycle, ResettingTheAnalyticsIdentifierAsksTheNextSessionToReset)
{
    RDAppLaunchHarness harness;
    harness.start({}, false);
    harness.delegate->resetAnalyticsIdentifier(nullptr);
    EXPECT_TRUE(OsUserDefaults::standardUserDefaults()->boolForKey(kYTResetAnalyticsUserID));
}

// The platform store's gift and code-redemption screens show their bars in
// the store's key colour once the application has launched.
TEST(RDAppDelegateLifecycle, StoreScreensTakeTheStoresKeyColour)
{
    RDAppLaunchHarness harness;
    harness.start({}, false);
    auto keyColor = MWUIEnvironmentColorSet::appKeyColorForMode(0);
    auto gift = OsStoreGiftViewController::create(OsViewController::create());
    auto redeem = OsStoreCodeRedemptionViewController::create(OsViewController::create());
    auto plain = OsNavigationController::create(OsViewController::create());
    for (auto const& screen : std::vector<std::shared_ptr<OsNavigationController>> { gift, redeem, plain }) {
        auto window = OsWindow::create(OsRect(0, 0, 400, 300));
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        EXPECT_EQ(screen->navigationBar()->tintColor() == keyColor, screen != plain) << screen->className();
    }
}
