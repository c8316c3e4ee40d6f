#include "HistoryButton.h"

#include "ChromeEnvironmentKeys.h"
#include "ChromeMaterial.h"
#include "ChromeStyle.h"
#include "OsBundle.h"
#include "REConstants.h"
#include "ViewFrameKeys.h"

#include <cmath>

namespace HistoryButtonDetail {
OsFloat historyHitExtent(OsFloat measured)
{
    if (measured == 0)
        return 0;
    OsFloat value = (REConstants::tapTargetSize - measured) * 0.5;
    return std::isnan(value) || value < 0 ? 0 : value;
}

std::string historyFormatted(std::string format, std::string const& value)
{
    auto at = format.find("%@");
    if (at != std::string::npos)
        format.replace(at, 2, value);
    return format;
}
}

using namespace HistoryButtonDetail;

std::pair<OsFloat, OsFloat> HistoryButton::hitExtents(OsSize viewSize)
{
    return { historyHitExtent(viewSize.height), historyHitExtent(viewSize.width) };
}

OsDeclView HistoryButton::body(OsDeclContext& context) const
{
    auto chromeStyle = context.environmentObject<ChromeStyle>();
    context.observe(*chromeStyle);
    bool isScrollMode = context.environment(IsScrollModeKey);
    auto viewSize = context.state<OsSize>(OsSize { 0, 0 });
    auto bundle = OsBundle::mainBundle();

    bool left = direction == ArrowDirection::left;
    auto symbol = OsDeclImage(left ? "arrow.uturn.backward.circle.fill" : "arrow.uturn.forward.circle.fill");
    auto space = OsDeclText(bundle->localizedString(" ", ""));
    auto label = OsDeclText(text);
    OsDeclViews children = left ? OsDeclViews { symbol, space, label } : OsDeclViews { label, space, symbol };
    auto row = OsDeclHStack(std::move(children), OsDeclVerticalAlignment::Center, 0)
                   .animation(std::optional<OsDeclAnimation>(), text)
                   .foregroundColor(chromeStyle->secondaryButtonLabelColor.value())
                   .font(OsDeclFont::style(isScrollMode ? OsDeclTextStyle::Footnote : OsDeclTextStyle::Subheadline))
                   .fixedSize();
    if (useMaterial) {
        row = chromeMaterial(row.padding(OsDeclEdgeVertical, materialVerticalPadding).padding(OsDeclEdgeHorizontal, materialHorizontalPadding))
                  .mask(OsDeclCapsule(OsColor::whiteColor()));
    }
    auto measured = readViewSize(row, [viewSize](OsSize size) {
        if (!(size == viewSize.value()))
            viewSize.set(size);
    });
    auto [vertical, horizontal] = hitExtents(viewSize.value());
    auto hitArea = measured.padding(OsDeclEdgeVertical, vertical).padding(OsDeclEdgeHorizontal, horizontal);
    auto button = OsDeclButton(hitArea, action)
                      .padding(OsDeclEdgeVertical, -vertical)
                      .padding(OsDeclEdgeHorizontal, -horizontal)
                      .tint(chromeStyle->secondaryButtonFillColor.value())
                      .accessibilityLabel(bundle->localizedString(left ? "Go back" : "Go forward", ""))
                      .accessibilityValue(historyFormatted(bundle->localizedString("Page %@", ""), text));
    return OsDeclMake<ContentSizeCategoryLimiter>(OsContentSizeCategory::ExtraExtraExtraLarge, button);
}
