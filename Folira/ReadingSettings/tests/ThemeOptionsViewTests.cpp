// The theme options editor and its option controls, driven as a person
// would: what they show of the view model and what they report.
#include <gtest/gtest.h>

#include "../../../BookEPUB/Themes/tests/ThemesTestSupport.h"

#include "ChromeStyle.h"
#include "OptionControls.h"
#include "OsDeclDriver.h"
#include "OsDeclGraph.h"
#include "OsDeclNodes.h"
#include "OsDeclHostingController.h"
#include "OsAlertController.h"
#include "OsAppearance.h"
#include "OsDevice.h"
#include "OsTestSupport.h"
#include "OsUITestHooks.h"
#include "OsWindow.h"
#include "ThemeOptionsPresenter.h"
#include "ThemeOptionsView.h"
#include "ThemeOptionsViewModel.h"

#include <gtest/gtest.h>

namespace ThemeOptionsViewTestsDetail {

struct RecordingThemeHandler : ThemeOptionsEventHandling {
    std::vector<std::string> calls;
    std::shared_ptr<ThemeOptionsViewModel> model;
    std::shared_ptr<ThemeFontViewModel> selectedWhenTold;
    bool saveFails { false };
    void didTapCancel(std::function<void()> completion) override
    {
        calls.push_back("cancel");
        completion();
    }
    void didTapSave(std::function<void(OsStatus)> completion) override
    {
        calls.push_back("save");
        completion(saveFails ? OsStatus(OsError(OsPlatformError::Cancelled, "disk full")) : OsStatus());
    }
    void didChangeBold(bool on) override { calls.push_back(std::string("bold ") + (on ? "on" : "off")); }
    void didChangeCustomLayout(bool on) override { calls.push_back(std::string("custom ") + (on ? "on" : "off")); }
    void didChangeLineHeight(double v) override { calls.push_back("lineHeight " + ThemeOptionsView::lineHeightText(std::nullopt, v)); }
    void didChangeLetterSpacing(double v) override { calls.push_back("letterSpacing " + ThemeOptionsView::letterSpacingText(std::nullopt, v)); }
    void didChangeWordSpacing(double v) override { calls.push_back("wordSpacing " + ThemeOptionsView::wordSpacingText(std::nullopt, v)); }
    void didChangeJustify(bool on) override { calls.push_back(std::string("justify ") + (on ? "on" : "off")); }
    void didChangeAllowsMultipleColumns(bool on) override { calls.push_back(std::string("columns ") + (on ? "on" : "off")); }
    void didSelectFont(std::shared_ptr<ThemeFontViewModel> const& font) override
    {
        calls.push_back("font " + (font ? font->familyName() : std::string("none")));
        selectedWhenTold = model->selectedFont.value();
    }
    void didCancelFontDownload(std::shared_ptr<ThemeFontViewModel> const&) override { calls.push_back("cancelDownload"); }
    void didTapDownloadFont(std::shared_ptr<ThemeFontViewModel> const&) override { calls.push_back("download"); }
    void didTapReset() override { calls.push_back("reset"); }
    size_t count(std::string const& call) const { return size_t(std::count(calls.begin(), calls.end(), call)); }
};

BookThemeEntity editedTheme()
{
    BookThemeEntity theme;
    theme.identifier = "theme1-user";
    theme.title = "Original";
    theme.backgroundColor = OsColor::whiteColor();
    theme.textColor = OsColor::blackColor();
    theme.fontFamily = "Georgia";
    return theme;
}

struct Editor {
    std::shared_ptr<RecordingThemeHandler> handler = std::make_shared<RecordingThemeHandler>();
    std::shared_ptr<ThemeOptionsViewModel> model;
    std::shared_ptr<ChromeStyle> chrome = ChromeStyle::create();
    int dismissals { 0 };
    std::unique_ptr<OsDeclDriver> driver;
    OsDeclView root;

