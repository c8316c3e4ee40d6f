#pragma once

#include "OsColor.h"
#include "OsColorSpace.h"

struct ZCHSVColor {
    double hue { 0 };
    double saturation { 0 };
    double value { 0 };
    bool operator==(ZCHSVColor const&) const = default;
};

// An sRGB colour with alpha in double precision: HSV, relative luminance,
// contrast and blending for the cover colour analysis.
struct ZCColor {
    double red { 0 };
    double green { 0 };
    double blue { 0 };
    double alpha { 1 };

    ZCColor() = default;
    ZCColor(double r, double g, double b) : red(r), green(g), blue(b) { }
    ZCColor(double r, double g, double b, double a) : red(r), green(g), blue(b), alpha(a) { }
    // A platform colour in sRGB: its (light) components as they are; one
    // outside the sRGB range is converted by drawing one pixel (clamped,
    // quantised to 1/255 and premultiplied).
    explicit ZCColor(OsColor const& color);

    ZCColor ConvertColorSpace(OsColorSpaceRef const& source, OsColorSpaceRef const& destination) const;
    static ZCColor CreateFromHSVColor(ZCHSVColor const&);
    static ZCColor CreateFromHSVDoubles(double hue, double saturation, double value);
    ZCHSVColor GetHSVColor() const;
    double GetLuminance() const;
    double GetContrastWithColor(ZCColor const& other) const;
    double GetContrastWithLuminance(double luminance) const;
    ZCColor CreateBlendedColorWithFraction(double fraction, ZCColor const& other) const;

    bool operator==(ZCColor const&) const = default;
};
