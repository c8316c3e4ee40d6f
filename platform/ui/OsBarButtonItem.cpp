#include "OsBarButtonItem.h"

std::shared_ptr<OsBarButtonItem> OsBarButtonItem::create(std::optional<std::string> title, std::function<void()> action)
{
    auto item = std::shared_ptr<OsBarButtonItem>(new OsBarButtonItem);
    item->title = std::move(title);
    item->action = std::move(action);
    return item;
}

std::shared_ptr<OsBarButtonItem> OsBarButtonItem::create(OsImage image, std::function<void()> action)
{
    auto item = std::shared_ptr<OsBarButtonItem>(new OsBarButtonItem);
    item->image = std::move(image);
    item->action = std::move(action);
    return item;
}

bool OsBarButtonItem::perform() const
{
    if (!isEnabled || !action)
        return false;
    action();
    return true;
}
