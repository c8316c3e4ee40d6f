#pragma once

#include "OsGeometry.h"
#include "OsValue.h"

#include <map>
#include <string>
#include <vector>

// Script results as sizes and rectangles, and text rectangles cleaned into
// one rectangle per line for highlights and selections.
class BEJavascriptUtilities {
public:
    // A number's or a text's value; 0 for anything else.
    static double floatFromJSON(OsValue const&);
    // [width, height], also inside a JSON text; the zero size otherwise.
    static OsSize sizeFromJSON(OsValue const&);
    // From "left", "top", "width", "height"; null unless all four are numbers.
    static OsRect rectFromRectDictionary(OsValue const&);
    static std::map<std::string, OsRect> keyedRectFromKeyedDOMRect(OsValue const&);
    static std::map<std::string, std::vector<OsRect>> keyedRectsFromKeyedDOMRects(OsValue const&);
    static std::vector<OsRect> rectsFromArray(OsValue const&, bool isVerticalDocument);

    static std::vector<OsRect> _reduceRectArrayToContainedRects(std::vector<OsRect> const&, bool isVerticalDocument);
    static std::vector<OsRect> _combinedRectsOnSameLineWhichAreNearby(std::vector<OsRect> const&, bool isVerticalDocument);
};
