#include "OsTestScreen.h"

#include "OsTestSupport.h"

#include <cmath>
#include <map>

OsImage OsTestScreen::picture(double scale)
{
    bool updated = false;
    OsScreenDriver::updateContributedSnapshots([&updated] { updated = true; });
    OsTestRunMainLoopUntil([&] { return updated; }, 30);
    auto image = OsScreenDriver::screenshot(scale);
    return image ? *image : OsImage();
}

OsColor OsTestColorAt(OsImage const& image, OsPoint point)
{
    return image.colorAtPixel(int(std::floor(point.x * image.scale())), int(std::floor(point.y * image.scale())));
}

bool OsTestColorsClose(OsColor const& a, OsColor const& b, double tolerance)
{
    return std::fabs(a.red - b.red) <= tolerance && std::fabs(a.green - b.green) <= tolerance
        && std::fabs(a.blue - b.blue) <= tolerance && std::fabs(a.alpha - b.alpha) <= tolerance;
}

bool OsTestRegionHasText(OsImage const& image, OsRect region)
{
    if (image.isEmpty())
        return false;
    double s = image.scale();
    int x0 = std::max(0, int(region.minX() * s)), y0 = std::max(0, int(region.minY() * s));
    int x1 = std::min(image.pixelWidth(), int(region.maxX() * s)), y1 = std::min(image.pixelHeight(), int(region.maxY() * s));
    std::map<uint32_t, int> counts;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ++counts[image.bitmap()->pixel(x, y)];
    if (counts.empty())
        return false;
    auto background = std::max_element(counts.begin(), counts.end(), [](auto const& a, auto const& b) { return a.second < b.second; })->first;
    OsColor base = image.colorAtPixel(0, 0);
    (void)base;
    int distinct = 0;
    for (auto const& [pixel, count] : counts) {
        int difference = 0;
        for (int shift : { 0, 8, 16 })
            difference = std::max(difference, std::abs(int((pixel >> shift) & 0xFF) - int((background >> shift) & 0xFF)));
        if (difference > 96)
            distinct += count;
    }
    // Glyphs leave a few dozen strongly contrasting pixels at least.
    return distinct >= 20;
}
