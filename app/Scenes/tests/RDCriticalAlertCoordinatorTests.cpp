#include "RDCriticalAlertCoordinator.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

TEST(RDCriticalAlertCoordinator, BlocksWaitForTheLastHold)
{
    auto coordinator = RDCriticalAlertCoordinator::create();
    int ran = 0;
    coordinator->invokeAfterCriticalAlertDismisses([&] { ++ran; });
    EXPECT_EQ(ran, 1) << "with no hold the block runs before the call returns";

    auto first = coordinator->criticalAlertCoordinatorHoldPresentingCriticalAlertAssertion();
    auto second = coordinator->criticalAlertCoordinatorHoldPresentingCriticalAlertAssertion();
    bool onMain = false;
    coordinator->invokeAfterCriticalAlertDismisses([&] {
        ++ran;
        onMain = OsDispatchQueue::isMainThread();
    });
    first->invalidate();
    first->invalidate(); // a second invalidate lowers the count once only
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(coordinator->criticalAlertCoordinatorIsPresentingCriticalAlert());

    // Dropping the last hold from another thread releases it.
    std::thread([held = std::move(second)]() mutable { held.reset(); }).join();
    ASSERT_EVENTUALLY(ran == 2);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(coordinator->criticalAlertCoordinatorIsPresentingCriticalAlert());
}
