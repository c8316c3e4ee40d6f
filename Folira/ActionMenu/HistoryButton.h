#pragma once

#include "OsDeclView.h"

#include <functional>
#include <string>
#include <utility>

// The capsule that takes the reader back to (or forward to) a place in the
// book it jumped from: a curved arrow and the entry's title. Its hit area
// grows to at least a tap target around the visible label, which keeps its
// own size in the layout.
struct HistoryButton : OsDeclComponentOf<HistoryButton> {
    enum class ArrowDirection { right, left };

    std::string text;
    ArrowDirection direction { ArrowDirection::left };
    bool useMaterial { false };
    std::function<void()> action;

    static constexpr OsFloat materialVerticalPadding = 6;
    static constexpr OsFloat materialHorizontalPadding = 9;

    // How far the hit area reaches beyond a measured label, vertically and
    // horizontally; never negative, 0 before the first measurement.
    static std::pair<OsFloat, OsFloat> hitExtents(OsSize viewSize);
    OsDeclView body(OsDeclContext&) const override;
};
