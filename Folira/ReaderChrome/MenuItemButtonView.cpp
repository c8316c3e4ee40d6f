#include "MenuItemButtonView.h"

#include "ChromeAnimations.h"
#include "ChromeStyle.h"
#include "HalfSheet.h"
#include "OptionalAnimationModifier.h"

OsColor sliderFillColor()
{
    return OsColor::dynamicColor(OsColor::colorWithRGBA(0.27, 0.27, 0.29, 0.55), OsColor::colorWithRGBA(0.92, 0.92, 0.96, 0.45));
}

OsDeclView MenuMaterial::body(OsDeclContext& context) const
{
    auto style = context.environmentObject<ChromeStyle>();
    context.observe(*style);
    // Re-evaluated with the scheme and the smart-invert setting.
    (void)context.environment(OsDeclEnvColorScheme);
    (void)context.environment(OsDeclEnvInvertColors);
    return content.background(OsDeclColor(style->secondaryButtonFillColor.value()).ignoresSafeArea())
        .background(OsDeclMake<Blur>(style->materialBlurStyle(primary)), OsDeclAlignment::center());
}

OsDeclView menuMaterial(OsDeclView content, bool primary)
{
    MenuMaterial material;
    material.content = std::move(content);
    material.primary = primary;
    return OsDeclView(std::make_shared<MenuMaterial const>(std::move(material)));
}

OsDeclView MenuButtonMaterialView::body(OsDeclContext&) const
{
    return menuMaterial(OsDeclColor(OsColor::clearColor()), primary);
}

OsFloat MenuItemButtonView::scale(bool isPressed, bool reduceMotion)
{
    if (!isPressed)
        return 0.99;
    return reduceMotion ? 1.0 : 0.96;
}

OsDeclAnimation MenuItemButtonView::pressAnimation(bool isPressed)
{
    if (isPressed)
        return timingCurve(0.33, 0, 0.67, 1, 0.15);
    return interpolatingSpring(1, 350, 25, 0);
}

OsDeclView MenuItemButtonView::body(OsDeclContext& context) const
{
    (void)context.environment(OsDeclEnvColorScheme);
    auto style = context.environmentObject<ChromeStyle>();
    context.observe(*style);
    bool reduceMotion = context.environment(OsDeclEnvReduceMotion);

    OsDeclViews tileLayers { OsDeclMake<MenuButtonMaterialView>(true) };
    if (isOn) {
        bool dark = style->colorScheme.value() == OsDeclColorScheme::Dark;
        tileLayers.push_back(OsDeclRectangle(sliderFillColor()).blendMode(dark ? "plusLighter" : "plusDarker"));
    }
    if (foregroundColor)
        tileLayers.push_back(OsDeclColor(*foregroundColor));
    // A rounded clip (not a mask) keeps the backdrop seeing what lies behind.
    auto tile = OsDeclZStack(std::move(tileLayers)).frame(width, height).cornerRadius(cornerRadius);

    auto face = OsDeclZStack({ tile, content.opacity(isPressed ? 0.25 : 1) })
                    .frame(std::nullopt, height)
                    .scaleEffect(scale(isPressed, reduceMotion));
    OptionalAnimationModifier modifier;
    modifier.animation = pressAnimation(isPressed);
    modifier.content = face;
    return OsDeclView(std::make_shared<OptionalAnimationModifier const>(std::move(modifier)));
}

OsDeclAnimation RowFadeCascadeAnimation::animation(int64_t index)
{
    return interpolatingSpring(1, 250, 25, 0).delayed(double(index) * 0.05);
}

OsDeclView RowFadeCascadeAnimation::body(OsDeclContext&) const
{
    OptionalAnimationModifier modifier;
    modifier.animation = animation(index);
    modifier.content = content;
    return OsDeclView(std::make_shared<OptionalAnimationModifier const>(std::move(modifier)));
}

OsDeclView rowFadeCascadeAnimation(OsDeclView content, int64_t index, bool ascending)
{
    RowFadeCascadeAnimation cascade;
    cascade.content = std::move(content);
    cascade.index = index;
    cascade.ascending = ascending;
    return OsDeclView(std::make_shared<RowFadeCascadeAnimation const>(std::move(cascade)));
}
