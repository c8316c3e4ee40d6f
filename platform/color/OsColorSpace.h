#pragma once

#include <memory>
#include <string>

// Colours themselves are OsColor (extended sRGB); a colour space is what
// conversions between drawing targets name.
// A colour space as drawing sees it: its name and the number of colour
// components (1 gray, 3 RGB). Spaces compare by value. Gray spaces use the
// sRGB transfer curve, so a gray converts to the sRGB gray of the same value.
struct OsColorSpace {
    std::string name;
    int numberOfComponents { 3 };
    bool operator==(OsColorSpace const&) const = default;
};
using OsColorSpaceRef = std::shared_ptr<OsColorSpace const>;

inline constexpr char const* kOsColorSpaceSRGB = "sRGB IEC61966-2.1";
inline constexpr char const* kOsColorSpaceExtendedSRGB = "Extended sRGB";
inline constexpr char const* kOsColorSpaceGenericGray = "Generic Gray Gamma 2.2";

// The process's sRGB space, made once; never released.
OsColorSpaceRef OsColorSpaceGetSRGB();
OsColorSpaceRef OsColorSpaceCreateWithName(std::string const& name);
