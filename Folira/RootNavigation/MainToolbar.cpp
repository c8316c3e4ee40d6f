#include "MainToolbar.h"

std::optional<MainToolbar::Button> MainToolbar::Button::make(std::shared_ptr<OsBarButtonItem> const& item)
{
    if (!item || (!(item->title && !item->title->empty()) && !item->image))
        return std::nullopt;
    Button button;
    button.type = item->menu ? ButtonType::menu : item->style == OsBarButtonItem::Style::Done ? ButtonType::done : ButtonType::plain;
    button.isEnabled = item->isEnabled;
    button.width = item->width;
    button.action = item->action;
    button.title = item->title;
    button.image = item->image;
    button.menu = item->menu;
    button.accessibilityLabel = item->accessibilityLabel;
    button.accessibilityIdentifier = item->accessibilityIdentifier;
    button.item = item;
    return button;
}
