#pragma once

#include "OsGeometry.h"

// The reader chrome's shared metrics.
struct REConstants {
    // The side of a tap target of the chrome, and of the menu button's.
    static constexpr OsFloat tapTargetSize = 44;
    static constexpr OsFloat menuButtonTapTargetSize = 72;
    // The smallest label of the buy button and of the sample header's
    // want-to-read button, and the padding on either side of it.
    static constexpr OsFloat sampleButtonMinimumWidth = 42.0;
    static constexpr OsFloat sampleButtonMinimumHeight = 28.0;
    static constexpr OsFloat sampleButtonHorizontalPadding = 14.0;
};

// The corner radius of the action menu's rows, scrubber and buttons.
inline constexpr OsFloat menuButtonCornerRadius = 16;
