#include "BookEntity.h"
#include "BookReaderCloseGestures.h"
#include "BookReaderLayoutController.h"
#include "EndOfBookExperienceController.h"
#include "OsEventDriver.h"
#include "OsLayer.h"
#include "OsPanGestureRecognizer.h"
#include "OsPassthroughSubject.h"
#include "OsSwipeGestureRecognizer.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "OsWindow.h"
#include "ReaderModuleTestActions.h"

#include "../../ReaderShell/tests/ReaderShellTestSupport.h"

#include <gtest/gtest.h>

namespace BookReaderCloseGesturesTestsDetail {
struct Closing {
    OsVirtualClockScope clock;
    std::shared_ptr<ReaderModuleTestContainer> container { ReaderModuleTestContainer::create() };
    std::shared_ptr<ReaderShellTestShellDelegate> shell { std::make_shared<ReaderShellTestShellDelegate>() };
    std::shared_ptr<ReaderShellTestHost> host { std::make_shared<ReaderShellTestHost>() };
    std::shared_ptr<ReaderShellTestLayoutMode> mode { std::make_shared<ReaderShellTestLayoutMode>() };
    std::shared_ptr<BookReaderLayoutController> layout;
    std::shared_ptr<ReaderModuleTestActions> actions { std::make_shared<ReaderModuleTestActions>() };
    std::shared_ptr<BookReaderActionTarget> target;
    std::shared_ptr<OsView> readerView { OsView::create() };
    std::shared_ptr<OsView> blurView { OsView::create() };
    std::shared_ptr<OsWindow> window { OsWindow::create(OsRect(0, 0, 1180, 820)) };
    std::shared_ptr<HXAugmentedExperienceManager> processor { HXAugmentedExperienceManager::create() };
    bool idle { true };
    bool settingsShown { false };
    std::vector<OsRect> disallowed;

    explicit Closing(bool sample = false)
    {
        host->frameSubject->send({ 0, 0, 1180, 820 });
        layout = BookReaderLayoutController::create(*BookEntity::create({}), host, mode, std::make_shared<ReaderShellTestLightLevel>(), nullptr);
        target = BookReaderActionTarget::create(actions, OsPublisher<PageMovementState>());
        container->setAssetViewControllerDelegate(shell);
        container->endOfBook = EndOfBookExperienceController::create(container, container, nullptr, nullptr, nullptr,
            OsPublisher<bool>(), OsPublisher<bool>(), OsPublisher<bool>());
        container->setBookPositionProcessor(processor);
        BookReaderCloseGestureContext context;
        context.presenter = container;
        context.isPageMovementIdle = [this] { return idle; };
        context.isScrollLayoutMode = [this] { return isScroll(mode->mode); };
        context.isSample = sample;
        context.disallowedRects = [this] { return disallowed; };
        context.isReadingSettingsShown = [this] { return settingsShown; };
        context.layoutController = layout;
        context.actionTarget = target;
        container->gestures = BookReaderCloseGestures::create(context);
        window->setRootViewController(container);
        window->makeKeyAndVisible();
        container->view()->addSubview(blurView);
        container->view()->addSubview(readerView);
        blurView->setFrame(container->view()->bounds());
        readerView->setFrame(container->view()->bounds());
        container->gestures->setViews(container->view(), readerView, blurView);
        container->view()->addGestureRecognizer(container->gestures->panDismissGesture());
        container->view()->addGestureRecognizer(container->gestures->swipeDismissGesture());
    }
    // A step of a close drag, then its release.
    void drag(OsPoint translation) { container->gestures->handleDrag(OsGestureRecognizerState::Changed, translation); }
    void release() { container->gestures->handleDrag(OsGestureRecognizerState::Ended, {}); }
    void settle()
    {
        clock.advance(1);
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
    }
    size_t closes() const { return shell->closes.size(); }
};
}

using namespace BookReaderCloseGesturesTestsDetail;

TEST(BookReaderCloseGestures, DragDistanceAndDirectionDecide)
{
    struct Row {
        OsPoint translation;
        bool accepted;
        bool closes;
    };
    Row rows[] = {
        { { 0, 200 }, true, true },
        { { 0, 199 }, true, false },
        { { 100, 100 }, false, false },
        { { 10, 100 }, true, false },
        { { 0, -50 }, false, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::to_string(row.translation.x) + "," + std::to_string(row.translation.y));
        OsUserDefaults::standardUserDefaults()->removeObjectForKey(BookReaderCloseGestures::userDidFirstSwipeToCloseKey);
        Closing f;
        f.drag(row.translation);
        EXPECT_EQ(f.shell->attempts, row.accepted ? 1 : 0);
        EXPECT_EQ(f.layout->closeBookInteracting(), row.accepted);
        if (row.accepted) {
            EXPECT_EQ(f.readerView->layer()->cornerRadius(), BookReaderCloseGestures::defaultCornerRadius);
            EXPECT_TRUE(f.blurView->layer()->backdropMaterial().has_value());
        }
        f.release();
        f.settle();
        EXPECT_EQ(f.closes(), row.closes ? 1u : 0u);
        EXPECT_EQ(f.processor->milestones().size(), row.closes ? 1u : 0u);
        EXPECT_EQ(f.shell->cancels, row.accepted && !row.closes ? 1 : 0);
        EXPECT_FALSE(f.container->gestures->closePanningTranslation());
        EXPECT_FALSE(f.layout->closeBookInteracting());
        EXPECT_EQ(OsUserDefaults::standardUserDefaults()->boolForKey(BookReaderCloseGestures::userDidFirstSwipeToCloseKey), row.closes);
        if (row.accepted && !row.closes) {
            // Sprung back: the look is gone with the transform.
            EXPECT_EQ(f.readerView->transform(), OsAffineTransform::identity());
            EXPECT_EQ(f.readerView->layer()->cornerRadius(), 0);
            EXPECT_FALSE(f.blurView->layer()->backdropMaterial().has_value());
        }
    }
}

