#include "ChromeModifiers.h"
#include "ChromeStyle.h"
#include "HXColors.h"
#include "MenuCommandExtensions.h"
#include "MenuItemWithAccessory.h"
#include "OrientationLockHintButtonView.h"
#include "OrientationLockHintViewModel.h"
#include "OsAlertController.h"
#include "OsAppearance.h"
#include "OsDeclDriver.h"
#include "OsDeclHostingController.h"
#include "OsEventDriver.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsRenderer.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsWindow.h"
#include "SmallChromeViews.h"

#include <gtest/gtest.h>

namespace ChromeModifiersTestsDetail {

OsDeclView block(char const* identifier, OsFloat w = 60, OsFloat h = 20)
{
    return OsDeclColor(OsColor::redColor()).frame(w, h).accessibilityIdentifier(identifier);
}

// Flips its own state to show or hide the observed view.
struct AlertHost : OsDeclComponentOf<AlertHost> {
    std::shared_ptr<ChromeStyle> style;
    std::shared_ptr<bool> shown;
    std::shared_ptr<bool> alertUp;
    OsDeclView body(OsDeclContext&) const override
    {
        if (!*shown)
            return OsDeclEmpty();
        return onAlertPresentationChanged(OsDeclText("Reading Settings"), *alertUp, style);
    }
};

} // namespace ChromeModifiersTestsDetail

using namespace ChromeModifiersTestsDetail;

TEST(ChromeModifiers, PrimaryAxisFramesAndOffsets)
{
    struct Row {
        bool vertical;
        OsSize size;
    };
    for (auto row : { Row { true, { 60, 40 } }, Row { false, { 40, 20 } } }) {
        SCOPED_TRACE(row.vertical);
        // The primary length is 40, the secondary one missing: that side is free.
        OsDeclDriver d(OsDeclGraph::create(frameWithPrimaryAxis(block("b"), row.vertical, 40, std::nullopt).accessibilityIdentifier("framed")), { 300, 300 });
        EXPECT_EQ(d.frame("framed")->size, row.size);
    }
    OsDeclDriver still(OsDeclGraph::create(OsDeclHStack({ offsetWithPrimaryAxis(block("b"), true, std::nullopt, std::nullopt) })), { 300, 300 });
    EXPECT_EQ(still.frame("b")->origin, OsPoint(120, 140)) << "no lengths: no displacement";
    OsDeclDriver moved(OsDeclGraph::create(OsDeclHStack({ offsetWithPrimaryAxis(block("b"), true, 30, 5) })), { 300, 300 });
    auto frame = moved.frame("b");
    // Drawn displaced; the layout size is unchanged.
    EXPECT_EQ(frame->size, OsSize(60, 20));
}

TEST(ChromeModifiers, EdgeFadingAndClipFadeDrawWhereTheySay)
{
    auto window = OsWindow::create(OsRect(0, 0, 300, 100));
    auto root = OsDeclZStack({ OsDeclColor(OsColor::whiteColor()),
        OsDeclVStack({ horizontalEdgeFading(OsDeclColor(OsColor::clearColor()).frame(100, 30), OsColor::blueColor(), 20).accessibilityIdentifier("fading"),
                         clipHorizontallyWithFadeout(OsDeclColor(OsColor::redColor()).frame(200, 30), 100, 40).accessibilityIdentifier("clip") },
            OsDeclHorizontalAlignment::Center, 10) });
    auto host = OsDeclHostingView::create(root, OsRect(0, 0, 300, 100));
    window->addSubview(host);
    window->makeKeyAndVisible();
    host->layoutIfNeeded();
    auto image = OsRenderer::imageOfWindow(*window, 1);
    if (auto folder = getenv("FOLIRA_TEST_PICTURES"))
        (void)image.writePNGToFile(std::string(folder) + "/chrome-fades.png");
    OsDeclDriver d(host->graph(), { 300, 100 });
    auto fading = *d.frame("fading");
    // The band lies exactly under the content, and feathers 20 points out.
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(image, { fading.midX(), fading.midY() }), OsColor::blueColor(), 0.05));
    auto nearFeather = OsTestColorAt(image, { fading.minX() - 3, fading.midY() });
    auto farFeather = OsTestColorAt(image, { fading.minX() - 18, fading.midY() });
    EXPECT_LT(nearFeather.red, farFeather.red) << "opaque next to the content, fading outwards";
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(image, { fading.minX() - 25, fading.midY() }), OsColor::whiteColor(), 0.02));

    auto clip = *d.frame("clip");
    // 200 points of content clipped to the middle 100, the last 40 fading.
    OsFloat maskLeft = clip.midX() - 50;
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(image, { maskLeft + 10, clip.midY() }), OsColor::redColor(), 0.05));
    auto fadingEnd = OsTestColorAt(image, { maskLeft + 95, clip.midY() });
    EXPECT_GT(fadingEnd.green, 0.7) << "almost gone at the trailing end";
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(image, { maskLeft - 10, clip.midY() }), OsColor::whiteColor(), 0.02)) << "nothing outside the mask";
}

