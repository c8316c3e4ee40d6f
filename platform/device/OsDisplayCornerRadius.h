#pragma once

#include "OsDevice.h"
#include "OsTraitCollection.h"

// The radius of the screen's rounded corners, in points, for views that
// echo the display's shape (a tablet's 18, a phone's 47); 0 when the idiom
// is unknown.
inline double OsDisplayCornerRadius(OsTraitCollection const& traits)
{
    auto idiom = traits.userInterfaceIdiom == OsUserInterfaceIdiom::Unspecified ? OsDevice::userInterfaceIdiom() : traits.userInterfaceIdiom;
    switch (idiom) {
    case OsUserInterfaceIdiom::Pad:
        return 18;
    case OsUserInterfaceIdiom::Phone:
        return 47;
    case OsUserInterfaceIdiom::Unspecified:
        break;
    }
    return 0;
}
