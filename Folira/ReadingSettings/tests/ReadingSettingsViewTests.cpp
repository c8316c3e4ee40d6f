// The "Themes & Settings" sheet driven as a person would: what it shows of
// the view model and what it reports to the event handler.
#include <gtest/gtest.h>

#include "../../../BookEPUB/Themes/tests/ThemesTestSupport.h"

#include "ChromeStyle.h"
#include "DarkModeOptionsButton.h"
#include "OrientationLockHintViewModel.h"
#include "OsDeclDriver.h"
#include "OsDeclGraph.h"
#include "OsDeclHostingController.h"
#include "OsDeclNodes.h"
#include "HXAccessibilityFlags.h"
#include "OsUITestHooks.h"
#include "OsWindow.h"
#include "OsRenderer.h"
#include "OsScreenDriver.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include <filesystem>
#include "REActionMenuState.h"
#include "RDImageColorAnalyzer.h"
#include "ReadingSettingsLayout.h"
#include "ReadingSettingsPresenter.h"
#include "ReadingSettingsView.h"
#include "ReadingSettingsViewModel.h"
#include "TextFormatSizeLabel.h"
#include "ThemeAppearanceManager.h"
#include "ThemeOptionsPresenter.h"
#include "ThemeOptionsViewModel.h"

#include <gtest/gtest.h>

using namespace ReadingSettingsLayout;

