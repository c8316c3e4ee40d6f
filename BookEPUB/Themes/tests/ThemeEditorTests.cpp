#include "ThemesTestSupport.h"

#include "BookThemeImportAndUpdateOperation.h"
#include "OsNotificationCenter.h"
#include "OsUserDefaults.h"
#include "ThemeAppearanceManager.h"
#include "ThemeOptionsInteractor.h"
#include "ThemeOptionsPresenter.h"
#include "ThemeOptionsViewModel.h"

#include <gtest/gtest.h>

namespace {

struct EditorFixture {
    std::shared_ptr<BookThemeDatabaseManager> database = makeThemesTestDatabase();
    std::shared_ptr<ThemesTestEnvironment> environment = std::make_shared<ThemesTestEnvironment>();
    std::shared_ptr<ThemesTestStyleManager> styleManager = std::make_shared<ThemesTestStyleManager>();
    std::shared_ptr<ThemesTestBookProvider> bookProvider = std::make_shared<ThemesTestBookProvider>();
    std::shared_ptr<LuminanceAnalyzing const> analyzer = std::make_shared<RelativeLuminanceAnalyzer>();
    std::shared_ptr<ThemeOptionsViewModel> model;
    std::shared_ptr<ThemeOptionsModuleFactory> module;

    explicit EditorFixture(std::string const& identifier = "theme1", std::string previewText = "Preview text.")
    {
        themeAppearanceManager()->environmentProvider = environment;
        EXPECT_TRUE(BookThemeImportAndUpdateOperation(database, OsUserDefaults::standardUserDefaults()).run());
        auto record = waitForThemesAnswer<std::shared_ptr<BookThemeMutableEntity>>([&](auto done) {
            database->fetchMutableTheme(identifier, true, styleManager, "en", done);
        });
        ThemeOptionsViewModel::Arguments arguments;
        arguments.theme = BookThemeEntity(record, *analyzer);
        arguments.styleManager = styleManager;
        arguments.sizeCategory = "OsContentSizeCategoryLarge";
        arguments.language = "en";
        arguments.previewText = std::move(previewText);
        model = ThemeOptionsViewModel::create(std::move(arguments));
        module = ThemeOptionsModuleFactory::create(bookProvider, database, styleManager, environment, analyzer, model);
        EXPECT_EVENTUALLY(!model->fonts().empty());
    }
    std::shared_ptr<ThemeOptionsPresenter> presenter() const { return module->presenter(); }
};

}

TEST(ThemeEditor, EditsRebuildThePreviewAndSavingStoresTheOverride)
{
    EditorFixture editor;
    EXPECT_FALSE(editor.model->isDirty());
    EXPECT_EQ(editor.model->fonts().size(), 6u) << "the book's own font is left out";
    editor.presenter()->didChangeBold(true);
    EXPECT_TRUE(editor.model->isDirty());
    EXPECT_NE(editor.model->previewHtml.value().find("font-weight: bold"), std::string::npos);
    editor.presenter()->didChangeCustomLayout(true);
    editor.presenter()->didChangeLineHeight(1.15);
    editor.presenter()->didChangeLetterSpacing(0.00001);
    editor.presenter()->didChangeJustify(false);
    auto html = editor.model->previewHtml.value();
    EXPECT_NE(html.find("line-height: 114%;"), std::string::npos) << html;
    EXPECT_NE(html.find("letter-spacing: 1e-05em;"), std::string::npos) << html;
    EXPECT_NE(html.find("word-spacing: 0.0em;"), std::string::npos) << html;
    EXPECT_NE(html.find("text-align: left;"), std::string::npos) << html;
    EXPECT_EQ(editor.model->localizedLineHeight.value(), "1.15");

    // Spacings from the screen are brought within their limits; no number changes nothing.
    editor.presenter()->didChangeWordSpacing(std::nan(""));
    EXPECT_DOUBLE_EQ(editor.model->theme().mutableEntity->wordSpacing.value(), 0.0);
    editor.presenter()->didChangeWordSpacing(1e9);
    EXPECT_DOUBLE_EQ(editor.model->theme().mutableEntity->wordSpacing.value(), ThemeOptionsSpacingLimits::maximumWordSpacing);
    editor.presenter()->didChangeLineHeight(-4);
    EXPECT_DOUBLE_EQ(*editor.model->theme().lineHeight, ThemeOptionsSpacingLimits::minimumLineHeight);

    editor.presenter()->didSelectFont(editor.model->fonts()[1]);
    EXPECT_EQ(editor.model->theme().fontFamily, "Charter");
    EXPECT_EQ(editor.model->selectedFont.value(), editor.model->fonts()[1]);

    std::optional<OsStatus> saved;
    editor.presenter()->didTapSave([&](OsStatus status) { saved = status; });
    EXPECT_TRUE(editor.model->isSaving.value());
    ASSERT_EVENTUALLY(saved.has_value());
    EXPECT_TRUE(*saved);
    auto stored = waitForThemesAnswer<std::shared_ptr<BookThemeMutableEntity>>([&](auto done) {
        editor.database->fetchMutableTheme("theme1", true, editor.styleManager, "en", done);
    });
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->identifier(), "theme1_override");
    EXPECT_EQ(stored->fontFamily(), "Charter");
    EXPECT_TRUE(stored->isFontBolded.value());
}

