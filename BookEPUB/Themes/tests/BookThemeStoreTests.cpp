#include "ThemesTestSupport.h"

#include "BookThemeError.h"
#include "BookThemeImportAndUpdateOperation.h"
#include "OsLog.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

namespace {

using ThemeResult = OsResult<std::shared_ptr<BookTheme>>;

struct StoredTheme {
    std::string identifier;
    std::string title;
    int16_t sortOrder;
    std::optional<std::string> parent;
    BookThemeFontsByLanguage fonts;
    int64_t backgroundLight;
};

std::vector<StoredTheme> storedThemes(BookThemeDatabaseManager& database, bool hasParent)
{
    return waitForThemesAnswer<std::vector<StoredTheme>>([&](auto done) {
        database.fetchThemes(hasParent, [done](OsResult<std::vector<std::shared_ptr<BookTheme>>> result) {
            std::vector<StoredTheme> themes;
            for (auto const& theme : result.value()) {
                themes.push_back({ theme->identifier().value_or(""), theme->title().value_or(""), theme->sortOrder(),
                    theme->parent() ? theme->parent()->identifier() : std::nullopt, theme->fontsByLanguage().value_or(BookThemeFontsByLanguage {}),
                    theme->colorHex("backgroundColorLightHex") });
            }
            done(themes);
        });
    });
}

OsStatus runImport(std::shared_ptr<BookThemeDatabaseManager> const& database)
{
    BookThemeImportAndUpdateOperation operation(database, OsUserDefaults::standardUserDefaults());
    return operation.run();
}

ThemeResult storeTheme(BookThemeDatabaseManager& database, std::string const& identifier, std::optional<std::string> parent,
    BookThemeDatabaseManaging::Modifier modifier)
{
    return waitForThemesAnswer<ThemeResult>([&](auto done) { database.createOrUpdate(identifier, parent, modifier, done); });
}

std::shared_ptr<ThemesTestStyleManager> styleManager()
{
    static auto manager = std::make_shared<ThemesTestStyleManager>();
    return manager;
}

}

TEST(BookThemeStore, FirstLaunchImportsTheSixPresetsAndASecondRunChangesNothing)
{
    auto database = makeThemesTestDatabase();
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setObject(OsValue("2020-01-01"), BookThemeImportAndUpdateOperation::lastImportedDateKey);

    ASSERT_TRUE(runImport(database));
    auto presets = storedThemes(*database, false);
    ASSERT_EQ(presets.size(), 6u);
    char const* titles[] = { "Original", "Quiet", "Paper", "Bold", "Calm", "Focus" };
    for (size_t i = 0; i < presets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(presets[i].identifier, "theme" + std::to_string(i + 1));
        EXPECT_EQ(presets[i].title, titles[i]);
        EXPECT_EQ(presets[i].sortOrder, int16_t(i + 1));
        EXPECT_FALSE(presets[i].parent);
    }
    EXPECT_EQ(presets[4].fonts, (BookThemeFontsByLanguage { { "en", "Palatino" } }));
    EXPECT_EQ(presets[4].backgroundLight, 0xF1E2C9FF);
    EXPECT_EQ(defaults->integerForKey(BookThemeImportAndUpdateOperation::lastImportedVersionKey), 3);
    EXPECT_TRUE(defaults->objectForKey(BookThemeImportAndUpdateOperation::lastImportedDateKey).isNull());

    // A second launch: the version is current, so the store is not touched.
    bool changed = false;
    auto subscription = database->changedThemeIDsPublisher().sink([&](BookThemeDatabaseChangedThemeIDs const&) { changed = true; });
    OsLogStore::clear();
    ASSERT_TRUE(runImport(database));
    EXPECT_FALSE(OsLogStore::find("Version is current; no need to import").empty());
    EXPECT_TRUE(OsLogStore::find("Starting import").empty());
    EXPECT_FALSE(changed);
    EXPECT_EQ(storedThemes(*database, false).size(), 6u);

    // One object serves one run.
    BookThemeImportAndUpdateOperation operation(database, defaults);
    ASSERT_TRUE(operation.run());
    auto again = operation.run();
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().is(OsPlatformError::Cancelled));
}

