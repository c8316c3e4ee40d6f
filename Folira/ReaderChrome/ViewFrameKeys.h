#pragma once

#include "FrameRateLimit.h"
#include "OsDeclView.h"
#include "OsFont.h"
#include "OsGeometry.h"

#include <functional>
#include <optional>

// Caps the text-size category a subtree sees, so that a compact control
// does not grow past a chosen size; without a maximum the category passes.
struct ContentSizeCategoryLimiter : OsDeclComponentOf<ContentSizeCategoryLimiter> {
    std::optional<OsContentSizeCategory> maxSizeCategory;
    OsDeclView content;

    ContentSizeCategoryLimiter(std::optional<OsContentSizeCategory> maximum, OsDeclView view)
        : maxSizeCategory(maximum)
        , content(std::move(view))
    {
    }
    static OsContentSizeCategory limitedCategory(OsContentSizeCategory actual, std::optional<OsContentSizeCategory> maximum);
    OsDeclView body(OsDeclContext&) const override;
};

// A view's measured size, and its frame on the screen, reported up the
// tree; the value reported last wins.
inline OsDeclPreferenceKey<OsSize> const ViewSizingKey { "ViewSizingKey", OsSize { 0, 0 }, OsDeclPreferenceLast<OsSize>() };
inline OsDeclPreferenceKey<OsRect> const ViewFrameKey { "ViewFrameKey", OsRect { 0, 0, 0, 0 }, OsDeclPreferenceLast<OsRect>() };

// Transparent views that take the space offered and report its size, or
// its frame in screen coordinates.
OsDeclView ViewSizingKeyWriter();
OsDeclView ViewFrameKeyWriter();
// The view with the size writer laid over it, centred; the action is
// called with each new size.
OsDeclView readViewSize(OsDeclView view, std::function<void(OsSize)> action);

// The rectangle mirrored within the bounds for a right-to-left layout;
// unchanged left to right. Exact for bounds whose origin x is 0.
OsRect applyingLayoutDirection(OsRect rect, bool rightToLeft, OsRect bounds);
