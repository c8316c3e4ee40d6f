#include "OsDragSession.h"

std::shared_ptr<OsDragSession> OsDragSession::create(std::vector<std::shared_ptr<OsDragItem>> items)
{
    auto session = std::shared_ptr<OsDragSession>(new OsDragSession);
    session->m_items = std::move(items);
    return session;
}

void OsDragSession::addItems(std::vector<std::shared_ptr<OsDragItem>> const& items)
{
    for (auto const& item : items)
        if (item)
            m_items.push_back(item);
}