    explicit Editor(BookThemeEntity theme = editedTheme(), bool withParent = true)
    {
        ThemeOptionsViewModel::Arguments arguments;
        arguments.theme = std::move(theme);
        arguments.sizeCategory = "OsContentSizeCategoryLarge";
        arguments.language = "en";
        arguments.previewText = "Preview text.";
        model = ThemeOptionsViewModel::create(std::move(arguments));
        handler->model = model;
        auto dismiss = std::make_shared<std::function<void()> const>([this] { ++dismissals; });
        root = OsDeclMake<ThemeOptionsView>(*ThemeOptionsView::create(handler, model))
                   .environmentObject(chrome)
                   .environment(ThemeOptionsDismissKey, ThemeOptionsDismissAction(dismiss));
        driver = std::make_unique<OsDeclDriver>(OsDeclGraph::create(root), OsSize { 500, 1200 });
        driver->settle();
    }
    void publish(std::function<void(BookThemeEntity&)> const& change)
    {
        auto theme = model->theme();
        change(theme);
        model->setTheme(theme);
        driver->settle();
    }
};

// Chooses the button of the alert that the controller presents, as a tap would.
bool chooseAlertButton(OsViewController& presenter, std::string const& title)
{
    auto alert = std::dynamic_pointer_cast<OsAlertController>(presenter.presentedViewController());
    if (!alert)
        return false;
    for (auto const& action : alert->actions()) {
        if (action->title() == title)
            return alert->chooseAction(action);
    }
    return false;
}

// The accessibility value the element named by the identifier carries.
std::optional<std::string> accessibilityValueOf(OsDeclDriver& driver, std::string const& identifier)
{
    for (auto* e = driver.find(identifier); e; e = e->parent()) {
        if (auto* a = dynamic_cast<OsDeclAccessibilityNode const*>(&e->node()); a && a->value)
            return a->value;
    }
    return std::nullopt;
}

} // namespace ThemeOptionsViewTestsDetail

using namespace ThemeOptionsViewTestsDetail;

