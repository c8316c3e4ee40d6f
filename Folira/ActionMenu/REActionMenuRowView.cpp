#include "REActionMenuRowView.h"

#include "AccessibilityModifiers.h"
#include "ActionMenuHandler.h"
#include "ChromeMaterial.h"
#include "ChromeStyle.h"
#include "MenuItemButtonView.h"
#include "OsFont.h"

#include <cmath>

namespace REActionMenuRowViewDetail {
struct RowStyleNode final : OsDeclComponentOf<RowStyleNode> {
    REActionMenuButtonStyle style;
    OsDeclButtonStyleConfiguration configuration;
    OsDeclView body(OsDeclContext& context) const override
    {
        auto chromeStyle = context.environmentObject<ChromeStyle>();
        context.observe(*chromeStyle);
        bool reduceMotion = context.environment(OsDeclEnvReduceMotion);
        OsColor label = chromeStyle->colorScheme.value() == OsDeclColorScheme::Light ? OsColor::blackColor() : OsColor::whiteColor();
        // The accessory takes the label's colour, not the tint.
        auto row = OsDeclHStack({ configuration.label.font(chromeStyle->controlFont()).foregroundColor(label),
                                    style.view.foregroundColor(label).tint(label).frame(style.accessoryWidth, std::nullopt) },
            OsDeclVerticalAlignment::Center, 8.0);
        return row.padding(OsDeclEdgeInsets { 10, 16, 10, 10 })
            .opacity(configuration.isPressed ? 0.25 : 1)
            .frame(style.width, std::nullopt)
            .frame(OsDeclView::FlexibleFrame { .minHeight = style.height })
            .background(OsDeclMake<MenuButtonMaterialView>(true))
            .mask(OsDeclRoundedRectangle(REActionMenuButtonStyle::cornerRadius, OsColor::whiteColor()))
            .scaleEffect(REActionMenuButtonStyle::scale(configuration.isPressed, reduceMotion));
    }
};
}

using REActionMenuRowViewDetail::RowStyleNode;

OsFloat REActionMenuButtonStyle::scale(bool isPressed, bool reduceMotion)
{
    if (!isPressed)
        return 0.99;
    return reduceMotion ? 1.0 : 0.96;
}

OsFloat REActionMenuButtonStyle::scaledAccessoryWidth(OsContentSizeCategory category)
{
    double base = OsFont::pointSizeForTextStyle(OsFontTextStyle::Body, OsContentSizeCategory::Large);
    double now = OsFont::pointSizeForTextStyle(OsFontTextStyle::Body, category);
    return base > 0 ? 44 * now / base : 44;
}

OsDeclView REActionMenuButtonStyle::operator()(OsDeclButtonStyleConfiguration const& configuration) const
{
    RowStyleNode node;
    node.style = *this;
    node.configuration = configuration;
    return OsDeclView(std::make_shared<RowStyleNode const>(std::move(node)));
}

OsDeclView HoverActionMenuItem::body(OsDeclContext& context) const
{
    // Hovering is reported by the hosting view's pointer tracking.
    auto hovered = context.state<bool>(false);
    auto scale = hovered.value() ? hoverScale(buttonWidth) : 1.0;
    return content.scaleEffect(scale).animation(OsDeclAnimation::spring(2 * M_PI / std::sqrt(300.0), 20 / (2 * std::sqrt(300.0))), hovered.value());
}

OsDeclView REActionMenuRowView::body(OsDeclContext& context) const
{
    auto chromeStyle = context.environmentObject<ChromeStyle>();
    context.observe(*chromeStyle);
    auto category = context.environment(OsDeclEnvContentSizeCategory);
    bool light = chromeStyle->colorScheme.value() == OsDeclColorScheme::Light;

    auto label = OsDeclText(item.title).font(chromeStyle->controlFont()).lineLimit(2).frame(OsDeclView::FlexibleFrame { .maxWidth = INFINITY, .alignment = OsDeclAlignment::leading() });
    OsDeclView accessory;
    if (item.type == AccessoryType::systemImage) {
        accessory = OsDeclMake<SymbolImageView>(item.accessory, OsDeclFont::style(OsDeclTextStyle::Body).bold()).accessibilityHidden(true);
    } else {
        accessory = OsDeclText(item.accessory)
                        .font(OsDeclFont { OsDeclTextStyle::Body, 17, OsDeclFontWeight::Bold, OsDeclFontDesign::Rounded })
                        .foregroundColor((light ? OsColor::blackColor() : OsColor::whiteColor()).withAlphaComponent(0.6))
                        .blendMode(light ? "plusDarker" : "plusLighter");
    }
    REActionMenuButtonStyle style;
    style.accessoryWidth = REActionMenuButtonStyle::scaledAccessoryWidth(category);
    style.width = width;
    style.height = height;
    style.view = accessory;
    auto action = item.action;
    auto handler = actionHandler;
    auto button = OsDeclButtonStyled(OsDeclButton(label,
                                         [action, handler] {
                                             if (action)
                                                 action(handler.lock());
                                         }),
        style);
    bool isHidden = hidden && hidden.value();
    auto row = button.opacity(isHidden ? 0 : 1).accessibilityIdentifier(item.accessibilityIdentifier);
    row = accessibilityOptionalLabel(row, item.accessibilityLabelOverride);
    row = accessibilityOptionalHint(row, item.accessibilityHintOverride);
    HoverActionMenuItem hover;
    hover.content = row;
    hover.buttonWidth = width;
    return OsDeclView(std::make_shared<HoverActionMenuItem const>(std::move(hover)));
}
