#pragma once

#include "OsGeometry.h"

#include <algorithm>

// The scale at which a size fits inside another, keeping its aspect
// (0 for an empty size).
inline OsFloat OsSizeScaleThatFitsInOsSize(OsSize size, OsSize bounds)
{
    if (size.width <= 0 || size.height <= 0)
        return 0;
    return std::min(bounds.width / size.width, bounds.height / size.height);
}

// Where a rectangle lies inside another, as insets in fractions of the
// outer rectangle's size.
inline OsEdgeInsets HXNormalizedInsetsForRects(OsRect inner, OsRect outer)
{
    OsEdgeInsets insets;
    if (outer.size.width > 0) {
        insets.left = (inner.origin.x - outer.origin.x) / outer.size.width;
        insets.right = (outer.origin.x + outer.size.width - inner.origin.x - inner.size.width) / outer.size.width;
    }
    if (outer.size.height > 0) {
        insets.top = (inner.origin.y - outer.origin.y) / outer.size.height;
        insets.bottom = (outer.origin.y + outer.size.height - inner.origin.y - inner.size.height) / outer.size.height;
    }
    return insets;
}

// The rectangle that fractional insets cut out of a rectangle.
inline OsRect HXRectByApplyingNormalizedInsets(OsRect rect, OsEdgeInsets insets)
{
    OsFloat width = rect.size.width;
    OsFloat height = rect.size.height;
    return OsRect(rect.origin.x + insets.left * width, rect.origin.y + insets.top * height, width * (1 - insets.left - insets.right),
        height * (1 - insets.top - insets.bottom));
}
