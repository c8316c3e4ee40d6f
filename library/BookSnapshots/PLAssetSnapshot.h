#pragma once

#include "OsColor.h"
#include "OsGeometry.h"
#include "OsImage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// A still picture of an open book's pages with what is needed to show it
// in place of the cover: the page colour, the reader's appearance style,
// the page rectangles of the spread and the treatment drawn around it.
struct PLAssetSnapshot {
    std::optional<OsImage> image;
    std::optional<OsColor> pageColor;
    int64_t appearanceStyle { 0 };
    std::map<std::string, OsRect> zoomRects;
    // 0 none, 1 an open book with a spine.
    int64_t snapshotTreatment { 0 };
    std::optional<OsColor> coverColor;
    OsEdgeInsets alignmentRectInsets;
};
