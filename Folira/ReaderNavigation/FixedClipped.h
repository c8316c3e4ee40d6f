#pragma once

#include "OsDeclView.h"

// Takes the space offered to the content (a hidden copy sizes it) while the
// visible copy keeps its one-line ideal width, leading-aligned and cut off
// at the trailing edge of that space.
struct FixedClipped : OsDeclComponentOf<FixedClipped> {
    OsDeclView content;
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView fixedClipped(OsDeclView content);
