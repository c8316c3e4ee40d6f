#pragma once

#include "ActionMenuState.h"
#include "BEBookLayoutMode.h"
#include "OsDeclCore.h"
#include "OsGeometry.h"
#include "ScrubberState.h"

#include <optional>

// The metrics and rules of the reader chrome's root container and its
// chrome column, from the container's inputs. Pure functions, so that the
// container and its tests agree.
struct RERootContainerLayout {
    static constexpr OsFloat headerSidePaddingExtra = 5;
    static constexpr OsFloat infoRowHeightWithoutHeader = 28;
    static constexpr OsFloat regularHeaderTopSpacing = 24;
    static constexpr OsFloat compactHeaderTopSpacing = 18;
    static constexpr OsFloat historyTrailingPadding = 16;
    static constexpr OsFloat fadeWidth = 20;

    using SizeClass = std::optional<OsDeclSizeClass>;

    // 24 only when both size classes are regular.
    static OsFloat headerTopSpacing(SizeClass horizontal, SizeClass vertical);
    // Insets of the floating menu button from the size classes, the
    // orientation, the gutter, the tap margin and the safe area's bottom and
    // right; all zero while either size class is unknown.
    static OsEdgeInsets menuButtonInsets(SizeClass horizontal, SizeClass vertical, bool isLandscape, OsFloat gutterWidth, OsFloat tapMargin,
        OsFloat safeAreaBottom, OsFloat safeAreaRight);
    // The chapter-scrub layer is due: chapter animation on, and a strip being
    // prepared or animated, or a chapter scrub being dragged.
    static bool isChapterScrubInProgress(bool animationEnabled, ActionMenuState const&, ScrubberState const&);
    static bool isChromeFullyFaded(bool fullyFadeChromeOption, bool hideChrome) { return fullyFadeChromeOption && hideChrome; }
    static bool hidesHistory(bool historyMustShow, bool chromeFullyFaded) { return !historyMustShow && chromeFullyFaded; }
    static bool showsInfoBarCloseAffordance(bool tapTogglesChrome, BEBookLayoutMode mode) { return !tapTogglesChrome && mode != BEBookLayoutMode::verticalScroll; }
    // Visible while the menu is closed or the theme tip shows.
    static double rootButtonOpacity(bool showThemeCustomizationTip, bool menuClosed) { return showThemeCustomizationTip || menuClosed ? 1 : 0; }

    // The info row's side inset and the bar's available width in it.
    static OsFloat infoRowSideInset(BEBookLayoutMode, OsFloat gutterWidth, OsEdgeInsets menuButtonInsets, OsFloat tapMargin);
    static OsFloat infoBarAvailableWidth(OsFloat geometryWidth, OsFloat sideInset) { return std::max<OsFloat>(geometryWidth - 2 * sideInset, 0); }
    // History buttons: none with a header or while history is hidden; the
    // next one only while the menu is closed.
    static bool showsPrevious(bool withHeader, bool infoBarShowsHistoryButtons, bool hidesHistory) { return !withHeader && infoBarShowsHistoryButtons && !hidesHistory; }
    static bool showsNext(bool showsPrevious, ActionMenuState const& state) { return showsPrevious && state.isClosed(); }
    // The scroll variant's top inset over the header.
    static OsFloat scrollHeaderTopInset(bool isLandscape, OsFloat headerTopSpacing, OsFloat safeAreaTop, OsFloat infoBarTopMargin);
    // A frame to store: only a real, changed one (NaN frames never settle).
    static bool shouldStoreInfoBarFrame(OsRect measured, OsRect stored);
};