TEST(ChromeModifiers, DebugBorderFollowsTheDefaultsSwitch)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    for (bool on : { false, true }) {
        defaults->setBool(on, "kYQTLayoutGuides");
        OsDeclDriver d(OsDeclGraph::create(debugBorder(block("content", 80, 40), OsColor::greenColor())), { 200, 200 });
        EXPECT_EQ(d.find("DebugBorder") != nullptr, on);
        EXPECT_EQ(d.frame("content")->size, OsSize(80, 40)) << "no change of layout";
        if (on)
            EXPECT_EQ(*d.frame("DebugBorder"), *d.frame("content")) << "the outline lies within the content's bounds";
    }
}

TEST(ChromeModifiers, OverlayColourLetsTouchesReachTheContent)
{
    OsVirtualClockScope clock;
    int taps = 0;
    auto root = overlayForegroundColor(OsDeclButton("Next", [&] { ++taps; }).frame(120, 44), OsColor::colorWithWhite(0, 0.3));
    auto window = OsWindow::create(OsRect(0, 0, 200, 100));
    auto host = OsDeclHostingView::create(root, OsRect(0, 0, 200, 100));
    window->addSubview(host);
    window->makeKeyAndVisible();
    host->layoutIfNeeded();
    OsEventDriver(window).tap({ 100, 50 });
    EXPECT_EQ(taps, 1);
}

// The alert look is process-wide: a view that goes while its alert is up
// must give every later alert the system look back.
TEST(ChromeModifiers, AlertLookIsRestoredWhenTheViewGoes)
{
    OsAppearance::removeAll();
    auto style = ChromeStyle::create();
    style->colorScheme = OsDeclColorScheme::Dark;
    auto proxy = OsAppearance::appearanceWhenContainedInInstancesOfClasses<OsView, OsAlertController>();

    applyTintAndInterfaceStyle(true, *style);
    EXPECT_EQ(proxy.tintColor(), OsColor::whiteColor());
    EXPECT_EQ(proxy.overrideUserInterfaceStyle(), OsUserInterfaceStyle::Dark);
    applyTintAndInterfaceStyle(false, *style);
    EXPECT_EQ(proxy.tintColor(), std::nullopt);
    EXPECT_EQ(proxy.overrideUserInterfaceStyle(), OsUserInterfaceStyle::Unspecified);

    style->colorScheme = OsDeclColorScheme::Light;
    auto shown = std::make_shared<bool>(true);
    auto alertUp = std::make_shared<bool>(false);
    AlertHost hostView;
    hostView.style = style;
    hostView.shown = shown;
    hostView.alertUp = alertUp;
    auto graph = OsDeclGraph::create(OsDeclView(std::make_shared<AlertHost const>(hostView)));
    graph->update();
    *alertUp = true;
    graph->setRoot(OsDeclView(std::make_shared<AlertHost const>(hostView)));
    graph->update();
    EXPECT_EQ(proxy.tintColor(), hx_foliraKeyColor());
    EXPECT_EQ(proxy.overrideUserInterfaceStyle(), OsUserInterfaceStyle::Light);

    *shown = false;
    graph->setRoot(OsDeclView(std::make_shared<AlertHost const>(hostView)));
    graph->update();
    EXPECT_EQ(proxy.tintColor(), std::nullopt) << "restored when the view went";
    EXPECT_EQ(proxy.overrideUserInterfaceStyle(), OsUserInterfaceStyle::Unspecified);
    OsAppearance::removeAll();
}

TEST(ChromeModifiers, RotationReachesTheActionWhileTheViewIsShown)
{
    std::vector<OsDeviceOrientation> seen;
    auto graph = OsDeclGraph::create(deviceRotationViewModifier(OsDeclText("Aa"), [&](OsDeviceOrientation o) { seen.push_back(o); }));
    graph->update();
    OsNotificationCenter::defaultCenter()->postNotificationName(OsDeviceOrientationDidChangeNotification, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front(), OsDevice::orientation());
    graph->setRoot(OsDeclEmpty());
    graph->update();
    OsNotificationCenter::defaultCenter()->postNotificationName(OsDeviceOrientationDidChangeNotification, nullptr);
    EXPECT_EQ(seen.size(), 1u) << "the subscription ends with the view";
}

