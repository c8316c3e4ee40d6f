#include "OsApplicationCommandLine.h"
#include "OsButton.h"
#include "OsEventDriver.h"
#include "OsImageView.h"
#include "OsLabel.h"
#include "OsMenu.h"
#include "OsRenderer.h"
#include "OsRunLoop.h"
#include "OsScreenDriver.h"
#include "OsTestSupport.h"
#include "OsTestScreen.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsRenderingTestsDetail {
std::shared_ptr<OsWindow> keyWindow(OsRect frame = { 0, 0, 400, 300 })
{
    auto window = OsWindow::create(frame);
    window->setBackgroundColor(OsColor::whiteColor());
    window->makeKeyAndVisible();
    return window;
}
} // namespace OsRenderingTestsDetail

TEST(OsRendering, CornersBorderAndShadowLandWhereExpected)
{
    auto window = OsRenderingTestsDetail::keyWindow();
    auto card = OsView::create({ 100, 50, 200, 100 });
    card->setBackgroundColor(OsColor::blueColor());
    card->layer()->setCornerRadius(30);
    card->layer()->setBorderWidth(6);
    card->layer()->setBorderColor(OsColor::redColor());
    card->layer()->setShadowOpacity(1);
    card->layer()->setShadowColor(OsColor::blackColor());
    card->layer()->setShadowOffset({ 0, 20 });
    card->layer()->setShadowRadius(0);
    window->addSubview(card);

    auto picture = OsTestScreen::picture();
    ASSERT_EQ(picture.pixelWidth(), 400);
    struct Probe {
        char const* where;
        OsPoint point;
        OsColor expected;
    } probes[] = {
        { "middle of the card", { 200, 100 }, OsColor::blueColor() },
        { "left border", { 102, 100 }, OsColor::redColor() },
        { "top border", { 200, 52 }, OsColor::redColor() },
        { "outside the rounded corner", { 102, 52 }, OsColor::whiteColor() },
        { "shadow below the card", { 200, 160 }, OsColor::blackColor() },
        { "no shadow above", { 200, 45 }, OsColor::whiteColor() },
    };
    for (auto const& probe : probes) {
        SCOPED_TRACE(probe.where);
        auto actual = OsTestColorAt(picture, probe.point);
        EXPECT_TRUE(OsTestColorsClose(actual, probe.expected, 0.05)) << actual.hexString();
    }

    // Opacity and a transform: half-transparent blue over white, moved.
    card->layer()->setShadowOpacity(0);
    card->setAlpha(0.5);
    card->setTransform(OsAffineTransform::translation(0, 100));
    picture = OsTestScreen::picture();
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 200, 200 }), OsColor::colorWithRGBA(0.5, 0.5, 1), 0.05));
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 200, 100 }), OsColor::whiteColor(), 0.02));
}

TEST(OsRendering, PicturesShowAnimationsWhereTheyStandNow)
{
    OsVirtualClockScope clock;
    auto window = OsRenderingTestsDetail::keyWindow();
    auto box = OsView::create({ 0, 0, 100, 100 });
    box->setBackgroundColor(OsColor::redColor());
    window->addSubview(box);
    auto settle = [] { ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; })); };
    settle();

    OsView::animateWithDuration(1, 0, OsViewAnimationOptionCurveLinear, [&] {
        box->setFrame({ 200, 0, 100, 100 });
        box->setBackgroundColor(OsColor::blueColor());
        box->setTransform(OsAffineTransform::translation(0, 100));
    }, nullptr);
    EXPECT_TRUE(OsRenderer::wantsContinuousRedraw());
    clock.advance(0.5);
    settle();
    // Halfway: moved by 100 of 200 and 50 of 100, half red and half blue.
    auto picture = OsTestScreen::picture();
    auto middle = OsTestColorAt(picture, { 150, 100 });
    EXPECT_TRUE(OsTestColorsClose(middle, OsColor::colorWithRGBA(0.5, 0, 0.5), 0.05)) << middle.hexString();
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 150, 40 }), OsColor::whiteColor(), 0.02));
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 250, 200 }), OsColor::whiteColor(), 0.02));

    clock.advance(0.6);
    settle();
    EXPECT_FALSE(OsRenderer::wantsContinuousRedraw());
    picture = OsTestScreen::picture();
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 250, 150 }), OsColor::blueColor(), 0.02));
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 150, 100 }), OsColor::whiteColor(), 0.02));
}

