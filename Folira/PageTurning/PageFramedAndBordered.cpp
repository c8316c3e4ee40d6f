#include "PageFramedAndBordered.h"

#include "ChromeStyle.h"
#include "OsDisplayCornerRadius.h"
#include "OsTraitCollection.h"

OsColor PageFramedAndBorderedModifier::borderColor(bool lightScheme)
{
    return colorWithRGBAHex(lightScheme ? 0x5B5B5DFF : 0xEFEFF4FF);
}

OsColor PageFramedAndBorderedModifier::shadowColor()
{
    return colorWithRGBAHex(0x3C3C43FF);
}

OsDeclView PageFramedAndBorderedModifier::body(OsDeclContext& context) const
{
    bool light = true;
    if (chromeStyle) {
        context.observe(*chromeStyle);
        light = chromeStyle->colorScheme.value() == OsDeclColorScheme::Light;
    }
    // The border's square corners end under the rounded clip.
    auto border = OsDeclRectangle(OsColor::clearColor()).border(borderColor(light), 1);
    auto framed = content.overlay(border, OsDeclAlignment::center()).cornerRadius(OsDisplayCornerRadius(OsTraitCollection {}));
    // The shadow follows the clipped outline: it is cast by a wrapper.
    return OsDeclZStack({ framed }).shadow(shadowColor(), shadowRadius, 0, 0).ignoresSafeArea();
}

OsDeclView pageFramedAndBordered(OsDeclView content, std::shared_ptr<ChromeStyle> chromeStyle, OsFloat shadowRadius)
{
    auto modifier = std::make_shared<PageFramedAndBorderedModifier>();
    modifier->chromeStyle = std::move(chromeStyle);
    modifier->shadowRadius = shadowRadius;
    modifier->content = std::move(content);
    return OsDeclView(modifier);
}

OsDeclView PageFramedAndBorderedView::body(OsDeclContext& context) const
{
    OsColor page = OsColor::whiteColor();
    if (chromeStyle) {
        context.observe(*chromeStyle);
        page = chromeStyle->pageBackgroundColor.value();
    }
    return pageFramedAndBordered(OsDeclZStack({ OsDeclRectangle(page), content }), chromeStyle, shadowRadius);
}

OsDeclView WithPageFramedView::body(OsDeclContext&) const
{
    auto row = OsDeclHStack({ OsDeclSpacer().frame(contentInsets.left, std::nullopt), content, OsDeclSpacer().frame(contentInsets.right, std::nullopt) });
    return OsDeclVStack({ OsDeclSpacer().frame(std::nullopt, contentInsets.top), row, OsDeclSpacer() })
        .background(OsDeclRectangle(pageColor).ignoresSafeArea())
        .ignoresSafeArea();
}
