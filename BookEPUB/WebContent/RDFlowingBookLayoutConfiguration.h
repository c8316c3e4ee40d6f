#pragma once

#include "ContentStyle.h"
#include "OsGeometry.h"

#include <cstdint>

// The layout configuration of the reflowable reader, as far as the web
// option factories read it.
struct RDFlowingBookLayoutConfiguration {
    // The layout value of horizontal scrolling.
    static constexpr uint64_t HorizontalScrollLayout = 3;

    bool isScroll { false };
    OsFloat gutterWidth { 0 };
    bool usePaginationLineGrid { false };
    uint64_t layout { 0 };
    ContentStyle style;
    OsFloat fontSize { 0 };
    OsSize contentLayoutSize;
    bool operator==(RDFlowingBookLayoutConfiguration const&) const = default;
};
