#include "OsUserDefaults.h"
#include "ThemesTestSupport.h"

#include "ColorExtensions.h"
#include "SizeUtilities.h"
#include "OsUserDefaults.h"
#include "ThemeAppearanceManager.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class FixedLuminance : public LuminanceAnalyzing {
public:
    explicit FixedLuminance(double value) : m_value(value) { }
    double colorLuminance(OsColor const&) const override { return m_value; }
    bool isDarkColor(OsColor const&) const override { return m_value < 0.5; }
    double m_value;
};

std::shared_ptr<BookThemeMutableEntity> presetNamed(std::string const& identifier)
{
    for (auto const& preset : BookTheme::presets()) {
        if (preset->identifier() == identifier)
            return preset->copy();
    }
    return nullptr;
}

OsColor rgb(int r, int g, int b, double a = 1) { return OsColor::colorWithRGBA(r / 255.0, g / 255.0, b / 255.0, a); }

}

TEST(BookThemeValue, ColoursLayoutAndIdentityFollowTheAppearanceAndTheRecord)
{
    auto environment = std::make_shared<ThemesTestEnvironment>();
    themeAppearanceManager()->environmentProvider = environment;
    themeAppearanceManager()->setAppearance(ThemeAppearance::light);
    RelativeLuminanceAnalyzer analyzer;

    auto paper = presetNamed("theme3");
    paper->justify = true;
    BookThemeEntity light(paper, analyzer);
    EXPECT_EQ(light.backgroundColor, colorWithRGBAHex(0xEEEDEDFF));
    EXPECT_FALSE(light.lineHeight) << "layout values apply only with a custom layout";
    EXPECT_FALSE(light.justify);
    EXPECT_TRUE(light.allowsMultiColumns);
    EXPECT_EQ(light.snapshotTheme()->snapshotIdentifier(), "theme3:false");
    EXPECT_EQ(light.themeSeparatorColor(), rgb(32, 28, 28, 0.3));
    EXPECT_EQ(light.localizedTitle(), "Paper");

    paper->hasCustomLayout = true;
    paper->allowsMultiColumns = false;
    themeAppearanceManager()->setAppearance(ThemeAppearance::dark);
    BookThemeEntity dark(paper, analyzer);
    EXPECT_EQ(dark.textColor, colorWithRGBAHex(0xF2F2F0FF));
    EXPECT_TRUE(dark.hasDarkBackground);
    EXPECT_EQ(dark.lineHeight, 1.55);
    EXPECT_EQ(dark.justify, true);
    EXPECT_FALSE(dark.allowsMultiColumns);
    EXPECT_EQ(dark.buttonStyle(), (BookThemeEntity::ButtonStyle { rgb(242, 242, 240), rgb(82, 82, 84, 0.7) }));
    EXPECT_EQ(dark.downloadProgressStyle().tint, rgb(242, 242, 240));
    EXPECT_FALSE(light == dark);

    // Matching the surroundings follows the low-light state.
    themeAppearanceManager()->setAppearance(ThemeAppearance::matchSurroundings);
    EXPECT_FALSE(themeAppearanceManager()->isDarkMode());
    environment->lowLight->send(true);
    EXPECT_TRUE(themeAppearanceManager()->isDarkMode());
    EXPECT_EQ(OsUserDefaults::standardUserDefaults()->integerForKey(ThemeAppearanceManager::FoliraAppearancePrefKey), 3);

    auto unknown = BookThemeMutableEntity::create({ .identifier = "x", .title = "Mystery" });
    BookThemeEntity other(unknown, analyzer);
    EXPECT_EQ(other.themeSeparatorColor(), rgb(60, 60, 67, 0.29));
    EXPECT_EQ(other.localizedTitle(), "");
    EXPECT_EQ(BookThemeEntity::tertiaryLabel("Original", BookThemeEntity::Style::dark), rgb(235, 235, 245, 0.3));
}

TEST(BookThemeValue, RecordsCopiesAndSmallTables)
{
    auto record = presetNamed("theme2");
    auto override = BookThemeMutableEntity::create({ .identifier = "theme2_override", .parent = record, .title = "Quiet" });
    auto copy = override->copy();
    EXPECT_TRUE(*copy == *override);
    EXPECT_NE(copy->parent(), override->parent());
    EXPECT_EQ(copy->language.value(), "en");
    EXPECT_EQ(copy->fontFamily(), "Helvetica") << "no entry for the language: the fallback family";
    copy->setFontFamily("Charter");
    EXPECT_FALSE(*copy == *override);
    copy->updateLanguage("");
    EXPECT_EQ(copy->language.value(), "en");

    struct { char const* language; char const* family; } const fonts[] = {
        { "en", "Helvetica" }, { "zh_tw", "PingFang TC" }, { "chr", "Plantagenate Cherokee" }, { "bo", "" },
    };
    for (auto const& row : fonts)
        EXPECT_EQ(BookThemeEntity::fallbackFontFamily(row.language), row.family) << row.language;

    struct { double luminance; std::optional<std::string> title; Themes theme; } const classes[] = {
        { 0.9, std::string("Calm"), Themes::calm }, { 0, std::string("calm"), Themes::night }, { 0.1, std::nullopt, Themes::gray },
        { 0.2, std::nullopt, Themes::sepia }, { 0.75, std::nullopt, Themes::white },
    };
    for (auto const& row : classes)
        EXPECT_EQ(FixedLuminance(row.luminance).getTheme(OsColor::blackColor(), row.title), row.theme) << row.luminance;

    // Packed colours round trip; an alpha of 0x99 is not truncated to 0x98.
    for (int64_t packed : { int64_t(0xEBEBF599), int64_t(0x007AFFFF), int64_t(0x00000000) })
        EXPECT_EQ(BookThemeRGBAHexValue(colorWithRGBAHex(packed)), packed);

    EXPECT_EQ(sizeUnion({ 10, 20 }, std::nullopt), (OsSize { 10, 20 }));
    EXPECT_EQ(sizeUnion({ 10, 20 }, OsSize { 30, 5 }), (OsSize { 30, 20 }));
    EXPECT_EQ(sizeUnion({ -10, 5 }, OsSize { 5, 5 }), (OsSize { 15, 5 }));
    EXPECT_TRUE(sizeIsLessThan({ 10, 30 }, { 20, 10 }));
    EXPECT_TRUE(sizeIsLessThan({ 20, 10 }, { 10, 30 }));
    EXPECT_FALSE(sizeIsLessThan({ 10, 10 }, { 10, 10 }));
    EXPECT_FALSE(sizeIsLessThan({ NAN, 10 }, { 10, 10 }));
}
