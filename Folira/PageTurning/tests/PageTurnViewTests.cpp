#include "BookReaderEventHandling.h"
#include "ChromeStyle.h"
#include "OsDeclHostingController.h"
#include "OsRenderer.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsWindow.h"
#include "PageFramedAndBordered.h"
#include "PageShadow.h"
#include "PageTurnView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr double turnViewWidth = 600;
constexpr double turnViewHeight = 400;

using TurnViewAnimation = PageTurnViewModel::AnimationState;

struct TurnViewTaps : BookReaderEventHandling {
    std::vector<OsPoint> taps;
    void handleTap(OsPoint location) override { taps.push_back(location); }
};

SpreadPaginationEntity turnViewSpread(int64_t page)
{
    return SpreadPaginationEntity::nonInitial({ PageLocation(1, page) }, 1, "config");
}

std::shared_ptr<OsView> turnViewPicture(OsColor colour)
{
    auto view = OsView::create({ 0, 0, turnViewWidth, turnViewHeight });
    view->setBackgroundColor(colour);
    return view;
}

// The page-turn view around a live page of one colour, hosted in a window.
struct TurnViewStage {
    std::shared_ptr<PageTurnViewModel> model;
    std::shared_ptr<ChromeStyle> chrome { ChromeStyle::create() };
    std::shared_ptr<TurnViewTaps> handler { std::make_shared<TurnViewTaps>() };
    std::shared_ptr<OsWindow> window { OsWindow::create({ 0, 0, turnViewWidth, turnViewHeight }) };
    std::shared_ptr<OsDeclHostingView> host;

    explicit TurnViewStage(PageTurnStyle style, bool dark = false, bool reduceMotion = false)
        : model(PageTurnViewModel::create(PageProgressDirection::leftToRight, style))
    {
        chrome->colorScheme = dark ? OsDeclColorScheme::Dark : OsDeclColorScheme::Light;
        chrome->pageBackgroundColor = OsColor::whiteColor();
        auto view = std::make_shared<PageTurnView>();
        view->eventHandler = handler;
        view->chromeStyle = chrome;
        view->geometry.size = { turnViewWidth, turnViewHeight };
        view->content = OsDeclColor(OsColor::redColor());
        view->cornerRadius = 0;
        auto root = OsDeclView(view).environmentObject(model).environment(OsDeclEnvReduceMotion, reduceMotion);
        host = OsDeclHostingView::create(root, { 0, 0, turnViewWidth, turnViewHeight });
        window->addSubview(host);
        window->makeKeyAndVisible();
        settle();
    }
    void settle()
    {
        host->setNeedsLayout();
        host->layoutIfNeeded();
    }
    void activeTurn(LocationMovement::Direction direction, double progress, std::optional<TurnViewAnimation> animation = std::nullopt,
        double velocity = 0, std::shared_ptr<OsView> destination = nullptr)
    {
        PageTurnControllerState::Turn turn { turnViewSpread(1), turnViewPicture(OsColor::blueColor()), direction, turnViewSpread(2), std::move(destination),
            velocity, progress };
        model->setState(PageTurnViewModel::State::active({ turnViewWidth, false, turn, animation }));
        settle();
    }
    OsImage picture() { return OsRenderer::imageOfWindow(*window, 1); }
    OsDeclElement* element(std::string const& id) const
    {
        return host->graph()->root()->find([&](OsDeclElement& e) { return e.node().explicitIdentifier() == id; });
    }
    // The first element under the layer whose frame is moving.
    OsDeclElement* moving(std::string const& id) const
    {
        auto* layer = element(id);
        return layer ? layer->find([](OsDeclElement& e) { return e.frameAnimation().has_value(); }) : nullptr;
    }
    bool tap()
    {
        auto* tapElement = host->graph()->root()->find([](OsDeclElement& e) { return e.node().kindName() == "TapGesture"; });
        return tapElement && tapElement->node().performPrimaryAction(*tapElement);
    }
};

