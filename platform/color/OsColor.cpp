#include "OsColor.h"

#include "OsTraitCollection.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace OsColorDetail {
static int byteOf(double component)
{
    if (std::isnan(component))
        return 0;
    return int(std::lround(std::clamp(component, 0.0, 1.0) * 255.0));
}

static OsColor hex(unsigned rgb, double alpha = 1)
{
    return { ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha };
}

static OsColor pair(unsigned light, double lightAlpha, unsigned dark, double darkAlpha)
{
    return OsColor::dynamicColor(hex(light, lightAlpha), hex(dark, darkAlpha));
}

static double linearChannel(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace OsColorDetail

OsColor OsColor::dynamicColor(OsColor const& light, OsColor const& darkColor)
{
    OsColor color { light.red, light.green, light.blue, light.alpha };
    color.dark = Components { darkColor.red, darkColor.green, darkColor.blue, darkColor.alpha };
    return color;
}

OsColor OsColor::colorWithHSB(double hue, double saturation, double brightness, double alpha)
{
    hue = hue - std::floor(hue);
    saturation = std::clamp(saturation, 0.0, 1.0);
    double h = hue * 6;
    int sector = int(h) % 6;
    double f = h - std::floor(h);
    double p = brightness * (1 - saturation);
    double q = brightness * (1 - saturation * f);
    double t = brightness * (1 - saturation * (1 - f));
    switch (sector) {
    case 0: return { brightness, t, p, alpha };
    case 1: return { q, brightness, p, alpha };
    case 2: return { p, brightness, t, alpha };
    case 3: return { p, q, brightness, alpha };
    case 4: return { t, p, brightness, alpha };
    default: return { brightness, p, q, alpha };
    }
}

void OsColor::getHSB(double& hue, double& saturation, double& brightness) const
{
    double maxC = std::max({ red, green, blue });
    double minC = std::min({ red, green, blue });
    double delta = maxC - minC;
    brightness = maxC;
    saturation = maxC > 0 ? delta / maxC : 0;
    if (delta <= 0) {
        hue = 0;
        return;
    }
    double h;
    if (maxC == red)
        h = std::fmod((green - blue) / delta, 6.0);
    else if (maxC == green)
        h = (blue - red) / delta + 2;
    else
        h = (red - green) / delta + 4;
    h /= 6;
    hue = h < 0 ? h + 1 : h;
}

std::optional<OsColor> OsColor::colorWithHexString(std::string const& text)
{
    std::string digits = text;
    if (!digits.empty() && digits[0] == '#')
        digits.erase(0, 1);
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    std::vector<int> values;
    for (char c : digits) {
        int v = OsColorDetail::hexDigit(c);
        if (v < 0)
            return std::nullopt;
        values.push_back(v);
    }
    if (digits.size() == 3)
        return OsColor { values[0] * 17 / 255.0, values[1] * 17 / 255.0, values[2] * 17 / 255.0, 1 };
    auto byte = [&](size_t i) { return (values[2 * i] * 16 + values[2 * i + 1]) / 255.0; };
    return OsColor { byte(0), byte(1), byte(2), digits.size() == 8 ? byte(3) : 1.0 };
}

OsColor OsColor::resolvedColorWithTraitCollection(OsTraitCollection const& traits) const
{
    if (dark && traits.userInterfaceStyle == OsUserInterfaceStyle::Dark)
        return { dark->red, dark->green, dark->blue, dark->alpha };
    return { red, green, blue, alpha };
}

OsColor OsColor::withAlphaComponent(double newAlpha) const
{
    OsColor color = *this;
    color.alpha = newAlpha;
    if (color.dark)
        color.dark->alpha = newAlpha;
    return color;
}

OsColor OsColor::blendedWith(OsColor const& other, double fraction) const
{
    auto mix = [fraction](double a, double b) { return a + (b - a) * fraction; };
    OsColor color { mix(red, other.red), mix(green, other.green), mix(blue, other.blue), mix(alpha, other.alpha) };
    if (dark || other.dark) {
        Components a = dark.value_or(Components { red, green, blue, alpha });
        Components b = other.dark.value_or(Components { other.red, other.green, other.blue, other.alpha });
        color.dark = Components { mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha) };
    }
    return color;
}

double OsColor::relativeLuminance() const
{
    using OsColorDetail::linearChannel;
    return 0.2126 * linearChannel(red) + 0.7152 * linearChannel(green) + 0.0722 * linearChannel(blue);
}

double OsColor::contrastRatio(OsColor const& first, OsColor const& second)
{
    double l1 = first.relativeLuminance();
    double l2 = second.relativeLuminance();
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

std::string OsColor::hexString() const
{
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", OsColorDetail::byteOf(red), OsColorDetail::byteOf(green),
        OsColorDetail::byteOf(blue), OsColorDetail::byteOf(alpha));
    return text;
}

