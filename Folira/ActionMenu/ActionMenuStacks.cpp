#include "ActionMenuStacks.h"

#include "ChromeAnimations.h"
#include "OptionalAnimationModifier.h"

OsDeclView HVStack::body(OsDeclContext&) const
{
    if (vertical)
        return OsDeclVStack(content, OsDeclHorizontalAlignment::Center, spacing);
    return OsDeclHStack(content, OsDeclVerticalAlignment::Center, spacing);
}

OsDeclView hvStack(bool vertical, std::optional<OsFloat> spacing, OsDeclViews content)
{
    HVStack stack;
    stack.vertical = vertical;
    stack.spacing = spacing;
    stack.content = std::move(content);
    return OsDeclView(std::make_shared<HVStack const>(std::move(stack)));
}

OsDeclAnimation OpacityAnimation::animation()
{
    return timingCurve(0.33, 0, 0, 0.67, duration);
}

OsDeclView OpacityAnimation::body(OsDeclContext&) const
{
    OptionalAnimationModifier modifier;
    modifier.animation = animation();
    modifier.content = content.opacity(opacity);
    return OsDeclView(std::make_shared<OptionalAnimationModifier const>(std::move(modifier)));
}

OsDeclView opacityAnimation(OsDeclView content, double opacity)
{
    OpacityAnimation modifier;
    modifier.content = std::move(content);
    modifier.opacity = opacity;
    return OsDeclView(std::make_shared<OpacityAnimation const>(std::move(modifier)));
}

OsFloat scaledMetric(OsFloat base, OsFontTextStyle relativeTo, OsContentSizeCategory category)
{
    double standard = OsFont::pointSizeForTextStyle(relativeTo, OsContentSizeCategory::Large);
    double now = OsFont::pointSizeForTextStyle(relativeTo, category);
    return standard > 0 ? base * now / standard : base;
}
