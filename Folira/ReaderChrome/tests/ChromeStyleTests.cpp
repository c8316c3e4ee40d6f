#include "BookThemeEntity.h"
#include "ChromeStyle.h"
#include "OsLog.h"
#include "OsPublisher.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

TEST(ChromeStyle, StartsWithTheDefaultLookAndTheStoredMenuSide)
{
    for (bool storedLeft : { false, true }) {
        SCOPED_TRACE(storedLeft);
        OsUserDefaults::standardUserDefaults()->setBool(storedLeft, "RDMenuOnLeft");
        auto style = ChromeStyle::create();
        EXPECT_EQ(style->colorScheme.value(), OsDeclColorScheme::Light);
        EXPECT_EQ(style->verticalSizeClass.value(), OsDeclSizeClass::Regular);
        EXPECT_EQ(style->statusBarHeight.value(), 44);
        EXPECT_EQ(style->pageBackgroundColor.value(), OsColor::whiteColor());
        EXPECT_EQ(style->pageTextColor.value(), OsColor::blackColor());
        EXPECT_EQ(style->themeSeparatorColor.value(), OsColor::grayColor());
        EXPECT_EQ(style->themeSecondaryLabel.value(), OsColor::grayColor());
        EXPECT_EQ(style->buttonStyle.value(), BookThemeEntity::defaultButtonStyle());
        EXPECT_EQ(style->downloadSpinnerStyle.value(), BookThemeEntity::defaultProgressStyle());
        EXPECT_FALSE(style->isDarkTheme.value());
        EXPECT_EQ(style->isLeftMenu.value(), storedLeft);
        EXPECT_EQ(style->isRightMenu(), !storedLeft);
        EXPECT_EQ(style->menuBottomInset(), 20);
    }
}

TEST(ChromeStyle, MenuSideFollowsTheDefaultsLiveAndSurvivesARefresh)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey("RDMenuOnLeft");
    auto style = ChromeStyle::create();
    EXPECT_FALSE(style->isLeftMenu.value()) << "an absent key reads as the right side";

    defaults->setBool(true, "RDMenuOnLeft");
    EXPECT_TRUE(style->isLeftMenu.value());
    EXPECT_FALSE(style->isRightMenu());

    BookThemeEntity theme;
    style->update(theme, { OsDeclColorScheme::Light, OsColor::whiteColor(), OsColor::blackColor() });
    EXPECT_TRUE(style->isLeftMenu.value()) << "a theme refresh leaves the menu side alone";

    // A released style hears nothing more and nothing breaks.
    style.reset();
    defaults->setBool(false, "RDMenuOnLeft");
}

TEST(ChromeStyle, ADarkThemeGivesTheDarkChromeAndEachAssignmentIsAnnounced)
{
    auto style = ChromeStyle::create();
    int announcements = 0;
    auto token = style->objectWillChange().sink([&](OsVoid) { ++announcements; });

    BookThemeEntity theme;
    theme.title = "Quiet";
    theme.isDarkMode = true;
    OsColor page = colorWithRGBAHex(0x1C1C1EFF);
    OsColor text = colorWithRGBAHex(0xE0E0E0FF);
    style->update(theme, { OsDeclColorScheme::Dark, page, text });

    EXPECT_EQ(style->colorScheme.value(), OsDeclColorScheme::Dark);
    EXPECT_EQ(style->pageBackgroundColor.value(), page);
    EXPECT_EQ(style->pageTextColor.value(), text);
    EXPECT_EQ(style->secondaryButtonFillColor.value(), theme.secondaryButtonStyle().fill);
    EXPECT_EQ(style->secondaryButtonLabelColor.value(), theme.secondaryButtonStyle().label);
    EXPECT_EQ(style->themeSecondaryLabel.value(), theme.secondaryLabel());
    EXPECT_TRUE(style->isDarkTheme.value());
    EXPECT_EQ(style->labelColor(), OsColor::whiteColor());
    EXPECT_EQ(style->contentFloatingTextColor(), OsColor::whiteColor());
    EXPECT_EQ(style->accentColor(), OsColor::whiteColor());
    EXPECT_EQ(style->labelBlendMode(), OsBlendMode::PlusLighter);
    EXPECT_EQ(style->materialColor(true), OsColor::clearColor());
    EXPECT_EQ(style->materialBlurStyle(true), OsBlurEffectStyleSystemThinMaterialDark);
    EXPECT_EQ(style->controlBackgroundColor(), colorWithRGBAHex(0x979597FF));
    // Fourteen published values are assigned (not the menu side or the
    // status-bar height), each announcing itself.
    EXPECT_EQ(announcements, 14);
    style->update(theme, { OsDeclColorScheme::Dark, page, text });
    EXPECT_EQ(announcements, 28) << "an equal refresh announces again";
    EXPECT_EQ(style->pageBackgroundColor.value(), page);
}

TEST(ChromeStyle, DerivedValuesFollowTheScheme)
{
    auto style = ChromeStyle::create();
    struct Row {
        OsDeclColorScheme scheme;
        bool primary;
        OsBlurEffectStyle blur;
        OsColor material;
    };
    for (auto row : { Row { OsDeclColorScheme::Light, true, OsBlurEffectStyleSystemThinMaterialLight, OsColor::colorWithWhite(1, 0.6) },
             Row { OsDeclColorScheme::Light, false, OsBlurEffectStyleSystemThinMaterialDark, OsColor::clearColor() },
             Row { OsDeclColorScheme::Dark, true, OsBlurEffectStyleSystemThinMaterialDark, OsColor::clearColor() },
             Row { OsDeclColorScheme::Dark, false, OsBlurEffectStyleSystemThinMaterialLight, OsColor::clearColor() } }) {
        SCOPED_TRACE(testing::Message() << (row.scheme == OsDeclColorScheme::Dark) << row.primary);
        style->colorScheme = row.scheme;
        EXPECT_EQ(style->materialBlurStyle(row.primary), row.blur);
        EXPECT_EQ(style->materialColor(row.primary), row.material);
    }
    style->colorScheme = OsDeclColorScheme::Light;
    EXPECT_EQ(style->labelColor(), OsColor::blackColor());
    EXPECT_EQ(style->secondaryLabelColor(), OsColor::colorWithRGBA(0, 0, 0, 0.6));
    EXPECT_EQ(style->labelBlendMode(), OsBlendMode::PlusDarker);
    EXPECT_EQ(style->orientationLockHintForegroundColor(true), OsColor::whiteColor());
    EXPECT_EQ(style->orientationLockHintForegroundColor(false), OsColor::blackColor());
    style->colorScheme = OsDeclColorScheme::Dark;
    EXPECT_EQ(style->orientationLockHintForegroundColor(true), OsColor::whiteColor());

    for (auto [target, margin] : { std::pair { 20.0, 0.0 }, { 28.0, 0.0 }, { 44.0, 8.0 } })
        EXPECT_EQ(style->floatingButtonTapMargin(target), margin) << target;

    // The byte order of the hexadecimal colours is red, green, blue, opacity.
    auto c = colorWithRGBAHex(0x6361D3FF);
    EXPECT_NEAR(c.red, 0x63 / 255.0, 1e-9);
    EXPECT_NEAR(c.green, 0x61 / 255.0, 1e-9);
    EXPECT_NEAR(c.blue, 0xD3 / 255.0, 1e-9);
    EXPECT_EQ(c.alpha, 1);
}
