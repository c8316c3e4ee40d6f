#pragma once

#include "OsDeclView.h"

#include <string>

// A debug menu for tuning how the chrome answers taps and how the page curl
// looks: every control edits one of the debug options, which the reader
// reads the next time it needs it. The values are read once, when the menu
// is made.
struct YQTChromeEditingMenuView : OsDeclComponentOf<YQTChromeEditingMenuView> {
    bool operator==(YQTChromeEditingMenuView const&) const { return true; }
    // A number in "%lf" form: six decimals.
    static std::string sixDecimals(double);
    OsDeclView body(OsDeclContext&) const override;
};
