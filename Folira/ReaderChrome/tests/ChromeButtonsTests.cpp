#include "AccessibilityModifiers.h"
#include "ChromeMaterial.h"
#include "ChromeStyle.h"
#include "DebugOptions.h"
#include "EnabledStateProvider.h"
#include "IconButtonStyle.h"
#include "MenuItemButtonView.h"
#include "OsAccessibilitySettings.h"
#include "OsDeclDriver.h"
#include "OsDeclHostingController.h"
#include "OsDeclNodes.h"
#include "OsEventDriver.h"
#include "OsPinchGestureRecognizer.h"
#include "OsRenderer.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsWindow.h"
#include "TapActionView.h"
#include "ToolbarStyleButton.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ChromeButtonsTestsDetail {

// Pictures go where FOLIRA_TEST_PICTURES points (for a person to look at),
// else into the test's own device folder.
std::string picturePath(std::string const& name)
{
    char const* folder = getenv("FOLIRA_TEST_PICTURES");
    std::filesystem::path base = folder ? folder : getenv("FOLIRA_HOME");
    std::filesystem::create_directories(base);
    return (base / name).string();
}

class Listener : public TapActionViewListener {
public:
    std::unordered_set<std::shared_ptr<RDTapActionView>>& tapActionViews() override { return views; }
    std::unordered_set<std::shared_ptr<RDTapActionView>> views;
};

// A page of the theme's colour with lines of text, so that materials have
// something to blur.
OsDeclView pageBehind(OsColor page, OsColor text)
{
    OsDeclViews lines;
    for (int i = 0; i < 8; ++i)
        lines.push_back(OsDeclText("It was the best of times, it was the worst of times, it was").foregroundColor(text).lineLimit(1));
    return OsDeclZStack({ OsDeclColor(page), OsDeclVStack(std::move(lines), OsDeclHorizontalAlignment::Leading, 4) });
}

struct Hosted {
    std::shared_ptr<OsWindow> window;
    std::shared_ptr<OsDeclHostingView> host;
    OsImage picture() { return OsRenderer::imageOfWindow(*window, 1); }
};

Hosted host(OsDeclView root, OsSize size)
{
    Hosted h;
    h.window = OsWindow::create(OsRect({ 0, 0 }, size));
    h.host = OsDeclHostingView::create(root, OsRect({ 0, 0 }, size));
    h.window->addSubview(h.host);
    h.window->makeKeyAndVisible();
    h.host->layoutIfNeeded();
    return h;
}

std::shared_ptr<ChromeStyle> styleFor(bool dark)
{
    auto style = ChromeStyle::create();
    style->colorScheme = dark ? OsDeclColorScheme::Dark : OsDeclColorScheme::Light;
    style->pageBackgroundColor = dark ? colorWithRGBAHex(0x121212FF) : colorWithRGBAHex(0xFBF8F0FF);
    style->pageTextColor = dark ? colorWithRGBAHex(0xD8D8D8FF) : colorWithRGBAHex(0x202020FF);
    style->secondaryButtonFillColor = dark ? OsColor::colorWithWhite(0.25, 0.5) : OsColor::colorWithWhite(0.92, 0.5);
    style->themeSecondaryLabel = dark ? OsColor::colorWithWhite(0.75) : OsColor::colorWithWhite(0.35);
    return style;
}

OsDeclView iconTile(std::shared_ptr<ChromeStyle> const& style, std::string symbol, bool pressed, bool on = false)
{
    MenuItemButtonView tile;
    tile.content = OsDeclMake<SymbolImageView>(symbol, OsDeclFont::style(OsDeclTextStyle::Body).bold()).foregroundColor(style->labelColor());
    tile.width = 64;
    tile.height = 48;
    tile.isPressed = pressed;
    tile.isOn = on;
    return OsDeclView(std::make_shared<MenuItemButtonView const>(std::move(tile)));
}

OsDeclView closeButton(bool faded, std::function<void()> action, std::shared_ptr<TapActionViewListener> listener = nullptr)
{
    CloseButton button;
    button.faded = faded;
    button.action = std::move(action);
    button.tapActionViewListener = std::move(listener);
    return OsDeclView(std::make_shared<CloseButton const>(std::move(button)));
}

double luminance(OsColor const& c) { return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue; }

} // namespace ChromeButtonsTestsDetail

using namespace ChromeButtonsTestsDetail;

