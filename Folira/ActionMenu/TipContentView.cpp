#include "TipContentView.h"

#include "ActionMenuStacks.h"
#include "ChromeStyle.h"
#include "IconButtonStyle.h"
#include "OsScreen.h"
#include "ViewFrameKeys.h"

#include <algorithm>

OsFloat TipContentView::width(OsFloat scaledMaxWidth, OsFloat screenWidth)
{
    return std::max<OsFloat>(std::min(scaledMaxWidth, screenWidth - 40), 0);
}

OsDeclView TipContentView::body(OsDeclContext& context) const
{
    auto chromeStyle = context.environmentObject<ChromeStyle>();
    context.observe(*chromeStyle);
    auto category = context.environment(OsDeclEnvContentSizeCategory);
    bool light = chromeStyle->colorScheme.value() == OsDeclColorScheme::Light;

    auto dismissed = userDismissedTip;
    auto dismiss = [dismissed] {
        if (dismissed)
            dismissed.set(true);
    };

    auto icon = OsDeclImage(glyph)
                    .font(OsDeclFont::style(OsDeclTextStyle::Title3))
                    .padding(OsDeclEdgeHorizontal)
                    .frame(OsDeclView::FlexibleFrame { .maxHeight = INFINITY });
    auto limitedCategory = ContentSizeCategoryLimiter::limitedCategory(category, OsContentSizeCategory::ExtraExtraExtraLarge);
    auto label = OsDeclText(text)
                     .font(OsDeclFont::style(OsDeclTextStyle::Subheadline))
                     .environment(OsDeclEnvContentSizeCategory, std::max(limitedCategory, OsContentSizeCategory::ExtraSmall))
                     .lineLimit(std::nullopt)
                     .foregroundColor(light ? OsColor::blackColor() : OsColor::whiteColor())
                     .padding(OsDeclEdgeSet(OsDeclEdgeTop | OsDeclEdgeBottom | OsDeclEdgeTrailing));
    CloseButton close;
    close.faded = false;
    close.action = dismiss;
    auto closeButton = OsDeclView(std::make_shared<CloseButton const>(std::move(close)))
                           .padding(OsDeclEdgeSet(OsDeclEdgeTop | OsDeclEdgeTrailing), 8);

    OsFloat maxWidth = scaledMetric(tipMaxWidth, OsFontTextStyle::LargeTitle, category);
    OsFloat screenWidth = OsScreen::mainScreen()->bounds().size.width;
    auto content = OsDeclHStack({ icon, label, closeButton }, OsDeclVerticalAlignment::Top, 0.0)
                       .frame(width(maxWidth, screenWidth), std::nullopt)
                       .environmentObject(chromeStyle)
                       .environment(OsDeclEnvColorScheme, chromeStyle->colorScheme.value());
    return OsDeclButtonStyled(OsDeclButton(content, dismiss), [](OsDeclButtonStyleConfiguration const& c) { return c.label; })
        .environmentObject(chromeStyle);
}
