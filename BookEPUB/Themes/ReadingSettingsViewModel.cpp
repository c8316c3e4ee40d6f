#include "ReadingSettingsViewModel.h"

#include "ThemeOptionsViewModel.h"

std::shared_ptr<BookThemeViewModel> BookThemeViewModel::create(BookThemeEntity theme, std::shared_ptr<ThemeFontViewModel> font,
    std::string accessibilityDescription)
{
    return std::shared_ptr<BookThemeViewModel>(new BookThemeViewModel(std::move(theme), std::move(font), std::move(accessibilityDescription)));
}

BookThemeViewModel::BookThemeViewModel(BookThemeEntity theme, std::shared_ptr<ThemeFontViewModel> font, std::string accessibilityDescription)
    : m_font(std::move(font))
    , m_language(theme.language)
    , m_accessibilityDescription(std::move(accessibilityDescription))
    , m_theme(std::move(theme))
{
}

std::shared_ptr<ReadingSettingsViewModel> ReadingSettingsViewModel::create(std::string bookLanguage, std::string contentSizeCategory,
    BEBookLayoutMode layoutMode)
{
    return std::shared_ptr<ReadingSettingsViewModel>(
        new ReadingSettingsViewModel(std::move(bookLanguage), std::move(contentSizeCategory), layoutMode));
}

ReadingSettingsViewModel::ReadingSettingsViewModel(std::string bookLanguage, std::string contentSizeCategory, BEBookLayoutMode mode)
    : layoutMode(this, mode)
    , contentSizeCategory(this, std::move(contentSizeCategory))
    , pageTurnStyle(this, PageTurnStyles::current())
    , m_bookLanguage(std::move(bookLanguage))
{
}