TEST(OptionControls, ArrangementValueWidthsAndChevrons)
{
    using C = OsContentSizeCategory;
    auto compact = OsDeclSizeClass::Compact, regular = OsDeclSizeClass::Regular;
    struct Row {
        std::optional<OsDeclSizeClass> sizeClass;
        C category;
        bool vertical;
    } rows[] = {
        { compact, C::AccessibilityMedium, true },
        { compact, C::AccessibilityExtraExtraExtraLarge, true },
        { compact, C::ExtraExtraExtraLarge, false },
        { regular, C::AccessibilityExtraExtraExtraLarge, false },
        { std::nullopt, C::AccessibilityLarge, false },
        { compact, C(99), false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(int(row.category));
        EXPECT_EQ(optionsStackIsVertical(row.sizeClass, row.category), row.vertical);
    }
    EXPECT_EQ(OptionSlider::valueLabelWidth(C::ExtraLarge), 50);
    EXPECT_EQ(OptionSlider::valueLabelWidth(C::ExtraExtraLarge), 120);
    EXPECT_EQ(OptionSlider::valueLabelWidth(C::AccessibilityMedium), 120);
    EXPECT_EQ(OptionSlider::valueLabelWidth(C(-5)), 50) << "an unknown size counts as large";
    EXPECT_EQ(ThemeDisclosureChevronView::symbolName(ThemeDisclosureChevronView::Direction::forward), "chevron.forward");
    EXPECT_EQ(ThemeDisclosureChevronView::symbolName(ThemeDisclosureChevronView::Direction::down), "chevron.down");
    EXPECT_EQ(OptionToggle::minimumHeight(true), 52);
    EXPECT_EQ(OptionToggle::minimumHeight(false), 48);
    EXPECT_EQ(optionCardColor(OsDeclColorScheme::Light), OsColor::whiteColor());
    EXPECT_EQ(optionCardColor(OsDeclColorScheme::Dark), OsColor::colorWithRGBA(50 / 255.0, 50 / 255.0, 50 / 255.0, 1));
}

TEST(OptionControls, TheSliderReportsEachStepAndKeepsItsOwnPosition)
{
    std::vector<double> reported;
    auto make = [&](double value) {
        OptionSlider slider;
        slider.title = "LINE SPACING";
        slider.imageName = "theme-line-height";
        slider.minimum = 0.8;
        slider.maximum = 2.501;
        slider.step = 0.05;
        slider.value = value;
        slider.changeHandler = [&](double v) { reported.push_back(v); };
        slider.localizedValue = ThemeOptionsView::lineHeightText(std::nullopt, value);
        return OsDeclMake<OptionSlider>(std::move(slider)).id("slider");
    };
    auto graph = OsDeclGraph::create(make(1.2));
    OsDeclDriver driver(graph, { 400, 200 });
    driver.settle();
    EXPECT_TRUE(reported.empty()) << "showing reports nothing";
    for (double v : { 1.25, 1.3, 1.35 })
        EXPECT_TRUE(driver.drag("LINE SPACING", v));
    ASSERT_EQ(reported.size(), 3u) << "one call per new value";
    EXPECT_NEAR(reported.back(), 1.35, 1e-9);
    EXPECT_TRUE(driver.drag("LINE SPACING", 1.35));
    EXPECT_EQ(reported.size(), 3u) << "the same value again is no change";

    // A new value from the caller leaves the slider where the person put it.
    graph->setRoot(make(2.0));
    driver.settle();
    EXPECT_NE(driver.dump().find("1.35"), std::string::npos) << driver.dump();
}

TEST(ThemeOptionsView, ValueTextsFadesAndHeaderScheme)
{
    EXPECT_EQ(ThemeOptionsView::wordSpacingText(std::nullopt, -0.057), "-5%") << "truncated";
    EXPECT_EQ(ThemeOptionsView::letterSpacingText(std::nullopt, -0.057), "-6%") << "rounded";
    EXPECT_EQ(ThemeOptionsView::lineHeightText(std::nullopt, 1.2), "1.20");
    EXPECT_EQ(ThemeOptionsView::wordSpacingText(std::nullopt, 0.29000000000000004 - 1e-12), "29%") << "a stepped value a hair under its step";
    EXPECT_EQ(ThemeOptionsView::lineHeightText(std::string("1,20"), 1.2), "1,20") << "the localised text wins";

    using F = ThemeOptionsView::PreviewFade;
    EXPECT_EQ(ThemeOptionsView::previewFade(false, true), F::bottom);
    EXPECT_EQ(ThemeOptionsView::previewFade(true, true), F::left) << "a right-to-left vertical book stays visible on the right";
    EXPECT_EQ(ThemeOptionsView::previewFade(true, false), F::right);
    EXPECT_EQ(ThemeOptionsView::previewHeight(OsDeclSizeClass::Compact), 140);
    EXPECT_EQ(ThemeOptionsView::previewHeight(OsDeclSizeClass::Regular), 200);
    EXPECT_EQ(ThemeOptionsView::previewHeight(std::nullopt), 200);
    EXPECT_EQ(ThemeOptionsView::previewSizeCategory("OsContentSizeCategoryExtraLarge"), OsContentSizeCategory::ExtraLarge);
    EXPECT_EQ(ThemeOptionsView::previewSizeCategory("OsContentSizeCategoryExpandedFontSize2"), OsContentSizeCategory::Medium);

    auto theme = editedTheme();
    theme.backgroundColor = OsColor::colorWithWhite(0.1);
    EXPECT_EQ(ThemeOptionsView::headerColorScheme(theme), OsDeclColorScheme::Dark);
    theme.backgroundColor = OsColor::colorWithWhite(0.95);
    EXPECT_EQ(ThemeOptionsView::headerColorScheme(theme), OsDeclColorScheme::Light);
    struct Tint {
        BookThemeBackgroundType type;
        bool dark;
        bool tinted;
    } tints[] = {
        { BookThemeBackgroundType::original, true, true },
        { BookThemeBackgroundType::quiet, true, true },
        { BookThemeBackgroundType::bold, true, true },
        { BookThemeBackgroundType::paper, true, false },
        { BookThemeBackgroundType::calm, true, false },
        { BookThemeBackgroundType::focus, true, false },
        { BookThemeBackgroundType::unknown, true, false },
        { BookThemeBackgroundType::original, false, false },
    };
    for (auto const& row : tints) {
        SCOPED_TRACE(int(row.type));
        theme.backgroundThemeType = row.type;
        theme.isDarkMode = row.dark;
        EXPECT_EQ(ThemeOptionsView::hasBandTint(theme), row.tinted);
    }
}

TEST(ThemeOptionsView, EveryChangeGoesToTheEventHandlerAndShowsWhenPublished)
{
    Editor editor;
    auto& driver = *editor.driver;
    auto& calls = editor.handler->calls;
    EXPECT_TRUE(driver.find("Original Options") || driver.find("%@ Options") || driver.dump().find("Options") != std::string::npos);

    // The layout section shows only the switch until a custom layout is published.
    EXPECT_FALSE(driver.find("Slider Card"));
    EXPECT_TRUE(driver.toggle("Customize"));
    EXPECT_EQ(editor.handler->count("custom on"), 1u);
    EXPECT_FALSE(driver.find("Slider Card")) << "nothing more until the view model publishes";
    editor.publish([](BookThemeEntity& t) {
        t.hasCustomLayout = true;
        t.lineHeight = 1.2;
    });
    ASSERT_TRUE(driver.find("Slider Card"));
    EXPECT_TRUE(driver.find("LINE SPACING"));
    EXPECT_FALSE(driver.find("CHARACTER SPACING")) << "an absent value has no slider";
    EXPECT_FALSE(driver.find("WORD SPACING"));
    EXPECT_NE(driver.dump().find("1.20"), std::string::npos);
    EXPECT_TRUE(driver.drag("LINE SPACING", 1.5));
    EXPECT_EQ(editor.handler->count("lineHeight 1.50"), 1u);
    editor.publish([](BookThemeEntity& t) {
        t.letterSpacing = -0.057;
        t.wordSpacing = -0.057;
    });
    EXPECT_TRUE(driver.drag("WORD SPACING", 0.03));
    EXPECT_EQ(editor.handler->count("wordSpacing 3%"), 1u);
    EXPECT_NE(driver.dump().find("-6%"), std::string::npos) << "character spacing rounded";
    EXPECT_NE(driver.dump().find("-5%"), std::string::npos) << "word spacing truncated";

    // Justification reads an absent value as off; columns are offered on a tablet only.
    EXPECT_TRUE(driver.toggle("Full Justification"));
    EXPECT_EQ(editor.handler->count("justify on"), 1u);
    EXPECT_EQ(driver.find("Allow Multiple Columns") != nullptr, !OsDevice::isPhone());

    // Bold text, by the switch and by its accessibility action.
    EXPECT_TRUE(driver.toggle("Bold Text"));
    EXPECT_EQ(editor.handler->count("bold on"), 1u);
    EXPECT_TRUE(driver.performAccessibilityAction("Bold Text", "activate"));
    EXPECT_EQ(editor.handler->count("bold on"), 2u) << "the negation of the theme's value, which is still off";

    // The font row opens the list; a choice is in the model before the handler hears of it.
    calls.clear();
    auto fontRow = driver.find("Font Row");
    ASSERT_TRUE(fontRow);
    EXPECT_NE(driver.dump().find("Font, Original"), std::string::npos) << driver.dump();
    EXPECT_FALSE(driver.find("Font List"));
    EXPECT_EQ(accessibilityValueOf(driver, "Font Row"), "Collapsed");
    editor.model->setFonts({ ThemeFontViewModel::create(std::make_shared<ThemesTestFont>("Charter", "Charter")) });
    EXPECT_TRUE(driver.tap("Font Row"));
    ASSERT_TRUE(driver.find("Font List"));
    EXPECT_TRUE(driver.find("chevron.down"));
    EXPECT_EQ(accessibilityValueOf(driver, "Font Row"), "Expanded");
    EXPECT_TRUE(driver.tap("Font Charter"));
    ASSERT_EQ(calls, std::vector<std::string> { "font Charter" });
    ASSERT_TRUE(editor.handler->selectedWhenTold);
    EXPECT_EQ(editor.handler->selectedWhenTold->familyName(), "Charter");
}

TEST(ThemeOptionsView, CancelDoneResetAndTheBusyLayer)
{
    auto theme = editedTheme();
    theme.parentIdentifier.reset();
    Editor plain(theme);
    EXPECT_FALSE(plain.driver->tap("Reset Theme")) << "a theme with no parent has nothing to reset to";

    Editor editor;
    auto& driver = *editor.driver;
    EXPECT_TRUE(driver.tap("Cancel"));
    EXPECT_EQ(editor.dismissals, 1);
    EXPECT_TRUE(driver.tap("Done"));
    EXPECT_EQ(editor.dismissals, 2);
    editor.handler->saveFails = true;
    EXPECT_TRUE(driver.tap("Done"));
    EXPECT_EQ(editor.dismissals, 2) << "a failed save keeps the editor open";

    editor.model->isResetting = true;
    driver.settle();
    EXPECT_TRUE(driver.find("Resetting"));
    editor.model->isResetting = false;
    driver.settle();
    EXPECT_FALSE(driver.find("Resetting"));
}

TEST(ThemeOptionsView, ResetAsksFirstAndTintsTheAlertWhileItShows)
{
    auto theme = editedTheme();
    theme.parentIdentifier = "theme1";
    Editor editor(theme);
    editor.chrome->colorScheme = OsDeclColorScheme::Dark;
    auto controller = OsDeclHostingController::create(editor.root);
    auto window = OsWindow::create(OsRect(0, 0, 500, 1200));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    controller->view()->layoutIfNeeded();
    auto alertShown = [&] {
        controller->view()->layoutIfNeeded();
        return OsUITestHooks::dumpKeyWindow().find("Reset theme options") != std::string::npos;
    };
    ASSERT_TRUE(OsUITestHooks::tap("Reset Theme").hasValue());
    ASSERT_EVENTUALLY(alertShown());
    auto proxy = OsAppearance::appearanceWhenContainedInInstancesOfClasses<OsView, OsAlertController>();
    EXPECT_EQ(proxy.tintColor(), editor.chrome->accentColor());
    EXPECT_EQ(proxy.overrideUserInterfaceStyle(), OsUserInterfaceStyle::Dark);
    ASSERT_TRUE(chooseAlertButton(*controller, "Cancel"));
    ASSERT_EVENTUALLY(!controller->presentedViewController());
    EXPECT_EQ(editor.handler->count("reset"), 0u);

    ASSERT_TRUE(OsUITestHooks::tap("Reset Theme").hasValue());
    ASSERT_EVENTUALLY(alertShown());
    ASSERT_TRUE(chooseAlertButton(*controller, "Reset"));
    ASSERT_EVENTUALLY(!controller->presentedViewController());
    EXPECT_EQ(editor.handler->count("reset"), 1u);
    controller->view()->layoutIfNeeded();
    EXPECT_EQ(proxy.tintColor(), std::nullopt) << "the system look is back once the alert goes";
    EXPECT_EQ(proxy.overrideUserInterfaceStyle(), OsUserInterfaceStyle::Unspecified);
}
