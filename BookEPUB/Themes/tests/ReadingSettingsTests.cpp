#include "ThemesTestSupport.h"

#include "BEObservableTraitCollection.h"
#include "BookThemeImportAndUpdateOperation.h"
#include "ContentLayoutProvider.h"
#include "CurrentThemePersistence.h"
#include "OsAccessibilitySettings.h"
#include "OsLog.h"
#include "OsTraitCollection.h"
#include "OsUserDefaults.h"
#include "PageTurnStyle.h"
#include "ReaderDefaults.h"
#include "ReadingSettingsManager.h"
#include "ThemeAppearanceManager.h"

#include <gtest/gtest.h>

namespace {

std::string const medium = "OsContentSizeCategoryMedium";

// One open book's settings over the test's device folder.
struct ReaderSettingsFixture {
    std::shared_ptr<BookThemeDatabaseManager> database = makeThemesTestDatabase();
    std::shared_ptr<ThemesTestEnvironment> environment = std::make_shared<ThemesTestEnvironment>();
    std::shared_ptr<ThemesTestStyleManager> styleManager = std::make_shared<ThemesTestStyleManager>();
    std::shared_ptr<ThemesTestBookProvider> bookProvider = std::make_shared<ThemesTestBookProvider>();
    std::shared_ptr<BEObservableTraitCollection> traits = BEObservableTraitCollection::create(medium);
    std::shared_ptr<ContentSizeCategoryManager> sizes = ContentSizeCategoryManager::create(traits, OsUserDefaults::standardUserDefaults());
    std::shared_ptr<CurrentThemePersistence> persistence = CurrentThemePersistence::create(OsUserDefaults::standardUserDefaults());
    std::shared_ptr<ReadingSettingsManager> manager;

    explicit ReaderSettingsFixture(bool importPresets = true)
    {
        if (importPresets)
            EXPECT_TRUE(BookThemeImportAndUpdateOperation(database, OsUserDefaults::standardUserDefaults()).run());
        themeAppearanceManager()->environmentProvider = environment;
        manager = ReadingSettingsManager::create({ bookProvider, persistence, sizes, database, styleManager, environment,
            std::make_shared<RelativeLuminanceAnalyzer>(), nullptr });
    }

    std::string layoutKey() const
    {
        OsTraitCollection traits;
        auto theme = manager->currentTheme();
        ContentLayoutProvider provider(*bookProvider->bookEntity(), { 1180, 820 }, BEBookLayoutMode::paged, traits,
            sizes->contentSizeCategory(), manager->fontSize() / 16.0, theme);
        return provider.key();
    }
};

}

TEST(ContentSizeLadder, StepsOverridesAndResets)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto const& ladder = ContentSizeCategoryManager::ladder();
    ASSERT_EQ(ladder.size(), 15u);
    struct Row {
        std::string platform;
        std::optional<std::string> storedOverride;
        std::string inForce;
        std::optional<std::string> description;
        bool canIncrease;
        bool canDecrease;
        bool canReset;
    };
    Row const rows[] = {
        { medium, std::nullopt, medium, "3 of 15", true, true, false },
        { "OsContentSizeCategoryExtraSmall", std::nullopt, "OsContentSizeCategoryExtraSmall", "1 of 15", true, false, false },
        { medium, "OsContentSizeCategoryExpandedFontSize3", "OsContentSizeCategoryExpandedFontSize3", "15 of 15", false, true, true },
        // An override off the ladder would size the text at 1 point: it is ignored.
        { medium, "OsContentSizeCategoryHuge", medium, "3 of 15", true, true, true },
        { "OsContentSizeCategoryUnspecified", std::nullopt, "OsContentSizeCategoryUnspecified", std::nullopt, false, false, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.platform + " / " + row.storedOverride.value_or("-"));
        defaults->setObject(row.storedOverride ? OsValue(*row.storedOverride) : OsValue(), ContentSizeCategoryManager::overrideKey);
        auto manager = ContentSizeCategoryManager::create(BEObservableTraitCollection::create(row.platform), defaults);
        EXPECT_EQ(manager->contentSizeCategory(), row.inForce);
        EXPECT_EQ(manager->accessibilityDescriptionOfContentSize(), row.description);
        EXPECT_EQ(manager->canIncreaseContentSize(), row.canIncrease);
        EXPECT_EQ(manager->canDecreaseContentSize(), row.canDecrease);
        EXPECT_EQ(manager->canResetContentSize(), row.canReset);
    }

    // Stepping: up from the platform's largest reaches the first expanded size;
    // the platform's later changes wait until the override is reset.
    defaults->removeObjectForKey(ContentSizeCategoryManager::overrideKey);
    auto traits = BEObservableTraitCollection::create("OsContentSizeCategoryAccessibilityExtraExtraExtraLarge");
    auto manager = ContentSizeCategoryManager::create(traits, defaults);
    std::vector<std::string> sent;
    auto subscription = manager->contentSizeCategoryPublisher().sink([&](std::string const& category) { sent.push_back(category); });
    manager->increaseContentSize();
    EXPECT_EQ(manager->contentSizeCategory(), "OsContentSizeCategoryExpandedFontSize1");
    EXPECT_EQ(defaults->stringForKey(ContentSizeCategoryManager::overrideKey), "OsContentSizeCategoryExpandedFontSize1");
    traits->setPreferredContentSizeCategory("OsContentSizeCategorySmall");
    EXPECT_EQ(manager->contentSizeCategory(), "OsContentSizeCategoryExpandedFontSize1");
    EXPECT_EQ(manager->traitCollectionContentSizeCategory(), "OsContentSizeCategorySmall");
    manager->resetContentSize();
    EXPECT_EQ(manager->contentSizeCategory(), "OsContentSizeCategorySmall");
    traits->setBe_expandedContentSizeCategory("OsContentSizeCategoryExpandedFontSize2");
    EXPECT_EQ(manager->contentSizeCategory(), "OsContentSizeCategoryExpandedFontSize2");
    EXPECT_EQ(sent, (std::vector<std::string> { "OsContentSizeCategoryExpandedFontSize1", "OsContentSizeCategorySmall",
                        "OsContentSizeCategoryExpandedFontSize2" }));
}

