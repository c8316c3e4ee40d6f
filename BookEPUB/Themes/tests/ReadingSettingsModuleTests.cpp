#include "ThemesTestSupport.h"

#include "BEObservableTraitCollection.h"
#include "BookLayoutModeManaging.h"
#include "BookThemeImportAndUpdateOperation.h"
#include "CurrentThemePersistence.h"
#include "OsAccessibility.h"
#include "OsCurrentValueSubject.h"
#include "OsPassthroughSubject.h"
#include "OsRenderer.h"
#include "OsTestScreen.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "ReadingSettingsManager.h"
#include "ReadingSettingsPresenter.h"
#include "ReadingSettingsThemesView.h"
#include "ReadingSettingsViewModel.h"
#include "RepresentativePageTextProviding.h"
#include "ThemeAppearanceManager.h"
#include "ThemeOptionsPresenter.h"
#include "ThemeOptionsViewModel.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class TestLayoutModes : public BookLayoutModeManaging {
public:
    BEBookLayoutMode layoutMode() const override { return m_mode; }
    OsPublisher<BEBookLayoutMode> layoutModePublisher() const override { return m_subject->eraseToAnyPublisher(); }
    void updateLayoutMode(BEBookLayoutMode mode) override
    {
        if (mode == m_mode)
            return;
        m_mode = mode;
        m_subject->send(mode);
    }
    BEBookLayoutMode m_mode { BEBookLayoutMode::paged };
    std::shared_ptr<OsPassthroughSubject<BEBookLayoutMode>> m_subject = OsPassthroughSubject<BEBookLayoutMode>::create();
};

class TestPageText : public RepresentativePageTextProviding {
public:
    std::optional<std::string> representativePageText() const override { return text; }
    std::optional<std::string> text;
};

struct SheetFixture {
    std::shared_ptr<BookThemeDatabaseManager> database = makeThemesTestDatabase();
    std::shared_ptr<ThemesTestEnvironment> environment = std::make_shared<ThemesTestEnvironment>();
    std::shared_ptr<ThemesTestStyleManager> styleManager = std::make_shared<ThemesTestStyleManager>();
    std::shared_ptr<ThemesTestBookProvider> bookProvider = std::make_shared<ThemesTestBookProvider>("en");
    std::shared_ptr<LuminanceAnalyzing const> analyzer = std::make_shared<RelativeLuminanceAnalyzer>();
    std::shared_ptr<ContentSizeCategoryManager> sizes
        = ContentSizeCategoryManager::create(BEObservableTraitCollection::create("OsContentSizeCategoryLarge"), OsUserDefaults::standardUserDefaults());
    std::shared_ptr<CurrentThemePersistence> persistence = CurrentThemePersistence::create(OsUserDefaults::standardUserDefaults());
    std::shared_ptr<TestLayoutModes> layoutModes = std::make_shared<TestLayoutModes>();
    std::shared_ptr<ReadingSettingsManager> settings;
    std::shared_ptr<ReadingSettingsModuleFactory> module;

    SheetFixture()
    {
        themeAppearanceManager()->environmentProvider = environment;
        EXPECT_TRUE(BookThemeImportAndUpdateOperation(database, OsUserDefaults::standardUserDefaults()).run());
        settings = ReadingSettingsManager::create({ bookProvider, persistence, sizes, database, styleManager, environment, analyzer, nullptr });
        module = ReadingSettingsModuleFactory::create({ bookProvider, nullptr, nullptr, settings, persistence, database, sizes, layoutModes,
            styleManager, environment, analyzer });
    }
    std::shared_ptr<ReadingSettingsViewModel> model() const { return module->viewModel(); }
    std::shared_ptr<ReadingSettingsPresenter> presenter() const { return module->presenter(); }
};

}

TEST(ReadingSettingsSheet, ListsThePresetsWithOverridesAndSelectsTheirPreset)
{
    SheetFixture sheet;
    EXPECT_EQ(sheet.model()->bookLanguage(), "en");
    EXPECT_EQ(sheet.model()->layoutMode.value(), BEBookLayoutMode::paged);
    EXPECT_EQ(sheet.model()->numberOfContentSizeIndicators.value(), 1);
    ASSERT_EVENTUALLY(sheet.model()->themes.value().size() == 6u);
    // Nothing stored yet: the first card's theme becomes current.
    ASSERT_EVENTUALLY(sheet.model()->currentTheme.value() && sheet.model()->currentTheme.value()->identifier() == "theme1");
    EXPECT_EQ(sheet.persistence->themeIdentifier(), "theme1");
    EXPECT_EQ(sheet.model()->numberOfContentSizeIndicators.value(), 15);
    EXPECT_EQ(sheet.model()->contentSizeIndicatorIndex.value(), 3);

    // An override lists in its preset's place; choosing it stores the preset.
    auto preset = sheet.model()->themes.value()[3]->theme().mutableEntity->copy();
    preset->setFontFamily("Georgia");
    ASSERT_TRUE(waitForThemesAnswer<OsResult<std::shared_ptr<BookThemeMutableEntity>>>([&](auto done) {
        sheet.database->saveOverride(preset, sheet.styleManager, "en", done);
    }));
    ASSERT_EVENTUALLY(sheet.model()->themes.value().size() == 6u && sheet.model()->themes.value()[3]->identifier() == "theme4_override");
    sheet.presenter()->didSelectTheme(sheet.model()->themes.value()[3]);
    EXPECT_EQ(sheet.persistence->themeIdentifier(), "theme4");
    ASSERT_EVENTUALLY(sheet.model()->currentTheme.value()->identifier() == "theme4_override");
    ASSERT_EVENTUALLY(sheet.settings->currentTheme().identifier == "theme4_override");

    // Resetting the override makes the preset current and removes the override.
    sheet.presenter()->resetTheme(sheet.model()->currentTheme.value());
    ASSERT_EVENTUALLY(sheet.model()->themes.value().size() == 6u && sheet.model()->themes.value()[3]->identifier() == "theme4");
    ASSERT_EVENTUALLY(sheet.model()->currentTheme.value()->identifier() == "theme4");

    sheet.presenter()->didSelectLayoutMode(BEBookLayoutMode::verticalScroll);
    ASSERT_EVENTUALLY(sheet.model()->layoutMode.value() == BEBookLayoutMode::verticalScroll);
    sheet.presenter()->didSelectPageTurnStyle(PageTurnStyle::none);
    ASSERT_EVENTUALLY(sheet.model()->pageTurnStyle.value() == PageTurnStyle::none);
}

