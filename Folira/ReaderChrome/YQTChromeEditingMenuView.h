#pragma once

#include "OsDeclView.h"

// The page-curl and chrome editing menu of the debug builds, shown from the
// action menu's debug flag. It holds no values of its own yet: it names
// itself so that the sheet that shows it can be seen and dismissed.
struct YQTChromeEditingMenuView : OsDeclComponentOf<YQTChromeEditingMenuView> {
    bool operator==(YQTChromeEditingMenuView const&) const = default;
    OsDeclView body(OsDeclContext&) const override
    {
        return OsDeclVStack({ OsDeclSpacer().frame(std::nullopt, 10), OsDeclText("Chrome Editing"), OsDeclSpacer() })
            .accessibilityIdentifier("YQTChromeEditingMenuView");
    }
};
