#pragma once

#include "OsDeclView.h"
#include "OsFont.h"

#include <memory>
#include <vector>

class ThemeFontViewModel;
class ThemeOptionsEventHandling;

// The fonts a reading theme can use, one row each: the name set in its own
// font, a checkmark on the chosen one, and the download state with a button
// to download the font or stop a download. A tap on a row whose font is
// available chooses it. The rows are spliced into the host's container.
struct ThemeFontList : OsDeclComponentOf<ThemeFontList> {
    std::shared_ptr<ThemeOptionsEventHandling> eventHandler;
    std::vector<std::shared_ptr<ThemeFontViewModel>> fonts;
    OsDeclBinding<std::shared_ptr<ThemeFontViewModel>> selectedFont;

    // The font an entry's name is previewed in.
    static OsDeclFont previewFont(ThemeFontViewModel const&, OsFloat size, OsContentSizeCategory);
    OsDeclView body(OsDeclContext&) const override;
};
