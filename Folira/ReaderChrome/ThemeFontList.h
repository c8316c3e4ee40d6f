#pragma once

#include "OsDeclView.h"

#include <memory>
#include <vector>

class ThemeFontViewModel;
class ThemeOptionsEventHandling;

// The fonts a reading theme can use, one row each, spliced into the host's
// container: the name set in its own font, a checkmark beside the chosen
// one, and the download state with a button to start or stop a download.
// A tap on a row whose font is available chooses it.
struct ThemeFontList : OsDeclComponentOf<ThemeFontList> {
    std::shared_ptr<ThemeOptionsEventHandling> eventHandler;
    std::vector<std::shared_ptr<ThemeFontViewModel>> fonts;
    OsDeclBinding<std::shared_ptr<ThemeFontViewModel>> selectedFont;

    OsDeclView body(OsDeclContext&) const override;
};