OsColor turnViewBlend(OsColor base, OsColor over, double alpha)
{
    return OsColor::colorWithRGBA(base.red * (1 - alpha) + over.red * alpha, base.green * (1 - alpha) + over.green * alpha,
        base.blue * (1 - alpha) + over.blue * alpha);
}

} // namespace

TEST(PageShadow, ShadowAndBorderFadeWithTheTurnAndFollowTheScheme)
{
    WithPageShadow shadow;
    shadow.maxShadowOpacity = 0.1;
    for (auto [progress, opacity] : std::vector<std::pair<double, double>> { { 0, 0.1 }, { 0.25, 0.075 }, { 1, 0 } }) {
        shadow.progress = progress;
        EXPECT_DOUBLE_EQ(shadow.shadowOpacity(), opacity);
    }
    EXPECT_EQ(WithPageShadow::shadowColor(true), colorWithRGBAHex(0x3C3C43FF));
    EXPECT_EQ(WithPageShadow::shadowColor(false), OsColor::blackColor());

    struct Row {
        bool dark, enabled;
        double progress, width, opacity;
    };
    for (auto const& row : std::vector<Row> { { true, true, 0.25, 0.5, 0.15 }, { true, true, 1, 0.5, 0 }, { false, true, 0.25, 0, 0.15 },
             { true, false, 0, 0, 0.2 } }) {
        DarkModeBorderRectangle border;
        border.isDark = row.dark;
        border.turnProgress = row.progress;
        border.enabled = row.enabled;
        border.darkBorderMaxOpacity = 0.2;
        EXPECT_DOUBLE_EQ(border.lineWidth(), row.width);
        EXPECT_NEAR(border.strokeColor().alpha, row.opacity, 1e-9);
    }
    EXPECT_EQ(PageFramedAndBorderedModifier::borderColor(true), colorWithRGBAHex(0x5B5B5DFF));
    EXPECT_EQ(PageFramedAndBorderedModifier::borderColor(false), colorWithRGBAHex(0xEFEFF4FF));
}

TEST(PageTurnView, ASlideTurnAtAQuarterShowsBothPagesWithTheScrimOverTheOneBeneath)
{
    TurnViewStage stage(PageTurnStyle::slide);
    // Idle: the live page alone, and taps are the page's own.
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(stage.picture(), { 300, 200 }), OsColor::redColor()));
    EXPECT_FALSE(stage.tap());
    EXPECT_TRUE(stage.handler->taps.empty());

    stage.activeTurn(LocationMovement::Direction::forward, 0.25);
    auto picture = stage.picture();
    if (auto folder = std::getenv("FOLIRA_TEST_PICTURES"))
        (void)picture.writePNGToFile(std::string(folder) + "/slide-turn-quarter.png");
    // The leaving page has slid a quarter of the width to the left...
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 100, 200 }), OsColor::blueColor(), 0.05));
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 420, 200 }), OsColor::blueColor(), 0.05));
    // ...uncovering the page beneath, dimmed by 0.3 x 0.75.
    auto dimmed = turnViewBlend(OsColor::redColor(), colorWithRGBAHex(0x3C3C43FF), 0.225);
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 540, 200 }), dimmed, 0.04)) << OsTestColorAt(picture, { 540, 200 }).red;

    // A tap during the turn goes to the reader, at the point it landed.
    EXPECT_TRUE(stage.tap());
    ASSERT_EQ(stage.handler->taps.size(), 1u);
    EXPECT_EQ(stage.handler->taps.front(), (OsPoint { turnViewWidth / 2, turnViewHeight / 2 }));

    // Turning back, the page coming in covers the origin, which darkens.
    stage.activeTurn(LocationMovement::Direction::backward, 0.25);
    picture = stage.picture();
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 100, 200 }), OsColor::redColor(), 0.05));
    auto darkened = turnViewBlend(OsColor::blueColor(), colorWithRGBAHex(0x3C3C43FF), 0.075);
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 560, 200 }), darkened, 0.04));
}