TEST(PressGestureRecognizer, PressedWhileExactlyTheRequiredTouchesAreDown)
{
    OsVirtualClockScope clock;
    auto window = OsWindow::create(OsRect(0, 0, 300, 300));
    auto view = OsView::create(OsRect(0, 0, 300, 300));
    window->addSubview(view);
    window->makeKeyAndVisible();
    std::vector<OsGestureRecognizerState> states;
    auto one = PressGestureRecognizer::create(1, [&](OsGestureRecognizer& r) { states.push_back(r.state()); });
    view->addGestureRecognizer(one);
    OsEventDriver driver(window);

    auto first = driver.touchDown({ 100, 100 });
    driver.touchMove(first, { 110, 100 });
    auto second = driver.touchDown({ 200, 200 });
    // Began on the touch, changed as it moved, cancelled when a second lands.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[0], OsGestureRecognizerState::Began);
    EXPECT_EQ(states[1], OsGestureRecognizerState::Changed);
    EXPECT_EQ(states.back(), OsGestureRecognizerState::Cancelled);
    driver.touchUp(first);
    driver.touchUp(second);

    // Two required: a single touch fails it at once.
    std::vector<OsGestureRecognizerState> pairStates;
    auto two = PressGestureRecognizer::create(2, [&](OsGestureRecognizer& r) { pairStates.push_back(r.state()); });
    view->removeGestureRecognizer(one);
    view->addGestureRecognizer(two);
    auto lone = driver.touchDown({ 100, 100 });
    EXPECT_TRUE(pairStates.empty()) << "no press began";
    EXPECT_EQ(two->state(), OsGestureRecognizerState::Failed);
    driver.touchUp(lone);
}

TEST(SmallChromeViews, PassthroughSeparatorAndUntransformedFrame)
{
    struct Decider : PassthroughViewDelegate {
        bool pass { true };
        bool passThroughViewShouldPassthroughHitAtPoint(PassthroughView&, OsPoint) override { return pass; }
    };
    auto view = PassthroughView::create(OsRect(0, 0, 100, 100));
    EXPECT_TRUE(view->pointInside({ 500, 500 }, nullptr)) << "without a delegate every point is caught";
    auto decider = std::make_shared<Decider>();
    view->setDelegate(decider);
    EXPECT_FALSE(view->pointInside({ 10, 10 }, nullptr));
    decider->pass = false;
    EXPECT_TRUE(view->pointInside({ 10, 10 }, nullptr));
    decider.reset();
    EXPECT_TRUE(view->pointInside({ 10, 10 }, nullptr)) << "a released delegate is none";

    for (OsFloat width : { 120.0, 640.0 }) {
        OsDeclDriver d(OsDeclGraph::create(OsDeclMake<Separator>(OsColor::grayColor()).accessibilityIdentifier("line")), { width, 200 });
        EXPECT_EQ(d.frame("line")->size, OsSize(width, 0.5));
    }

    auto rotated = OsView::create(OsRect(0, 0, 40, 20));
    rotated->setTransform(OsAffineTransform::rotation(0.5));
    setUntransformedFrame(*rotated, { 100, 50, 80, 30 });
    EXPECT_EQ(untransformedFrame(*rotated), OsRect(100, 50, 80, 30));
    EXPECT_EQ(rotated->transform(), OsAffineTransform::rotation(0.5)) << "the rotation is kept";

    auto image = RDFixedSizeImageView::create({ 24, 30 });
    EXPECT_EQ(image->intrinsicContentSize(), OsSize(24, 30));
}

