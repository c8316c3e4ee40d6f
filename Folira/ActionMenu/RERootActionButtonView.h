#pragma once

#include "OsDeclView.h"
#include "OsLog.h"

#include <memory>

class BookReaderEventHandling;
class BookReaderViewModel;
class ChromeStateController;
class REActionMenuState;

// The small floating button in the reader's bottom corner (the menu's
// side) that opens the action menu or brings the chrome back. It carries a
// red bookmark badge while the page is bookmarked, shrinks while the menu
// is open, fades out (badge aside) while the chrome is hidden, and anchors
// the theme-customisation tip. On phones the orientation-lock hint stands
// in the opposite corner. Reads the chrome style (and, on phones, the
// hint's view model) from the environment.
struct RERootActionButtonView : OsDeclComponentOf<RERootActionButtonView> {
    std::shared_ptr<REActionMenuState> actionMenuState;
    std::shared_ptr<BookReaderViewModel> viewModel;
    // Only its trailing and bottom insets are used.
    OsDeclEdgeInsets margin {};
    std::weak_ptr<ChromeStateController> chromeStateController;
    std::weak_ptr<BookReaderEventHandling> readerEventHandler;
    OsDeclGeometryProxy parentGeometry {};

    static constexpr OsFloat faceSize = 28;
    static constexpr OsFloat badgeScale = 18.0 / 28.0;
    static constexpr OsFloat facePadding = 22;

    // The glyph's colour: hidden chrome, dark or light scheme.
    static OsColor faceColor(bool hideChrome, bool fullyFadeChrome, bool dark, OsColor pageBackground, OsColor secondaryLabel);
    // The tap target's size for the margin.
    static OsSize tapTargetSize(OsDeclEdgeInsets margin);
    // Scale 0.52 while the menu is not closed.
    static OsFloat buttonScale(bool menuClosed) { return menuClosed ? 1.0 : 0.52; }

    // The log of the sample header, kept beside the button.
    static OsLog const& sampleHeaderLog();

    OsDeclView body(OsDeclContext&) const override;
};
