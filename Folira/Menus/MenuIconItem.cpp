#include "MenuIconItem.h"

#include "ActionMenuHandler.h"
#include "ChromeStyle.h"

OsDeclView MenuIconItem::body(OsDeclContext& context) const
{
    auto chromeStyle = context.environmentObject<ChromeStyle>();
    context.observe(*chromeStyle);
    IconButtonStyle style;
    style.chromeStyle = chromeStyle;
    style.width = width;
    style.height = height;
    style.image = image;
    style.foregroundColor = chromeStyle->labelColor();
    auto run = action;
    auto weakHandler = handler;
    return OsDeclButtonStyled(OsDeclButton(std::string(),
                                  [run, weakHandler] {
                                      if (run)
                                          run(weakHandler.lock());
                                  }),
        style);
}

OsDeclView MenuBrisaItem::body(OsDeclContext& context) const
{
    auto chromeStyle = context.environmentObject<ChromeStyle>();
    context.observe(*chromeStyle);
    bool on = isOn && isOn.value();
    IconButtonStyle style;
    style.chromeStyle = chromeStyle;
    style.width = width;
    style.height = height;
    style.image = IconImage::system(on ? "lock.rotation" : "lock.rotation.open");
    style.foregroundColor = chromeStyle->labelColor();
    auto run = action;
    auto weakHandler = handler;
    return OsDeclButtonStyled(OsDeclButton(std::string(),
                                  [run, weakHandler] {
                                      if (run)
                                          run(weakHandler.lock());
                                  }),
        style);
}
