#include "AnnotationThemeAppearance.h"
#include "BookThemeEntity.h"

#include <gtest/gtest.h>

TEST(AnnotationThemeAppearance, StyleAndBlendByThemeClassAndAppearance)
{
    struct Row {
        char const* title;
        OsColor background;
        int64_t lightStyle, darkStyle, lightBlend, darkBlend;
    };
    auto white = OsColor::whiteColor();
    Row rows[] = {
        { "", white, 0, 0, AnnotationBlendModeMultiply, AnnotationBlendModeMultiply },
        { "", OsColor::blackColor(), 3, 3, AnnotationBlendModeScreen, AnnotationBlendModeScreen },
        { "Original", white, 5, 11, AnnotationBlendModeMultiply, AnnotationBlendModeScreen },
        { "Quiet", white, 6, 12, AnnotationBlendModeHardLight, AnnotationBlendModeScreen },
        { "Focus", white, 10, 16, AnnotationBlendModeMultiply, AnnotationBlendModeScreen },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.title);
        BookThemeEntity theme;
        theme.title = row.title;
        theme.backgroundColor = row.background;
        theme.isDarkMode = false;
        EXPECT_EQ(annotationThemeStyle(theme), row.lightStyle);
        EXPECT_EQ(annotationBlendMode(theme), row.lightBlend);
        theme.isDarkMode = true;
        EXPECT_EQ(annotationThemeStyle(theme), row.darkStyle);
        EXPECT_EQ(annotationBlendMode(theme), row.darkBlend);
    }
}
