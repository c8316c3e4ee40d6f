#include "RDSwipeGestureRecognizer.h"

#include <gtest/gtest.h>

TEST(RDSwipeGestureRecognizer, NeedsLessMovementAndAllowsMoreDriftTheLongerTheTouchLasts)
{
    using Check = RDSwipeGestureRecognizer::Check;
    auto swipe = RDSwipeGestureRecognizer::create();
    struct Case {
        double dx, dy, elapsed;
        Check expected;
    };
    Case const cases[] = {
        { 30, 0, 0.5, Check::Recognized },   // the minimum decayed to 26.5
        { 30, 0, 0.1, Check::Undecided },    // still 45.3
        { 60, 150, 0.5, Check::Failed },     // drift beyond 102
        { 60, 150, 0.0, Check::Recognized }, // drift within 200 at once
        { -60, 0, 0.3, Check::Failed },      // the wrong way
        { 60, 0, 5.0, Check::Recognized },   // time counts up to 0.5 s
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " after " + std::to_string(c.elapsed));
        EXPECT_EQ(swipe->checkMovement(c.dx, c.dy, c.elapsed), c.expected);
    }
    swipe->direction = RDSwipeGestureRecognizer::Left | RDSwipeGestureRecognizer::Right;
    EXPECT_EQ(swipe->checkMovement(-60, 0, 0.3), Check::Recognized);
    swipe->direction = RDSwipeGestureRecognizer::Up;
    EXPECT_EQ(swipe->checkMovement(0, -60, 0.3), Check::Recognized);
    EXPECT_EQ(swipe->checkMovement(0, 60, 0.3), Check::Failed);
    swipe->direction = RDSwipeGestureRecognizer::Right | RDSwipeGestureRecognizer::Down;
    swipe->numberOfTouchesRequired = 2;
    EXPECT_EQ(swipe->description(), "<RDSwipeGestureRecognizer; numberOfTouchesRequired = 2; direction = right,down>");
}
