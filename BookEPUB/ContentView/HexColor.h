#pragma once

#include "OsColor.h"

#include <cstdint>
#include <string>
#include <vector>

// Colours from packed integers and hexadecimal text, and back.
// Red, green and blue over 255, unclamped.
OsColor OsColorFromRGB(int64_t r, int64_t g, int64_t b, double alpha = 1.0);
// 0xRRGGBBAA; bits above 31 are ignored.
OsColor OsColorFromRGBAHex(int64_t rgbaHex);
// "#RRGGBB" or "RRGGBBAA" (8 characters), blanks around it and one "#"
// allowed; unreadable text reads as 0 (opaque or transparent black).
OsColor OsColorFromHex(std::string const& hex);
// "RRGGBB", or "RRGGBBAA" when the opacity is not 1; "" for fewer than three components.
std::string OsColorToHex(OsColor const&);
std::string OsColorHexFromComponents(std::vector<double> const& components);