namespace ReadingSettingsViewTestsDetail {

struct RecordingHandler : ReadingSettingsEventHandling {
    std::vector<std::string> calls;
    bool unsaved { false };
    void reloadThemes() override { calls.push_back("reloadThemes"); }
    void themeOptionsDidDismiss(bool refresh) override { calls.push_back(std::string("optionsClosed ") + (refresh ? "refetch" : "keep")); }
    void didSelectLayoutMode(BEBookLayoutMode mode) override { calls.push_back("layout " + std::to_string(int(mode))); }
    void didSelectTheme(std::shared_ptr<BookThemeViewModel> const& theme) override { calls.push_back("theme " + theme->title()); }
    void didSelectPageTurnStyle(PageTurnStyle style) override { calls.push_back("pageTurn " + std::to_string(int(style))); }
    void resetTheme(std::shared_ptr<BookThemeViewModel> const& theme) override { calls.push_back("reset " + theme->title()); }
    // A real editor module for the card, over test services.
    std::shared_ptr<ThemeOptionsModuleFactory> editTheme(std::shared_ptr<BookThemeViewModel> const& card) override
    {
        calls.push_back("edit " + card->title());
        ThemeOptionsViewModel::Arguments arguments;
        arguments.theme = card->theme();
        arguments.styleManager = styleManager;
        arguments.sizeCategory = "OsContentSizeCategoryLarge";
        arguments.language = "en";
        arguments.previewText = "Preview text.";
        return ThemeOptionsModuleFactory::create(std::make_shared<ThemesTestBookProvider>(), database, styleManager,
            std::make_shared<ThemesTestEnvironment>(), std::make_shared<RelativeLuminanceAnalyzer>(), ThemeOptionsViewModel::create(arguments));
    }
    std::shared_ptr<BookThemeDatabaseManager> database = makeThemesTestDatabase();
    std::shared_ptr<ThemesTestStyleManager> styleManager = std::make_shared<ThemesTestStyleManager>();
    void increaseContentSize() override { calls.push_back("increase"); }
    void decreaseContentSize() override { calls.push_back("decrease"); }
    void resetContentSize() override { calls.push_back("resetSize"); }
    bool hasUnsavedThemeChanges() const override { return unsaved; }
    void cancelThemeEditing() override
    {
        calls.push_back("discard");
        unsaved = false;
    }
    bool called(std::string const& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// A theme with its stored record, as the module makes its cards.
std::shared_ptr<BookThemeViewModel> themeNamed(std::string identifier, OsColor background)
{
    BookThemeMutableEntity::Values values;
    values.identifier = identifier;
    values.title = identifier;
    values.backgroundColorLight = values.backgroundColorDark = background;
    values.textColorLight = values.textColorDark = RDImageColorAnalyzer::isDarkColor(background) ? OsColor::whiteColor() : OsColor::blackColor();
    values.linkColorLight = values.linkColorDark = OsColor::systemBlueColor();
    BookThemeEntity theme(BookThemeMutableEntity::create(values), RelativeLuminanceAnalyzer());
    theme.title = identifier;
    return BookThemeViewModel::create(theme, nullptr, identifier + " theme");
}

struct SettingsSheet {
    std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
    std::shared_ptr<ReadingSettingsViewModel> model = ReadingSettingsViewModel::create("en", "large", BEBookLayoutMode::paged);
    std::shared_ptr<ChromeStyle> chrome = ChromeStyle::create();
    std::shared_ptr<OrientationLockHintViewModel> lockHint = OrientationLockHintViewModel::create();
    std::shared_ptr<ThemeAppearanceManager> appearance = ThemeAppearanceManager::create();
    int dismissed { 0 };
    std::shared_ptr<REActionMenuState> actionMenu = REActionMenuState::create(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::unique_ptr<OsDeclDriver> driver;
    OsDeclView root;

    explicit SettingsSheet(std::optional<OsDeclSizeClass> horizontal = OsDeclSizeClass::Regular, OsSize size = { 600, 700 })
    {
        model->themes.set({ themeNamed("Original", OsColor::whiteColor()), themeNamed("Quiet", OsColor::grayColor()),
            themeNamed("Bold", OsColor::blackColor()) });
        model->currentTheme.set(model->themes.value()[0]);
        model->canIncreaseContentSize.set(true);
        model->canDecreaseContentSize.set(false);
        model->showContentSizeIndicators.set(true);
        model->numberOfContentSizeIndicators.set(7);
        model->contentSizeIndicatorIndex.set(0);
        ReadingSettingsView view;
        view.eventHandler = handler;
        view.viewModel = model;
        view.dismiss = [this] { ++dismissed; };
        view.appearanceManager = appearance;
        auto root = OsDeclMake<ReadingSettingsView>(std::move(view))
                        .environmentObject(chrome)
                        .environmentObject(lockHint)
                        .environmentObject(actionMenu)
                        .environment(OsDeclEnvHorizontalSizeClass, horizontal);
        this->root = root;
        driver = std::make_unique<OsDeclDriver>(OsDeclGraph::create(root), size);
        driver->settle();
    }
};

// Presses a button of the sheet's alert as the hosting view would: the alert
// closes, then the button acts.
bool pressAlertButton(OsDeclDriver& driver, std::string const& alertTitle, std::string const& button)
{
    bool pressed = false;
    driver.graph().root()->forEach([&](OsDeclElement& element) {
        auto* node = dynamic_cast<OsDeclPresentationNode const*>(&element.node());
        if (pressed || !node || node->title != alertTitle || !node->isPresented || !node->isPresented.value())
            return;
        for (auto const& candidate : node->buttons) {
            if (candidate.title == button) {
                node->isPresented.set(false);
                if (candidate.action)
                    candidate.action();
                pressed = true;
                return;
            }
        }
    });
    driver.settle();
    return pressed;
}

bool alertShown(OsDeclDriver& driver, std::string const& alertTitle)
{
    bool shown = false;
    driver.graph().root()->forEach([&](OsDeclElement& element) {
        auto* node = dynamic_cast<OsDeclPresentationNode const*>(&element.node());
        if (node && node->title == alertTitle && node->isPresented && node->isPresented.value())
            shown = true;
    });
    return shown;
}

void runMainQueue(OsDeclDriver& driver)
{
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    driver.settle();
}

} // namespace ReadingSettingsViewTestsDetail

using namespace ReadingSettingsViewTestsDetail;

TEST(ReadingSettingsLayout, ColumnsWidthsSpacingAndTargets)
{
    using O = OsDeviceOrientation;
    auto phone = OsUserInterfaceIdiom::Phone, pad = OsUserInterfaceIdiom::Pad;
    auto compact = OsDeclSizeClass::Compact, regular = OsDeclSizeClass::Regular;
    struct Row {
        char const* name;
        OsUserInterfaceIdiom idiom;
        bool locked;
        std::optional<OsDeclSizeClass> horizontal, vertical;
        O orientation, previous;
        bool wide;
    } rows[] = {
        { "phone portrait", phone, false, compact, regular, O::Portrait, O::Portrait, false },
        { "phone landscape", phone, false, compact, regular, O::LandscapeLeft, O::Portrait, true },
        { "phone flat after landscape", phone, false, compact, regular, O::FaceUp, O::LandscapeRight, true },
        { "phone flat after portrait", phone, false, compact, regular, O::FaceUp, O::Portrait, false },
        { "phone locked", phone, true, regular, compact, O::LandscapeLeft, O::LandscapeLeft, false },
        { "phone compact height", phone, false, compact, compact, O::Portrait, O::Portrait, true },
        { "tablet regular", pad, false, regular, regular, O::Portrait, O::Portrait, true },
        { "tablet split view", pad, false, compact, regular, O::LandscapeLeft, O::Portrait, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isWideLayout(row.idiom, row.locked, row.horizontal, row.vertical, row.orientation, row.previous), row.wide);
    }
    EXPECT_EQ(minimumTileWidth(400, 3), 113);
    EXPECT_EQ(minimumTileWidth(400, 6), 51);
    EXPECT_EQ(minimumTileWidth(0, 6), 0) << "never negative";
    EXPECT_NEAR(indicatorDotSpacing(335, true), -1.035, 1e-9);
    EXPECT_EQ(indicatorDotSpacing(400, true), 0);
    EXPECT_EQ(indicatorDotSpacing(335, false), 0);
    EXPECT_EQ(layoutColumnWidth(80), 120);
    EXPECT_NEAR(layoutControlWidth(80), 100.0 / 3, 1e-9);
    EXPECT_EQ(layoutModeTarget(BEBookLayoutMode::paged, false), BEBookLayoutMode::verticalScroll);
    EXPECT_EQ(layoutModeTarget(BEBookLayoutMode::paged, true), BEBookLayoutMode::horizontalScroll);
    EXPECT_EQ(layoutModeTarget(BEBookLayoutMode::verticalScroll, false), BEBookLayoutMode::paged);
    struct Scale {
        char const* text;
        double factor;
    } scales[] = { { "0.8", 0.8 }, { " 0.8", 1.0 }, { "0,8", 1.0 }, { "", 1.0 }, { "1.25", 1.25 }, { "x", 1.0 } };
    for (auto const& scale : scales) {
        SCOPED_TRACE(scale.text);
        EXPECT_EQ(scaleFactor(scale.text), scale.factor);
    }
}

TEST(TextFormatSizeLabel, DefaultsWithoutLocalizationAndNeverAPathFromTheLanguage)
{
    auto sample = TextFormatSizeLabel::sample("xx-unknown");
    EXPECT_EQ(sample, (TextFormatSizeLabel::Sample { "A", 1.0, "a", 1.0 }));
    EXPECT_EQ(TextFormatSizeLabel::sample("../../etc"), sample);
}

TEST(ReadingSettingsView, ReportsEveryControlToTheEventHandler)
{
    SettingsSheet sheet;
    auto& driver = *sheet.driver;
    auto& calls = sheet.handler->calls;
    EXPECT_TRUE(sheet.handler->called("reloadThemes"));
    EXPECT_TRUE(driver.find("Theme Grid 6")) << "a regular width shows six columns";

    // Text size: the reduce button is disabled at the smallest size.
    EXPECT_TRUE(driver.tap("Increase text size"));
    EXPECT_FALSE(driver.tap("Reduce text size") && sheet.handler->called("decrease"));
    EXPECT_TRUE(driver.performAccessibilityAction("Increase text size", "Reset Font Size"));
    EXPECT_TRUE(sheet.handler->called("increase"));
    EXPECT_TRUE(sheet.handler->called("resetSize"));

    // Layout: paged to vertical scroll, and the button rests for 0.3 s.
    EXPECT_TRUE(driver.tap("Layout"));
    EXPECT_TRUE(sheet.handler->called("layout 2"));
    calls.clear();
    driver.tap("Layout");
    EXPECT_FALSE(sheet.handler->called("layout 2")) << "disabled right after a tap";
    OsTestRunMainLoopUntil([] { return false; }, 0.4);
    driver.settle();
    sheet.model->layoutMode.set(BEBookLayoutMode::verticalScroll);
    driver.settle();
    EXPECT_TRUE(driver.tap("Layout"));
    EXPECT_TRUE(sheet.handler->called("layout 1")) << "back to pages";

    // The page-turn menu is disabled while scrolling; in pages it reports
    // the chosen style once.
    sheet.model->layoutMode.set(BEBookLayoutMode::paged);
    driver.settle();
    calls.clear();
    EXPECT_TRUE(driver.chooseMenuItem("Page Turn Style", { PageTurnStyles::displayName(PageTurnStyle::curl) }));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pageTurn 1"), 1);
    EXPECT_EQ(sheet.model->pageTurnStyle.value(), PageTurnStyle::curl);

    // A tile makes its theme current and reports it, also when already current.
    calls.clear();
    EXPECT_TRUE(driver.tap("ThemeButton Bold"));
    EXPECT_EQ(sheet.model->currentTheme.value()->title(), "Bold");
    EXPECT_TRUE(driver.tap("ThemeButton Bold"));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "theme Bold"), 2);

