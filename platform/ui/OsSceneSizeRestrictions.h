#pragma once

#include "OsGeometry.h"

// Limits a scene's windows can be resized within; a zero dimension is no limit.
struct OsSceneSizeRestrictions {
    OsSize minimumSize;
    OsSize maximumSize;
    bool allowsFullScreen { true };

    bool operator==(OsSceneSizeRestrictions const&) const = default;
};
