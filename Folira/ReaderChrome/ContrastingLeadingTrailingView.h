#pragma once

#include "OsColor.h"
#include "OsDeclView.h"

#include <functional>

// One content in two looks split at a width from the leading edge: the
// leading view before the split, the trailing view after it, with neither
// gap nor overlap at the split.
struct ContrastingLeadingTrailingView : OsDeclComponentOf<ContrastingLeadingTrailingView> {
    OsFloat leadingWidth { 0 };
    OsDeclView leadingContent;
    OsDeclView trailingContent;

    ContrastingLeadingTrailingView(OsFloat width, std::function<OsDeclView()> const& leading, std::function<OsDeclView()> const& trailing)
        : leadingWidth(width)
        , leadingContent(leading())
        , trailingContent(trailing())
    {
    }
    OsDeclView body(OsDeclContext&) const override;
};

// The common case: the same content in a leading and a trailing foreground
// colour, for a label lying partly over a filled track.
struct ContrastingLeadingTrailingColorsView : OsDeclComponentOf<ContrastingLeadingTrailingColorsView> {
    OsColor leadingForegroundColor;
    OsColor trailingForegroundColor;
    OsFloat leadingWidth { 0 };
    OsDeclView content;

    ContrastingLeadingTrailingColorsView(OsColor leading, OsColor trailing, OsFloat width, OsDeclView view)
        : leadingForegroundColor(leading)
        , trailingForegroundColor(trailing)
        , leadingWidth(width)
        , content(std::move(view))
    {
    }
    OsDeclView body(OsDeclContext&) const override;
};
