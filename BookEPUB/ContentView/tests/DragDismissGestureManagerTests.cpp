#include "DragDismissGestureManager.h"

#include "OsEventDriver.h"
#include "OsPanGestureRecognizer.h"
#include "OsRunLoop.h"
#include "OsScreen.h"
#include "OsSwipeGestureRecognizer.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace DragDismissGestureManagerTestsDetail {
struct DismissJournal : DragDismissGestureDelegate {
    bool swipe { true };
    bool pull { true };
    bool allowed { true };
    std::shared_ptr<OsView> moved;
    std::vector<std::string> calls;
    std::optional<OsPoint> lastTranslation;
    bool enableSwipeToDismiss() const override { return swipe; }
    bool enablePullToDismiss() const override { return pull; }
    bool allowsDismissGesture() const override { return allowed; }
    void dragDismissGestureDidSwipeToDismiss(DragDismissGestureManager&) override { calls.push_back("swipe"); }
    void dragDismissGestureDidTranslateToPoint(DragDismissGestureManager&, OsPoint point) override { lastTranslation = point; }
    void dragDismissGestureDidCancelPanToDismiss(DragDismissGestureManager&) override { calls.push_back("cancel"); }
    void dragDismissGestureDidPanToDismiss(DragDismissGestureManager&) override { calls.push_back("dismiss"); }
    std::shared_ptr<OsView> viewToTranslate() const override { return moved; }
};

struct DismissStage {
    OsVirtualClockScope clock;
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 400, 800));
    std::shared_ptr<OsView> viewer = OsView::create(OsRect(0, 0, 400, 800));
    std::shared_ptr<DismissJournal> journal = std::make_shared<DismissJournal>();
    std::shared_ptr<DragDismissGestureManager> manager = DragDismissGestureManager::create();
    OsEventDriver driver { window };

    DismissStage()
    {
        window->addSubview(viewer);
        window->makeKeyAndVisible();
        manager->setDelegate(journal);
    }
    void attach()
    {
        if (auto swipe = manager->swipeGesture())
            viewer->addGestureRecognizer(swipe);
        if (auto pan = manager->panGesture())
            viewer->addGestureRecognizer(pan);
    }
    void settle(double seconds = 1)
    {
        clock.advance(seconds);
        ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; }));
    }
    // A slow pull (10 points a step, five steps a second), so that it is no
    // swipe; `path` are the finger's stops.
    std::shared_ptr<OsTouch> pull(std::vector<OsPoint> path, bool lift = true)
    {
        auto touch = driver.touchDown(path.front());
        for (size_t i = 1; i < path.size(); ++i) {
            OsPoint from = path[i - 1], to = path[i];
            int steps = std::max(1, int(std::ceil(std::hypot(to.x - from.x, to.y - from.y) / 10)));
            for (int step = 1; step <= steps; ++step)
                driver.touchMove(touch, { from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps }, 0.2);
        }
        if (lift)
            driver.touchUp(touch, 0.2);
        return touch;
    }
};
}

using namespace DragDismissGestureManagerTestsDetail;

TEST(DragDismissGestureManager, APullDismissesFromItsDistanceOnAndSpringsBackBelowIt)
{
    struct Row {
        char const* name;
        std::vector<OsPoint> path;
        std::vector<std::string> calls;
        bool movedAtRest;
    };
    std::vector<Row> rows {
        { "just short", { { 200, 100 }, { 200, 200 }, { 200, 299 } }, { "cancel" }, false },
        { "exactly the distance", { { 200, 100 }, { 200, 200 }, { 200, 300 } }, { "dismiss" }, true },
        { "sideways never counts", { { 100, 100 }, { 250, 120 }, { 380, 130 } }, {}, false },
        // The finger came back up and sideways: those moves are not taken,
        // so the last downward pull decides.
        { "back up after a long pull", { { 200, 100 }, { 200, 350 }, { 390, 340 } }, { "dismiss" }, true },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        DismissStage stage;
        stage.attach();
        stage.pull(row.path);
        stage.settle();
        EXPECT_EQ(stage.journal->calls, row.calls);
        EXPECT_EQ(stage.viewer->transform() != OsAffineTransform::identity(), row.movedAtRest);
        EXPECT_FALSE(stage.manager->closePanningTranslation()) << "cleared on release";
    }
}

TEST(DragDismissGestureManager, ThePulledViewLagsAndShrinksToAFloor)
{
    auto half = DragDismissGestureManager::pullTransform({ 10, 400 }, 800);
    EXPECT_EQ(half, OsAffineTransform::translation(10, 200).scaledBy(0.65, 0.65));
    auto small = DragDismissGestureManager::pullTransform({ 0, 80 }, 800);
    EXPECT_EQ(small, OsAffineTransform::translation(0, 72).scaledBy(0.9, 0.9));
    auto beyond = DragDismissGestureManager::pullTransform({ 0, 900 }, 800);
    EXPECT_EQ(beyond, OsAffineTransform::translation(0, 0).scaledBy(0.65, 0.65));

    // During a pull the view takes the transform of the last accepted
    // translation; a delegate may name another view to move.
    DismissStage stage;
    stage.journal->moved = OsView::create(OsRect(0, 0, 10, 10));
    stage.window->addSubview(stage.journal->moved);
    stage.attach();
    auto touch = stage.pull({ { 200, 100 }, { 210, 180 } }, false);
    stage.settle();
    ASSERT_TRUE(stage.journal->lastTranslation);
    EXPECT_EQ(*stage.journal->lastTranslation, (OsPoint { 10, 80 }));
    double height = OsScreen::mainScreen()->bounds().size.height;
    EXPECT_EQ(stage.journal->moved->transform(), DragDismissGestureManager::pullTransform({ 10, 80 }, height));
    EXPECT_EQ(stage.viewer->transform(), OsAffineTransform::identity());
    stage.driver.touchUp(touch, 0.2);
}

TEST(DragDismissGestureManager, SwitchesAndPermissionGateTheGestures)
{
    {
        DismissStage stage;
        stage.journal->pull = false;
        stage.attach();
        EXPECT_FALSE(stage.manager->panGesture());
        stage.driver.drag({ 200, 100 }, { 200, 260 }, 0.1, 5);
        stage.driver.drag({ 200, 300 }, { 200, 140 }, 0.1, 5);
        stage.settle();
        EXPECT_EQ(stage.journal->calls, std::vector<std::string> { "swipe" }) << "a quick stroke down is a swipe; up is not";
    }
    {
        DismissStage stage;
        stage.journal->allowed = false;
        stage.attach();
        stage.driver.drag({ 200, 100 }, { 200, 260 }, 0.1, 5);
        stage.pull({ { 200, 100 }, { 200, 400 } });
        stage.settle();
        EXPECT_TRUE(stage.journal->calls.empty());
        EXPECT_EQ(stage.viewer->transform(), OsAffineTransform::identity());
    }
    {
        DismissStage stage;
        stage.journal->swipe = false;
        EXPECT_FALSE(stage.manager->swipeGesture());
        EXPECT_TRUE(stage.manager->panGesture());
        stage.journal->swipe = true;
        EXPECT_EQ(stage.manager->swipeGesture(), stage.manager->swipeGesture()) << "made once";
    }
}
