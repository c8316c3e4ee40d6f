#include "ExpandedContentAnimator.h"

#include "OsImageView.h"
#include "OsRunLoop.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace {
// A transition context over plain views that counts how it was ended.
class TestTransitionContext : public OsViewControllerContextTransitioning {
public:
    std::shared_ptr<OsView> container;
    std::shared_ptr<OsView> from;
    std::shared_ptr<OsView> to;
    std::vector<bool> completions;

    std::shared_ptr<OsView> containerView() const override { return container; }
    std::shared_ptr<OsViewController> viewControllerForKey(std::string const&) const override { return nullptr; }
    std::shared_ptr<OsView> viewForKey(std::string const& key) const override { return key == toKey ? to : from; }
    bool transitionWasCancelled() const override { return false; }
    void completeTransition(bool didComplete) override { completions.push_back(didComplete); }
};

struct AnimatorStage {
    OsVirtualClockScope clock;
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 400, 300));
    std::shared_ptr<OsView> container = OsView::create(OsRect(0, 0, 400, 300));
    std::shared_ptr<TestTransitionContext> context = std::make_shared<TestTransitionContext>();
    std::shared_ptr<OsImageView> picture;

    AnimatorStage()
    {
        window->addSubview(container);
        window->makeKeyAndVisible();
        context->container = container;
    }
    // The viewer as it is made: its content, a scroll view, the picture.
    std::shared_ptr<OsView> viewer(bool withPicture)
    {
        auto view = OsView::create(OsRect(0, 0, 400, 300));
        view->setBackgroundColor(OsColor::blackColor());
        auto content = OsView::create(OsRect(0, 0, 400, 300));
        auto scroll = OsView::create(OsRect(0, 0, 400, 300));
        view->addSubview(content);
        content->addSubview(scroll);
        if (withPicture) {
            picture = OsImageView::create(OsImage::imageWithBitmap(OsBitmap::make(8, 4)), OsRect(0, 50, 400, 200));
            picture->setContentMode(OsViewContentMode::ScaleAspectFill);
            scroll->addSubview(picture);
        }
        return view;
    }
    void finishAnimations()
    {
        clock.advance(1);
        ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; }));
    }
};
} // namespace

TEST(ExpandedContentAnimator, OpeningFliesThePictureFromThePageAndLeavesTheViewerShowing)
{
    AnimatorStage stage;
    auto animator = ExpandedContentAnimator::create(true, OsRect(50, 60, 40, 20), false);
    stage.context->to = stage.viewer(true);
    animator->animateTransition(stage.context);

    // Mid-flight: the page's place is covered, the viewer is still a plain field.
    auto flying = animator->viewForAnimation();
    ASSERT_TRUE(std::dynamic_pointer_cast<OsImageView>(flying));
    EXPECT_EQ(flying->superview().get(), stage.container.get());
    EXPECT_EQ(flying->contentMode(), OsViewContentMode::ScaleAspectFill);
    EXPECT_EQ(animator->shimView()->superview().get(), stage.container.get());
    EXPECT_EQ(animator->shimView()->frame(), OsRect(50, 60, 40, 20));
    EXPECT_EQ(animator->shimView()->backgroundColor(), OsColor::blackColor());
    EXPECT_EQ(animator->landingShimView()->superview().get(), stage.context->to.get());
    EXPECT_EQ(stage.container->subviews().back(), flying);
    EXPECT_TRUE(stage.context->completions.empty());

    stage.finishAnimations();
    EXPECT_EQ(stage.context->completions, std::vector<bool> { true });
    EXPECT_DOUBLE_EQ(stage.context->to->alpha(), 1);
    EXPECT_EQ(stage.context->to->superview().get(), stage.container.get());
    // The picture ends centred in the viewer at the size it has there.
    EXPECT_EQ(flying->frame(), OsRect(0, 50, 400, 200));
    EXPECT_FALSE(flying->superview());
    EXPECT_FALSE(animator->shimView()->superview());
    EXPECT_FALSE(animator->landingShimView()->superview());
    EXPECT_EQ(animator->viewForAnimation(), flying) << "the picture serves the closing";

    // Closing: the picture shrinks back onto the page and everything is cleared.
    animator->setPresenting(false);
    stage.context->from = stage.context->to;
    stage.context->to = nullptr;
    animator->animateTransition(stage.context);
    EXPECT_EQ(animator->landingShimView()->superview().get(), stage.container.get());
    EXPECT_EQ(animator->landingShimView()->frame(), OsRect(50, 60, 40, 20));
    EXPECT_EQ(animator->shimView()->superview().get(), stage.context->from.get());
    auto closingFlight = animator->viewForAnimation();
    stage.finishAnimations();
    EXPECT_EQ(stage.context->completions, (std::vector<bool> { true, true }));
    EXPECT_EQ(closingFlight->frame(), OsRect(50, 60, 40, 20));
    EXPECT_FALSE(stage.context->from->superview());
    EXPECT_FALSE(animator->image());
    EXPECT_FALSE(animator->viewForAnimation());
    EXPECT_FALSE(animator->shimView()->superview());
    EXPECT_FALSE(animator->landingShimView()->superview());
}