TEST(BookThemeStore, AnUpdateCarriesThePresetIntoTheOverrideAndRepairsRetiredFonts)
{
    auto database = makeThemesTestDatabase();
    auto defaults = OsUserDefaults::standardUserDefaults();
    ASSERT_TRUE(runImport(database));
    ASSERT_TRUE(storeTheme(*database, "theme3_override", "theme3", [](BookTheme& theme) {
        theme.setTitle("Old title");
        theme.setFontsByLanguage({ { "en", "Publico Text" }, { "ja", "Canela Text" }, { "fr", "Georgia" } });
        theme.setValueForKey("isFontBolded", OsValue(true));
    }));
    ASSERT_TRUE(storeTheme(*database, "theme7", std::nullopt, [](BookTheme& theme) { theme.setTitle("Gone"); }));

    defaults->setInteger(2, BookThemeImportAndUpdateOperation::lastImportedVersionKey);
    ASSERT_TRUE(runImport(database));
    auto presets = storedThemes(*database, false);
    ASSERT_EQ(presets.size(), 6u) << "theme7 is no preset any more";
    auto overrides = storedThemes(*database, true);
    ASSERT_EQ(overrides.size(), 1u);
    EXPECT_EQ(overrides[0].title, "Paper");
    EXPECT_EQ(overrides[0].sortOrder, 3);
    EXPECT_EQ(overrides[0].backgroundLight, 0xEEEDEDFF);
    // The preset has a font for "en" only: "ja" loses its retired font.
    EXPECT_EQ(overrides[0].fonts, (BookThemeFontsByLanguage { { "en", "Charter" }, { "fr", "Georgia" } }));
}

TEST(BookThemeStore, AnEditedThemeIsReadBackAfterARestart)
{
    {
        auto database = makeThemesTestDatabase();
        ASSERT_TRUE(runImport(database));
        auto preset = waitForThemesAnswer<std::shared_ptr<BookThemeMutableEntity>>([&](auto done) {
            database->fetchMutableTheme("theme2", true, styleManager(), "en", done);
        });
        ASSERT_TRUE(preset);
        auto edited = preset->copy();
        edited->setFontFamily("Charter");
        edited->isFontBolded = true;
        edited->hasCustomLayout = true;
        edited->lineHeight = 1.8;
        auto saved = waitForThemesAnswer<OsResult<std::shared_ptr<BookThemeMutableEntity>>>([&](auto done) {
            database->saveOverride(edited, styleManager(), "en", done);
        });
        ASSERT_TRUE(saved) << saved.error().description();
        EXPECT_EQ((*saved)->identifier(), "theme2_override");
        ASSERT_TRUE((*saved)->parent());
        EXPECT_EQ((*saved)->parent()->identifier(), "theme2");

        // Saving the override again rewrites it in place.
        (*saved)->wordSpacing = 0.25;
        auto resaved = waitForThemesAnswer<OsResult<std::shared_ptr<BookThemeMutableEntity>>>([&](auto done) {
            database->saveOverride(*saved, styleManager(), "en", done);
        });
        ASSERT_TRUE(resaved);
        EXPECT_EQ((*resaved)->identifier(), "theme2_override");
        EXPECT_EQ(storedThemes(*database, true).size(), 1u);
    }
    OsUserDefaults::resetStandardUserDefaults();

    auto database = makeThemesTestDatabase();
    auto withOverride = waitForThemesAnswer<std::shared_ptr<BookThemeMutableEntity>>([&](auto done) {
        database->fetchMutableTheme("theme2", true, styleManager(), "en", done);
    });
    ASSERT_TRUE(withOverride);
    EXPECT_EQ(withOverride->identifier(), "theme2_override");
    EXPECT_EQ(withOverride->fontFamily(), "Charter");
    EXPECT_TRUE(withOverride->isFontBolded.value());
    EXPECT_TRUE(withOverride->hasCustomLayout.value());
    EXPECT_DOUBLE_EQ(withOverride->lineHeight.value(), 1.8);
    EXPECT_DOUBLE_EQ(withOverride->wordSpacing.value(), 0.25);
    EXPECT_EQ(withOverride->title(), "Quiet");
    auto preset = waitForThemesAnswer<std::shared_ptr<BookThemeMutableEntity>>([&](auto done) {
        database->fetchMutableTheme("theme2", false, styleManager(), "en", done);
    });
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->fontFamily(), "Georgia");
    // The synchronous look-up on the main thread sees the saved override too.
    auto value = database->fetchThemeEntity("theme2", styleManager(), "en", std::make_shared<RelativeLuminanceAnalyzer>());
    ASSERT_TRUE(value);
    EXPECT_EQ(value->canonicalID(), "theme2");
    EXPECT_EQ(value->fontFamily, "Charter");
}

