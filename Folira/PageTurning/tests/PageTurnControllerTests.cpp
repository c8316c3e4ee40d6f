#include "BETestDriver.h"
#include "CurrentLocationController.h"
#include "CurrentLocationProvider.h"
#include "EngagementManager.h"
#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewController.h"
#include "PageTurnController.h"
#include "PageTurningFixtures.h"
#include "ReadingSettingsProviding.h"

#include <gtest/gtest.h>

namespace {

struct RunningTest : BETestStateProviding {
    bool testIsRunning() const override { return true; }
};

struct FixedSettings : ReadingSettingsProviding {
    PageTurnStyle style { PageTurnStyle::slide };
    bool bothMarginsAdvance() const override { return false; }
    BookThemeEntity currentTheme() const override { return {}; }
    OsPublisher<BookThemeEntity> currentThemePublisher() const override { return {}; }
    float fontSize() const override { return 1; }
    OsPublisher<float> fontSizePublisher() const override { return {}; }
    PageTurnStyle pageTurnStyle() const override { return style; }
    OsPublisher<PageTurnStyle> pageTurnStylePublisher() const override { return OsPublisher<PageTurnStyle>().prepend(style); }
};

char const* const pageTurnEvents[] = { "kBETestDriverPageTurnStart", "kBETestDriverPageTurnEnd", "kBETestDriverPageTurnSetupStart",
    "kBETestDriverPageTurnSetupEnd", "kBETestDriverPageTurnAnimationStart", "kBETestDriverPageTurnAnimationEnd" };

// A page-turn controller over the current-location controller of a
// five-page book shown one page at a time, with a content view to
// snapshot, on the virtual clock.
struct TurnRig {
    OsVirtualClockScope clock;
    std::shared_ptr<PageTurningPagination> pagination { PageTurningPagination::make({ 5 }, 1) };
    std::shared_ptr<CurrentLocationController> locations;
    std::shared_ptr<PageTurnController> controller;
    std::shared_ptr<OsViewController> content { OsViewController::create() };
    std::shared_ptr<RunningTest> running { std::make_shared<RunningTest>() };
    std::shared_ptr<FixedSettings> settings { std::make_shared<FixedSettings>() };
    std::vector<std::string> events;
    std::vector<OsNotificationObserverRef> observers;
    std::vector<std::string> reports;

    explicit TurnRig(PageLocation start = PageLocation(1, 2))
    {
        locations = CurrentLocationController::create(pageTurningBook(1), Location(start), pagination, std::make_shared<NavigationHistoryController>());
        BETestDriver::shared()->setTestStateProvider(running);
        auto engagement = EngagementManager::create([this](std::string const& event, OsDictionary const& properties) {
            reports.push_back(event + " " + std::to_string(properties["numberOfPage"].integerValue()));
        });
        controller = PageTurnController::create(locations, BETestDriver::shared(), PageProgressDirection::leftToRight, false, engagement, settings, 300);
        content->view()->setFrame(OsRect { 0, 0, 300, 400 });
        auto provider = std::make_shared<ViewControllerProvider>();
        provider->viewController = content;
        controller->setContentViewControllerProvider(provider);
        for (auto const* name : pageTurnEvents) {
            observers.push_back(OsNotificationCenter::defaultCenter()->addObserverForName(std::string(name), controller, nullptr,
                [this](OsNotification const& notification) { events.push_back(notification.name.substr(std::string("kBETestDriverPageTurn").size())); }));
        }
    }
    ~TurnRig()
    {
        for (auto const& observer : observers)
            OsNotificationCenter::defaultCenter()->removeObserver(observer);
    }
    PageLocation page() const { return locations->currentLocationProvider()->currentLocation().pageLocation(); }
    void spin(double seconds)
    {
        clock.advance(seconds);
        OsTestRunMainLoopUntil([] { return false; }, 0.02);
    }
    std::string stateName() const { return controller->state().shortDescription(); }
};

} // namespace

