#include "ViewFrameKeys.h"

OsContentSizeCategory ContentSizeCategoryLimiter::limitedCategory(OsContentSizeCategory actual, std::optional<OsContentSizeCategory> maximum)
{
    if (!maximum)
        return actual;
    // Positions in the platform's ordered list of categories.
    return int64_t(*maximum) < int64_t(actual) ? *maximum : actual;
}

OsDeclView ContentSizeCategoryLimiter::body(OsDeclContext& context) const
{
    auto actual = context.environment(OsDeclEnvContentSizeCategory);
    return content.environment(OsDeclEnvContentSizeCategory, limitedCategory(actual, maxSizeCategory));
}

OsDeclView ViewSizingKeyWriter()
{
    return OsDeclGeometryReader([](OsDeclGeometryProxy const& proxy) {
        return OsDeclColor(OsColor::clearColor()).preference(ViewSizingKey, proxy.size);
    });
}

OsDeclView ViewFrameKeyWriter()
{
    return OsDeclGeometryReader([](OsDeclGeometryProxy const& proxy) {
        return OsDeclColor(OsColor::clearColor()).preference(ViewFrameKey, proxy.frameInGlobal);
    });
}

OsDeclView readViewSize(OsDeclView view, std::function<void(OsSize)> action)
{
    return view.overlay(ViewSizingKeyWriter(), OsDeclAlignment::center()).onPreferenceChange<OsSize>(ViewSizingKey, std::move(action));
}

OsRect applyingLayoutDirection(OsRect rect, bool rightToLeft, OsRect bounds)
{
    if (!rightToLeft)
        return rect;
    return OsRect { bounds.maxX() - rect.minX() - rect.size.width, rect.origin.y, rect.size.width, rect.size.height };
}
