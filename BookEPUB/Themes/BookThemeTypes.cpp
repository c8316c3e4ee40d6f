#include "BookThemeTypes.h"

#include <array>

std::optional<BookThemeBackgroundType> BookThemeBackgroundTypeFromRawValue(int64_t raw)
{
    if (raw < 0 || raw > 6)
        return std::nullopt;
    return BookThemeBackgroundType(raw);
}

char const* BookThemeBackgroundTypeName(BookThemeBackgroundType type)
{
    switch (type) {
    case BookThemeBackgroundType::unknown: return "unknown";
    case BookThemeBackgroundType::original: return "original";
    case BookThemeBackgroundType::quiet: return "quiet";
    case BookThemeBackgroundType::paper: return "paper";
    case BookThemeBackgroundType::bold: return "bold";
    case BookThemeBackgroundType::calm: return "calm";
    case BookThemeBackgroundType::focus: return "focus";
    }
    return "unknown";
}

std::optional<ThemeAppearance> ThemeAppearanceFromRawValue(int64_t raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return ThemeAppearance(raw);
}

char const* ThemeAppearanceName(ThemeAppearance appearance)
{
    switch (appearance) {
    case ThemeAppearance::light: return "light";
    case ThemeAppearance::dark: return "dark";
    case ThemeAppearance::matchDevice: return "matchDevice";
    case ThemeAppearance::matchSurroundings: return "matchSurroundings";
    }
    return "light";
}

namespace {
constexpr std::array<std::string_view, 10> themesRawValues {
    "epub-white", "epub-gray", "epub-sepia", "epub-night", "original", "quiet", "paper", "bold", "calm", "focus",
};
}

std::string_view ThemesRawValue(Themes theme)
{
    return themesRawValues[size_t(theme)];
}

std::optional<Themes> ThemesFromRawValue(std::string_view raw)
{
    for (size_t i = 0; i < themesRawValues.size(); ++i) {
        if (themesRawValues[i] == raw)
            return Themes(i);
    }
    return std::nullopt;
}
