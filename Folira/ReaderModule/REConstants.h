#pragma once

#include "OsGeometry.h"

// The reader chrome's shared metrics.
struct REConstants {
    // The side of a tap target of the chrome, and of the menu button's.
    static constexpr OsFloat tapTargetSize = 44;
    static constexpr OsFloat menuButtonTapTargetSize = 72;
};

// The corner radius of the action menu's rows, scrubber and buttons.
inline constexpr OsFloat menuButtonCornerRadius = 16;
