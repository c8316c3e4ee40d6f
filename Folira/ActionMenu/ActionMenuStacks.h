#pragma once

#include "OsDeclView.h"
#include "OsFont.h"

#include <optional>

// A stack whose axis is chosen at run time: vertical or horizontal, its
// children centred across it. No spacing means the toolkit's default.
struct HVStack : OsDeclComponentOf<HVStack> {
    bool vertical { false };
    std::optional<OsFloat> spacing;
    OsDeclViews content;
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView hvStack(bool vertical, std::optional<OsFloat> spacing, OsDeclViews content);

// The fade of the action menu's parts: the content at an opacity, which
// changes along a short ease-out curve (0.18 s) unless motion is reduced.
struct OpacityAnimation : OsDeclComponentOf<OpacityAnimation> {
    OsDeclView content;
    double opacity { 1 };
    static constexpr double duration = 0.18;
    static OsDeclAnimation animation();
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView opacityAnimation(OsDeclView content, double opacity);

// The heights the action menu's rows column reports, added up over every
// reporting view: one key for a vertically compact size class, one for any
// other.
inline OsDeclPreferenceKey<OsFloat> const VerticallyRegularMenuHeightPreference { "VerticallyRegularMenuHeightPreference", 0.0,
    OsDeclPreferenceSum<OsFloat>() };
inline OsDeclPreferenceKey<OsFloat> const VerticallyCompactMenuHeightPreference { "VerticallyCompactMenuHeightPreference", 0.0,
    OsDeclPreferenceSum<OsFloat>() };

// A length that grows and shrinks with the user's text size as the text
// style does (its value at the default size is `base`).
OsFloat scaledMetric(OsFloat base, OsFontTextStyle relativeTo, OsContentSizeCategory);