TEST(PageTurnStyleDefault, EveryReaderOfTheKeyFallsBackToOneStyle)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    struct Row {
        OsValue stored;
        std::optional<bool> registeredHasLaunched;
        PageTurnStyle expected;
        std::string expectedText;
    };
    Row const rows[] = {
        { OsValue(), std::nullopt, PageTurnStyles::fallback, std::string(PageTurnStyles::rawValue(PageTurnStyles::fallback)) },
        { OsValue(), false, PageTurnStyle::curl, "curl" },
        { OsValue(), true, PageTurnStyle::slide, "slide" },
        { OsValue("none"), false, PageTurnStyle::none, "none" },
        { OsValue("Slide"), std::nullopt, PageTurnStyles::fallback, "Slide" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.stored.debugDescription());
        OsUserDefaults::resetStandardUserDefaults();
        defaults = OsUserDefaults::standardUserDefaults();
        defaults->setObject(row.stored, PageTurnStyles::key);
        if (row.registeredHasLaunched)
            PageTurnStyles::registerDefault(*row.registeredHasLaunched);
        EXPECT_EQ(PageTurnStyles::current(), row.expected);
        EXPECT_EQ(ReaderDefaults::RDPageTurnStyle(*defaults), row.expectedText);
        ReaderSettingsFixture fixture(false);
        EXPECT_EQ(fixture.manager->pageTurnStyle(), row.expected);
        EXPECT_EQ(PageTurnStyles::fromRawValue(ReaderDefaults::RDPageTurnStyle(*defaults)).value_or(PageTurnStyles::fallback), row.expected);
    }
}

TEST(ReadingSettingsManager, PublishesTheStoredThemeWithItsOverrideAndFollowsChanges)
{
    CurrentThemePersistence::create(OsUserDefaults::standardUserDefaults())->setThemeIdentifier("theme3");
    ReaderSettingsFixture fixture;
    // The immediate publish has the stored theme before any fetch completes.
    EXPECT_EQ(fixture.manager->currentTheme().identifier, "theme3");
    EXPECT_EQ(fixture.styleManager->font(), "Charter");
    EXPECT_FLOAT_EQ(fixture.manager->fontSize(), 16.0f);

    std::vector<std::string> published;
    auto subscription = fixture.manager->currentThemePublisher().sink([&](BookThemeEntity const& theme) { published.push_back(theme.identifier); });
    ASSERT_EVENTUALLY(fixture.manager->themeSpec().id == std::optional<std::string>("theme3"));

    // An edit of the current theme's override reaches the open book.
    auto preset = fixture.manager->currentTheme().mutableEntity->copy();
    preset->isFontBolded = true;
    auto saved = waitForThemesAnswer<OsResult<std::shared_ptr<BookThemeMutableEntity>>>([&](auto done) {
        fixture.database->saveOverride(preset, fixture.styleManager, "en", done);
    });
    ASSERT_TRUE(saved);
    ASSERT_EVENTUALLY(fixture.manager->currentTheme().identifier == "theme3_override");
    EXPECT_TRUE(fixture.manager->currentTheme().isFontBolded);
    EXPECT_EQ(fixture.manager->currentTheme().canonicalID(), "theme3");
    EXPECT_FALSE(fixture.manager->canChangeCurrentThemeID("theme3"));
    EXPECT_FALSE(fixture.manager->canChangeCurrentThemeID(""));
    EXPECT_TRUE(fixture.manager->canChangeCurrentThemeID("theme5"));

    // A change of the theme to one without a stored record publishes the first preset.
    fixture.persistence->setThemeIdentifier("theme9");
    ASSERT_EVENTUALLY(fixture.manager->currentTheme().identifier == "theme1");
    EXPECT_EQ(published.front(), "theme3");
    for (size_t i = 1; i < published.size(); ++i)
        EXPECT_NE(published[i], published[i - 1]) << "consecutive equal themes are not sent";

    bool failed = false;
    fixture.manager->changeCurrentThemeID("theme9", [&](OsStatus status) { failed = !status; });
    ASSERT_EVENTUALLY(failed);
    EXPECT_EQ(fixture.persistence->themeIdentifier(), "theme9");
}

