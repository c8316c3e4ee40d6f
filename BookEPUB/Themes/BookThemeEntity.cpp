#include "BookThemeEntity.h"

#include "BEFont.h"
#include "BEStyleManaging.h"
#include "BookEPUBLocalizedString.h"
#include "LuminanceAnalyzing.h"
#include "OsLog.h"
#include "OsTraitCollection.h"
#include "ThemeAppearanceManager.h"

#include <array>
#include <cmath>
#include <sstream>

namespace {

OsLog const& themeEntityLog()
{
    static OsLog const log("com.kestrane.Folira.BookEPUB", "BookThemeEntity");
    return log;
}

OsColor rgbColor(int red, int green, int blue, double alpha = 1)
{
    return OsColor::colorWithRGBA(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

OsColor resolvedIn(OsColor const& color, OsUserInterfaceStyle style)
{
    OsTraitCollection traits;
    traits.userInterfaceStyle = style;
    return color.resolvedColorWithTraitCollection(traits);
}

OsColor frameworkSecondaryLabel(bool dark)
{
    return resolvedIn(OsColor::secondaryLabelColor(), dark ? OsUserInterfaceStyle::Dark : OsUserInterfaceStyle::Light);
}

OsColor frameworkTertiaryLabel(bool dark)
{
    return resolvedIn(OsColor::tertiaryLabelColor(), dark ? OsUserInterfaceStyle::Dark : OsUserInterfaceStyle::Light);
}

using Title = BookThemeEntity::ThemeTitle;

Title titleOrUnknown(std::string const& title)
{
    return BookThemeEntity::themeTitleFromRawValue(title).value_or(Title::Unknown);
}

BookThemeEntity::ButtonStyle buttonStyleFor(Title title, bool dark)
{
    switch (title) {
    case Title::Quiet: return { rgbColor(235, 235, 245), rgbColor(130, 130, 134, 0.7) };
    case Title::Paper: return { rgbColor(242, 242, 240), dark ? rgbColor(82, 82, 84, 0.7) : OsColor::blackColor() };
    case Title::Calm: return { dark ? rgbColor(249, 236, 219) : OsColor::whiteColor(), dark ? rgbColor(117, 111, 96, 0.7) : rgbColor(55, 45, 36) };
    case Title::Focus: return { dark ? rgbColor(255, 249, 235) : OsColor::whiteColor(), dark ? rgbColor(79, 77, 63, 0.7) : rgbColor(20, 18, 0) };
    case Title::Original:
    case Title::Bold:
    case Title::Unknown:
        break;
    }
    return { OsColor::whiteColor(), dark ? resolvedIn(OsColor::tertiarySystemBackgroundColor(), OsUserInterfaceStyle::Dark) : OsColor::blackColor() };
}

std::string shortDescription(std::optional<double> const& value)
{
    if (!value)
        return "nil";
    std::ostringstream out;
    out << *value;
    return out.str();
}

}

BookThemeEntity::BookThemeEntity(std::shared_ptr<BookThemeMutableEntity> const& theme, LuminanceAnalyzing const& luminanceAnalyzer)
{
    bool dark = themeAppearanceManager()->isDarkMode();
    identifier = theme->identifier();
    backgroundThemeType = theme->backgroundThemeType();
    title = theme->title();
    if (theme->parent())
        parentIdentifier = theme->parent()->identifier();
    textColor = dark ? theme->textColorDark() : theme->textColorLight();
    backgroundColor = dark ? theme->backgroundColorDark() : theme->backgroundColorLight();
    linkColor = dark ? theme->linkColorDark() : theme->linkColorLight();
    fontFamily = theme->fontFamily();
    language = theme->language.value();
    isFontBolded = theme->isFontBolded.value();
    hasCustomLayout = theme->hasCustomLayout.value();
    if (hasCustomLayout) {
        lineHeight = theme->lineHeight.value();
        letterSpacing = theme->letterSpacing.value();
        wordSpacing = theme->wordSpacing.value();
        justify = theme->justify.value();
        allowsMultiColumns = theme->allowsMultiColumns.value();
    } else {
        allowsMultiColumns = true;
    }
    isDarkMode = dark;
    hasDarkBackground = luminanceAnalyzer.isDarkColor(backgroundColor);
    mutableEntity = theme;
}

BookThemeEntity::ButtonStyle const& BookThemeEntity::defaultButtonStyle()
{
    static ButtonStyle const style { OsColor::whiteColor(), OsColor::blackColor() };
    return style;
}

BookThemeEntity::ProgressStyle const& BookThemeEntity::defaultProgressStyle()
{
    static ProgressStyle const style { OsColor::whiteColor(), 1.0, 0.2 };
    return style;
}

std::string BookThemeEntity::fallbackFontFamily(std::string const& language)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 25> table { {
        { "am", "Kefa" }, { "ar", "Damascus" }, { "bn", "Kohinoor Bangla" }, { "bo", "" },
        { "chr", "Plantagenate Cherokee" }, { "gu", "Gujarati Sangam MN" }, { "he", "ArialHebrew" },
        { "hi", "Kohinoor Devanagari" }, { "hy", "Mshtakan" }, { "iu", "Euphemia UCAS" }, { "ja", "Hiragino Mincho ProN" },
        { "km", "Khmer Sangam MN" }, { "kn", "Kannada Sangam MN" }, { "ko", "Kestrane SD Gothic Neo" },
        { "lo", "Lao Sangam MN" }, { "ml", "Malayalam Sangam MN" }, { "or", "Oriya Sangam MN" }, { "pa", "Gurmukhi MN" },
        { "si", "Sinhala Sangam MN" }, { "ta", "InaiMathi" }, { "te", "Kohinoor Telugu" }, { "th", "Thonburi" },
        { "zh_cn", "PingFang SC" }, { "zh_hk", "PingFang HK" }, { "zh_tw", "PingFang TC" },
    } };
    for (auto const& [code, family] : table) {
        if (code == language)
            return std::string(family);
    }
    themeEntityLog().error("Language {} has no font table", language);
    return "Helvetica";
}

std::optional<BookThemeEntity::ThemeTitle> BookThemeEntity::themeTitleFromRawValue(std::string_view raw)
{
    static constexpr std::array<std::string_view, 7> names { "Original", "Quiet", "Paper", "Bold", "Calm", "Focus", "Unknown" };
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == raw)
            return ThemeTitle(i);
    }
    return std::nullopt;
}

