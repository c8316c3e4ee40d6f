#pragma once

#include "OsGeometry.h"

// Edge insets with the given top and bottom and no left or right inset.
inline OsEdgeInsets edgeInsetsWithTopBottom(OsFloat top, OsFloat bottom)
{
    return { top, 0, bottom, 0 };
}

// The member-by-member sum of two insets.
inline OsEdgeInsets addingInsets(OsEdgeInsets const& a, OsEdgeInsets const& b)
{
    return { a.top + b.top, a.left + b.left, a.bottom + b.bottom, a.right + b.right };
}
