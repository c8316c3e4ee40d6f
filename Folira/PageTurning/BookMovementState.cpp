#include "BookMovementState.h"

#include "OsColor.h"

#include <algorithm>
#include <cmath>

std::string BookMovementState::description() const
{
    auto range = [](int64_t start, int64_t end) { return " from " + std::to_string(start) + " to " + std::to_string(end); };
    auto overlay = [](bool show) { return std::string(". showOverlay? ") + (show ? "true" : "false"); };
    if (auto const* s = std::get_if<Flipping>(&value))
        return "<BookMovementState flipping" + range(s->startPage, s->endPage) + ">";
    if (auto const* s = std::get_if<PageScrubbing>(&value))
        return "<BookMovementState pageScrubbing" + range(s->startPage, s->endPage) + overlay(s->showOverlay) + ">";
    if (auto const* s = std::get_if<ChapterScrubbing>(&value))
        return "<BookMovementState chapterScrubbing" + range(s->startPage, s->endPage) + overlay(s->showOverlay) + ">";
    return "<BookMovementState idle>";
}

// Relative luminance of the sRGB components (WCAG 2.0), with the
// single-precision constants of the colour analyser.
bool isDark(OsColor const& color)
{
    auto linear = [](double c) {
        return c <= double(0.03928f) ? c / double(12.92f) : std::pow((c + double(0.055f)) / double(1.055f), double(2.4f));
    };
    double luminance = double(0.2126f) * linear(color.red) + double(0.7152f) * linear(color.green) + double(0.0722f) * linear(color.blue);
    return std::clamp(luminance, 0.0, 1.0) < double(0.18f);
}