TEST(ToolbarStyleButton, HoverLightsThePlateByStyleAndState)
{
    OsVirtualClockScope clock;
    for (auto style : { OsUserInterfaceStyle::Light, OsUserInterfaceStyle::Dark }) {
        bool light = style == OsUserInterfaceStyle::Light;
        SCOPED_TRACE(light ? "light" : "dark");
        auto window = OsWindow::create(OsRect(0, 0, 300, 200));
        window->setOverrideUserInterfaceStyle(style);
        auto button = ToolbarStyleButton::create(OsRect(100, 80, 120, 44));
        window->addSubview(button);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        EXPECT_EQ(button->highlightView()->frame(), button->bounds());
        OsEventDriver driver(window);
        double white = light ? 0 : 1;

        driver.hover({ 150, 100 });
        EXPECT_TRUE(button->isHovering());
        EXPECT_EQ(button->highlightView()->backgroundColor(), OsColor::colorWithWhite(white, 0.05));
        driver.hoverExit();
        EXPECT_FALSE(button->isHovering());
        EXPECT_EQ(button->highlightView()->backgroundColor(), OsColor::clearColor());

        // Selection shows at the next hover change, on top of the hover.
        button->setSelected(true);
        EXPECT_EQ(button->highlightView()->backgroundColor(), OsColor::clearColor());
        driver.hover({ 150, 100 });
        EXPECT_EQ(button->highlightView()->backgroundColor(), OsColor::colorWithWhite(white, 0.10));
        driver.hoverExit();
        button->setSelected(false);

        // Hovered and pressed: 0.10, or 0.20 with reduced transparency.
        for (bool reduced : { false, true }) {
            OsAccessibilitySettings::setReduceTransparencyEnabledForTesting(reduced);
            button->setHighlighted(true);
            driver.hover({ 150, 100 });
            EXPECT_NEAR(button->highlightView()->backgroundColor()->alpha, reduced ? 0.20 : 0.10, 1e-9);
            driver.hoverExit();
            button->setHighlighted(false);
        }
        OsAccessibilitySettings::setReduceTransparencyEnabledForTesting(false);
        // The plate follows hover changes only: the pointer passing once clears it.
        driver.hover({ 150, 100 });
        driver.hoverExit();
        EXPECT_EQ(button->highlightView()->backgroundColor(), OsColor::clearColor());

        // A touch without a pointer leaves the plate clear.
        driver.tap({ 150, 100 });
        EXPECT_EQ(button->highlightView()->backgroundColor(), OsColor::clearColor());
    }
}

TEST(ToolbarStyleButton, IgnoresPossibleAndFailedHoverStatesAndIsAnElementWhileShown)
{
    auto button = ToolbarStyleButton::create(OsRect(0, 0, 40, 40));
    button->setIsHovering(true);
    auto probe = OsHoverGestureRecognizer::create();
    button->didHover(*probe); // possible
    EXPECT_TRUE(button->isHovering());

    EXPECT_TRUE(button->isAccessibilityElement());
    button->setHidden(true);
    EXPECT_FALSE(button->isAccessibilityElement());
    button->setIsAccessibilityElement(true);
    EXPECT_FALSE(button->isAccessibilityElement()) << "the flag follows visibility only";
    button->setHidden(false);
    EXPECT_TRUE(button->isAccessibilityElement());

    auto volume = ToolbarStyleVolumeButton::create(OsRect(0, 0, 40, 40));
    volume->setIsHovering(true);
    EXPECT_EQ(volume->tintColor(), OsColor::secondaryLabelColor());
    volume->setIsHovering(false);
    EXPECT_EQ(volume->tintColor(), OsColor::tertiaryLabelColor());
}

TEST(MenuItemButtonView, PressScalesAndAnimationsFollowReduceMotion)
{
    EXPECT_EQ(MenuItemButtonView::scale(false, false), 0.99);
    EXPECT_EQ(MenuItemButtonView::scale(true, false), 0.96);
    EXPECT_EQ(MenuItemButtonView::scale(true, true), 1.0) << "reduce motion keeps the pressed tile full size";
    EXPECT_EQ(MenuItemButtonView::scale(false, true), 0.99);
    EXPECT_EQ(MenuItemButtonView::pressAnimation(true).curve, OsDeclAnimation::Curve::EaseInOut);
    EXPECT_EQ(MenuItemButtonView::pressAnimation(true).duration, 0.15);
    EXPECT_EQ(MenuItemButtonView::pressAnimation(false).curve, OsDeclAnimation::Curve::Spring);
    EXPECT_EQ(RowFadeCascadeAnimation::animation(0).delay, 0);
    EXPECT_NEAR(RowFadeCascadeAnimation::animation(4).delay, 0.2, 1e-12);
    EXPECT_NEAR(RowFadeCascadeAnimation::animation(10).delay, 0.5, 1e-12);
}

