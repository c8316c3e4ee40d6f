#pragma once

#include "PageLocation.h"
#include "SelectionInfo.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

class BookPaginationEntity;
class HighlightAnnotationEntity;
class OsView;
class PagePaginationEntity;
struct BookThemeEntity;

// What one document's adornments are drawn from. The views are held weakly:
// a state never keeps a loader's view alive.
struct BookContentAdornmentState {
    PageLocation currentLocation;
    std::vector<PageLocation> pageLocations;
    std::vector<SelectionInfo> selectionHighlights;
    std::weak_ptr<OsView> contentView;
    std::weak_ptr<OsView> peripheralView;
    double peripheralLength { 0 };

    // The pages of the pagination at pageLocations, in order; locations
    // without a document or page are left out.
    std::vector<std::shared_ptr<PagePaginationEntity>> adornedPages(BookPaginationEntity const&) const;

    // Views compare as objects; a released view equals an absent one.
    bool operator==(BookContentAdornmentState const&) const;
};

// A highlight controller's answer for a new range: the union with the
// highlights it meets, or none.
struct BookContentAccessoryAdornmentOverlap {
    struct Overlap {
        std::string combinedCFI;
        std::vector<std::shared_ptr<HighlightAnnotationEntity>> overlapAnnotations;
    };
    struct None { };
    std::variant<Overlap, None> value { None {} };
};

// The kinds of accessory change.
struct BookContentAccessoryChange {
    struct Theme {
        std::shared_ptr<BookThemeEntity const> theme;
    };
    struct Annotations { };
    struct LayoutEnvironment { };
    struct LayoutSize { };
    std::variant<Theme, Annotations, LayoutEnvironment, LayoutSize> value;
};