    // The appearance menu writes the manager.
    EXPECT_TRUE(driver.chooseMenuItem("Appearance Options", { DarkModeOptionsButton::title(ThemeAppearance::dark) }));
    EXPECT_EQ(sheet.appearance->appearance(), ThemeAppearance::dark);
}

TEST(ReadingSettingsView, ThemeOptionsOpenForTheCurrentThemeAndReportTheirClose)
{
    SettingsSheet sheet(OsDeclSizeClass::Compact, { 400, 700 });
    auto& driver = *sheet.driver;
    EXPECT_TRUE(driver.find("Theme Grid 3"));
    // A clean close of the options tells the handler, without a refetch.
    EXPECT_TRUE(driver.tap("Theme Options Row"));
    EXPECT_TRUE(driver.dismissPresentation("Theme Options Row"));
    EXPECT_TRUE(sheet.handler->called("optionsClosed keep"));

    // Hosted in a window, as the reader shows it: the options are a real
    // sheet with the current theme's content, and the close button closes.
    auto controller = OsDeclHostingController::create(sheet.root);
    auto window = OsWindow::create(OsRect(0, 0, 400, 800));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    controller->view()->layoutIfNeeded();
    auto showsOptions = [&] {
        controller->view()->layoutIfNeeded();
        if (auto sheetController = controller->presentedViewController())
            sheetController->view()->layoutIfNeeded();
        return OsUITestHooks::dumpKeyWindow().find("Theme preview") != std::string::npos;
    };
    ASSERT_TRUE(OsUITestHooks::tap("Original, Options").hasValue());
    ASSERT_EVENTUALLY(showsOptions());
    EXPECT_TRUE(sheet.handler->called("edit Original")) << "the editor of the current theme";
    EXPECT_TRUE(sheet.actionMenu->isModalPresentationOpen.value());
    ASSERT_EVENTUALLY(controller->presentedViewController() && !controller->presentedViewController()->isBeingPresented());
    controller->presentedViewController()->dismissViewController(false);
    ASSERT_EVENTUALLY(!controller->presentedViewController());
    ASSERT_TRUE(OsUITestHooks::tap("Close").hasValue());
    EXPECT_EQ(sheet.dismissed, 1);
}

TEST(ReadingSettingsView, UnsavedThemeChangesAreKeptOrDiscardedByTheAlert)
{
    SettingsSheet sheet(OsDeclSizeClass::Compact, { 400, 700 });
    auto& driver = *sheet.driver;
    auto const alert = std::string("Discard theme unsaved changes?");

    // Closing with unsaved changes asks; "Keep Editing" shows the options again.
    EXPECT_TRUE(driver.tap("Theme Options Row"));
    EXPECT_TRUE(sheet.actionMenu->isModalPresentationOpen.value()) << "the chrome knows a further sheet is open";
    sheet.handler->unsaved = true;
    EXPECT_TRUE(driver.dismissPresentation("Theme Options Row"));
    EXPECT_FALSE(sheet.actionMenu->isModalPresentationOpen.value());
    EXPECT_FALSE(sheet.handler->called("optionsClosed keep")) << "not a clean close";
    runMainQueue(driver);
    ASSERT_TRUE(alertShown(driver, alert)) << "raised after the dismissal";
    EXPECT_TRUE(pressAlertButton(driver, alert, "Keep Editing"));
    runMainQueue(driver);
    EXPECT_TRUE(sheet.actionMenu->isModalPresentationOpen.value()) << "presented again";
    EXPECT_FALSE(sheet.handler->called("discard"));

    // "Discard Changes" discards and leaves the options closed.
    EXPECT_TRUE(driver.dismissPresentation("Theme Options Row"));
    runMainQueue(driver);
    ASSERT_TRUE(alertShown(driver, alert));
    EXPECT_TRUE(pressAlertButton(driver, alert, "Discard Changes"));
    runMainQueue(driver);
    EXPECT_TRUE(sheet.handler->called("discard"));
    EXPECT_FALSE(sheet.actionMenu->isModalPresentationOpen.value());
    EXPECT_FALSE(sheet.handler->called("optionsClosed refetch")) << "already closed: the close handling does not run again";

    // The next clean close passes the refetch once, then forgets it.
    sheet.handler->calls.clear();
    EXPECT_TRUE(driver.tap("Theme Options Row"));
    EXPECT_TRUE(driver.dismissPresentation("Theme Options Row"));
    EXPECT_TRUE(sheet.handler->called("optionsClosed refetch"));
    EXPECT_TRUE(driver.tap("Theme Options Row"));
    EXPECT_TRUE(driver.dismissPresentation("Theme Options Row"));
    EXPECT_TRUE(sheet.handler->called("optionsClosed keep"));
}

TEST(ReadingSettingsView, NavigationServicesDisableThePageTurnMenu)
{
    SettingsSheet sheet;
    auto& driver = *sheet.driver;
    setAccessibilityNavigationServicesEnabled(true);
    sheet.model->pageTurnStyle.set(PageTurnStyle::slide);
    driver.graph().setRoot(sheet.root);
    driver.settle();
    auto menuEnabled = [&] {
        std::optional<bool> enabled;
        driver.find("Page Turn Style")->forEach([&](OsDeclElement& element) {
            if (!enabled && dynamic_cast<OsDeclMenuNode const*>(&element.node()))
                enabled = element.environment().get(OsDeclEnvIsEnabled);
        });
        return enabled.value_or(false);
    };
    EXPECT_FALSE(menuEnabled());
    setAccessibilityNavigationServicesEnabled(false);
    driver.graph().setRoot(sheet.root);
    driver.settle();
    EXPECT_TRUE(menuEnabled()) << "paged and no navigation services";
    sheet.model->layoutMode.set(BEBookLayoutMode::verticalScroll);
    driver.settle();
    EXPECT_FALSE(menuEnabled()) << "scrolling";
}

// Pictures of the sheet and of the editor over it, as the reader shows them
// in a window. The dark theme's band heads the editor; the sheet's own
// light grey lies behind the tiles.
TEST(ReadingSettingsView, PicturesOfTheSheetAndTheOptionsEditor)
{
    SettingsSheet sheet(OsDeclSizeClass::Compact, { 400, 800 });
    sheet.model->currentTheme.set(sheet.model->themes.value()[2]);
    auto controller = OsDeclHostingController::create(sheet.root);
    auto window = OsWindow::create(OsRect(0, 0, 400, 800));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    controller->view()->layoutIfNeeded();
    auto folder = std::getenv("FOLIRA_TEST_PICTURES") ? std::filesystem::path(std::getenv("FOLIRA_TEST_PICTURES")) : OsTestDeviceFolder();
    auto sheetPicture = OsRenderer::imageOfWindow(*window, 1);
    EXPECT_TRUE(sheetPicture.writePNGToFile((folder / "reading-settings-sheet.png").string()));
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(sheetPicture, { 3, 790 }), colorFromRGBAHex(0xF4F4F4FF), 0.03));

    ASSERT_TRUE(OsUITestHooks::tap("Bold, Options").hasValue());
    auto presented = [&] {
        controller->view()->layoutIfNeeded();
        auto shown = controller->presentedViewController();
        if (shown)
            shown->view()->layoutIfNeeded();
        return shown && !shown->isBeingPresented() && OsUITestHooks::dumpKeyWindow().find("Theme preview") != std::string::npos;
    };
    ASSERT_EVENTUALLY(presented());
    // The preview page loads in its web view; the picture takes its pixels.
    OsTestRunMainLoopUntil([] { return false; }, 1.5);
    controller->presentedViewController()->view()->layoutIfNeeded();
    bool snapshotsReady = false;
    OsScreenDriver::updateContributedSnapshots([&] { snapshotsReady = true; });
    ASSERT_EVENTUALLY(snapshotsReady);
    auto screen = OsScreenDriver::screenshot(1);
    ASSERT_TRUE(screen.hasValue());
    auto editorPicture = *screen;
    EXPECT_TRUE(editorPicture.writePNGToFile((folder / "theme-options-editor.png").string()));
    auto editorFrame = controller->presentedViewController()->view()->frame();
    // Customising shows the spacing sliders once the editor has applied it.
    ASSERT_TRUE(OsUITestHooks::tap("Customize").hasValue());
    ASSERT_EVENTUALLY((controller->presentedViewController()->view()->layoutIfNeeded(), OsUITestHooks::dumpKeyWindow().find("LINE SPACING") != std::string::npos));
    OsTestRunMainLoopUntil([] { return false; }, 1.0);
    bool customReady = false;
    OsScreenDriver::updateContributedSnapshots([&] { customReady = true; });
    ASSERT_EVENTUALLY(customReady);
    if (auto custom = OsScreenDriver::screenshot(1))
        EXPECT_TRUE(custom->writePNGToFile((folder / "theme-options-custom.png").string()));
    // The band behind the header takes the theme's own (black) page colour.
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(editorPicture, { editorFrame.minX() + 4, editorFrame.minY() + 30 }), OsColor::blackColor(), 0.1))
        ;
}

// The appearance button's face and spoken value follow the appearance also
// when something else changes it.
TEST(ReadingSettingsView, TheAppearanceButtonFollowsTheManager)
{
    SettingsSheet sheet;
    auto& driver = *sheet.driver;
    auto spokenValue = [&] {
        std::optional<std::string> value;
        for (auto* e = driver.find("Appearance Options"); e && !value; e = e->parent()) {
            if (auto* a = dynamic_cast<OsDeclAccessibilityNode const*>(&e->node()); a && a->value)
                value = a->value;
        }
        return value.value_or("");
    };
    sheet.appearance->setAppearance(ThemeAppearance::light);
    driver.settle();
    EXPECT_EQ(spokenValue(), DarkModeOptionsButton::title(ThemeAppearance::light));
    sheet.appearance->setAppearance(ThemeAppearance::dark);
    driver.settle();
    EXPECT_EQ(spokenValue(), DarkModeOptionsButton::title(ThemeAppearance::dark));
    std::vector<std::string> titles;
    for (auto choice : DarkModeOptionsButton::choices())
        titles.push_back(DarkModeOptionsButton::title(choice));
    EXPECT_EQ(titles, (std::vector<std::string> { "Match Surroundings", "Match Device", "Dark", "Light" }));
}
