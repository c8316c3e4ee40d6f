#pragma once

#include "BEBookLayoutMode.h"
#include "OsColor.h"
#include "OsDevice.h"
#include "OsGeometry.h"

#include <optional>
#include <string>

enum class OsDeclSizeClass;

// The sheet's geometry and its small decisions, apart from the views.
namespace ReadingSettingsLayout {

inline constexpr OsFloat gridSpacing = 10;
inline constexpr OsFloat controlHeight = 36;
inline constexpr OsFloat indicatorDotSize = 5;
inline constexpr OsFloat sideMargin = 20;

// Six theme columns or three: wide on a tablet in a regular width, in a
// compact height, or on a phone held (or laid flat after being held) in
// landscape; never on a phone whose orientation is locked.
bool isWideLayout(OsUserInterfaceIdiom, bool isOrientationLocked, std::optional<OsDeclSizeClass> horizontal,
    std::optional<OsDeclSizeClass> vertical, OsDeviceOrientation orientation, OsDeviceOrientation previousOrientation);
int columnCount(bool wide);
// The minimum tile width for the sheet's width; never negative.
OsFloat minimumTileWidth(OsFloat sheetWidth, int columns);
// Padding on each side of an indicator dot: negative on narrow compact
// screens to pull the dots together, else 0.
OsFloat indicatorDotSpacing(OsFloat availableWidth, bool compactWidth);
// The layout column beside the text-size control, and each of its controls.
OsFloat layoutColumnWidth(OsFloat themeButtonWidth);
OsFloat layoutControlWidth(OsFloat themeButtonWidth);
// What the layout-mode button asks for: back to pages from a scroll mode,
// else the scroll direction that suits the text.
BEBookLayoutMode layoutModeTarget(BEBookLayoutMode current, bool isVerticalText);
// Colours 0xRRGGBBAA.
OsColor colorFromRGBAHex(uint32_t rgba);
// The image to show for a name: the named system symbol or asset when the
// platform has it, else a symbol of the same meaning that it has.
std::string imageNameOr(std::string const& name, std::string const& fallbackSymbol);
bool isKnownImage(std::string const& name);
// A scale factor text of the text-size label: a whole number, or 1.
double scaleFactor(std::string const& text);

}
