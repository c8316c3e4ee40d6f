#include "OsColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace OsColorDetail {
static int byteOf(double component)
{
    if (std::isnan(component))
        return 0;
    return int(std::lround(std::clamp(component, 0.0, 1.0) * 255.0));
}
} // namespace OsColorDetail

std::string OsColor::hexString() const
{
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", OsColorDetail::byteOf(red), OsColorDetail::byteOf(green),
        OsColorDetail::byteOf(blue), OsColorDetail::byteOf(alpha));
    return text;
}
