#include "ContrastingLeadingTrailingView.h"

OsDeclView ContrastingLeadingTrailingView::body(OsDeclContext&) const
{
    // Only the masks' opacity counts; their colour is never seen.
    auto opaque = OsColor::systemOrangeColor();
    auto leadingMask = OsDeclHStack({ OsDeclRectangle(opaque).frame(leadingWidth, std::nullopt), OsDeclSpacer() });
    auto trailingMask = OsDeclHStack({ OsDeclSpacer().frame(leadingWidth, std::nullopt), OsDeclRectangle(opaque) }, OsDeclVerticalAlignment::Center, 0);
    return OsDeclZStack({ leadingContent.mask(leadingMask), trailingContent.mask(trailingMask) }, OsDeclAlignment::leading());
}

OsDeclView ContrastingLeadingTrailingColorsView::body(OsDeclContext&) const
{
    return OsDeclMake<ContrastingLeadingTrailingView>(
        leadingWidth, [&] { return content.foregroundColor(leadingForegroundColor); },
        [&] { return content.foregroundColor(trailingForegroundColor); });
}
