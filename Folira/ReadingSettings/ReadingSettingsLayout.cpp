#include "ReadingSettingsLayout.h"

#include "OsBundle.h"
#include "OsDeclCore.h"
#include "OsImage.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace ReadingSettingsLayout {

namespace {

bool isLandscape(OsDeviceOrientation orientation)
{
    return orientation == OsDeviceOrientation::LandscapeLeft || orientation == OsDeviceOrientation::LandscapeRight;
}

bool isFlat(OsDeviceOrientation orientation)
{
    return orientation == OsDeviceOrientation::FaceUp || orientation == OsDeviceOrientation::FaceDown;
}

}

bool isWideLayout(OsUserInterfaceIdiom idiom, bool isOrientationLocked, std::optional<OsDeclSizeClass> horizontal,
    std::optional<OsDeclSizeClass> vertical, OsDeviceOrientation orientation, OsDeviceOrientation previousOrientation)
{
    bool phone = idiom == OsUserInterfaceIdiom::Phone;
    if (phone && isOrientationLocked)
        return false;
    if (horizontal == OsDeclSizeClass::Regular)
        return true;
    if (vertical == OsDeclSizeClass::Compact)
        return true;
    if (!phone)
        return false;
    return isLandscape(orientation) || (isFlat(orientation) && isLandscape(previousOrientation));
}

int columnCount(bool wide)
{
    return wide ? 6 : 3;
}

OsFloat minimumTileWidth(OsFloat sheetWidth, int columns)
{
    if (columns <= 0 || !std::isfinite(sheetWidth))
        return 0;
    return std::max<OsFloat>(0, std::floor((sheetWidth - 2 * sideMargin - gridSpacing * (columns - 1)) / columns));
}

OsFloat indicatorDotSpacing(OsFloat availableWidth, bool compactWidth)
{
    if (!compactWidth || !std::isfinite(availableWidth))
        return 0;
    return std::min<OsFloat>(0.019 * availableWidth - 7.4, 0);
}

OsFloat layoutColumnWidth(OsFloat themeButtonWidth)
{
    return std::max<OsFloat>(0, 1.5 * themeButtonWidth);
}

OsFloat layoutControlWidth(OsFloat themeButtonWidth)
{
    return std::max<OsFloat>(0, (1.5 * themeButtonWidth - 20) / 3);
}

BEBookLayoutMode layoutModeTarget(BEBookLayoutMode current, bool isVerticalText)
{
    if (isScroll(current))
        return BEBookLayoutMode::paged;
    return isVerticalText ? BEBookLayoutMode::horizontalScroll : BEBookLayoutMode::verticalScroll;
}

OsColor colorFromRGBAHex(uint32_t rgba)
{
    return OsColor::colorWithRGBA(double((rgba >> 24) & 0xff) / 255, double((rgba >> 16) & 0xff) / 255, double((rgba >> 8) & 0xff) / 255,
        double(rgba & 0xff) / 255);
}

bool isKnownImage(std::string const& name)
{
    return OsImage::isSystemImageNameKnown(name) || OsBundle::mainBundle()->pathForResource(name, "png").has_value();
}

std::string imageNameOr(std::string const& name, std::string const& fallbackSymbol)
{
    return isKnownImage(name) ? name : fallbackSymbol;
}

double scaleFactor(std::string const& text)
{
    // The whole text must be a number; leading space or a comma fails.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return 1.0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return 1.0;
    return value;
}

}