TEST(OsRendering, LabelsDrawTextAndTruncate)
{
    auto window = OsRenderingTestsDetail::keyWindow();
    auto label = OsLabel::create("A label that is far too long for its frame", { 20, 20, 120, 30 });
    window->addSubview(label);
    EXPECT_TRUE(label->isTextTruncated());
    auto fits = label->sizeThatFits({});
    EXPECT_GT(fits.width, 120);
    label->setFrame({ 20, 20, fits.width, fits.height });
    EXPECT_FALSE(label->isTextTruncated());

    label->setFrame({ 20, 20, 120, 30 });
    auto picture = OsTestScreen::picture();
    EXPECT_TRUE(OsTestRegionHasText(picture, { 20, 20, 120, 30 }));
    EXPECT_FALSE(OsTestRegionHasText(picture, { 150, 20, 200, 30 })) << "truncated text stays in its frame";

    // Two lines wrap instead of truncating the first.
    label->setNumberOfLines(2);
    label->setFrame({ 20, 20, 200, 60 });
    EXPECT_GT(label->sizeThatFits({ 200, 0 }).height, 30);

    // Constraints give a label the width its glyphs measure: a run of wide
    // letters takes more room than as many narrow ones.
    auto wide = OsLabel::create("WWWWWWWW");
    auto narrow = OsLabel::create("iiiiiiii");
    for (auto const& item : { wide, narrow }) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(item);
        OsLayoutConstraint::activateConstraints({ item->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor()),
            item->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100) });
    }
    window->layoutIfNeeded();
    EXPECT_NEAR(wide->frame().width(), wide->sizeThatFits({}).width, 0.5);
    EXPECT_GT(wide->frame().width(), 2 * narrow->frame().width());
    EXPECT_GT(narrow->frame().height(), 10);
    narrow->setText("iiiiiiiiiiiiiiii");
    window->layoutIfNeeded();
    EXPECT_NEAR(narrow->frame().width(), narrow->sizeThatFits({}).width, 0.5);
}

TEST(OsRendering, ATapFiresTheButtonUnderItOnly)
{
    auto window = OsRenderingTestsDetail::keyWindow();
    auto button = OsButton::create("Open", { 50, 50, 100, 44 });
    int fired = 0;
    button->addAction([&](OsButton&) { ++fired; });
    window->addSubview(button);

    OsTestScreen::tap({ 100, 72 });
    EXPECT_EQ(fired, 1);
    OsTestScreen::tap({ 300, 200 });
    OsTestScreen::tap({ 100, 150 });
    EXPECT_EQ(fired, 1);
    // A drag that leaves the button does not fire it.
    OsTestScreen::drag({ 100, 72 }, { 390, 290 });
    EXPECT_EQ(fired, 1);

    // The title is drawn in the tint colour.
    auto picture = OsTestScreen::picture();
    EXPECT_TRUE(OsTestRegionHasText(picture, { 50, 50, 100, 44 }));
}

namespace OsRenderingTestsDetail {
class CommandController : public OsViewController {
public:
    static std::shared_ptr<CommandController> create() { return std::shared_ptr<CommandController>(new CommandController); }
    std::vector<std::shared_ptr<OsKeyCommand>> keyCommands() const override
    {
        return { OsKeyCommand::create(OsKeyInputRightArrow, OsKeyModifierNone, "folira_next:"),
            OsKeyCommand::create("f", OsKeyModifierCommand, "folira_find:") };
    }

private:
    CommandController() = default;
};
} // namespace OsRenderingTestsDetail

