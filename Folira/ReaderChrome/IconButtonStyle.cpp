#include "IconButtonStyle.h"

#include "ChromeMaterial.h"
#include "ChromeStyle.h"
#include "DebugOptions.h"
#include "MenuItemButtonView.h"
#include "OsBundle.h"
#include "REConstants.h"
#include "TapActionView.h"

OsDeclView IconButtonStyle::operator()(OsDeclButtonStyleConfiguration const& configuration) const
{
    OsDeclView icon;
    if (image.kind == IconImage::Kind::custom)
        icon = OsDeclImage(image.name, false);
    else
        icon = OsDeclMake<SymbolImageView>(image.name, OsDeclFont::style(OsDeclTextStyle::Body).bold());
    MenuItemButtonView tile;
    tile.content = OsDeclGroup({ icon }).foregroundColor(foregroundColor);
    tile.width = width;
    tile.height = height;
    tile.isPressed = configuration.isPressed;
    tile.isOn = false;
    tile.foregroundColor = backgroundColor;
    return OsDeclView(std::make_shared<MenuItemButtonView const>(std::move(tile)));
}

OsDeclView CloseButton::body(OsDeclContext& context) const
{
    auto style = context.environmentObject<ChromeStyle>();
    context.observe(*style);

    OsDeclView circle;
    if (faded && DebugOptions::fullyFadeChrome())
        circle = OsDeclColor(OsColor::clearColor()).background(OsDeclColor(style->pageBackgroundColor.value()).ignoresSafeArea()).opacity(0.01);
    else
        circle = chromeMaterial(OsDeclColor(OsColor::clearColor()));
    circle = circle.frame(circleDiameter, circleDiameter).cornerRadius(circleDiameter / 2);

    auto glyph = OsDeclMake<SymbolImageView>(std::string("xmark"), OsDeclFont::system(16, OsDeclFontWeight::Semibold))
                     .foregroundColor(faded ? OsColor::clearColor() : style->themeSecondaryLabel.value())
                     .accessibilityHidden(true);

    TapActionView zone;
    zone.fixedWidth = REConstants::tapTargetSize;
    zone.listener = tapActionViewListener;
    zone.action = action;
    auto tapZone = OsDeclView(std::make_shared<TapActionView const>(std::move(zone))).layoutPriority(-1);

    auto run = action;
    return OsDeclZStack({ circle, glyph, tapZone })
        .tint(OsColor::clearColor())
        .accessibilityElementCombine()
        .accessibilityLabel(OsBundle::mainBundle()->localizedString("Close", ""))
        .accessibilityAddTraits({ "button" })
        .accessibilityAction("default", [run] {
            if (run)
                run();
        });
}
