#include "EdgeHuggingView.h"

namespace {

OsDeclView edgeHuggingGap(std::optional<OsFloat> gap)
{
    if (gap)
        return OsDeclSpacer().frame(*gap, std::nullopt);
    return OsDeclSpacer();
}

} // namespace

OsDeclView EdgeHuggingView::body(OsDeclContext& context) const
{
    auto layoutDirection = context.environment(OsDeclEnvLayoutDirection);

    // The row is laid out left to right so that its first child is always on
    // the physical left; the content gets this view's direction back.
    auto edgeRow = [&](std::optional<OsFloat> leftGap, std::optional<OsFloat> rightGap) {
        return OsDeclHStack({ edgeHuggingGap(leftGap), content.layoutDirection(layoutDirection), edgeHuggingGap(rightGap) },
            OsDeclVerticalAlignment::Center, 0)
            .layoutDirection(OsDeclLayoutDirection::LeftToRight);
    };

    OsDeclView row;
    if (leadingMargin || trailingMargin) {
        bool leftToRight = layoutDirection == OsDeclLayoutDirection::LeftToRight;
        row = leftToRight ? edgeRow(leadingMargin, trailingMargin) : edgeRow(trailingMargin, leadingMargin);
    } else if (leftMargin || rightMargin) {
        row = edgeRow(leftMargin, rightMargin);
    } else {
        row = OsDeclHStack({ OsDeclSpacer(), content, OsDeclSpacer() }, OsDeclVerticalAlignment::Center, 0);
    }

    OsDeclViews column;
    if (topMargin && bottomMargin) {
        column = { row.frame({ .maxHeight = INFINITY }).padding(OsDeclEdgeTop, *topMargin).padding(OsDeclEdgeBottom, *bottomMargin) };
    } else if (topMargin) {
        column = { row.padding(OsDeclEdgeTop, *topMargin), OsDeclSpacer() };
    } else if (bottomMargin) {
        column = { OsDeclSpacer(), row.padding(OsDeclEdgeBottom, *bottomMargin) };
    } else {
        column = { OsDeclSpacer(), row, OsDeclSpacer() };
    }
    return OsDeclVStack({ OsDeclGroup(std::move(column)) }, OsDeclHorizontalAlignment::Center, 0);
}
