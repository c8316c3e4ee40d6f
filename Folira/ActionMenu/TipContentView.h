#pragma once

#include "OsDeclView.h"

#include <string>

// The tip bubble the root action button shows next to itself: an icon, the
// tip's text and a close button. A tap anywhere on it, or on its close
// button, sets `userDismissedTip`; hiding the tip is its creator's choice.
// Reads the chrome style from the environment.
struct TipContentView : OsDeclComponentOf<TipContentView> {
    std::string glyph;
    std::string text;
    OsDeclBinding<bool> showTip;
    OsDeclBinding<bool> userDismissedTip;
    // The upper bound of the width at the default text size; it scales with
    // the user's text size relative to the large-title style.
    OsFloat tipMaxWidth { 414 };

    // The smaller of the scaled maximum and the screen's width less 40.
    static OsFloat width(OsFloat scaledMaxWidth, OsFloat screenWidth);

    OsDeclView body(OsDeclContext&) const override;
};
