#include "AnnotationThemeStyle.h"

#include "BookThemeEntity.h"
#include "LuminanceAnalyzing.h"

namespace {

Themes annotationThemeClass(BookThemeEntity const& theme)
{
    RelativeLuminanceAnalyzer analyzer;
    return analyzer.getTheme(theme.backgroundColor, theme.title);
}

}

int64_t annotationThemeStyle(BookThemeEntity const& theme)
{
    switch (auto themeClass = annotationThemeClass(theme)) {
    case Themes::white:
        return 0;
    case Themes::gray:
        return 2;
    case Themes::sepia:
        return 1;
    case Themes::night:
        return 3;
    default:
        return int64_t(themeClass) - int64_t(Themes::original) + (theme.isDarkMode ? 11 : 5);
    }
}

int64_t annotationBlendMode(BookThemeEntity const& theme)
{
    switch (annotationThemeClass(theme)) {
    case Themes::white:
    case Themes::sepia:
        return 1;
    case Themes::gray:
        return 3;
    case Themes::night:
        return 2;
    case Themes::quiet:
        return theme.isDarkMode ? 2 : 9;
    default:
        return theme.isDarkMode ? 2 : 1;
    }
}