BookThemeEntity::ThemeTitle BookThemeEntity::themeTitle() const
{
    return titleOrUnknown(title);
}

std::shared_ptr<SnapshotTheme> BookThemeEntity::snapshotTheme() const
{
    return std::make_shared<SnapshotTheme>(*this);
}

std::string SnapshotTheme::snapshotIdentifier() const
{
    return m_theme.identifier + ":" + (m_theme.isDarkMode ? "true" : "false");
}

std::string BookThemeEntity::localizedTitle() const
{
    switch (titleOrUnknown(title)) {
    case ThemeTitle::Original: return bookEPUBLocalizedString("Original", "Themes & Settings title for original theme");
    case ThemeTitle::Quiet: return bookEPUBLocalizedString("Quiet", "Themes & Settings title for quiet theme");
    case ThemeTitle::Paper: return bookEPUBLocalizedString("Paper", "Themes & Settings title for paper theme");
    case ThemeTitle::Bold: return bookEPUBLocalizedString("Bold", "Themes & Settings title for bold theme");
    case ThemeTitle::Calm: return bookEPUBLocalizedString("Calm", "Themes & Settings title for calm theme");
    case ThemeTitle::Focus: return bookEPUBLocalizedString("Focus", "Themes & Settings title for focus theme");
    case ThemeTitle::Unknown: break;
    }
    return {};
}

std::string BookThemeEntity::accessibleDescription(BEStyleManaging const& styleManager) const
{
    std::string displayName;
    if (auto font = styleManager.fontForFontFamily(fontFamily))
        displayName = font->displayName();
    auto format = bookEPUBLocalizedString("%1$@%2$@ %3$@text",
        "Font description saying whether or not there's boldface (1$), the color (2$), and (optionally) a font family (3$). E.g. 'Bold black Iowan text'/'Gray Helvetica text','Red text'");
    std::string boldPart = isFontBolded ? bookEPUBLocalizedString("bold ", "Used to describe text that is in boldface") : std::string();
    std::string fontPart = displayName.empty() ? std::string() : displayName + " ";
    auto textDescription = bookEPUBFormat(format, { boldPart, BookThemeColorAccessibilityName(textColor), fontPart });
    auto backgroundFormat = bookEPUBLocalizedString("%@ on a %@ background",
        "Format for describing the boldfacing, font, and color of text and the color of the background over which it appears.");
    return bookEPUBFormat(backgroundFormat, { textDescription, BookThemeColorAccessibilityName(backgroundColor) });
}

