#include "AnnotationThemeAppearance.h"

#include "BookThemeEntity.h"
#include "ColorAnalyzer.h"

namespace {
Themes themeClassOf(BookThemeEntity const& theme)
{
    // A fresh analyser per question: nothing is cached.
    return ColorAnalyzer().getTheme(theme.backgroundColor, theme.title);
}
}

int64_t annotationThemeStyle(BookThemeEntity const& theme)
{
    bool dark = theme.isDarkMode;
    switch (themeClassOf(theme)) {
    case Themes::white: return 0;
    case Themes::sepia: return 1;
    case Themes::gray: return 2;
    case Themes::night: return 3;
    case Themes::original: return dark ? 11 : 5;
    case Themes::quiet: return dark ? 12 : 6;
    case Themes::paper: return dark ? 13 : 7;
    case Themes::bold: return dark ? 14 : 8;
    case Themes::calm: return dark ? 15 : 9;
    case Themes::focus: return dark ? 16 : 10;
    }
    return 0;
}

int64_t annotationBlendMode(BookThemeEntity const& theme)
{
    bool dark = theme.isDarkMode;
    switch (themeClassOf(theme)) {
    case Themes::white:
    case Themes::sepia:
        return AnnotationBlendModeMultiply;
    case Themes::gray:
        return AnnotationBlendModeOverlay;
    case Themes::night:
        return AnnotationBlendModeScreen;
    case Themes::quiet:
        return dark ? AnnotationBlendModeScreen : AnnotationBlendModeHardLight;
    default:
        return dark ? AnnotationBlendModeScreen : AnnotationBlendModeMultiply;
    }
}
