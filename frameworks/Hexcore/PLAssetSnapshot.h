#pragma once

#include "OsColor.h"
#include "OsGeometry.h"
#include "OsImage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// A position in a book as a snapshot names it (the reader's own location
// string); zoom rectangles are keyed by it.
using PLAssetSnapshotLocation = std::string;

// The location that stands for showing the book's cover instead of a page.
inline constexpr char const* PLAssetSnapshotLocationWhenBookCover = "PLAssetSnapshotLocationWhenBookCover";

// A still picture of an open book's pages with what is needed to show it
// in place of the cover: the page colour, the reader's appearance style,
// the page rectangles of the spread and the treatment drawn around it.
struct PLAssetSnapshot {
    std::string assetID;
    std::optional<OsImage> image;
    std::optional<OsColor> pageColor;
    int64_t appearanceStyle { 0 };
    std::map<PLAssetSnapshotLocation, OsRect> zoomRects;
    // 0 none, 1 an open book with a spine.
    int64_t snapshotTreatment { 0 };
    std::optional<OsColor> coverColor;
    OsEdgeInsets alignmentRectInsets;

    bool hasImage() const { return image && !image->isEmpty(); }

    // The same snapshot with another picture (and its alignment insets) and
    // the page rectangles measured in it.
    PLAssetSnapshot snapshotWithUpdateImage(OsImage newImage, OsEdgeInsets newAlignmentRectInsets,
        std::map<PLAssetSnapshotLocation, OsRect> newZoomRects) const
    {
        PLAssetSnapshot copy = *this;
        copy.image = std::move(newImage);
        copy.alignmentRectInsets = newAlignmentRectInsets;
        copy.zoomRects = std::move(newZoomRects);
        return copy;
    }
};
