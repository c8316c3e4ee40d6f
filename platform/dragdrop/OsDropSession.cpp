#include "OsDropSession.h"

#include "OsDispatch.h"

#include <mutex>

std::shared_ptr<OsDropSession> OsDropSession::create(std::vector<std::shared_ptr<OsDragItem>> items)
{
    std::shared_ptr<OsDropSession> session(new OsDropSession);
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    session->m_items = std::move(items);
    return session;
}

bool OsDropSession::hasItemsConformingToTypeIdentifiers(std::vector<std::string> const& typeIdentifiers) const
{
    for (auto const& item : m_items) {
        for (auto const& type : typeIdentifiers) {
            if (item->itemProvider() && item->itemProvider()->hasItemConformingToTypeIdentifier(type))
                return true;
        }
    }
    return false;
}

bool OsDropSession::canLoadURLObjects() const
{
    for (auto const& item : m_items) {
        if (item->itemProvider() && item->itemProvider()->canLoadURLObject())
            return true;
    }
    return false;
}

void OsDropSession::loadURLObjects(std::function<void(std::vector<OsURL>)> completion)
{
    struct Loads {
        std::mutex lock;
        std::vector<std::optional<OsURL>> urls;
    };
    auto loads = std::make_shared<Loads>();
    auto group = OsDispatchGroup::create();
    std::vector<std::shared_ptr<OsItemProvider>> providers;
    for (auto const& item : m_items) {
        if (item->itemProvider() && item->itemProvider()->canLoadURLObject())
            providers.push_back(item->itemProvider());
    }
    loads->urls.resize(providers.size());
    for (size_t i = 0; i < providers.size(); ++i) {
        group->enter();
        providers[i]->loadURLObject([loads, group, i](std::optional<OsURL> url, std::optional<OsError>) {
            {
                std::lock_guard lock(loads->lock);
                loads->urls[i] = std::move(url);
            }
            group->leave();
        });
    }
    group->notify(OsDispatchQueue::main(), [loads, completion = std::move(completion)] {
        std::vector<OsURL> urls;
        for (auto const& url : loads->urls) {
            if (url)
                urls.push_back(*url);
        }
        if (completion)
            completion(std::move(urls));
    });
}
