#pragma once

#include "OsGeometry.h"

// The rectangle, in the transition container's coordinates, on which an
// opening or closing book's page lands; the empty rectangle when there is none.
class RDContentOpenAnimationHelper {
public:
    virtual ~RDContentOpenAnimationHelper() = default;
    virtual OsRect openAnimationSourceRect() const = 0;
};