TEST(PageTurnView, ScrimsAndLighteningFollowTheDirectionAndTheScheme)
{
    auto model = PageTurnViewModel::create(PageProgressDirection::leftToRight, PageTurnStyle::slide);
    PageTurnView view;
    view.chromeStyle = ChromeStyle::create();
    auto turnAt = [&](LocationMovement::Direction direction, double progress) {
        PageTurnControllerState::Turn turn { turnViewSpread(1), turnViewPicture(OsColor::blueColor()), direction, turnViewSpread(2), nullptr, 0, progress };
        model->setState(PageTurnViewModel::State::active({ turnViewWidth, false, turn, std::nullopt }));
    };
    turnAt(LocationMovement::Direction::forward, 0.25);
    auto forward = view.scrimLayout(*model);
    EXPECT_DOUBLE_EQ(forward.opacity, 0.225);
    EXPECT_DOUBLE_EQ(forward.offset, 165);
    EXPECT_DOUBLE_EQ(forward.zIndex, 1);
    turnAt(LocationMovement::Direction::backward, 0.25);
    auto backward = view.scrimLayout(*model);
    EXPECT_DOUBLE_EQ(backward.opacity, 0.075);
    EXPECT_DOUBLE_EQ(backward.offset, 55);
    EXPECT_DOUBLE_EQ(backward.zIndex, 1);

    turnAt(LocationMovement::Direction::forward, 0.5);
    view.chromeStyle->colorScheme = OsDeclColorScheme::Dark;
    auto d = view.derive(*model);
    EXPECT_TRUE(d.isDark);
    EXPECT_FALSE(d.isBackward);
    EXPECT_DOUBLE_EQ(d.easedProgress, 0.875);
    EXPECT_DOUBLE_EQ(view.lighteningOpacity(d.isDark, d.easedProgress), 0.13125);
    EXPECT_DOUBLE_EQ(view.lighteningOpacity(false, d.easedProgress), 0);

    // Preparing and idle count as backward, with no scrim to speak of.
    model->setState(PageTurnViewModel::State::idle());
    EXPECT_TRUE(view.derive(*model).isBackward);
    EXPECT_FALSE(view.derive(*model).isSlideTurn);
}

TEST(PageTurnView, TheAnimatedPhaseStartsOnTheCurveOfTheTurnTaggedForTheFrameRate)
{
    struct Row {
        PageTurnStyle style;
        double velocity;
        OsDeclAnimation curve;
    };
    for (auto const& row : std::vector<Row> { { PageTurnStyle::slide, 0, OsDeclAnimation::interpolatingSpring(1, 350, 50) },
             { PageTurnStyle::slide, -900, OsDeclAnimation::spring(0.6, 0.9, 0.4) },
             { PageTurnStyle::none, -900, OsDeclAnimation::easeInOut(0.12) } }) {
        SCOPED_TRACE(std::string(PageTurnStyles::rawValue(row.style)) + " " + std::to_string(row.velocity));
        OsVirtualClockScope clock;
        TurnViewStage stage(row.style);
        stage.activeTurn(LocationMovement::Direction::forward, 0.3, std::nullopt, row.velocity);
        stage.activeTurn(LocationMovement::Direction::forward, 0.3, TurnViewAnimation::needsTurn, row.velocity);
        stage.settle();
        auto state = stage.model->state();
        ASSERT_TRUE(state.active());
        EXPECT_EQ(state.active()->animationState, TurnViewAnimation::performingTurn);
        EXPECT_DOUBLE_EQ(stage.model->turnProgress(), 1);
        if (row.style == PageTurnStyle::slide) {
            auto* moving = stage.moving("origin");
            ASSERT_TRUE(moving);
            auto animation = moving->frameAnimation();
            ASSERT_TRUE(animation);
            EXPECT_EQ(animation->curve, row.curve.curve);
            EXPECT_DOUBLE_EQ(animation->response, row.curve.response);
            EXPECT_DOUBLE_EQ(animation->dampingFraction, row.curve.dampingFraction);
            EXPECT_DOUBLE_EQ(*animation->preferredFrameInterval, 1.0 / 120);
            EXPECT_EQ(*animation->animationReason, 2014u);
        }
        EXPECT_EQ(PageTurnView::turnAnimation(*stage.model).curve, row.curve.curve);
    }

    // A spring-back runs on its own spring; reduce motion jumps to the end.
    {
        OsVirtualClockScope clock;
        TurnViewStage stage(PageTurnStyle::slide);
        stage.activeTurn(LocationMovement::Direction::forward, 0.2);
        stage.activeTurn(LocationMovement::Direction::forward, 0.2, TurnViewAnimation::needsReset);
        stage.settle();
        EXPECT_EQ(stage.model->state().active()->animationState, TurnViewAnimation::performingReset);
        ASSERT_TRUE(stage.moving("origin"));
        auto animation = stage.moving("origin")->frameAnimation();
        EXPECT_DOUBLE_EQ(animation->response, 0.55);
        EXPECT_DOUBLE_EQ(animation->dampingFraction, 0.825);
    }
    {
        OsVirtualClockScope clock;
        TurnViewStage stage(PageTurnStyle::slide, false, /*reduceMotion*/ true);
        stage.activeTurn(LocationMovement::Direction::forward, 0.2);
        stage.activeTurn(LocationMovement::Direction::forward, 0.2, TurnViewAnimation::needsTurn);
        stage.settle();
        EXPECT_EQ(stage.model->state().active()->animationState, TurnViewAnimation::performingTurn);
        EXPECT_FALSE(stage.moving("origin"));
        // The leaving page is gone at once, the next one fully in place.
        EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(stage.picture(), { 100, 200 }), OsColor::redColor(), 0.05));
    }
    // The performing phases start nothing further.
    {
        TurnViewStage stage(PageTurnStyle::slide);
        stage.activeTurn(LocationMovement::Direction::forward, 0.2, TurnViewAnimation::performingReset);
        stage.settle();
        EXPECT_EQ(stage.model->state().active()->animationState, TurnViewAnimation::performingReset);
    }
}

