#include "BEProtocolCache.h"

#include "BEProtocolCacheItem.h"
#include "BEProtocolCacheItemProvider.h"

#include <map>
#include <mutex>

std::shared_ptr<BEProtocolCache> BEProtocolCache::sharedInstance()
{
    // Lives for the process; the provider it forwards to is replaceable.
    static std::shared_ptr<BEProtocolCache> const instance(new BEProtocolCache());
    return instance;
}

BEProtocolCache::~BEProtocolCache()
{
    if (m_itemProvider)
        m_itemProvider->clearCache();
}

std::shared_ptr<BEProtocolCacheItemProvider> BEProtocolCache::itemProvider() const
{
    std::lock_guard lock(m_lock);
    return m_itemProvider;
}

void BEProtocolCache::setItemProvider(std::shared_ptr<BEProtocolCacheItemProvider> provider)
{
    std::lock_guard lock(m_lock);
    m_itemProvider = std::move(provider);
}

std::shared_ptr<BEProtocolCacheItem> BEProtocolCache::cacheItemForDatabaseKey(std::string const& databaseKey) const
{
    auto provider = itemProvider();
    return provider ? provider->cacheItemForDatabaseKey(databaseKey) : nullptr;
}

void BEProtocolCache::clearCache() const
{
    if (auto provider = itemProvider())
        provider->clearCache();
}

void BEProtocolCache::clearCacheForDatabaseKey(std::string const& databaseKey) const
{
    if (auto provider = itemProvider())
        provider->clearCacheForDatabaseKey(databaseKey);
}

void BEProtocolCache::clearCacheForDatabaseKeys(std::vector<std::string> const& databaseKeys) const
{
    if (auto provider = itemProvider())
        provider->clearCacheForDatabaseKeys(databaseKeys);
}

std::optional<OsDictionary> BEProtocolCacheItemInfoForDocumentAtPath(BEProtocolCacheItem const& item, std::string const& href)
{
    auto const& documents = item.documents();
    if (!documents)
        return std::nullopt;
    auto const* record = documents->find(href);
    if (!record || !record->isDictionary())
        return std::nullopt;
    return record->dictionaryValue();
}

// The placeholder caches, one per live item. An entry is keyed by the item's
// address and checked against a weak reference, so an item that died (and an
// address reused by a later item) never sees another item's placeholders.
namespace BEProtocolCacheSVGDetail {
struct Entry {
    std::weak_ptr<BEProtocolCacheItem> item;
    std::map<std::string, OsData> svgByURL;
};
std::mutex& lock()
{
    static std::mutex mutex;
    return mutex;
}
std::map<BEProtocolCacheItem const*, Entry>& caches()
{
    static auto* map = new std::map<BEProtocolCacheItem const*, Entry>();
    return *map;
}
void pruneLocked()
{
    auto& all = caches();
    for (auto it = all.begin(); it != all.end();)
        it = it->second.item.expired() ? all.erase(it) : std::next(it);
}
}

std::optional<OsData> BEProtocolCacheItemCachedSVGForURL(std::shared_ptr<BEProtocolCacheItem> const& item, OsURL const& url)
{
    using namespace BEProtocolCacheSVGDetail;
    if (!item)
        return std::nullopt;
    std::lock_guard guard(lock());
    auto found = caches().find(item.get());
    if (found == caches().end() || found->second.item.lock() != item)
        return std::nullopt;
    auto svg = found->second.svgByURL.find(url.absoluteString());
    if (svg == found->second.svgByURL.end())
        return std::nullopt;
    return svg->second;
}

void BEProtocolCacheItemCacheSVG(std::shared_ptr<BEProtocolCacheItem> const& item, OsData const& data, OsURL const& url)
{
    using namespace BEProtocolCacheSVGDetail;
    if (!item)
        return;
    std::lock_guard guard(lock());
    pruneLocked();
    auto& entry = caches()[item.get()];
    if (entry.item.lock() != item)
        entry = Entry { item, {} };
    entry.svgByURL[url.absoluteString()] = data;
}