TEST(PageTurnController, ATapTurnHandsOffRunsItsSpringAndReturnsToIdle)
{
    TurnRig rig;
    int64_t start = rig.controller->stateIndex();
    EXPECT_TRUE(rig.events.empty()); // creation posts nothing
    rig.controller->turn(LocationMovement::spreadForward, true);
    // preparingTurn, then the hand-off waiting for the view.
    EXPECT_EQ(rig.stateName(), "hidingContentBeforeAnimation, next: turning");
    EXPECT_TRUE(rig.controller->viewModel()->state().preparing());
    EXPECT_EQ(rig.page(), PageLocation(1, 2));

    // The view confirms: the turn starts and the content moves beneath.
    rig.controller->viewModel()->state().preparing()->completion();
    EXPECT_EQ(rig.stateName(), "turning");
    EXPECT_EQ(rig.page(), PageLocation(1, 3));
    auto active = rig.controller->viewModel()->state().active();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->animationState, PageTurnViewModel::AnimationState::needsTurn);

    double duration = PageTurnViewModel::springSettlingDuration(0);
    rig.spin(duration - 0.01);
    EXPECT_EQ(rig.stateName(), "turning");
    rig.spin(0.02);
    EXPECT_EQ(rig.stateName(), "idle");
    EXPECT_TRUE(rig.controller->viewModel()->state().isIdle());
    EXPECT_EQ(rig.controller->stateIndex(), start + 4);
    EXPECT_EQ(rig.events, (std::vector<std::string> { "Start", "SetupStart", "SetupEnd", "AnimationStart", "AnimationEnd", "End" }));
}

TEST(PageTurnController, AnUnconfirmedHandOffAdvancesAfterHalfASecondAndALateConfirmationOnlyRemovesTheSnapshot)
{
    TurnRig rig;
    rig.controller->turn(LocationMovement::spreadForward, true);
    auto preparing = rig.controller->viewModel()->state();
    auto snapshot = preparing.preparing()->originSnapshot;
    auto host = OsView::create(OsRect { 0, 0, 300, 400 });
    host->addSubview(snapshot);
    rig.spin(0.49);
    EXPECT_EQ(rig.stateName(), "hidingContentBeforeAnimation, next: turning");
    rig.spin(0.02);
    EXPECT_EQ(rig.stateName(), "turning");
    int64_t index = rig.controller->stateIndex();
    preparing.preparing()->completion();
    EXPECT_EQ(rig.controller->stateIndex(), index);
    EXPECT_FALSE(snapshot->superview());
}

TEST(PageTurnController, ASecondTurnSupersedesTheFirstWhoseCompletionIsStale)
{
    TurnRig rig(PageLocation(1, 1));
    rig.controller->turn(LocationMovement::spreadForward, true);
    rig.controller->viewModel()->state().preparing()->completion();
    EXPECT_EQ(rig.page(), PageLocation(1, 2));
    rig.controller->turn(LocationMovement::spreadForward, true);
    rig.controller->viewModel()->state().preparing()->completion();
    EXPECT_EQ(rig.page(), PageLocation(1, 3));
    int64_t index = rig.controller->stateIndex();
    rig.spin(PageTurnViewModel::springSettlingDuration(0) + 0.01);
    // Only the second turn's completion ran.
    EXPECT_EQ(rig.stateName(), "idle");
    EXPECT_EQ(rig.controller->stateIndex(), index + 1);
}

TEST(PageTurnController, TurnsWithoutAViewOrAnimationMoveDirectlyAndRefusalsChangeNothing)
{
    TurnRig rig(PageLocation(1, 4));
    int64_t index = rig.controller->stateIndex();
    rig.controller->turn(LocationMovement::spreadForward, true); // the last page: no destination
    EXPECT_EQ(rig.controller->stateIndex(), index);
    rig.controller->turn(LocationMovement::spreadBackward, false);
    EXPECT_EQ(rig.page(), PageLocation(1, 3));
    rig.controller->setContentViewControllerProvider(nullptr);
    rig.controller->turn(LocationMovement::spreadBackward, true);
    EXPECT_EQ(rig.page(), PageLocation(1, 2));
    EXPECT_EQ(rig.controller->stateIndex(), index);
    EXPECT_TRUE(rig.events.empty());
}

