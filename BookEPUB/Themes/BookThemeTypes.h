#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The stored look of a theme; stored as a 16-bit integer.
enum class BookThemeBackgroundType : int16_t {
    unknown = 0,
    original = 1,
    quiet = 2,
    paper = 3,
    bold = 4,
    calm = 5,
    focus = 6,
};
std::optional<BookThemeBackgroundType> BookThemeBackgroundTypeFromRawValue(int64_t);
char const* BookThemeBackgroundTypeName(BookThemeBackgroundType);

// The user's appearance choice, kept by the appearance manager.
enum class ThemeAppearance : int64_t {
    light = 0,
    dark = 1,
    matchDevice = 2,
    matchSurroundings = 3,
};
std::optional<ThemeAppearance> ThemeAppearanceFromRawValue(int64_t);
char const* ThemeAppearanceName(ThemeAppearance);

// The theme class of a colour, used for highlight colours and stylesheets.
enum class Themes {
    white,
    gray,
    sepia,
    night,
    original,
    quiet,
    paper,
    bold,
    calm,
    focus,
};
// "epub-white" ... "focus".
std::string_view ThemesRawValue(Themes);
std::optional<Themes> ThemesFromRawValue(std::string_view);