TEST(PageTurnView, ThePreparedSnapshotHidesTheLivePageAndLetsTheTurnGoOnOncePerSnapshot)
{
    TurnViewStage stage(PageTurnStyle::slide);
    int completions = 0;
    auto first = turnViewPicture(OsColor::greenColor());
    stage.model->setState(PageTurnViewModel::State::preparing(first, [&] { ++completions; }));
    stage.settle();
    OsTestRunMainLoopUntil([&] { return completions > 0; }, 2);
    EXPECT_EQ(completions, 1);
    // The snapshot stands where the live page was, which is hidden.
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(stage.picture(), { 300, 200 }), OsColor::greenColor(), 0.05));
    ASSERT_TRUE(stage.element("live"));

    // The same snapshot again lets nothing go on twice; a new one does.
    stage.model->setState(PageTurnViewModel::State::preparing(first, [&] { ++completions; }));
    stage.settle();
    OsTestRunMainLoopUntil([] { return false; }, 0.1);
    EXPECT_EQ(completions, 1);
    stage.model->setState(PageTurnViewModel::State::preparing(turnViewPicture(OsColor::blueColor()), [&] { ++completions; }));
    stage.settle();
    EXPECT_EVENTUALLY(completions == 2);
}

TEST(PageTurnView, ADestinationSnapshotTakesTheLivePagesPlaceAndTheNoneStyleCrossFades)
{
    TurnViewStage stage(PageTurnStyle::slide);
    stage.activeTurn(LocationMovement::Direction::forward, 0.25, std::nullopt, 0, turnViewPicture(OsColor::greenColor()));
    auto picture = stage.picture();
    auto dimmed = turnViewBlend(OsColor::greenColor(), colorWithRGBAHex(0x3C3C43FF), 0.225);
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 540, 200 }), dimmed, 0.04));

    // Without offsets the pages stay in place and the destination fades in.
    TurnViewStage fade(PageTurnStyle::none);
    fade.activeTurn(LocationMovement::Direction::forward, 0.5);
    auto mixed = OsTestColorAt(fade.picture(), { 300, 200 });
    EXPECT_GT(mixed.red, 0.3);
    EXPECT_GT(mixed.blue, 0.3);
    EXPECT_FALSE(fade.element("scrim"));
}
