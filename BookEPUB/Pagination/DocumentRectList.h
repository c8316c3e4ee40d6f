#pragma once

#include "RelativeValue.h"

#include <vector>

// Cleans the rectangles a page script reports for one highlight: drops
// slivers, puts the rest in reading order, drops rectangles that enclose a
// neighbour and joins fragments that sit side by side on one line. Vertical
// documents are compared with their axes swapped.
class DocumentRectList {
public:
    static constexpr double sliverLimit = 1;
    static constexpr double joiningDistance = 15;

    DocumentRectList(std::vector<DocumentRelativeRect> const& rects, bool isVertical);

    void removeTinyRects();
    // Stable. The element order is not a strict weak order for every set of
    // rectangles (a tall one can share a line with two that do not share
    // one), so an insertion sort is used, which needs none.
    void sort();
    void removeEnclosingRects();
    void mergeAdjacentRects();
    std::vector<DocumentRelativeRect> rects() const;

private:
    struct Element {
        DocumentRelativeRect rect;
        OsRect normalizedRect;
        bool operator==(Element const&) const = default;
    };
    static bool onSameLine(OsRect const& a, OsRect const& b);
    static bool comesBefore(Element const& a, Element const& b);

    std::vector<Element> m_storage;
};