TEST(MenuCommandExtensions, ThemeIdentifiersAndMenuInsertionsKeepOrder)
{
    EXPECT_EQ(intaroThemeID(*OsCommand::create("Night", "", "applyTheme:", OsValue("theme4"))), "theme4");
    EXPECT_EQ(intaroThemeID(*OsCommand::create("Night", "", "applyTheme:")), std::nullopt);
    EXPECT_EQ(intaroThemeID(*OsCommand::create("Night", "", "applyTheme:", OsValue(int64_t(4)))), std::nullopt);
    OsCommandThemeIDProvider provider(OsCommand::create("Night", "", "applyTheme:", OsValue("theme4")));
    EXPECT_EQ(provider.intaroThemeID(), "theme4");

    auto menu = [](std::string id) { return OsMenu::create(id, "", id, 0, {}); };
    auto titles = [](std::shared_ptr<OsMenu> const& m) {
        std::vector<std::string> out;
        for (auto const& child : m->children())
            if (auto sub = std::dynamic_pointer_cast<OsMenu>(child))
                out.push_back(sub->identifier());
        return out;
    };
    OsMenuBuilder builder(OsMenu::create("Main", "", "main", 0, { OsMenu::create("View", "", "view", 0, { menu("X"), menu("Y") }) }));
    insertChildMenusAtStartOfMenuFor(builder, { menu("A"), menu("B"), menu("C") }, "view");
    EXPECT_EQ(titles(builder.menuForIdentifier("view")), (std::vector<std::string> { "A", "B", "C", "X", "Y" }));
    insertChildMenusAtEndOfMenuFor(builder, { menu("P"), menu("Q") }, "view");
    EXPECT_EQ(titles(builder.menuForIdentifier("view")), (std::vector<std::string> { "A", "B", "C", "X", "Y", "P", "Q" }));
    appendChildrenToMenuFor(builder, { menu("R") }, "view");
    EXPECT_EQ(titles(builder.menuForIdentifier("view")).back(), "R");
    appendChildrenToMenuFor(builder, { menu("S") }, "nowhere");
    EXPECT_EQ(titles(builder.root()), std::vector<std::string> { "view" }) << "an unknown menu leaves the builder unchanged";
}

TEST(MenuItemWithAccessory, EqualByWhatItShows)
{
    MenuItemWithAccessory a { "Search Book", AccessoryType::systemImage, "magnifyingglass", [](auto const&) { }, "Search", std::nullopt, std::nullopt };
    auto b = a;
    b.action = {};
    b.accessibilityIdentifier = "Other";
    b.accessibilityLabelOverride = "Find";
    EXPECT_EQ(a, b);
    b.type = AccessoryType::text;
    EXPECT_NE(a, b);
}

namespace ChromeModifiersTestsDetail {

struct LockHandler : OrientationLockHandler {
    std::vector<std::string> calls;
    void unlock() override { calls.push_back("unlock"); }
    void lockToPortrait() override { calls.push_back("lockToPortrait"); }
};

} // namespace ChromeModifiersTestsDetail

TEST(OrientationLockHintButtonView, ShowsTheLockStateAndTogglesIt)
{
    OsVirtualClockScope clock;
    auto handler = std::make_shared<LockHandler>();
    auto model = OrientationLockHintViewModel::create();
    model->orientationLockHandler = handler;
    for (bool dark : { false, true }) {
        for (bool locked : { false, true }) {
            SCOPED_TRACE(testing::Message() << "dark " << dark << " locked " << locked);
            auto style = ChromeStyle::create();
            style->colorScheme = dark ? OsDeclColorScheme::Dark : OsDeclColorScheme::Light;
            style->pageBackgroundColor = dark ? OsColor::blackColor() : OsColor::whiteColor();
            model->isOrientationLocked = locked;
            model->isHintShown = true;
            auto root = OsDeclZStack({ OsDeclColor(style->pageBackgroundColor.value()),
                                         OsDeclMake<OrientationLockHintButtonView>().accessibilityIdentifier("hint") })
                            .environmentObject(style)
                            .environmentObject(model);
            auto window = OsWindow::create(OsRect(0, 0, 200, 200));
            auto host = OsDeclHostingView::create(root, OsRect(0, 0, 200, 200));
            window->addSubview(host);
            window->makeKeyAndVisible();
            host->layoutIfNeeded();
            OsDeclDriver d(host->graph(), { 200, 200 });
            auto frame = *d.frame("hint");
            EXPECT_EQ(frame.size, OsSize(72, 72)) << "a 28-point disc in a 72-point square";
            auto image = OsRenderer::imageOfWindow(*window, 1);
            auto rim = OsTestColorAt(image, { frame.midX() + 12, frame.midY() + 1 });
            if (locked)
                EXPECT_TRUE(OsTestColorsClose(rim, style->orientationLockHintBackgroundColor(), 0.03));
            else
                EXPECT_FALSE(OsTestColorsClose(rim, style->orientationLockHintBackgroundColor(), 0.03));

            handler->calls.clear();
            OsEventDriver(window).tap({ frame.midX() + 15, frame.midY() });
            EXPECT_EQ(handler->calls, std::vector<std::string> { locked ? "unlock" : "lockToPortrait" });
        }
    }
    handler.reset();
    model->toggleOrientationLock(); // the handler is gone: nothing happens
}
