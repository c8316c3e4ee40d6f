#pragma once

#include "OsObject.h"

#include <cstdint>

// The window of at most 40 pages that page scrubbing spans, built around the
// page under the scrubber so that this page stays where the scrubber is.
class ScrubberMarkerController : public OsObject {
public:
    static constexpr int64_t maximumWindowPages = 40;
    struct PageRange {
        int64_t lower { 1 };
        int64_t upper { 1 };
        bool operator==(PageRange const&) const = default;
    };

    ScrubberMarkerController() = default;

    int64_t pageCount { 1 };
    PageRange markerPageRange {};
    int64_t markerCurrentPage { 1 };

    void updateMarkerPageRange(int64_t currentPage, double scrubberPosition);
    // The position mapped linearly onto the window, clamped into it.
    int64_t pageForScrubberPosition(double position) const;
};
