#pragma once

#include "BookThemeTypes.h"
#include "OsDeclView.h"

#include <memory>
#include <string>

class ThemeAppearanceManager;

// The appearance button of the reading-settings sheet: its face shows
// whether the reader follows light, dark, the device or the surroundings;
// its menu changes that.
struct DarkModeOptionsButton : OsDeclComponentOf<DarkModeOptionsButton> {
    std::shared_ptr<ThemeAppearanceManager> themeAppearanceManager;
    OsFloat width { 0 };

    static std::string title(ThemeAppearance);
    static std::string imageName(ThemeAppearance);
    // The menu's choices, first to last.
    static std::vector<ThemeAppearance> choices();
    bool operator==(DarkModeOptionsButton const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};