TEST(ReadingSettingsSheet, TextSizeStepsShowTheirIndicatorsAndAnnounceThePosition)
{
    OsVirtualClockScope clock;
    SheetFixture sheet;
    ASSERT_EVENTUALLY(sheet.model()->contentSizeIndicatorIndex.value() == 3);
    OsAccessibilityClearPostedNotifications();
    sheet.presenter()->increaseContentSize();
    ASSERT_EVENTUALLY(sheet.model()->contentSizeIndicatorIndex.value() == 4);
    EXPECT_TRUE(sheet.model()->showContentSizeIndicators.value());
    EXPECT_EQ(sheet.model()->contentSizeCategory.value(), "OsContentSizeCategoryExtraLarge");
    clock.advance(0.6);
    ASSERT_EVENTUALLY(!OsAccessibilityPostedNotifications().empty());
    EXPECT_EQ(OsAccessibilityPostedNotifications().back().announcement, "5 of 15");
    clock.advance(1.0);
    sheet.presenter()->decreaseContentSize();
    ASSERT_EVENTUALLY(sheet.model()->contentSizeIndicatorIndex.value() == 3);
    clock.advance(1.5);
    OsTestRunMainLoopUntil([] { return false; }, 0.1);
    EXPECT_TRUE(sheet.model()->showContentSizeIndicators.value()) << "two seconds from the last change";
    clock.advance(0.6);
    ASSERT_EVENTUALLY(!sheet.model()->showContentSizeIndicators.value());
}

TEST(ReadingSettingsSheet, TheEditorTakesThePageTextOnlyWhenThereIsEnoughOfIt)
{
    SheetFixture sheet;
    ASSERT_EVENTUALLY(sheet.model()->themes.value().size() == 6u);
    auto pageText = std::make_shared<TestPageText>();
    sheet.module->updateRepresentativePageTextProvider(pageText);
    pageText->text = std::string(125, 'x');
    auto card = sheet.model()->themes.value()[1];
    auto editor = sheet.presenter()->editTheme(card);
    EXPECT_EQ(editor->viewModel()->previewText(), ReadingSettingsPresenter::builtInPreviewText());
    // While the first editor's model lives, a second opening reuses it.
    auto again = sheet.presenter()->editTheme(sheet.model()->themes.value()[2]);
    EXPECT_EQ(again->viewModel(), editor->viewModel());
    EXPECT_FALSE(sheet.presenter()->hasUnsavedThemeChanges());
    editor->presenter()->didChangeBold(true);
    EXPECT_TRUE(sheet.presenter()->hasUnsavedThemeChanges());
    sheet.presenter()->cancelThemeEditing();
    EXPECT_TRUE(editor->viewModel()->isCancelling.value());
    editor.reset();
    again.reset();

    pageText->text = std::string(126, 'y');
    auto fresh = sheet.presenter()->editTheme(card);
    EXPECT_EQ(fresh->viewModel()->previewText(), *pageText->text);
}

TEST(ReadingSettingsSheet, DrawsThePresetThemesInTheirColoursWithTheirNames)
{
    SheetFixture sheet;
    ASSERT_EVENTUALLY(sheet.model()->themes.value().size() == 6u && sheet.model()->currentTheme.value());
    auto screen = sheet.module->create<ReadingSettingsThemesView>([] { });
    screen->setFrame({ 0, 0, 600, 296 });
    ASSERT_EVENTUALLY(screen->cardFrames().size() == 6u);
    auto picture = OsRenderer::imageOfView(*screen->view(), std::nullopt, 1);
    if (char const* folder = std::getenv("FOLIRA_SCREENSHOT_DIR"))
        (void)picture.writePNGToFile(std::string(folder) + "/reading-settings-themes.png");
    auto cards = sheet.model()->themes.value();
    for (size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(cards[i]->title());
        auto frame = screen->cardFrames()[i];
        EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { frame.origin.x + 12, frame.origin.y + frame.size.height - 10 }),
            cards[i]->backgroundColor()));
        EXPECT_TRUE(OsTestRegionHasText(picture, { frame.origin.x + 8, frame.origin.y + 70, frame.size.width - 16, 28 }));
    }
}
