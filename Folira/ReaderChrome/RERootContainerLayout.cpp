#include "RERootContainerLayout.h"

#include <algorithm>
#include <cmath>

OsFloat RERootContainerLayout::headerTopSpacing(SizeClass horizontal, SizeClass vertical)
{
    bool regular = horizontal == OsDeclSizeClass::Regular && vertical == OsDeclSizeClass::Regular;
    return regular ? regularHeaderTopSpacing : compactHeaderTopSpacing;
}

OsEdgeInsets RERootContainerLayout::menuButtonInsets(SizeClass horizontal, SizeClass vertical, bool isLandscape, OsFloat gutterWidth, OsFloat tapMargin,
    OsFloat safeAreaBottom, OsFloat safeAreaRight)
{
    if (!horizontal || !vertical)
        return {};
    OsFloat base = 24;
    OsFloat side = 0;
    if (*horizontal == OsDeclSizeClass::Compact) {
        base = safeAreaBottom != 0 ? 24 : 16;
        side = gutterWidth - tapMargin;
    } else if (*vertical == OsDeclSizeClass::Compact) {
        side = (gutterWidth - 72) / 2;
    } else {
        side = 24 - tapMargin;
    }
    OsEdgeInsets insets;
    insets.top = 0;
    insets.left = std::max<OsFloat>(side, 0);
    insets.bottom = std::max<OsFloat>(base - tapMargin, 0);
    insets.right = isLandscape && side <= safeAreaRight ? std::max<OsFloat>(safeAreaRight, 0) : std::max<OsFloat>(side, 0);
    return insets;
}

bool RERootContainerLayout::isChapterScrubInProgress(bool animationEnabled, ActionMenuState const& state, ScrubberState const& scrubber)
{
    if (!animationEnabled)
        return false;
    if (state.isAnimatingChapterScrub())
        return true;
    return state.is<ActionMenuState::Scrubbing>() && scrubber.isChapter();
}

OsFloat RERootContainerLayout::infoRowSideInset(BEBookLayoutMode mode, OsFloat gutterWidth, OsEdgeInsets menuButtonInsets, OsFloat tapMargin)
{
    if (mode == BEBookLayoutMode::horizontalScroll)
        return menuButtonInsets.right + tapMargin;
    return gutterWidth;
}

OsFloat RERootContainerLayout::scrollHeaderTopInset(bool isLandscape, OsFloat headerTopSpacing, OsFloat safeAreaTop, OsFloat infoBarTopMargin)
{
    if (isLandscape)
        return infoBarTopMargin;
    return std::max<OsFloat>(0, headerTopSpacing - safeAreaTop);
}

bool RERootContainerLayout::shouldStoreInfoBarFrame(OsRect measured, OsRect stored)
{
    bool finite = std::isfinite(measured.origin.x) && std::isfinite(measured.origin.y) && std::isfinite(measured.size.width)
        && std::isfinite(measured.size.height);
    return finite && !(measured == stored);
}