// clang-format off
OsColor OsColor::systemBackgroundColor() { return OsColorDetail::pair(0xFFFFFF, 1, 0x000000, 1); }
OsColor OsColor::secondarySystemBackgroundColor() { return OsColorDetail::pair(0xF2F2F7, 1, 0x1C1C1E, 1); }
OsColor OsColor::tertiarySystemBackgroundColor() { return OsColorDetail::pair(0xFFFFFF, 1, 0x2C2C2E, 1); }
OsColor OsColor::systemGroupedBackgroundColor() { return OsColorDetail::pair(0xF2F2F7, 1, 0x000000, 1); }
OsColor OsColor::secondarySystemGroupedBackgroundColor() { return OsColorDetail::pair(0xFFFFFF, 1, 0x1C1C1E, 1); }
OsColor OsColor::labelColor() { return OsColorDetail::pair(0x000000, 1, 0xFFFFFF, 1); }
OsColor OsColor::secondaryLabelColor() { return OsColorDetail::pair(0x3C3C43, 0.6, 0xEBEBF5, 0.6); }
OsColor OsColor::tertiaryLabelColor() { return OsColorDetail::pair(0x3C3C43, 0.3, 0xEBEBF5, 0.3); }
OsColor OsColor::quaternaryLabelColor() { return OsColorDetail::pair(0x3C3C43, 0.18, 0xEBEBF5, 0.16); }
OsColor OsColor::placeholderTextColor() { return OsColorDetail::pair(0x3C3C43, 0.3, 0xEBEBF5, 0.3); }
OsColor OsColor::separatorColor() { return OsColorDetail::pair(0x3C3C43, 0.29, 0x545458, 0.6); }
OsColor OsColor::opaqueSeparatorColor() { return OsColorDetail::pair(0xC6C6C8, 1, 0x38383A, 1); }
OsColor OsColor::linkColor() { return OsColorDetail::pair(0x007AFF, 1, 0x0984FF, 1); }
OsColor OsColor::systemFillColor() { return OsColorDetail::pair(0x787880, 0.2, 0x787880, 0.36); }
OsColor OsColor::secondarySystemFillColor() { return OsColorDetail::pair(0x787880, 0.16, 0x787880, 0.32); }
OsColor OsColor::tertiarySystemFillColor() { return OsColorDetail::pair(0x767680, 0.12, 0x767680, 0.24); }
OsColor OsColor::systemBlueColor() { return OsColorDetail::pair(0x007AFF, 1, 0x0A84FF, 1); }
OsColor OsColor::systemRedColor() { return OsColorDetail::pair(0xFF3B30, 1, 0xFF453A, 1); }
OsColor OsColor::systemGreenColor() { return OsColorDetail::pair(0x34C759, 1, 0x30D158, 1); }
OsColor OsColor::systemOrangeColor() { return OsColorDetail::pair(0xFF9500, 1, 0xFF9F0A, 1); }
OsColor OsColor::systemYellowColor() { return OsColorDetail::pair(0xFFCC00, 1, 0xFFD60A, 1); }
OsColor OsColor::systemPinkColor() { return OsColorDetail::pair(0xFF2D55, 1, 0xFF375F, 1); }
OsColor OsColor::systemPurpleColor() { return OsColorDetail::pair(0xAF52DE, 1, 0xBF5AF2, 1); }
OsColor OsColor::systemTealColor() { return OsColorDetail::pair(0x5AC8FA, 1, 0x64D2FF, 1); }
OsColor OsColor::systemIndigoColor() { return OsColorDetail::pair(0x5856D6, 1, 0x5E5CE6, 1); }
OsColor OsColor::systemGrayColor() { return OsColorDetail::pair(0x8E8E93, 1, 0x8E8E93, 1); }
OsColor OsColor::systemGray2Color() { return OsColorDetail::pair(0xAEAEB2, 1, 0x636366, 1); }
OsColor OsColor::systemGray3Color() { return OsColorDetail::pair(0xC7C7CC, 1, 0x48484A, 1); }
OsColor OsColor::systemGray4Color() { return OsColorDetail::pair(0xD1D1D6, 1, 0x3A3A3C, 1); }
OsColor OsColor::systemGray5Color() { return OsColorDetail::pair(0xE5E5EA, 1, 0x2C2C2E, 1); }
OsColor OsColor::systemGray6Color() { return OsColorDetail::pair(0xF2F2F7, 1, 0x1C1C1E, 1); }
// clang-format on

std::optional<OsColor> OsColor::systemColorNamed(std::string const& name)
{
    static std::map<std::string, OsColor (*)()> const table {
        { "systemBackground", systemBackgroundColor }, { "secondarySystemBackground", secondarySystemBackgroundColor },
        { "tertiarySystemBackground", tertiarySystemBackgroundColor }, { "systemGroupedBackground", systemGroupedBackgroundColor },
        { "secondarySystemGroupedBackground", secondarySystemGroupedBackgroundColor }, { "label", labelColor },
        { "secondaryLabel", secondaryLabelColor }, { "tertiaryLabel", tertiaryLabelColor },
        { "quaternaryLabel", quaternaryLabelColor }, { "placeholderText", placeholderTextColor },
        { "separator", separatorColor }, { "opaqueSeparator", opaqueSeparatorColor }, { "link", linkColor },
        { "systemFill", systemFillColor }, { "secondarySystemFill", secondarySystemFillColor },
        { "tertiarySystemFill", tertiarySystemFillColor }, { "systemBlue", systemBlueColor }, { "systemRed", systemRedColor },
        { "systemGreen", systemGreenColor }, { "systemOrange", systemOrangeColor }, { "systemYellow", systemYellowColor },
        { "systemPink", systemPinkColor }, { "systemPurple", systemPurpleColor }, { "systemTeal", systemTealColor },
        { "systemIndigo", systemIndigoColor }, { "systemGray", systemGrayColor }, { "systemGray2", systemGray2Color },
        { "systemGray3", systemGray3Color }, { "systemGray4", systemGray4Color }, { "systemGray5", systemGray5Color },
        { "systemGray6", systemGray6Color }, { "tint", tintColor }, { "black", blackColor }, { "white", whiteColor },
        { "clear", clearColor },
    };
    auto found = table.find(name);
    if (found == table.end())
        return std::nullopt;
    return found->second();
}