TEST(BookThemeStore, AFailedSaveIsReportedAndRolledBackSoTheNextSaveWorks)
{
    auto database = makeThemesTestDatabase();
    // A modifier that leaves the title out: the store refuses the record.
    auto failed = storeTheme(*database, "untitled", std::nullopt, [](BookTheme&) { });
    ASSERT_FALSE(failed);
    EXPECT_TRUE(BookThemeError::is(failed.error(), BookThemeErrorCode::failedToUpdate)) << failed.error().description();
    ASSERT_TRUE(failed.error().underlyingError());

    auto saved = storeTheme(*database, "theme1", std::nullopt, [](BookTheme& theme) { theme.setTitle("Original"); });
    ASSERT_TRUE(saved) << saved.error().description();
    auto presets = storedThemes(*database, false);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].identifier, "theme1");

    // An update that fails leaves the stored theme as it was.
    auto failedUpdate = storeTheme(*database, "theme1", std::nullopt, [](BookTheme& theme) { theme.setValueForKey("title", OsValue()); });
    ASSERT_FALSE(failedUpdate);
    EXPECT_TRUE(BookThemeError::is(failedUpdate.error(), BookThemeErrorCode::failedToUpdate));
    ASSERT_TRUE(storeTheme(*database, "theme2", std::nullopt, [](BookTheme& theme) { theme.setTitle("Quiet"); }));
    presets = storedThemes(*database, false);
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].title, "Original");
}

TEST(BookThemeStore, AnOverrideWhoseParentNamesNothingIsRefused)
{
    auto database = makeThemesTestDatabase();
    auto created = storeTheme(*database, "ghost_override", std::string("ghost"), [](BookTheme& theme) { theme.setTitle("Ghost"); });
    ASSERT_FALSE(created);
    EXPECT_TRUE(BookThemeError::is(created.error(), BookThemeErrorCode::presetNotFound));
    EXPECT_TRUE(storedThemes(*database, false).empty());

    ASSERT_TRUE(storeTheme(*database, "theme1", std::nullopt, [](BookTheme& theme) { theme.setTitle("Original"); }));
    ASSERT_TRUE(storeTheme(*database, "theme1_override", std::string("theme1"), [](BookTheme& theme) { theme.setTitle("Original"); }));
    auto moved = storeTheme(*database, "theme1_override", std::string("ghost"), [](BookTheme&) { });
    ASSERT_FALSE(moved);
    EXPECT_TRUE(BookThemeError::is(moved.error(), BookThemeErrorCode::presetNotFound));
    auto overrides = storedThemes(*database, true);
    ASSERT_EQ(overrides.size(), 1u);
    EXPECT_EQ(overrides[0].parent, "theme1");
}

TEST(BookThemeStore, DeletionsAndTheChangeFeed)
{
    auto database = makeThemesTestDatabase();
    std::mutex lock;
    std::vector<BookThemeDatabaseChangedThemeIDs> changes;
    auto subscription = database->changedThemeIDsPublisher().sink([&](BookThemeDatabaseChangedThemeIDs const& change) {
        std::lock_guard<std::mutex> guard(lock);
        changes.push_back(change);
    });
    ASSERT_TRUE(storeTheme(*database, "theme1", std::nullopt, [](BookTheme& theme) { theme.setTitle("Original"); }));
    ASSERT_TRUE(storeTheme(*database, "theme1_override", std::string("theme1"), [](BookTheme& theme) { theme.setTitle("Original"); }));
    // Nothing changes: nothing saved, no change reported, the theme still answers.
    ASSERT_EQ(waitForThemesAnswer<bool>([&](auto done) { database->deleteTheme("absent", done); }), false);
    auto unchanged = storeTheme(*database, "theme1", std::nullopt, [](BookTheme&) { });
    ASSERT_TRUE(unchanged);
    EXPECT_TRUE(*unchanged);

    // Deleting a preset takes its override along.
    ASSERT_TRUE(waitForThemesAnswer<OsStatus>([&](auto done) { database->deleteThemes({ "theme1", "absent" }, done); }));
    EXPECT_TRUE(storedThemes(*database, true).empty());
    EXPECT_TRUE(storedThemes(*database, false).empty());
    EXPECT_FALSE(database->validateThemeID(""));
    EXPECT_TRUE(database->validateThemeID(" "));

    ASSERT_TRUE(OsTestRunMainLoopUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        for (auto const& change : changes) {
            if (change.deleted == std::set<std::string> { "theme1", "theme1_override" })
                return true;
        }
        return false;
    }));
    std::lock_guard<std::mutex> guard(lock);
    bool sawInsert = false;
    for (auto const& change : changes)
        sawInsert = sawInsert || change.inserted.count("theme1_override");
    EXPECT_TRUE(sawInsert);
}