TEST(OsRendering, KeyPressesReachKeyCommands)
{
    using namespace OsRenderingTestsDetail;
    auto window = keyWindow();
    auto controller = CommandController::create();
    std::vector<std::string> performed;
    controller->registerAction("folira_next:", [&](auto const&) { performed.push_back("next"); });
    controller->registerAction("folira_find:", [&](auto const&) { performed.push_back("find"); });
    window->setRootViewController(controller);

    for (char const* key : { "Right", "cmd+f", "f" })
        EXPECT_TRUE(OsScreenDriver::pressKey(key)) << key;
    EXPECT_EQ(performed, (std::vector<std::string> { "next", "find" }));
    EXPECT_FALSE(OsScreenDriver::pressKey("hyper+x"));
    EXPECT_FALSE(OsScreenDriver::pressKey("NoSuchKey"));
}

TEST(OsRendering, SnapshotsImagesAndIndicators)
{
    auto window = OsRenderingTestsDetail::keyWindow();
    auto imageView = OsImageView::create(OsImage::systemImageNamed("xmark", 30), { 10, 10, 60, 60 });
    imageView->setContentMode(OsViewContentMode::ScaleAspectFit);
    imageView->setTintColor(OsColor::systemRedColor());
    window->addSubview(imageView);
    auto spinner = OsActivityIndicatorView::create(OsActivityIndicatorViewStyle::Large);
    spinner->setFrame({ 100, 10, 40, 40 });
    window->addSubview(spinner);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_TRUE(OsRenderer::wantsContinuousRedraw());

    auto snapshot = imageView->snapshotImage(std::nullopt, 1);
    ASSERT_EQ(snapshot.pixelWidth(), 60);
    // The cross passes through the centre, in the tint colour.
    auto centre = snapshot.colorAtPixel(30, 30);
    EXPECT_TRUE(OsTestColorsClose(centre, OsColor::systemRedColor(), 0.1)) << centre.hexString();
    EXPECT_LT(snapshot.colorAtPixel(30, 2).alpha, 0.1);

    auto picture = OsTestScreen::picture();
    EXPECT_TRUE(OsTestRegionHasText(picture, { 100, 10, 40, 40 }));
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(OsRenderer::wantsContinuousRedraw());
}

TEST(OsRendering, CommandLineDriverSteps)
{
    using Kind = OsApplicationCommandLine::Action::Kind;
    auto parsed = OsApplicationCommandLine::parse(
        { "--headless", "--tap", "10,20", "--drag=1,2:3,4", "--press", "cmd+f", "--screenshot", "/tmp/x.png" }, {});
    ASSERT_TRUE(parsed) << parsed.error().localizedDescription();
    EXPECT_TRUE(parsed->headless);
    EXPECT_EQ(parsed->actions, (std::vector<OsApplicationCommandLine::Action> { { Kind::Tap, "10,20" }, { Kind::Drag, "1,2:3,4" },
                                   { Kind::Press, "cmd+f" }, { Kind::Screenshot, "/tmp/x.png" } }));
    for (auto const& bad : std::vector<std::vector<std::string>> { { "--tap", "10" }, { "--tap" }, { "--drag", "1,2" },
             { "--tap", "x,y" }, { "--headless=1" } }) {
        SCOPED_TRACE(bad.front());
        EXPECT_FALSE(OsApplicationCommandLine::parse(bad, {}));
    }
}

TEST(OsRendering, SoftShadowsFollowTheirLayerAcrossFramesAndFadeOutwards)
{
    auto window = OsWindow::create({ 0, 0, 400, 200 });
    window->setBackgroundColor(OsColor::whiteColor());
    window->makeKeyAndVisible();
    auto card = OsView::create({ 50, 50, 100, 100 });
    card->setBackgroundColor(OsColor::blueColor());
    card->layer()->setShadowOpacity(1);
    card->layer()->setShadowColor(OsColor::blackColor());
    card->layer()->setShadowRadius(8);
    window->addSubview(card);
    for (double x : { 50.0, 250.0, 50.0 }) {
        SCOPED_TRACE(x);
        card->setFrame({ x, 50, 100, 100 });
        auto picture = OsRenderer::imageOfWindow(*window, 2);
        // Dark right at the edge, lighter further out, gone well away.
        auto near = OsTestColorAt(picture, { x + 100 + 2, 100 });
        auto far = OsTestColorAt(picture, { x + 100 + 12, 100 });
        EXPECT_LT(near.red, 0.8);
        EXPECT_LT(near.red, far.red);
        EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { x + 100 + 40, 100 }), OsColor::whiteColor(), 0.02));
        // Nothing left where the card was before.
        double other = x == 50 ? 250 : 50;
        EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { other + 100 + 2, 100 }), OsColor::whiteColor(), 0.02));
    }
}

