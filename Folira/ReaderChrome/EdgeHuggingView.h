#pragma once

#include "OsDeclView.h"

#include <optional>

// Places one content against chosen edges of the space it is given. An edge
// without a margin is free (flexible space pushes the content away from
// it); a margin of 0 is present and puts the content against that edge.
// Leading and trailing margins follow the reading direction and win over
// left and right ones, which stay on their physical side; the content keeps
// the environment's reading direction either way.
struct EdgeHuggingView : OsDeclComponentOf<EdgeHuggingView> {
    OsDeclView content;
    std::optional<OsFloat> topMargin;
    std::optional<OsFloat> bottomMargin;
    std::optional<OsFloat> leadingMargin;
    std::optional<OsFloat> trailingMargin;
    std::optional<OsFloat> leftMargin;
    std::optional<OsFloat> rightMargin;

    OsDeclView body(OsDeclContext&) const override;
};