// The chrome's buttons in the light and the dark chrome, as a person sees
// them: the pictures are written for looking at, and probed here.
TEST(ChromeButtons, LooksInLightAndDarkChrome)
{
    DebugOptions::setFullyFadeChrome(false);
    for (bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto style = styleFor(dark);
        auto row = OsDeclHStack({ iconTile(style, "bookmark", false).accessibilityIdentifier("rest"),
                                    iconTile(style, "bookmark", true).accessibilityIdentifier("pressed"),
                                    iconTile(style, "textformat", false, true).accessibilityIdentifier("on"),
                                    closeButton(false, [] { }).accessibilityIdentifier("close"),
                                    closeButton(true, [] { }).accessibilityIdentifier("faded") },
            OsDeclVerticalAlignment::Center, 24);
        auto root = OsDeclZStack({ pageBehind(style->pageBackgroundColor.value(), style->pageTextColor.value()), row })
                        .environmentObject(style)
                        .environment(OsDeclEnvColorScheme, dark ? OsDeclColorScheme::Dark : OsDeclColorScheme::Light);
        auto h = host(root, { 480, 160 });
        auto image = h.picture();
        ASSERT_TRUE(image.writePNGToFile(picturePath(dark ? "chrome-buttons-dark.png" : "chrome-buttons-light.png")));

        OsDeclDriver driver(h.host->graph(), { 480, 160 });
        auto rest = *driver.frame("rest");
        auto pressed = *driver.frame("pressed");
        auto close = *driver.frame("close");
        auto faded = *driver.frame("faded");
        // The glyph of the resting tile is drawn in the label colour; pressed,
        // it drops to a quarter opacity, so it stands out less from its tile.
        auto glyphContrast = [&](OsRect tile) {
            double tileLuminance = luminance(OsTestColorAt(image, { tile.minX() + 6, tile.midY() }));
            double most = 0;
            for (OsFloat y = tile.midY() - 8; y < tile.midY() + 8; y += 1)
                for (OsFloat x = tile.midX() - 8; x < tile.midX() + 8; x += 1)
                    most = std::max(most, std::abs(luminance(OsTestColorAt(image, { x, y })) - tileLuminance));
            return most;
        };
        EXPECT_GT(glyphContrast(rest), 0.3);
        EXPECT_LT(glyphContrast(pressed), glyphContrast(rest) * 0.5);
        EXPECT_TRUE(OsTestRegionHasText(image, close)) << "the close glyph shows";
        // Faded without the full-fade switch: only the glyph goes, so the
        // centre looks like the rest of the circle.
        auto contrast = [&](OsRect f) {
            return std::abs(luminance(OsTestColorAt(image, { f.midX(), f.midY() })) - luminance(OsTestColorAt(image, { f.midX() + 9, f.midY() + 5 })));
        };
        EXPECT_GT(contrast(close), contrast(faded) + 0.1);
    }
}

TEST(CloseButton, FadedKeepsItsTapZoneAndAccessibility)
{
    OsVirtualClockScope clock;
    auto style = styleFor(false);
    auto listener = std::make_shared<Listener>();
    int closes = 0;
    for (bool fullFade : { true, false }) {
        SCOPED_TRACE(fullFade);
        DebugOptions::setFullyFadeChrome(fullFade);
        auto root = OsDeclZStack({ OsDeclColor(style->pageBackgroundColor.value()), closeButton(true, [&] { ++closes; }, listener).accessibilityIdentifier("close") })
                        .environmentObject(style);
        auto h = host(root, { 200, 200 });
        EXPECT_EQ(listener->views.size(), 1u) << "the tap zone registers while shown";
        OsDeclDriver driver(h.host->graph(), { 200, 200 });
        auto frame = *driver.frame("close");
        auto image = h.picture();
        auto centre = OsTestColorAt(image, { frame.midX(), frame.midY() });
        if (fullFade)
            EXPECT_TRUE(OsTestColorsClose(centre, style->pageBackgroundColor.value(), 0.02)) << "the circle is practically invisible";
        else
            EXPECT_FALSE(OsTestColorsClose(centre, style->pageBackgroundColor.value(), 0.02)) << "the material circle stays";

        // A tap just outside the 28-point circle, inside the 44-point zone.
        OsEventDriver events(h.window);
        int before = closes;
        events.tap({ frame.midX() + 18, frame.midY() });
        EXPECT_EQ(closes, before + 1);
        // The screen reader's default action runs the same action.
        EXPECT_TRUE(driver.performAccessibilityAction("Close", "default"));
        EXPECT_EQ(closes, before + 2);
        h.host->setRootView(OsDeclEmpty());
        h.host->layoutIfNeeded();
        EXPECT_TRUE(listener->views.empty()) << "and leaves the listener when it goes";
    }
    DebugOptions::setFullyFadeChrome(true);
}