namespace OsRenderingTestsDetail {
// A view that draws nothing of its own, as the declarative toolkit's are.
class PlainGroupView : public OsView {
public:
    static std::shared_ptr<PlainGroupView> create(OsRect frame) { return std::shared_ptr<PlainGroupView>(new PlainGroupView(frame)); }

private:
    explicit PlainGroupView(OsRect frame) : OsView(frame) { }
};
} // namespace OsRenderingTestsDetail

TEST(OsRendering, AFadingViewLooksTheSameWhetherItsOpacityIsFoldedOrComposited)
{
    using namespace OsRenderingTestsDetail;
    OsRenderer::setContentlessViewTest([](OsView const& view) { return dynamic_cast<PlainGroupView const*>(&view) != nullptr; });
    auto window = keyWindow();
    // One fill under a fading group (a scrim): its colour at half strength.
    auto scrim = PlainGroupView::create({ 0, 0, 200, 300 });
    scrim->setAlpha(0.5);
    auto fill = PlainGroupView::create({ 0, 0, 200, 300 });
    fill->setBackgroundColor(OsColor::blackColor());
    fill->setAlpha(0.6);
    scrim->addSubview(fill);
    window->addSubview(scrim);
    // Two overlapping fills under a fading group: where they overlap the
    // upper one shows at half strength, never the two blended twice.
    auto pair = PlainGroupView::create({ 200, 0, 200, 300 });
    pair->setAlpha(0.5);
    auto lower = PlainGroupView::create({ 0, 0, 150, 300 });
    lower->setBackgroundColor(OsColor::redColor());
    auto upper = PlainGroupView::create({ 50, 0, 150, 300 });
    upper->setBackgroundColor(OsColor::blueColor());
    pair->addSubview(lower);
    pair->addSubview(upper);
    window->addSubview(pair);

    auto picture = OsTestScreen::picture();
    struct Probe {
        char const* where;
        OsPoint point;
        OsColor expected;
    } probes[] = {
        { "scrim", { 100, 150 }, OsColor::colorWithWhite(0.7) },
        { "lower only", { 220, 150 }, OsColor::colorWithRGBA(1, 0.5, 0.5) },
        { "overlap", { 300, 150 }, OsColor::colorWithRGBA(0.5, 0.5, 1) },
        { "upper only", { 380, 150 }, OsColor::colorWithRGBA(0.5, 0.5, 1) },
    };
    for (auto const& probe : probes) {
        SCOPED_TRACE(probe.where);
        auto actual = OsTestColorAt(picture, probe.point);
        EXPECT_TRUE(OsTestColorsClose(actual, probe.expected, 0.03)) << actual.hexString();
    }
}

TEST(OsRendering, ASoftShadowAtAFractionalPlaceIsTheSameShadowMoved)
{
    auto window = OsRenderingTestsDetail::keyWindow();
    auto card = OsView::create({ 50.3, 50, 100, 100 });
    card->setBackgroundColor(OsColor::blueColor());
    card->layer()->setShadowOpacity(1);
    card->layer()->setShadowColor(OsColor::blackColor());
    card->layer()->setShadowRadius(8);
    window->addSubview(card);
    auto first = OsRenderer::imageOfWindow(*window, 2);
    card->setFrame({ 150.3, 50, 100, 100 });
    auto moved = OsRenderer::imageOfWindow(*window, 2);
    for (double dx : { 2.0, 4.0, 6.0 }) {
        SCOPED_TRACE(dx);
        auto before = OsTestColorAt(first, { 150.3 + dx, 100 });
        auto after = OsTestColorAt(moved, { 250.3 + dx, 100 });
        EXPECT_TRUE(OsTestColorsClose(before, after, 0.02)) << before.hexString() << " " << after.hexString();
        EXPECT_LT(before.red, 0.99);
    }
}