TEST(PageTurnController, ADragThatGoesFarEnoughTurnsAndAShortOneSpringsBack)
{
    struct Case {
        double translation;
        double velocity;
        PageLocation after;
    };
    for (auto const& row : std::vector<Case> { { -180, -20, PageLocation(1, 3) }, { -30, -20, PageLocation(1, 2) }, { -30, -900, PageLocation(1, 3) },
             { 180, 20, PageLocation(1, 1) } }) {
        SCOPED_TRACE(row.translation);
        TurnRig rig;
        rig.controller->dragStarted({ row.translation / 3, 0 }, { row.velocity, 0 });
        EXPECT_EQ(rig.stateName(), "hidingContentBeforeAnimation, next: dragging");
        rig.controller->dragUpdated({ row.translation / 2, 0 }, { row.velocity, 0 });
        rig.spin(0.5); // nobody confirms: the time-out hands over
        EXPECT_EQ(rig.stateName(), "dragging");
        // The live content shows where the drag heads.
        EXPECT_EQ(rig.page(), row.translation < 0 ? PageLocation(1, 3) : PageLocation(1, 1));
        EXPECT_TRUE(rig.controller->pageTurnSnapshotViews().empty());
        rig.controller->dragUpdated({ row.translation, 0 }, { row.velocity, 0 });
        rig.controller->dragEnded({ row.translation, 0 }, { row.velocity, 0 }, true);
        rig.spin(0.1);
        rig.spin(1.5);
        EXPECT_EQ(rig.stateName(), "idle");
        EXPECT_EQ(rig.page(), row.after);
    }
}

TEST(PageTurnController, AnEndWithoutADragAbortsAndADragCaughtDuringASpringBackTakesItsOrigin)
{
    TurnRig rig;
    rig.controller->dragEnded({ 0, 0 }, { 0, 0 }, true);
    EXPECT_EQ(rig.stateName(), "idle");

    rig.controller->dragStarted({ -10, 0 }, { 0, 0 });
    rig.spin(0.5);
    rig.controller->dragEnded({ -20, 0 }, { -10, 0 }, false);
    EXPECT_EQ(rig.stateName(), "resetting");
    rig.controller->dragStarted({ -10, 0 }, { 0, 0 });
    // Straight to following the finger, from the reset's origin.
    EXPECT_EQ(rig.stateName(), "dragging");
    EXPECT_EQ(rig.controller->state().originSpread(), SpreadPaginationEntity::nonInitial({ PageLocation(1, 2) }, 1, "config"));
    rig.spin(2);
    EXPECT_EQ(rig.stateName(), "dragging"); // the reset's completions were stale
    rig.controller->dragEnded({ -200, 0 }, { -10, 0 }, true);
    rig.spin(2);
    EXPECT_EQ(rig.page(), PageLocation(1, 3));
}

TEST(PageTurnController, FiveNetQuickDragTurnsReportOnceTheCountAndATimerClearsIt)
{
    TurnRig rig(PageLocation(1, 0));
    // A committed drag counts; a tap turn does not.
    rig.controller->dragStarted({ -10, 0 }, { 0, 0 });
    rig.spin(0.5);
    rig.controller->dragEnded({ -200, 0 }, { 0, 0 }, true);
    EXPECT_EVENTUALLY(rig.controller->pageTurned() == 1);
    rig.spin(1);
    rig.controller->turn(LocationMovement::spreadForward, true);
    rig.spin(1);
    EXPECT_EQ(rig.controller->pageTurned(), 1);
    for (int i = 0; i < 3; ++i)
        rig.controller->recordPageTurn(LocationMovement::Direction::forward);
    rig.spin(0.1);
    EXPECT_TRUE(rig.reports.empty());
    rig.controller->recordPageTurn(LocationMovement::Direction::forward);
    rig.controller->recordPageTurn(LocationMovement::Direction::forward);
    rig.controller->recordPageTurn(LocationMovement::Direction::backward);
    // Still five or more after the step back: reported again.
    EXPECT_EQ(rig.reports, (std::vector<std::string> { "userQuicklyTurnedSeveralPages 5", "userQuicklyTurnedSeveralPages 6",
                               "userQuicklyTurnedSeveralPages 5" }));
    rig.spin(0.1);
    ASSERT_TRUE(rig.controller->pageTurnedTimer());
    rig.spin(2.0);
    EXPECT_EVENTUALLY(rig.controller->pageTurned() == 0);
}
