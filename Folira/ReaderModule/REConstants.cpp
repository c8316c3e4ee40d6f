#include "REConstants.h"

#include <algorithm>

OsFloat REConstants::textSizeScale(OsContentSizeCategory category)
{
    switch (category) {
    case OsContentSizeCategory::ExtraExtraLarge:
    case OsContentSizeCategory::ExtraExtraExtraLarge:
    case OsContentSizeCategory::AccessibilityLarge:
    case OsContentSizeCategory::AccessibilityExtraLarge:
    case OsContentSizeCategory::AccessibilityExtraExtraLarge:
    case OsContentSizeCategory::AccessibilityExtraExtraExtraLarge:
        return 1.5;
    default:
        return 1;
    }
}

OsFloat REConstants::narrowFactor(OsSize geometry)
{
    return std::min(geometry.width, geometry.height) < narrowGeometryThreshold ? 0.85 : 1;
}

REConstants::ActionMenuButtonSize REConstants::actionMenuButtonSize(OsSize geometry, OsContentSizeCategory category)
{
    OsFloat unreduced = actionMenuButtonBaseSize * textSizeScale(category);
    OsFloat reduced = unreduced * 0.85;
    bool narrow = std::min(geometry.width, geometry.height) < narrowGeometryThreshold;
    return { narrow ? reduced : unreduced, unreduced, narrowGeometryThreshold, reduced };
}

REConstants::Width REConstants::actionMenuPanelWidth(OsSize geometry, OsContentSizeCategory category, bool isVerticalContentProgression)
{
    OsFloat factor = narrowFactor(geometry);
    OsFloat margin = actionMenuMargin * factor;
    OsFloat gap = actionMenuGap * factor;
    OsFloat reserved = 2 * margin;
    if (isVerticalContentProgression)
        reserved += margin + actionMenuButtonSize(geometry, category).size + gap;
    OsFloat available = geometry.width - reserved;
    return { std::min(actionMenuPanelBaseWidth * textSizeScale(category) * factor, available), available };
}

REConstants::Width REConstants::actionMenuSideItemWidth(OsSize geometry, OsContentSizeCategory category)
{
    OsFloat factor = narrowFactor(geometry);
    OsFloat gap = actionMenuGap * factor;
    OsFloat available = geometry.width - 3 * gap - actionMenuPanelWidth(geometry, category, true).width;
    return { std::min(actionMenuSideItemBaseWidth * textSizeScale(category) * factor, available), available };
}

OsEdgeInsets REConstants::actionMenuInsets(std::optional<OsDeclSizeClass> horizontal, std::optional<OsDeclSizeClass> vertical, bool isLeftMenu,
    OsEdgeInsets safe)
{
    if (horizontal == OsDeclSizeClass::Compact || vertical == OsDeclSizeClass::Compact) {
        OsFloat side = safe.left == 0 && safe.right == 0 ? 16 : (isLeftMenu ? safe.left : safe.right) + 16;
        OsFloat bottom = safe.bottom == 0 ? 16 : safe.bottom;
        return { 0, side, bottom, side };
    }
    return { 0, 32, 32, 32 };
}

OsEdgeInsets REConstants::chromeOverlayInsets(std::optional<OsDeclSizeClass> horizontal, std::optional<OsDeclSizeClass> vertical, bool flag,
    OsFloat d, OsFloat e, OsFloat f, OsFloat g)
{
    OsFloat m;
    if (horizontal == OsDeclSizeClass::Compact) {
        m = f != 0 ? overlayBaseWithInset : overlayBaseWithoutInset;
        d = d - e;
    } else if (vertical == OsDeclSizeClass::Compact) {
        m = overlayBaseWithInset;
        d = (d - menuButtonTapTargetSize) / 2;
    } else {
        m = overlayBaseRegular;
        d = overlayBaseRegular - e;
    }
    OsFloat trailing = flag && g >= d ? g : d;
    return { 0, std::max<OsFloat>(d, 0), std::max<OsFloat>(m - e, 0), std::max<OsFloat>(trailing, 0) };
}
