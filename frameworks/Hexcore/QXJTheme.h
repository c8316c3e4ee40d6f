#pragma once

#include "OsColor.h"
#include "OsObject.h"

#include <memory>
#include <string>

inline constexpr char const* kQXJThemeIdentifierWhitePageTheme = "QXJThemeIdentifierWhitePageTheme";
inline constexpr char const* kQXJThemeIdentifierNightPageTheme = "QXJThemeIdentifierNightPageTheme";

// The page theme of the book-core editors: the colours a note editor draws
// its page and text in.
class QXJTheme : public OsObject {
public:
    // The theme of a known identifier; any other identifier gives the white page.
    static std::shared_ptr<QXJTheme> themeWithIdentifier(std::string const& identifier);
    std::string const& identifier() const { return m_identifier; }
    OsColor backgroundColor() const { return m_backgroundColor; }
    OsColor textColor() const { return m_textColor; }
    bool isNight() const { return m_identifier == kQXJThemeIdentifierNightPageTheme; }
    std::string className() const override { return "QXJTheme"; }

private:
    QXJTheme() = default;
    std::string m_identifier;
    OsColor m_backgroundColor;
    OsColor m_textColor;
};