TEST(AccessibilityModifiers, AttachOnlyWhatIsThere)
{
    // The views are kept: their nodes live as long as they do.
    std::vector<OsDeclView> kept;
    auto node = [&kept](OsDeclView v) {
        kept.push_back(v);
        return dynamic_cast<OsDeclAccessibilityNode const*>(kept.back().node().get());
    };
    auto base = OsDeclText("Row");

    auto labelled = node(accessibilityOptionalLabel(base, std::string()));
    ASSERT_TRUE(labelled);
    EXPECT_EQ(labelled->label, std::string()) << "an empty label is present and applied";
    EXPECT_FALSE(node(accessibilityOptionalLabel(base, std::nullopt))->label);
    EXPECT_EQ(node(accessibilityOptionalValue(base, "12 of 200"))->value, std::string("12 of 200"));
    EXPECT_FALSE(node(accessibilityOptionalHint(base, std::nullopt))->hint);
    EXPECT_FALSE(node(accessibilityConditionalHint(base, false, "Double tap"))->hint);
    EXPECT_EQ(node(accessibilityConditionalHint(base, true, "Double tap"))->hint, std::string("Double tap"));

    auto selected = base.accessibilityAddTraits({ "selected", "button" });
    auto cleared = node(accessibilityConditionallySelected(selected, false));
    EXPECT_EQ(cleared->traits, std::vector<std::string> { "button" }) << "the content's own selected trait is removed";
    auto marked = node(accessibilityConditionallySelected(base, true));
    EXPECT_EQ(marked->traits, std::vector<std::string> { "selected" });

    bool offering = false;
    int runs = 0;
    auto action = [&] { return accessibilityConditionalAction(base, [&] { return offering; }, "Next Chapter", [&] { ++runs; }); };
    EXPECT_TRUE(node(action())->actions.empty());
    offering = true;
    auto offered = node(action());
    ASSERT_EQ(offered->actions.size(), 1u) << "offered at the next rebuild";
    EXPECT_EQ(offered->actions.front().first, "Next Chapter");
    offered->actions.front().second();
    EXPECT_EQ(runs, 1);

    EXPECT_EQ(node(accessibilityShowsCloseButtonLCV(base))->largeContentTitle, std::string("Close")) << "untranslated, the key itself";
}

TEST(EnabledStateProvider, PublishesTheCurrentValueAndEveryWrite)
{
    EnabledStateProvider provider(true);
    std::vector<bool> seen;
    auto token = provider.enabledStatePublisher().sink([&](bool v) { seen.push_back(v); });
    EXPECT_EQ(seen, std::vector<bool> { true });
    provider.setEnabledState(true);
    provider.setEnabledState(false);
    EXPECT_EQ(seen, (std::vector<bool> { true, true, false })) << "an equal write is published again";
    EXPECT_FALSE(provider.enabledState());
}

TEST(SkipButtonSymbolName, NumberedWhereThePlatformHasIt)
{
    using D = AudiobookLocationMovement::Direction;
    EXPECT_EQ(skipButtonSymbolName(std::nullopt, 15), std::nullopt);
    EXPECT_EQ(skipButtonSymbolName(D::backward, 15), "gobackward.15");
    EXPECT_EQ(skipButtonSymbolName(D::forward, 30), "goforward.30");
    EXPECT_EQ(skipButtonSymbolName(D::forward, 12345), "goforward.plus");
    EXPECT_EQ(skipButtonSymbolName(D::backward, 12345), "gobackward.minus");
    size_t asked = skipButtonSymbolLookupCountForTesting();
    EXPECT_EQ(skipButtonSymbolName(D::backward, 15), "gobackward.15");
    EXPECT_EQ(skipButtonSymbolLookupCountForTesting(), asked) << "the second call answers from the cache";
}
