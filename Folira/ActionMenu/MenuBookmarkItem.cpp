#include "MenuBookmarkItem.h"

#include "ActionMenuHandler.h"
#include "ChromeStyle.h"
#include "IconButtonStyle.h"
#include "OsBundle.h"
#include "REActionMenuRowView.h"

OsDeclView MenuBookmarkItem::body(OsDeclContext& context) const
{
    auto chromeStyle = context.environmentObject<ChromeStyle>();
    context.observe(*chromeStyle);
    bool isBookmarked = bookmarked && bookmarked.value();
    auto weakHandler = handler;
    auto button = OsDeclButton(std::string(), [weakHandler] {
        OsDeclWithAnimation(OsDeclAnimation::easeInOut(), [&] {
            if (auto h = weakHandler.lock())
                h->toggleBookmarkAndDismissActionMenu();
        });
    });
    IconButtonStyle style;
    style.chromeStyle = chromeStyle;
    style.width = width;
    style.height = height;
    style.image = IconImage::system(isBookmarked ? "bookmark.fill" : "bookmark");
    style.foregroundColor = isBookmarked ? OsColor::whiteColor() : OsColor::labelColor();
    if (isBookmarked)
        style.backgroundColor = OsColor::redColor();
    HoverActionMenuItem hover;
    hover.content = OsDeclButtonStyled(button, style);
    hover.buttonWidth = width;
    auto binding = bookmarked;
    auto bundle = OsBundle::mainBundle();
    return OsDeclView(std::make_shared<HoverActionMenuItem const>(std::move(hover)))
        .accessibilityAction("default",
            [binding, weakHandler] {
                if (binding)
                    binding.set(!binding.value());
                if (auto h = weakHandler.lock())
                    h->toggleBookmarkAndDismissActionMenu();
            })
        .accessibilityLabel(bundle->localizedString("Bookmark", ""))
        .accessibilityValue(bundle->localizedString(isBookmarked ? "On" : "Off", ""));
}