TEST(ThemeEditor, AFailedSaveIsReportedAndTheEditStaysForAnotherTry)
{
    EditorFixture editor("theme2");
    editor.presenter()->didChangeBold(true);
    // The preset disappears underneath the editor: its override has no parent to hang on.
    ASSERT_TRUE(waitForThemesAnswer<OsStatus>([&](auto done) { editor.database->deleteThemes({ "theme2" }, done); }));
    std::optional<OsStatus> saved;
    editor.presenter()->didTapSave([&](OsStatus status) { saved = status; });
    ASSERT_EVENTUALLY(saved.has_value());
    ASSERT_FALSE(*saved);
    EXPECT_FALSE(editor.model->isSaving.value());
    EXPECT_TRUE(editor.model->theme().isFontBolded);

    OsUserDefaults::standardUserDefaults()->removeObjectForKey(BookThemeImportAndUpdateOperation::lastImportedVersionKey);
    ASSERT_TRUE(BookThemeImportAndUpdateOperation(editor.database, OsUserDefaults::standardUserDefaults()).run());
    editor.presenter()->didChangeBold(true);
    saved.reset();
    editor.presenter()->didTapSave([&](OsStatus status) { saved = status; });
    ASSERT_EVENTUALLY(saved.has_value());
    EXPECT_TRUE(*saved);
}

TEST(ThemeEditor, ResetAndDeletionFromElsewhereEndOnAFreshOverride)
{
    EditorFixture editor("theme3");
    editor.presenter()->didChangeBold(true);
    std::optional<OsStatus> saved;
    editor.presenter()->didTapSave([&](OsStatus status) { saved = status; });
    ASSERT_EVENTUALLY(saved.has_value());

    // An editor on the stored override.
    EditorFixture second("theme3");
    ASSERT_EQ(second.model->theme().identifier, "theme3_override");
    second.presenter()->didTapReset();
    EXPECT_TRUE(second.model->isResetting.value());
    ASSERT_EVENTUALLY(!second.model->isResetting.value());
    // The deletion notice makes a fresh override from the preset, adopted as reference.
    ASSERT_EVENTUALLY(second.model->theme().identifier == "theme3_override" && !second.model->theme().isFontBolded);
    EXPECT_FALSE(second.model->isDirty());
}

