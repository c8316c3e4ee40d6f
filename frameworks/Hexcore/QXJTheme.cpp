#include "QXJTheme.h"

std::shared_ptr<QXJTheme> QXJTheme::themeWithIdentifier(std::string const& identifier)
{
    auto theme = std::shared_ptr<QXJTheme>(new QXJTheme);
    bool night = identifier == kQXJThemeIdentifierNightPageTheme;
    theme->m_identifier = night ? kQXJThemeIdentifierNightPageTheme : kQXJThemeIdentifierWhitePageTheme;
    theme->m_backgroundColor = night ? OsColor::colorWithRGBA(0.07, 0.07, 0.08) : OsColor::whiteColor();
    theme->m_textColor = night ? OsColor::colorWithWhite(0.88) : OsColor::blackColor();
    return theme;
}
