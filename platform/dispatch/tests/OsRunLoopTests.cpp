#include "OsRunLoop.h"
#include "OsTestSupport.h"
#include "OsValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Timers and delayed calls on the main run loop follow OsClock: with a
// virtual clock, a 300-second timer fires when the clock is advanced.
TEST(OsRunLoopTimers, FireWhenTheVirtualClockIsAdvanced)
{
    OsVirtualClockScope clock;
    int oneShot = 0;
    int repeating = 0;
    int performed = 0;
    auto once = OsTimer::scheduledTimer(OsSeconds(300), false, [&](OsTimer&) { ++oneShot; });
    auto every = OsTimer::scheduledTimer(OsSeconds(2), true, [&](OsTimer&) { ++repeating; });
    auto perform = OsRunLoop::main().performAfterDelay(OsSeconds(5), [&] { ++performed; });
    auto cancelled = OsRunLoop::main().performAfterDelay(OsSeconds(5), [&] { ++performed; });
    cancelled->cancel();
    EXPECT_TRUE(cancelled->isCancelled());
    EXPECT_EQ(once->interval(), OsSeconds(300));
    EXPECT_EQ(once->fireDate(), OsClock::now() + OsSeconds(300));
    EXPECT_EQ(OsRunLoop::main().pendingWork(OsSeconds(2)), 1);
    EXPECT_EQ(OsRunLoop::main().pendingWork(OsSeconds(300)), 3);

    struct Step {
        double advance;
        int oneShot, repeating, performed;
    };
    for (auto const& step : { Step { 1, 0, 0, 0 }, Step { 1, 0, 1, 0 }, Step { 3, 0, 2, 1 },
             // A long jump fires a repeating timer once, not once per missed interval.
             Step { 295, 1, 3, 1 } }) {
        SCOPED_TRACE(step.advance);
        clock.advance(step.advance);
        ASSERT_TRUE(OsTestRunMainLoopUntil(
            [&] { return oneShot == step.oneShot && repeating == step.repeating && performed == step.performed; }, 10))
            << oneShot << " " << repeating << " " << performed;
    }
    EXPECT_FALSE(once->isValid());
    EXPECT_TRUE(every->isValid());
    EXPECT_EQ(every->fireDate(), OsClock::now() + OsSeconds(2));
    every->invalidate();
    clock.advance(10);
    OsRunLoop::main().runOnce(false);
    EXPECT_EQ(repeating, 3);
    EXPECT_EQ(OsRunLoop::main().pendingWork(OsSeconds(1000)), 0);
}

TEST(OsRunLoopTimers, InvalidateFromInsideFireAndFromOtherThreads)
{
    int fired = 0;
    auto timer = OsTimer::scheduledTimer(std::chrono::milliseconds(1), true, [&](OsTimer& t) {
        if (++fired == 3)
            t.invalidate();
    });
    ASSERT_EVENTUALLY(!timer->isValid());
    EXPECT_EQ(fired, 3);

    // fire() runs the block now; a one-shot timer is then spent.
    int manual = 0;
    auto oneShot = OsTimer::scheduledTimer(OsSeconds(1000), false, [&](OsTimer&) { ++manual; });
    oneShot->fire();
    EXPECT_EQ(manual, 1);
    EXPECT_FALSE(oneShot->isValid());

    // Scheduled and invalidated from another thread: it never fires.
    std::atomic<int> background { 0 };
    std::thread other([&] {
        auto t = OsTimer::scheduledTimer(std::chrono::milliseconds(1), false, [&](OsTimer&) { ++background; });
        t->invalidate();
        OsTimer::scheduledTimer(std::chrono::milliseconds(1), false, [&](OsTimer&) { background += 10; });
    });
    other.join();
    ASSERT_EVENTUALLY(background.load() == 10);
}

TEST(OsRunLoopBasics, RunUntilStopAndTimeOut)
{
    // runUntil gives up after its time-out (real time) instead of hanging.
    EXPECT_FALSE(OsRunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(20)));

    // run() returns after stop(), here called by a block on the main queue.
    bool ranBeforeStop = false;
    OsDispatchQueue::main()->async([&] {
        ranBeforeStop = true;
        EXPECT_TRUE(OsRunLoop::main().isRunning());
        OsRunLoop::main().stop();
    });
    OsRunLoop::main().run();
    EXPECT_TRUE(ranBeforeStop);
    EXPECT_FALSE(OsRunLoop::main().isRunning());

    // stop() from another thread.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        OsRunLoop::main().stop();
    });
    OsRunLoop::main().run();
    stopper.join();
    EXPECT_NE(OsRunLoop::main().glibContext(), nullptr);
}

TEST(OsClockTests, VirtualTimeMovesOnlyWhenAdvanced)
{
    auto realBefore = OsDate::now();
    {
        OsVirtualClockScope clock;
        EXPECT_TRUE(OsClock::isVirtual());
        auto start = OsClock::now();
        auto date = OsDate::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(OsClock::now(), start);
        clock.advance(300);
        EXPECT_EQ(OsClock::now() - start, OsSeconds(300));
        EXPECT_NEAR(OsDate::now().timeIntervalSinceDate(date), 300, 1e-6);
        EXPECT_NEAR(OsClock::unixNow(), date.timeIntervalSince1970() + 300, 1e-3);
    }
    EXPECT_FALSE(OsClock::isVirtual());
    EXPECT_GE(OsDate::now().timeIntervalSinceDate(realBefore), 0);
    EXPECT_LT(OsDate::now().timeIntervalSinceDate(realBefore), 250) << "back on real time";
}