TEST(ThemeEditor, FontEntriesAndTheDownloadAlert)
{
    EditorFixture editor;
    auto fonts = editor.styleManager->m_fonts;
    auto font = std::static_pointer_cast<ThemesTestFont>(fonts[1]);
    font->state = 3;
    font->progress = 0.5;
    OsNotificationCenter::defaultCenter()->postNotificationName(BEFontDownloadProgressChangedNotification, font);
    auto entry = editor.model->fonts()[0];
    ASSERT_EQ(entry->familyName(), "Georgia");
    ASSERT_EVENTUALLY(entry->state.value() == (ThemeFontViewModel::FontState { ThemeFontViewModel::FontState::Kind::downloading, 0.5 }));
    OsNotificationCenter::defaultCenter()->postNotificationName(BEFontDownloadFailedNotification, font);
    ASSERT_EVENTUALLY(editor.model->isFontDownloadAlertPresented.value());
    EXPECT_EQ(editor.model->fontDownloadAlert().message, "To download fonts, connect to Wi-Fi.");
    editor.presenter()->didTapDownloadFont(entry);
    EXPECT_EQ(font->downloads, 1);

    auto serif = ThemeFontViewModel::create(std::make_shared<ThemesTestFont>("New York", "NY", std::string("serif")));
    auto system = ThemeFontViewModel::create(std::make_shared<ThemesTestFont>("SF", "SF", std::string("ui")));
    EXPECT_EQ(serif->kind(), ThemeFontViewModel::Kind::systemSerif);
    EXPECT_EQ(system->kind(), ThemeFontViewModel::Kind::system);
    auto sameNames = std::make_shared<ThemesTestFont>("New York", "NY", std::string("serif"));
    sameNames->state = 2;
    EXPECT_TRUE(*ThemeFontViewModel::create(sameNames) == *serif);
    EXPECT_EQ(ThemeFontViewModel::create(sameNames)->hash(), serif->hash());

    // The automatic-options setting is stored and comes back to the model.
    EXPECT_EVENTUALLY(editor.model->isAutomaticOptionsGlobal.value());
    editor.model->changeAutomaticOptionsGlobal(false);
    EXPECT_FALSE(editor.model->isAutomaticOptionsGlobal.value());
    EXPECT_FALSE(OsUserDefaults::standardUserDefaults()->boolForKey(ThemeOptionsInteractor::isAutomaticOptionsGlobalKey));
}

TEST(ThemePreviewPage, TheBookTextIsTextAndTheFontFamilyIsQuoted)
{
    EditorFixture editor("theme1", "<img src=\"https://example.com/x.png\" onerror=\"alert(1)\"><b>Bold</b> & 'quoted' \"text\"");
    auto record = editor.model->theme().mutableEntity;
    record->setFontFamily("Evil\"; } body { background: url(https://example.com/) } </style><script>x</script>");
    editor.presenter()->didChangeBold(false);
    auto html = editor.model->previewHtml.value();
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("</style><"), std::string::npos);
    EXPECT_NE(html.find("&lt;img src=&quot;https://example.com/x.png&quot;"), std::string::npos) << html;
    EXPECT_NE(html.find("&lt;b&gt;Bold&lt;/b&gt; &amp; &#39;quoted&#39; &quot;text&quot;"), std::string::npos) << html;
    EXPECT_NE(html.find("font-family: \"Evil\\\"; } body"), std::string::npos) << html;
    EXPECT_NE(html.find("font-weight: ;"), std::string::npos);
    EXPECT_NE(html.find("-webkit-writing-mode: horizontal-tb"), std::string::npos);
    EXPECT_EQ(html.find("line-height"), std::string::npos) << "no custom layout, no layout declarations";

    ThemeOptionsPreviewInput vertical { editor.model->theme(), std::nullopt, true, true, "x" };
    vertical.theme.hasCustomLayout = true;
    vertical.theme.justify = false;
    auto verticalHtml = ThemeOptionsPreviewHTML(vertical);
    EXPECT_NE(verticalHtml.find("vertical-rl"), std::string::npos);
    EXPECT_NE(verticalHtml.find("text-align: right;"), std::string::npos);

    struct { double value; char const* text; } const numbers[] = {
        { 0.1, "0.1" }, { 0, "0.0" }, { 0.00001, "1e-05" }, { 0.0001, "0.0001" }, { 1.5, "1.5" }, { 12, "12.0" }, { -0.05, "-0.05" },
    };
    for (auto const& row : numbers)
        EXPECT_EQ(ThemeOptionsDecimalText(row.value), row.text) << row.value;
}
