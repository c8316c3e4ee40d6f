#include "ScrubberMarkerController.h"

#include <algorithm>
#include <cmath>

void ScrubberMarkerController::updateMarkerPageRange(int64_t currentPage, double scrubberPosition)
{
    int64_t count = std::max<int64_t>(pageCount, 1);
    int64_t current = std::clamp<int64_t>(currentPage, 1, count);
    // Positions outside the track are taken at its nearest end; a
    // position that is not a number at its start.
    double x = std::isfinite(scrubberPosition) ? std::clamp(scrubberPosition, 0.0, 1.0) : 0.0;
    int64_t window = count < maximumWindowPages ? count : maximumWindowPages;
    auto wantedBefore = int64_t(double(window) * x);
    auto wantedAfter = int64_t(double(window) * (1 - x));
    int64_t before = std::min(current - 1, wantedBefore);
    int64_t after = std::min(count - current, wantedAfter);
    int64_t shiftedBefore = std::min(before + (wantedAfter - after), current - 1);
    int64_t shiftedAfter = std::min(after + (wantedBefore - before), count - current);
    int64_t lower = current - shiftedBefore;
    int64_t upper = current + shiftedAfter;
    if (shiftedAfter >= shiftedBefore)
        upper -= 1;
    else
        lower += 1;
    // A one-page book has no page to drop: its window is that page.
    if (upper < lower)
        upper = lower = current;
    markerPageRange = { lower, upper };
    markerCurrentPage = current;
}

int64_t ScrubberMarkerController::pageForScrubberPosition(double position) const
{
    double lower = double(markerPageRange.lower);
    double upper = double(markerPageRange.upper);
    double x = std::isfinite(position) ? position : 0.0;
    double mapped = std::clamp(lower + (upper - lower) * x, lower, upper);
    return int64_t(mapped);
}
