#pragma once

#include "OsColor.h"

#include <cstdint>

// The store's colours for each interface mode (0 light, 1 dark).
class MWUIEnvironmentColorSet {
public:
    // The store's key colour: its controls and bars are tinted with it.
    static OsColor appKeyColorForMode(int64_t mode);
    static OsColor tabBarUnselectedColorForMode(int64_t mode);
};
