#pragma once

#include "OsDevice.h"
#include "OsFont.h"

#include <cstdint>

// Raw values are the platform's.
enum class OsInterfaceOrientation : int64_t {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

// Bit 1 << orientation for each supported orientation.
using OsInterfaceOrientationMask = uint64_t;
inline constexpr OsInterfaceOrientationMask OsInterfaceOrientationMaskPortrait = 1 << 1;
inline constexpr OsInterfaceOrientationMask OsInterfaceOrientationMaskPortraitUpsideDown = 1 << 2;
inline constexpr OsInterfaceOrientationMask OsInterfaceOrientationMaskLandscapeRight = 1 << 3;
inline constexpr OsInterfaceOrientationMask OsInterfaceOrientationMaskLandscapeLeft = 1 << 4;
inline constexpr OsInterfaceOrientationMask OsInterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4);
inline constexpr OsInterfaceOrientationMask OsInterfaceOrientationMaskAll = 30;
inline constexpr OsInterfaceOrientationMask OsInterfaceOrientationMaskAllButUpsideDown = 26;

inline bool OsInterfaceOrientationIsLandscape(OsInterfaceOrientation o)
{
    return o == OsInterfaceOrientation::LandscapeLeft || o == OsInterfaceOrientation::LandscapeRight;
}
inline bool OsInterfaceOrientationMaskContains(OsInterfaceOrientationMask mask, OsInterfaceOrientation o)
{
    return o != OsInterfaceOrientation::Unknown && (mask & (OsInterfaceOrientationMask(1) << int64_t(o))) != 0;
}
// The interface orientation that keeps the interface upright when the device
// is held in the given orientation (the landscape sides swap).
OsInterfaceOrientation OsInterfaceOrientationForDeviceOrientation(OsDeviceOrientation);

enum class OsUserInterfaceStyle : int64_t { Unspecified = 0, Light = 1, Dark = 2 };
enum class OsUserInterfaceSizeClass : int64_t { Unspecified = 0, Compact = 1, Regular = 2 };

// The environment a scene or view presents itself in.
struct OsTraitCollection {
    OsUserInterfaceIdiom userInterfaceIdiom { OsUserInterfaceIdiom::Unspecified };
    OsUserInterfaceStyle userInterfaceStyle { OsUserInterfaceStyle::Unspecified };
    OsUserInterfaceSizeClass horizontalSizeClass { OsUserInterfaceSizeClass::Unspecified };
    OsUserInterfaceSizeClass verticalSizeClass { OsUserInterfaceSizeClass::Unspecified };
    OsUserInterfaceLayoutDirection layoutDirection { OsUserInterfaceLayoutDirection::LeftToRight };
    double displayScale { 0 };
    OsContentSizeCategory preferredContentSizeCategory { OsContentSizeCategory::Large };

    // The traits of a full-screen scene of the given device in the given
    // interface orientation, at the reader's preferred text size.
    static OsTraitCollection forDevice(OsDeviceProfile const&, OsInterfaceOrientation);

    bool operator==(OsTraitCollection const&) const = default;
};