TEST(BookReaderCloseGestures, DragTransformShrinksButNotBelowTheMinimum)
{
    auto half = BookReaderCloseGestures::dragTransform({ 20, 410 }, 820);
    EXPECT_EQ(half, OsAffineTransform::translation(20, 205).scaledBy(0.65, 0.65));
    auto small = BookReaderCloseGestures::dragTransform({ 0, 82 }, 820);
    EXPECT_NEAR(small.a, 0.9, 1e-9);
    EXPECT_NEAR(small.d, 0.9, 1e-9);
    EXPECT_NEAR(small.ty, 73.8, 1e-9);
    auto past = BookReaderCloseGestures::dragTransform({ 0, 900 }, 820);
    EXPECT_EQ(past, OsAffineTransform::translation(0, 0).scaledBy(0.65, 0.65));
}

TEST(BookReaderCloseGestures, PermissionMovementScrollModeAndSamples)
{
    {
        SCOPED_TRACE("page moving");
        Closing f;
        f.idle = false;
        f.drag({ 0, 300 });
        f.release();
        EXPECT_TRUE(f.container->accessibilityPerformEscape());
        f.container->gestures->swipeToDismiss(*f.container->gestures->swipeDismissGesture());
        EXPECT_EQ(f.shell->attempts, 0);
        EXPECT_EQ(f.closes(), 0u);
    }
    {
        SCOPED_TRACE("scroll mode, not a sample");
        Closing f;
        f.mode->mode = BEBookLayoutMode::verticalScroll;
        f.drag({ 0, 300 });
        f.release();
        f.container->gestures->swipeToDismiss(*f.container->gestures->swipeDismissGesture());
        EXPECT_TRUE(f.container->accessibilityPerformEscape());
        EXPECT_EQ(f.closes(), 0u);
    }
    {
        SCOPED_TRACE("scroll mode, a sample");
        Closing f(true);
        f.mode->mode = BEBookLayoutMode::verticalScroll;
        f.container->gestures->swipeToDismiss(*f.container->gestures->swipeDismissGesture());
        EXPECT_EQ(f.closes(), 1u);
        EXPECT_EQ(f.processor->milestones(), std::vector<int64_t> { EndOfBookExperienceController::BookClosing });
    }
}

TEST(BookReaderCloseGestures, EscapeKeepsTheReadingSettingsOpen)
{
    Closing f;
    f.settingsShown = true;
    EXPECT_FALSE(f.container->accessibilityPerformEscape());
    EXPECT_EQ(f.closes(), 0u);
    f.settingsShown = false;
    EXPECT_TRUE(f.container->accessibilityPerformEscape());
    EXPECT_EQ(f.closes(), 1u);
    // Without a shell the milestone is still recorded.
    f.shell.reset();
    EXPECT_TRUE(f.container->accessibilityPerformEscape());
    EXPECT_EQ(f.processor->milestones().size(), 2u);
}

TEST(BookReaderCloseGestures, DisallowedRectsKeepGesturesFromStarting)
{
    Closing f;
    f.disallowed = { OsRect(0, 700, 1180, 120) };
    OsEventDriver driver(f.window);
    // A slow pull from inside the scrubber's area does nothing.
    driver.drag({ 600, 710 }, { 600, 815 }, 1.0, 30);
    f.settle();
    EXPECT_EQ(f.shell->attempts, 0);
    // A slow pull down from the page closes the book.
    driver.drag({ 600, 100 }, { 605, 400 }, 1.0, 30);
    f.settle();
    EXPECT_GE(f.shell->attempts, 1);
    EXPECT_EQ(f.closes(), 1u);
}

TEST(BookReaderCloseGestures, SnapshotHostingRoutesToTheBaseChain)
{
    Closing f;
    EXPECT_EQ(f.container->keyCommands().size(), 6u);
    EXPECT_EQ(f.container->targetForActionWithSender("folira_close:", nullptr), f.target);
    EXPECT_FALSE(f.container->targetForActionWithSender("folira_unknown:", nullptr));
    // Escape through the window's key reaches the close request as well.
    f.shell->hostedForSnapshot = true;
    EXPECT_TRUE(f.container->keyCommands().empty());
    EXPECT_NE(f.container->targetForActionWithSender("folira_close:", nullptr), f.target);
    // Arrows no longer turn pages.
    OsEventDriver(f.window).pressKey(OsKey::forInput(OsKeyInputRightArrow));
    EXPECT_TRUE(f.actions->log.empty());
}
