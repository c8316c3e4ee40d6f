#include "OsRunLoop.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewAnimation.h"
#include "OsViewPropertyAnimator.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OsAnimationTestsDetail {
void settleAnimations()
{
    ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; }));
}

struct AnimationFixture {
    OsVirtualClockScope clock;
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 400, 400));
    std::shared_ptr<OsView> view = OsView::create(OsRect(0, 0, 100, 100));
    AnimationFixture()
    {
        window->addSubview(view);
        window->makeKeyAndVisible();
        settleAnimations();
    }
    void advance(double seconds)
    {
        clock.advance(seconds);
        settleAnimations();
    }
};
} // namespace OsAnimationTestsDetail

using namespace OsAnimationTestsDetail;

TEST(OsAnimation, SpringSettlingDurationFollowsItsParameters)
{
    struct Case {
        double mass, stiffness, damping;
    };
    Case const cases[] = { { 1, 300, 35 }, { 1, 120, 15 }, { 1, 200, 20 }, { 1, 100, 20 }, { 2, 100, 5 } };
    double previous = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mass << "/" << c.stiffness << "/" << c.damping);
        OsSpringAnimation spring(c.mass, c.stiffness, c.damping);
        double settling = spring.settlingDuration();
        ASSERT_GT(settling, 0);
        // At rest from the settling duration on (within a thousandth)...
        for (double t = settling; t < settling + 2; t += 0.01)
            ASSERT_NEAR(spring.parameters().progressAt(t), 1, 0.0011) << t;
        // ...and visibly moving shortly before.
        bool movingBefore = false;
        for (double t = std::max(0.0, settling - 0.1); t < settling - 0.002; t += 0.001)
            movingBefore |= std::abs(spring.parameters().progressAt(t) - 1) > 0.001;
        EXPECT_TRUE(movingBefore);
        previous = settling;
    }
    // Critically damped, ω = 10: e^(-10t)(1 + 10t) falls under 1/1000 at 0.923 s.
    EXPECT_NEAR(OsSpringAnimation(1, 100, 20).settlingDuration(), 0.923, 0.002);
    // Less damping rings longer.
    EXPECT_GT(OsSpringAnimation(1, 100, 5).settlingDuration(), OsSpringAnimation(1, 100, 20).settlingDuration());
    (void)previous;
}

TEST(OsAnimation, SpringCompletionFiresAtItsSettlingDurationOnTheVirtualClock)
{
    AnimationFixture f;
    auto spring = OsSpringTimingParameters::withMass(1, 300, 35, 0);
    double settling = spring.settlingDuration();
    int completions = 0;
    bool finishedFlag = false;
    OsView::animateWithSpringParameters(spring, 0, 0, [&] { f.view->setFrame(OsRect(200, 0, 100, 100)); }, [&](bool finished) {
        ++completions;
        finishedFlag = finished;
    });
    EXPECT_EQ(f.view->frame(), OsRect(200, 0, 100, 100)) << "the model moves at once";
    f.advance(settling / 4);
    double x = f.view->presentationFrame().origin.x;
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 200) << "the screen is on its way";
    f.advance(settling * 3 / 4 - 0.002);
    EXPECT_EQ(completions, 0);
    f.advance(0.002);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finishedFlag);
    EXPECT_EQ(f.view->presentationFrame(), f.view->frame());
    f.advance(5);
    EXPECT_EQ(completions, 1);
}

TEST(OsAnimation, RemovingTheViewEndsItsAnimationOnceUnfinished)
{
    AnimationFixture f;
    std::vector<bool> completions;
    OsView::animateWithDuration(1.0, [&] { f.view->setAlpha(0); }, [&](bool finished) { completions.push_back(finished); });
    f.advance(0.5);
    double alpha = f.view->presentationAlpha();
    EXPECT_GT(alpha, 0.1);
    EXPECT_LT(alpha, 0.9);
    f.view->removeFromSuperview();
    settleAnimations();
    f.advance(2);
    EXPECT_EQ(completions, std::vector<bool> { false });
    EXPECT_EQ(f.view->presentationAlpha(), 0);
}

TEST(OsAnimation, PropertyAnimatorScrubsReversesAndEndsAtAPosition)
{
    AnimationFixture f;
    auto animator = OsViewPropertyAnimator::create(1.0, OsViewAnimationCurve::Linear, [&] { f.view->setFrame(OsRect(100, 0, 100, 100)); });
    std::vector<OsViewAnimatingPosition> ends;
    animator->addCompletion([&](OsViewAnimatingPosition position) { ends.push_back(position); });
    animator->pauseAnimation();
    animator->setFractionComplete(0.25);
    EXPECT_DOUBLE_EQ(f.view->presentationFrame().origin.x, 25);
    f.advance(3);
    EXPECT_DOUBLE_EQ(f.view->presentationFrame().origin.x, 25) << "paused: time does not move it";

    animator->setReversed(true);
    animator->startAnimation();
    f.advance(0.1);
    EXPECT_NEAR(f.view->presentationFrame().origin.x, 15, 1e-6);
    EXPECT_TRUE(ends.empty());
    f.advance(0.2);
    EXPECT_EQ(ends, std::vector<OsViewAnimatingPosition> { OsViewAnimatingPosition::Start });
    EXPECT_EQ(f.view->frame().origin.x, 0) << "ending at the start puts the model back";

    // Stopped halfway and finished where it stands.
    auto second = OsViewPropertyAnimator::create(1.0, OsViewAnimationCurve::Linear, [&] { f.view->setAlpha(0); });
    second->addCompletion([&](OsViewAnimatingPosition position) { ends.push_back(position); });
    second->startAnimation();
    f.advance(0.5);
    second->stopAnimation(false);
    EXPECT_EQ(second->state(), OsViewAnimatingState::Stopped);
    EXPECT_NEAR(f.view->alpha(), 0.5, 1e-6);
    second->finishAnimationAtPosition(OsViewAnimatingPosition::Current);
    EXPECT_EQ(ends.back(), OsViewAnimatingPosition::Current);
    EXPECT_EQ(ends.size(), 2u);
}

TEST(OsAnimation, TransactionCompletesAfterItsLastAnimation)
{
    AnimationFixture f;
    auto other = OsView::create(OsRect(0, 0, 10, 10));
    f.window->addSubview(other);
    bool done = false;
    OsTransaction::begin();
    OsTransaction::setCompletionBlock([&] { done = true; });
    OsView::animateWithDuration(0.2, [&] { f.view->setAlpha(0.5); });
    OsView::animateWithDuration(0.6, [&] { other->setAlpha(0.5); });
    OsTransaction::commit();
    f.advance(0.3);
    EXPECT_FALSE(done);
    f.advance(0.3);
    EXPECT_TRUE(done);

    // Actions off: no animation, the completion comes on the next turn.
    OsTransaction::begin();
    OsTransaction::setDisableActions(true);
    OsView::animateWithDuration(1, [&] { f.view->setAlpha(1); });
    OsTransaction::commit();
    EXPECT_FALSE(OsViewAnimator::hasAnimations(*f.view));
}
