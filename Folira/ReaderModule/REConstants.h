#pragma once

#include "OsDeclCore.h"
#include "OsFont.h"
#include "OsGeometry.h"

// The reader chrome's shared metrics.
struct REConstants {
    // The side of a tap target of the chrome, and of the menu button's.
    static constexpr OsFloat tapTargetSize = 44;
    static constexpr OsFloat menuButtonTapTargetSize = 72;
    // The smallest label of the buy button and of the sample header's
    // want-to-read button, and the padding on either side of it.
    static constexpr OsFloat sampleButtonMinimumWidth = 42.0;
    static constexpr OsFloat sampleButtonMinimumHeight = 28.0;
    static constexpr OsFloat sampleButtonHorizontalPadding = 14.0;
    static constexpr OsFloat headerHeight = 20;
    static constexpr OsFloat sampleHeaderHeight = 95;
    static constexpr OsFloat menuCornerRadius = 16;
    static constexpr OsFloat rootActionButtonMetric = 18;
    static constexpr OsFloat overlayBaseWithInset = 24;
    static constexpr OsFloat overlayBaseWithoutInset = 16;
    static constexpr OsFloat overlayBaseRegular = 24;
    // Text in the chrome never grows past extra-extra-extra-large.
    static constexpr OsContentSizeCategory supportedDynamicTypeSizeMinimum = OsContentSizeCategory::ExtraSmall;
    static constexpr OsContentSizeCategory supportedDynamicTypeSizeMaximum = OsContentSizeCategory::ExtraExtraExtraLarge;

    // The action menu's geometry.
    static constexpr OsFloat actionMenuSideItemBaseWidth = 56;
    static constexpr OsFloat actionMenuPanelBaseWidth = 276;
    static constexpr OsFloat actionMenuButtonBaseSize = 48;
    static constexpr OsFloat actionMenuMargin = 4;
    static constexpr OsFloat actionMenuGap = 11;
    static constexpr OsFloat narrowGeometryThreshold = 375;

    // 1.5 from extra-extra-large up (accessibility medium excepted), else 1.
    static OsFloat textSizeScale(OsContentSizeCategory);
    // 0.85 when the geometry's smaller side is below the threshold, else 1.
    static OsFloat narrowFactor(OsSize geometry);

    struct ActionMenuButtonSize {
        OsFloat size;
        OsFloat unreducedSize;
        OsFloat threshold;
        OsFloat reducedSize;
    };
    static ActionMenuButtonSize actionMenuButtonSize(OsSize geometry, OsContentSizeCategory);
    struct Width {
        OsFloat width;
        OsFloat availableWidth;
    };
    static Width actionMenuPanelWidth(OsSize geometry, OsContentSizeCategory, bool isVerticalContentProgression);
    static Width actionMenuSideItemWidth(OsSize geometry, OsContentSizeCategory);
    static OsEdgeInsets actionMenuInsets(std::optional<OsDeclSizeClass> horizontal, std::optional<OsDeclSizeClass> vertical, bool isLeftMenu,
        OsEdgeInsets safeAreaInsets);
    // (0, leading, bottom, trailing) for the reader root container: d its
    // gutter, e the glyph inset in the menu button, f and g the layout's
    // bottom and right insets. Never negative.
    static OsEdgeInsets chromeOverlayInsets(std::optional<OsDeclSizeClass> horizontal, std::optional<OsDeclSizeClass> vertical, bool flag,
        OsFloat d, OsFloat e, OsFloat f, OsFloat g);
};

// The corner radius of the action menu's rows, scrubber and buttons.
inline constexpr OsFloat menuButtonCornerRadius = 16;
