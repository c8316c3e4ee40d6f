#pragma once

#include "BEBookLayoutMode.h"
#include "BookThemeEntity.h"
#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"
#include "PageTurnStyle.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ThemeFontViewModel;

// One theme card of the reading-settings sheet; fixed once made.
class BookThemeViewModel : public OsObject {
public:
    static std::shared_ptr<BookThemeViewModel> create(BookThemeEntity theme, std::shared_ptr<ThemeFontViewModel> font,
        std::string accessibilityDescription);

    std::shared_ptr<ThemeFontViewModel> const& font() const { return m_font; }
    std::string const& language() const { return m_language; }
    std::string const& accessibilityDescription() const { return m_accessibilityDescription; }
    BookThemeEntity const& theme() const { return m_theme; }

    std::string const& identifier() const { return m_theme.identifier; }
    std::optional<std::string> const& parentIdentifier() const { return m_theme.parentIdentifier; }
    std::string title() const { return m_theme.localizedTitle(); }
    std::string const& fontFamily() const { return m_theme.fontFamily; }
    OsColor const& backgroundColor() const { return m_theme.backgroundColor; }
    OsColor const& textColor() const { return m_theme.textColor; }
    bool isFontBolded() const { return m_theme.isFontBolded; }
    bool isDarkTheme() const { return m_theme.isDarkMode; }

private:
    BookThemeViewModel(BookThemeEntity theme, std::shared_ptr<ThemeFontViewModel> font, std::string accessibilityDescription);
    std::shared_ptr<ThemeFontViewModel> m_font;
    std::string m_language;
    std::string m_accessibilityDescription;
    BookThemeEntity m_theme;
};

// Everything the reading-settings sheet shows.
class ReadingSettingsViewModel : public OsObject, public OsObservableObject {
public:
    static std::shared_ptr<ReadingSettingsViewModel> create(std::string bookLanguage, std::string contentSizeCategory, BEBookLayoutMode layoutMode);

    std::string const& bookLanguage() const { return m_bookLanguage; }
    OsPublished<BEBookLayoutMode> layoutMode;
    OsPublished<bool> isVerticalText { this, false };
    OsPublished<std::vector<std::shared_ptr<BookThemeViewModel>>> themes { this, {} };
    OsPublished<std::shared_ptr<BookThemeViewModel>> currentTheme { this, nullptr };
    OsPublished<std::string> contentSizeCategory;
    OsPublished<PageTurnStyle> pageTurnStyle;
    OsPublished<bool> showContentSizeIndicators { this, false };
    OsPublished<std::optional<int64_t>> contentSizeIndicatorIndex { this, std::nullopt };
    OsPublished<int64_t> numberOfContentSizeIndicators { this, 1 };
    OsPublished<bool> canIncreaseContentSize { this, false };
    OsPublished<bool> canDecreaseContentSize { this, false };

private:
    ReadingSettingsViewModel(std::string bookLanguage, std::string contentSizeCategory, BEBookLayoutMode layoutMode);
    std::string m_bookLanguage;
};
