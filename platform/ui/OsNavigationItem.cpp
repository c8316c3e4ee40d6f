#include "OsNavigationItem.h"

#include <algorithm>

std::shared_ptr<OsNavigationItem> OsNavigationItem::create(std::optional<std::string> title)
{
    auto item = std::shared_ptr<OsNavigationItem>(new OsNavigationItem);
    item->m_title = std::move(title);
    return item;
}

void OsNavigationItem::setTitle(std::optional<std::string> title)
{
    m_title = std::move(title);
    changed();
}

void OsNavigationItem::setLeftBarButtonItems(std::optional<Items> items)
{
    m_left = std::move(items);
    changed();
}

void OsNavigationItem::setRightBarButtonItems(std::optional<Items> items)
{
    m_right = std::move(items);
    changed();
}

uint64_t OsNavigationItem::addObserver(std::function<void(OsNavigationItem const&)> observer)
{
    uint64_t token = m_nextToken++;
    m_observers.emplace_back(token, std::move(observer));
    return token;
}

void OsNavigationItem::removeObserver(uint64_t token)
{
    std::erase_if(m_observers, [token](auto const& entry) { return entry.first == token; });
}

void OsNavigationItem::changed()
{
    // An observer may remove itself while it is told.
    auto observers = m_observers;
    for (auto const& [token, observer] : observers) {
        if (observer)
            observer(*this);
    }
}
