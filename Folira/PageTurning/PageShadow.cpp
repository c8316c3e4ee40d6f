#include "PageShadow.h"

#include "ChromeStyle.h"
#include "OsDisplayCornerRadius.h"
#include "OsTraitCollection.h"

#include <algorithm>

OsColor WithPageShadow::shadowColor(bool lightScheme)
{
    return lightScheme ? colorWithRGBAHex(0x3C3C43FF) : OsColor::blackColor();
}

OsDeclView WithPageShadow::body(OsDeclContext& context) const
{
    bool light = true;
    if (chromeStyle) {
        context.observe(*chromeStyle);
        light = chromeStyle->colorScheme.value() == OsDeclColorScheme::Light;
    }
    // The shape is filled but sits behind the page, so only its shadow shows
    // past the page's edges.
    auto colour = shadowColor(light);
    auto shape = OsDeclRoundedRectangle(cornerRadius, colour.withAlphaComponent(shadowOpacity() > 0 ? 1 : 0))
                     .shadow(colour.withAlphaComponent(std::max(0.0, shadowOpacity())), shadowRadius, offsetX, 0)
                     .allowsHitTesting(false);
    return content.background(shape, OsDeclAlignment::center());
}

OsDeclView withPageShadow(OsDeclView content, std::shared_ptr<ChromeStyle> chromeStyle, double progress, OsFloat offsetX)
{
    auto modifier = std::make_shared<WithPageShadow>();
    modifier->chromeStyle = std::move(chromeStyle);
    modifier->progress = progress;
    modifier->offsetX = offsetX;
    modifier->maxShadowOpacity = 0.1;
    modifier->cornerRadius = OsDisplayCornerRadius(OsTraitCollection {});
    modifier->shadowRadius = 4;
    modifier->content = std::move(content);
    return OsDeclView(modifier);
}

OsColor DarkModeBorderRectangle::strokeColor() const
{
    return OsColor::whiteColor().withAlphaComponent(darkBorderMaxOpacity - turnProgress * darkBorderMaxOpacity);
}

OsDeclView DarkModeBorderRectangle::body(OsDeclContext&) const
{
    OsFloat radius = OsDisplayCornerRadius(OsTraitCollection {});
    auto width = lineWidth();
    // Only a line round the page: touches go to the page beneath.
    auto outline = OsDeclRectangle(OsColor::clearColor()).cornerRadius(radius).allowsHitTesting(false);
    if (width <= 0)
        return outline;
    return outline.border(strokeColor(), width);
}
