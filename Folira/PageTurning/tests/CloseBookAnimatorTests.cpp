#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"
#include "PLTestDriver.h"
#include "RDBookOpenTransitioning.h"
#include "RDCloseBookAnimator.h"
#include "RDContentOpenAnimationHelper.h"

#include <gtest/gtest.h>

namespace {

struct ClosingBook : OsViewController, RDBookOpenTransitioning {
    std::shared_ptr<OsView> page { OsView::create({ 0, 0, 1180, 820 }) };
    std::shared_ptr<OsView> transitionContentView() const override { return page; }
};

struct CloseContext : OsViewControllerContextTransitioning {
    std::shared_ptr<OsWindow> window { OsWindow::create({ 0, 0, 1180, 820 }) };
    std::shared_ptr<OsView> container { OsView::create({ 0, 0, 1180, 820 }) };
    std::shared_ptr<ClosingBook> book { std::make_shared<ClosingBook>() };
    std::shared_ptr<OsView> library { OsView::create({ 0, 0, 1180, 820 }) };
    std::optional<bool> completed;
    int completions { 0 };
    CloseContext()
    {
        window->addSubview(container);
        book->page->setBackgroundColor(OsColor::whiteColor());
        library->setBackgroundColor(OsColor::grayColor());
    }
    std::shared_ptr<OsView> containerView() const override { return container; }
    std::shared_ptr<OsViewController> viewControllerForKey(std::string const& key) const override { return key == fromKey ? book : nullptr; }
    std::shared_ptr<OsView> viewForKey(std::string const& key) const override { return key == toKey ? library : nullptr; }
    bool transitionWasCancelled() const override { return false; }
    void completeTransition(bool didComplete) override
    {
        completed = didComplete;
        ++completions;
    }
};

struct EmptyHelper : RDContentOpenAnimationHelper {
    OsRect openAnimationSourceRect() const override { return {}; }
};

void closeSpin(OsVirtualClockScope& clock, double seconds)
{
    clock.advance(seconds);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
}

} // namespace

TEST(RDCloseBookAnimator, ASpreadPictureThatNeverComesStillClosesTheBookAfterASecond)
{
    OsVirtualClockScope clock;
    auto context = std::make_shared<CloseContext>();
    auto animator = RDCloseBookAnimator::create(nullptr, nullptr);
    bool asked = false;
    animator->setSpreadSnapshot([&](std::function<void(OsImage)>) { asked = true; });
    bool finished = false;
    animator->setAnimationComplete([&] { finished = true; });
    EXPECT_EQ(animator->transitionDuration(context), 0.25);

    animator->animateTransition(context);
    EXPECT_TRUE(asked);
    closeSpin(clock, 0.9);
    EXPECT_FALSE(context->completed);
    closeSpin(clock, 0.2);
    closeSpin(clock, RDCloseBookAnimator::springSettlingDuration() + 0.05);
    ASSERT_TRUE(context->completed);
    EXPECT_TRUE(*context->completed);
    EXPECT_EQ(context->completions, 1);
    EXPECT_TRUE(finished);
    // A late picture changes nothing.
    EXPECT_EQ(context->container->subviews().size(), 4u);
}

TEST(RDCloseBookAnimator, ThePageShrinksToTheMiddleWithoutATargetAndTheEventsComeInOrder)
{
    OsVirtualClockScope clock;
    PLTestDriver::shared()->setTestIsRunning(true);
    auto context = std::make_shared<CloseContext>();
    auto animator = RDCloseBookAnimator::create(std::make_shared<EmptyHelper>(), nullptr);
    std::vector<std::string> events;
    auto observer = OsNotificationCenter::defaultCenter()->addObserverForName(std::nullopt, animator, nullptr,
        [&](OsNotification const& n) { events.push_back(n.name.substr(std::string("kBETestDriverOpenAnimation").size())); });
    animator->animateTransition(context);
    closeSpin(clock, RDCloseBookAnimator::springSettlingDuration() + 0.05);
    OsNotificationCenter::defaultCenter()->removeObserver(observer);
    PLTestDriver::shared()->setTestIsRunning(false);
    ASSERT_TRUE(context->completed);
    EXPECT_EQ(events, (std::vector<std::string> { "Start", "SetupStart", "SetupEnd", "RevealStart", "RevealEnd", "ZoomStart", "ZoomEnd", "End" }));
    // The page snapshot ends as a point at the container's middle.
    auto page = context->container->subviews().back();
    EXPECT_EQ(page->frame(), (OsRect { 590, 410, 0, 0 }));

    // Nothing to show the page with: completed at once.
    auto bare = std::make_shared<CloseContext>();
    bare->book->page.reset();
    RDCloseBookAnimator::create(nullptr, nullptr)->animateTransition(bare);
    EXPECT_EQ(bare->completions, 1);
}
