#include "ZCColor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ZCColorDetail {
// Single-precision constants widened to double, as the analysis uses them.
constexpr double linearLimit = 0.0392800010740757;
constexpr double linearDivisor = 12.920000076293945;
constexpr double curveOffset = 0.054999999701976776;
constexpr double curveDivisor = 1.0549999475479126;
constexpr double redWeight = 0.2125999927520752;
constexpr double greenWeight = 0.7152000069618225;
constexpr double blueWeight = 0.0722000002861023;
constexpr double contrastOffset = 0.05000000074505806;

double linear(double c)
{
    return c <= linearLimit ? c / linearDivisor : std::pow((c + curveOffset) / curveDivisor, 2.4);
}

uint8_t byte(double value)
{
    return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}
}

ZCColor::ZCColor(OsColor const& color)
    : red(color.red), green(color.green), blue(color.blue), alpha(color.alpha)
{
    auto inRange = [](double c) { return c >= 0 && c <= 1; };
    if (inRange(red) && inRange(green) && inRange(blue) && inRange(alpha))
        return;
    *this = ConvertColorSpace(OsColorSpaceCreateWithName(kOsColorSpaceExtendedSRGB), OsColorSpaceGetSRGB());
}

ZCColor ZCColor::ConvertColorSpace(OsColorSpaceRef const& source, OsColorSpaceRef const& destination) const
{
    if (source && destination && *source == *destination)
        return *this;
    // No colour without a source space, no drawing without a destination.
    if (!source || !destination || (source->numberOfComponents != 1 && source->numberOfComponents != 3))
        return ZCColor();
    double r = red, g = green, b = blue;
    if (source->numberOfComponents == 1)
        g = b = r;
    // One pixel, alpha first and premultiplied, 8 bits a component.
    double a = std::clamp(alpha, 0.0, 1.0);
    uint8_t pixel[4] = { ZCColorDetail::byte(a), ZCColorDetail::byte(std::clamp(r, 0.0, 1.0) * a),
        ZCColorDetail::byte(std::clamp(g, 0.0, 1.0) * a), ZCColorDetail::byte(std::clamp(b, 0.0, 1.0) * a) };
    if (destination->numberOfComponents == 1) {
        double gray = (pixel[1] + pixel[2] + pixel[3]) / 3.0;
        pixel[1] = pixel[2] = pixel[3] = uint8_t(std::lround(gray));
    }
    return ZCColor(pixel[1] / 255.0, pixel[2] / 255.0, pixel[3] / 255.0, pixel[0] / 255.0);
}

ZCHSVColor ZCColor::GetHSVColor() const
{
    double r = std::clamp(red, 0.0, 1.0), g = std::clamp(green, 0.0, 1.0), b = std::clamp(blue, 0.0, 1.0);
    double max = std::max({ r, g, b }), min = std::min({ r, g, b });
    ZCHSVColor hsv;
    hsv.value = max;
    if (max == 0)
        return { 0, 0, 0 };
    double delta = max - min;
    hsv.saturation = std::min(delta / max, 1.0);
    if (hsv.saturation == 0)
        return hsv;
    double rc = (max - r) / delta, gc = (max - g) / delta, bc = (max - b) / delta;
    double h;
    if (r == max)
        h = bc - gc;
    else if (g == max)
        h = 2 + rc - bc;
    else
        h = 4 + gc - rc;
    double hue = h / 6;
    if (hue < 0)
        hue += 1;
    hsv.hue = std::min(hue, 1.0);
    return hsv;
}

ZCColor ZCColor::CreateFromHSVColor(ZCHSVColor const& hsv)
{
    return CreateFromHSVDoubles(hsv.hue, hsv.saturation, hsv.value);
}

ZCColor ZCColor::CreateFromHSVDoubles(double hue, double saturation, double value)
{
    saturation = std::clamp(saturation, 0.0, 1.0);
    value = std::clamp(value, 0.0, 1.0);
    if (saturation == 0)
        return ZCColor(value, value, value, 1);
    hue = std::clamp(hue, 0.0, 1.0);
    double x = 6 * hue;
    int sector = int(x);
    if (sector >= 6)
        sector = 0;
    double f = x - std::floor(x);
    if (hue == 1)
        f = 0;
    double sv = saturation * value;
    double p = std::min(value - sv, 1.0);
    double q = std::min(value - sv * f, 1.0);
    double t = std::min(p + sv * f, 1.0);
    switch (sector) {
    case 0: return ZCColor(value, t, p, 1);
    case 1: return ZCColor(q, value, p, 1);
    case 2: return ZCColor(p, value, t, 1);
    case 3: return ZCColor(p, q, value, 1);
    case 4: return ZCColor(t, p, value, 1);
    default: return ZCColor(value, p, q, 1);
    }
}

double ZCColor::GetLuminance() const
{
    using namespace ZCColorDetail;
    double luminance = greenWeight * linear(green) + redWeight * linear(red) + blueWeight * linear(blue);
    return std::clamp(luminance, 0.0, 1.0);
}

double ZCColor::GetContrastWithLuminance(double other) const
{
    double own = GetLuminance();
    return (std::max(own, other) + ZCColorDetail::contrastOffset) / (std::min(own, other) + ZCColorDetail::contrastOffset);
}

double ZCColor::GetContrastWithColor(ZCColor const& other) const
{
    return GetContrastWithLuminance(other.GetLuminance());
}

ZCColor ZCColor::CreateBlendedColorWithFraction(double f, ZCColor const& other) const
{
    if (f >= 1)
        return other;
    if (f <= 0)
        return *this;
    return ZCColor((1 - f) * red + f * other.red, (1 - f) * green + f * other.green, (1 - f) * blue + f * other.blue, (1 - f) * alpha + f * other.alpha);
}