OsColor BookThemeEntity::secondaryLabel() const
{
    bool dark = isDarkMode;
    switch (themeTitle()) {
    case ThemeTitle::Original:
    case ThemeTitle::Bold: return frameworkSecondaryLabel(dark);
    case ThemeTitle::Quiet: return dark ? rgbColor(235, 235, 245, 0.45) : rgbColor(235, 235, 245, 0.47);
    case ThemeTitle::Paper: return dark ? rgbColor(242, 242, 240, 0.6) : rgbColor(32, 28, 28, 0.6);
    case ThemeTitle::Calm: return dark ? rgbColor(249, 236, 219, 0.6) : rgbColor(55, 45, 36, 0.6);
    case ThemeTitle::Focus: return dark ? rgbColor(255, 249, 235, 0.6) : rgbColor(20, 18, 0, 0.6);
    case ThemeTitle::Unknown: break;
    }
    return frameworkSecondaryLabel(false);
}

OsColor BookThemeEntity::tertiaryLabel(std::string const& title, Style style)
{
    bool dark = style == Style::dark;
    switch (titleOrUnknown(title)) {
    case ThemeTitle::Original: return dark ? rgbColor(235, 235, 245, 0.3) : rgbColor(60, 60, 67, 0.3);
    case ThemeTitle::Quiet:
    case ThemeTitle::Bold: return frameworkTertiaryLabel(dark);
    case ThemeTitle::Paper: return dark ? rgbColor(242, 242, 240, 0.3) : rgbColor(32, 28, 28, 0.3);
    case ThemeTitle::Calm: return dark ? rgbColor(249, 236, 219, 0.3) : rgbColor(55, 45, 36, 0.3);
    case ThemeTitle::Focus: return dark ? rgbColor(255, 249, 235, 0.3) : rgbColor(20, 18, 0, 0.3);
    case ThemeTitle::Unknown: break;
    }
    return rgbColor(60, 60, 67, 0.3);
}

OsColor BookThemeEntity::themeSeparatorColor() const
{
    bool dark = isDarkMode;
    switch (themeTitle()) {
    case ThemeTitle::Original:
    case ThemeTitle::Bold: return dark ? rgbColor(84, 84, 88, 0.6) : rgbColor(60, 60, 67, 0.29);
    case ThemeTitle::Quiet: return tertiaryLabel(dark ? Style::dark : Style::light);
    case ThemeTitle::Paper: return dark ? rgbColor(242, 242, 240, 0.3) : rgbColor(32, 28, 28, 0.3);
    case ThemeTitle::Calm: return dark ? rgbColor(249, 236, 219, 0.3) : rgbColor(55, 45, 36, 0.3);
    case ThemeTitle::Focus: return dark ? rgbColor(255, 249, 235, 0.32) : rgbColor(20, 18, 0, 0.32);
    case ThemeTitle::Unknown: break;
    }
    return rgbColor(60, 60, 67, 0.29);
}

BookThemeEntity::ButtonStyle BookThemeEntity::buttonStyle() const
{
    return buttonStyleFor(themeTitle(), isDarkMode);
}

BookThemeEntity::ButtonStyle BookThemeEntity::buttonDisabledStyle() const
{
    auto style = buttonStyle();
    if (isDarkMode)
        return { style.label.withAlphaComponent(0.3), style.fill.withAlphaComponent(0.5) };
    return { style.label.withAlphaComponent(0.5), style.fill.withAlphaComponent(0.25) };
}

