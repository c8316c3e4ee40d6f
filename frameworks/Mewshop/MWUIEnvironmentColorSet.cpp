#include "MWUIEnvironmentColorSet.h"

OsColor MWUIEnvironmentColorSet::appKeyColorForMode(int64_t mode)
{
    // An orange that keeps its contrast on the light and the dark backgrounds.
    return mode == 1 ? OsColor::colorWithRGBA(1.0, 0.62, 0.04) : OsColor::colorWithRGBA(0.96, 0.47, 0.0);
}

OsColor MWUIEnvironmentColorSet::tabBarUnselectedColorForMode(int64_t mode)
{
    return mode == 1 ? OsColor::colorWithWhite(0.6) : OsColor::colorWithWhite(0.55);
}
