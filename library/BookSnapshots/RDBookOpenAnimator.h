#pragma once

#include "OsGeometry.h"
#include "OsImage.h"

// The geometry of the book-open animations.
struct RDBookOpenAnimator {
    // The frame an image takes when fitted into a frame (its aspect kept,
    // centred), its alignment insets taken into account.
    static OsRect frameForImageFitInFrame(OsImage const&, OsRect frame);
};