BookThemeEntity::ButtonStyle BookThemeEntity::secondaryButtonStyle() const
{
    bool dark = isDarkMode;
    switch (themeTitle()) {
    case ThemeTitle::Bold: return { OsColor::labelColor(), dark ? rgbColor(68, 68, 72, 0.7) : rgbColor(230, 230, 230, 0.7) };
    case ThemeTitle::Quiet: return { rgbColor(235, 235, 245), dark ? rgbColor(68, 68, 72, 0.7) : rgbColor(130, 130, 134, 0.7) };
    case ThemeTitle::Paper: return { dark ? rgbColor(242, 242, 240) : rgbColor(32, 28, 28), dark ? rgbColor(82, 82, 84, 0.7) : rgbColor(209, 208, 208, 0.7) };
    case ThemeTitle::Calm: return { dark ? rgbColor(249, 236, 219) : rgbColor(55, 45, 36), dark ? rgbColor(117, 111, 96, 0.7) : rgbColor(199, 185, 166, 0.7) };
    case ThemeTitle::Focus: return { dark ? rgbColor(255, 249, 235) : rgbColor(20, 18, 0), dark ? rgbColor(79, 77, 63, 0.7) : rgbColor(217, 215, 208, 0.7) };
    case ThemeTitle::Original:
    case ThemeTitle::Unknown:
        break;
    }
    return { OsColor::labelColor(), dark ? rgbColor(68, 68, 72, 0.7) : rgbColor(230, 230, 235, 0.7) };
}

BookThemeEntity::ProgressStyle BookThemeEntity::downloadProgressStyle() const
{
    auto style = buttonStyle();
    return { hasDarkBackground ? style.label : style.fill, 1.0, 0.2 };
}

BookThemeEntity::ProgressStyle BookThemeEntity::downloadSpinnerStyle() const
{
    auto style = buttonStyle();
    return { hasDarkBackground ? style.label : style.fill, 0.5, 0.5 };
}

std::string BookThemeEntity::description() const
{
    std::ostringstream out;
    out << "<BookThemeEntity identifier: " << identifier << " parent: " << parentIdentifier.value_or("nil") << " title: " << title
        << " text: " << textColor.hexString() << " background: " << backgroundColor.hexString() << " link: " << linkColor.hexString()
        << " font: " << fontFamily << " language: " << language << " bold: " << (isFontBolded ? "true" : "false")
        << " customLayout: " << (hasCustomLayout ? "true" : "false") << " lineHeight: " << shortDescription(lineHeight)
        << " letterSpacing: " << shortDescription(letterSpacing) << " wordSpacing: " << shortDescription(wordSpacing)
        << " dark: " << (isDarkMode ? "true" : "false") << ">";
    return out.str();
}

bool BookThemeEntity::operator==(BookThemeEntity const& other) const
{
    return identifier == other.identifier && backgroundThemeType == other.backgroundThemeType
        && parentIdentifier == other.parentIdentifier && title == other.title && textColor == other.textColor
        && backgroundColor == other.backgroundColor && linkColor == other.linkColor && justify == other.justify
        && fontFamily == other.fontFamily && language == other.language && isFontBolded == other.isFontBolded
        && lineHeight == other.lineHeight && letterSpacing == other.letterSpacing && wordSpacing == other.wordSpacing
        && allowsMultiColumns == other.allowsMultiColumns && hasCustomLayout == other.hasCustomLayout
        && isDarkMode == other.isDarkMode && hasDarkBackground == other.hasDarkBackground
        && BookThemeMutableEntitiesEqual(mutableEntity, other.mutableEntity);
}

std::string BookThemeColorAccessibilityName(OsColor const& color)
{
    double hue = 0, saturation = 0, brightness = 0;
    color.getHSB(hue, saturation, brightness);
    if (saturation < 0.15) {
        if (brightness < 0.15)
            return bookEPUBLocalizedString("black");
        if (brightness > 0.9)
            return bookEPUBLocalizedString("white");
        if (brightness < 0.4)
            return bookEPUBLocalizedString("dark gray");
        if (brightness > 0.75)
            return bookEPUBLocalizedString("light gray");
        return bookEPUBLocalizedString("gray");
    }
    std::string name;
    double degrees = hue * 360;
    if (degrees < 15 || degrees >= 345)
        name = "red";
    else if (degrees < 45)
        name = brightness < 0.7 ? "brown" : "orange";
    else if (degrees < 70)
        name = saturation < 0.35 ? "beige" : "yellow";
    else if (degrees < 170)
        name = "green";
    else if (degrees < 200)
        name = "cyan";
    else if (degrees < 260)
        name = "blue";
    else if (degrees < 300)
        name = "purple";
    else
        name = "pink";
    if (brightness < 0.35)
        name = "dark " + name;
    return bookEPUBLocalizedString(name);
}
