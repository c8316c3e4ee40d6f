#include "ThemeOptionsViewModel.h"

#include "BEFont.h"
#include "BookEPUBLocalizedString.h"
#include "OsLog.h"

#include <cstdlib>
#include <functional>

std::shared_ptr<ThemeFontViewModel> ThemeFontViewModel::create(std::shared_ptr<BEFont> font)
{
    return std::shared_ptr<ThemeFontViewModel>(new ThemeFontViewModel(std::move(font)));
}

ThemeFontViewModel::ThemeFontViewModel(std::shared_ptr<BEFont> font)
    : m_font(std::move(font))
{
    if (!m_font) {
        OsLog::defaultLog().fault("A font entry needs a font");
        std::abort();
    }
    m_displayName = m_font->displayName();
    m_familyName = m_font->familyName();
    m_isOriginalFont = m_font->isOriginalFont();
    auto system = m_font->systemName();
    m_kind = !system ? Kind::custom : (*system == "serif" ? Kind::systemSerif : Kind::system);
    state.set(stateOf(*m_font));
}

ThemeFontViewModel::FontState ThemeFontViewModel::stateOf(BEFont const& font)
{
    if (font.isAvailable())
        return { FontState::Kind::available, 0 };
    if (font.isDownloading())
        return { FontState::Kind::downloading, double(font.downloadProgress()) };
    if (font.isDownloadable())
        return { FontState::Kind::downloadable, 0 };
    return { FontState::Kind::unavailable, 0 };
}

void ThemeFontViewModel::updateFontState(BEFont const& font)
{
    state.set(stateOf(font));
}

bool ThemeFontViewModel::operator==(ThemeFontViewModel const& other) const
{
    return m_displayName == other.m_displayName && m_familyName == other.m_familyName && m_isOriginalFont == other.m_isOriginalFont
        && m_kind == other.m_kind;
}

size_t ThemeFontViewModel::hash() const
{
    size_t seed = std::hash<std::string>()(m_displayName);
    auto combine = [&](size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); };
    combine(std::hash<std::string>()(m_familyName));
    combine(std::hash<bool>()(m_isOriginalFont));
    combine(std::hash<int>()(int(m_kind)));
    return seed;
}

AlertViewModel::AlertViewModel(std::string title, std::string message)
    : title(std::move(title))
    , message(std::move(message))
    , dismissButton(bookEPUBLocalizedString("OK", "Alert ok dismiss button"))
{
}

bool ThemeOptionsDeviceHasWAPICapability()
{
    return false;
}

std::shared_ptr<ThemeOptionsViewModel> ThemeOptionsViewModel::create(Arguments arguments)
{
    return std::shared_ptr<ThemeOptionsViewModel>(new ThemeOptionsViewModel(std::move(arguments)));
}

ThemeOptionsViewModel::ThemeOptionsViewModel(Arguments arguments)
    : previewHtml(this, arguments.previewText)
    , originalTheme(arguments.originalTheme ? *arguments.originalTheme : arguments.theme)
    , textZoom(this, arguments.textZoom)
    , sizeCategory(this, arguments.sizeCategory)
    , language(this, arguments.language)
    , isRTL(this, arguments.isRTL)
    , isVerticalText(this, arguments.isVerticalText)
    , m_previewText(arguments.previewText)
    , m_styleManager(arguments.styleManager)
    , m_theme(this, arguments.theme)
    , m_fontDownloadAlert(bookEPUBLocalizedString("Couldn\u2019t Download", "Couldn't download font alert title"),
          ThemeOptionsDeviceHasWAPICapability()
              ? bookEPUBLocalizedString("To download fonts, connect to WLAN.", "To download fonts, connect to WLAN.")
              : bookEPUBLocalizedString("To download fonts, connect to Wi-Fi.", "To download fonts, connect to Wi-Fi."))
{
}

void ThemeOptionsViewModel::reselectFont()
{
    auto family = m_theme.value().fontFamily;
    std::shared_ptr<ThemeFontViewModel> match;
    for (auto const& entry : m_fonts.value()) {
        if (entry->font()->familyName() == family) {
            match = entry;
            break;
        }
    }
    selectedFont.set(match);
}

void ThemeOptionsViewModel::setTheme(BookThemeEntity const& theme)
{
    m_theme.set(theme);
    reselectFont();
    m_isDirty.set(isSaving.value() ? false : !(m_theme.value() == originalTheme));
}

void ThemeOptionsViewModel::setFonts(std::vector<std::shared_ptr<ThemeFontViewModel>> const& fonts)
{
    m_fonts.set(fonts);
    reselectFont();
}

std::string ThemeOptionsViewModel::debugDescription() const
{
    auto flag = [](bool value) { return value ? std::string("true") : std::string("false"); };
    auto description = accessibleDescription.value();
    // CFIs never reach a description.
    if (description.starts_with("epubcfi(") && description.ends_with(")"))
        description = "[redacted]";
    return "<ThemeOptionsViewModel isSaving: " + flag(isSaving.value()) + ", isDirty: " + flag(isDirty()) + ", isResetting: "
        + flag(isResetting.value()) + " isAutomaticOptionsGlobal: " + flag(isAutomaticOptionsGlobal.value()) + " theme: " + description
        + "\n>";
}