TEST(ExpandedContentAnimator, AViewerWithoutAPictureFliesASnapshotAtItsFirstViewsFrame)
{
    AnimatorStage stage;
    auto animator = ExpandedContentAnimator::create(true, OsRect(10, 10, 20, 20), false);
    stage.context->to = stage.viewer(false);
    stage.context->to->subviews().front()->setFrame(OsRect(20, 30, 200, 100));
    auto setup = animator->makeAnimationSetup(stage.context);
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->finalAnimationFrame, OsRect(20, 30, 200, 100));
    EXPECT_EQ(setup->preferredContentMode, OsViewContentMode::ScaleAspectFit);
    EXPECT_EQ(setup->containerFrame, OsRect(0, 0, 400, 300));
    EXPECT_EQ(setup->backgroundColor, OsColor::blackColor());
    EXPECT_FALSE(animator->image());
    ASSERT_TRUE(animator->viewForAnimation());
    EXPECT_EQ(animator->viewForAnimation()->contentMode(), OsViewContentMode::ScaleAspectFit);
}

TEST(ExpandedContentAnimator, EveryFailureEndsTheTransitionOnceAsIncomplete)
{
    struct Case {
        char const* name;
        bool presenting;
        bool withTo;
        bool withFrom;
        bool emptyViewer;
    };
    for (auto const& c : std::vector<Case> {
             { "no views", true, false, false, false },
             { "a viewer with nothing in it", true, true, false, true },
             { "opening with only a from-view", true, false, true, false },
             { "closing with only a to-view", false, true, false, false },
         }) {
        AnimatorStage stage;
        auto animator = ExpandedContentAnimator::create(c.presenting, OsRect(0, 0, 10, 10), false);
        auto view = c.emptyViewer ? OsView::create(OsRect(0, 0, 400, 300)) : stage.viewer(true);
        if (c.withTo)
            stage.context->to = view;
        if (c.withFrom)
            stage.context->from = view;
        animator->animateTransition(stage.context);
        stage.finishAnimations();
        EXPECT_EQ(stage.context->completions, std::vector<bool> { false }) << c.name;
        EXPECT_FALSE(animator->shimView()->superview()) << c.name;
    }
}

TEST(ExpandedContentAnimator, DurationsAndTheInteractiveAnimator)
{
    auto plain = ExpandedContentAnimator::create(true, OsRectZero, false);
    EXPECT_DOUBLE_EQ(plain->transitionDuration(nullptr), 0.3);
    EXPECT_DOUBLE_EQ(plain->duration(), 0.3);
    EXPECT_FALSE(plain->interactiveAnimator());
    auto interactive = ExpandedContentAnimator::create(true, OsRectZero, true);
    EXPECT_EQ(interactive->interactiveAnimator().get(), static_cast<OsPercentDrivenInteractiveTransition*>(interactive.get()));

    // The driver of an interactive transition learns its end once.
    auto context = std::make_shared<TestTransitionContext>();
    std::vector<bool> ends;
    interactive->setInteractionEndHandler([&](bool finished) { ends.push_back(finished); });
    interactive->startInteractiveTransition(context);
    interactive->updateInteractiveTransition(2);
    EXPECT_DOUBLE_EQ(interactive->percentComplete(), 1);
    interactive->updateInteractiveTransition(std::nan(""));
    EXPECT_DOUBLE_EQ(interactive->percentComplete(), 0);
    interactive->cancelInteractiveTransition();
    interactive->finishInteractiveTransition();
    EXPECT_EQ(ends, std::vector<bool> { false });
    EXPECT_TRUE(interactive->wasCancelled());
    EXPECT_TRUE(context->completions.empty()) << "the animator ends the transition, not its driver";
}
