#pragma once

#include "OsGeometry.h"

// A rectangle from its origin to a second corner, not standardised: a
// corner left of or above the origin gives a negative width or height.
inline OsRect OsRectFromCorners(OsPoint fromCorner, OsPoint toCorner)
{
    return { fromCorner, { toCorner.x - fromCorner.x, toCorner.y - fromCorner.y } };
}

// The corner opposite the origin: (x + width, y + height).
inline OsPoint OsRectFarCorner(OsRect const& rect)
{
    return { rect.origin.x + rect.size.width, rect.origin.y + rect.size.height };
}