TEST(ReadingSettingsManager, AnswersForAnEarlierStateAreDropped)
{
    CurrentThemePersistence::create(OsUserDefaults::standardUserDefaults())->setThemeIdentifier("theme2");
    ReaderSettingsFixture fixture;
    ASSERT_EVENTUALLY(fixture.manager->themeSpec().id == std::optional<std::string>("theme2"));
    OsLogStore::clear();
    // Two changes in a row: the fetch for the first spec answers after the
    // spec moved on and is dropped; only the answer for the last one counts.
    fixture.persistence->setThemeIdentifier("theme5");
    fixture.environment->style->send(BookContentUserInterfaceStyle::dark);
    ASSERT_EVENTUALLY(!OsLogStore::find("Ignoring stale fetchTheme() response").empty());
    ASSERT_EVENTUALLY(fixture.manager->currentTheme().identifier == "theme5");
}

TEST(ReadingSettingsManager, PageTurnStyleFollowsTheDefaultsAndReduceMotion)
{
    ReaderSettingsFixture fixture(false);
    auto defaults = OsUserDefaults::standardUserDefaults();
    std::vector<PageTurnStyle> styles;
    auto subscription = fixture.manager->pageTurnStylePublisher().sink([&](PageTurnStyle style) { styles.push_back(style); });
    ReaderDefaults::setRDPageTurnStyle(*defaults, "curl");
    ASSERT_EVENTUALLY(fixture.manager->pageTurnStyle() == PageTurnStyle::curl);
    ReaderDefaults::setRDPageTurnStyle(*defaults, "sideways");
    OsAccessibilitySettings::setReduceMotionEnabledForTesting(true);
    ASSERT_EVENTUALLY(fixture.manager->pageTurnStyle() == PageTurnStyle::none);
    EXPECT_EQ(ReaderDefaults::RDPageTurnStyle(*defaults), "none");
    OsAccessibilitySettings::setReduceMotionEnabledForTesting(false);
    EXPECT_TRUE(OsTestRunMainLoopUntil([] { return false; }, 0.2) == false);
    EXPECT_EQ(fixture.manager->pageTurnStyle(), PageTurnStyle::none);
    ReaderDefaults::setRDLeftTapTurnToNext(*defaults, true);
    EXPECT_TRUE(fixture.manager->bothMarginsAdvance());
}

TEST(ReadingSettingsManager, AChangeOfThemeFontSizeOrSpacingMakesANewLayoutKeyThatLastsAcrossRuns)
{
    std::string changedKey;
    {
        CurrentThemePersistence::create(OsUserDefaults::standardUserDefaults())->setThemeIdentifier("theme1");
        ReaderSettingsFixture fixture;
        ASSERT_EVENTUALLY(fixture.manager->themeSpec().id == std::optional<std::string>("theme1"));
        std::vector<std::string> keys { fixture.layoutKey() };
        std::vector<float> sizes;
        auto subscription = fixture.manager->fontSizePublisher().sink([&](float size) { sizes.push_back(size); });

        fixture.persistence->setThemeIdentifier("theme2");
        ASSERT_EVENTUALLY(fixture.manager->currentTheme().identifier == "theme2");
        ASSERT_EVENTUALLY(fixture.manager->fontSize() == 17.0f);
        keys.push_back(fixture.layoutKey());

        fixture.sizes->increaseContentSize();
        ASSERT_EVENTUALLY(fixture.manager->fontSize() == 19.0f);
        keys.push_back(fixture.layoutKey());

        auto edited = fixture.manager->currentTheme().mutableEntity->copy();
        edited->setFontFamily("Avenir Next");
        edited->hasCustomLayout = true;
        edited->letterSpacing = 0.05;
        ASSERT_TRUE(waitForThemesAnswer<OsResult<std::shared_ptr<BookThemeMutableEntity>>>([&](auto done) {
            fixture.database->saveOverride(edited, fixture.styleManager, "en", done);
        }));
        ASSERT_EVENTUALLY(fixture.manager->currentTheme().identifier == "theme2_override");
        keys.push_back(fixture.layoutKey());

        for (size_t i = 0; i < keys.size(); ++i) {
            for (size_t j = i + 1; j < keys.size(); ++j)
                EXPECT_NE(keys[i], keys[j]) << i << " / " << j;
        }
        EXPECT_NE(keys.back().find("Avenir Next"), std::string::npos);
        EXPECT_NE(keys.back().find(":0.05:"), std::string::npos);
        EXPECT_EQ(sizes, (std::vector<float> { 12.0f + 4, 17.0f, 19.0f, 18.0f }));
        changedKey = keys.back();
    }
    OsUserDefaults::resetStandardUserDefaults();

    ReaderSettingsFixture restarted(false);
    ASSERT_EVENTUALLY(restarted.manager->currentTheme().identifier == "theme2_override");
    EXPECT_EQ(restarted.layoutKey(), changedKey);
}
