#include "PLBookProtocolCacheItemProvider.h"

#include "BEProtocolCacheItem.h"
#include "HXAssertionReporting.h"
#include "PLBookInfo.h"
#include "PLBookInfoCacheItem.h"
#include "PLEpubInfoSource.h"

namespace PLBookProtocolCacheItemProviderDetail {

std::mutex& sharedLock()
{
    static auto* lock = new std::mutex();
    return *lock;
}

std::weak_ptr<PLBookProtocolCacheItemProvider>& sharedProvider()
{
    static auto* provider = new std::weak_ptr<PLBookProtocolCacheItemProvider>();
    return *provider;
}

} // namespace PLBookProtocolCacheItemProviderDetail

std::shared_ptr<PLBookProtocolCacheItemProvider> PLBookProtocolCacheItemProvider::sharedInstance()
{
    using namespace PLBookProtocolCacheItemProviderDetail;
    std::lock_guard guard(sharedLock());
    if (auto alive = sharedProvider().lock())
        return alive;
    auto provider = create();
    sharedProvider() = provider;
    return provider;
}

std::shared_ptr<PLBookProtocolCacheItemProvider> PLBookProtocolCacheItemProvider::create(std::shared_ptr<PLEpubInfoSource> store)
{
    return std::shared_ptr<PLBookProtocolCacheItemProvider>(new PLBookProtocolCacheItemProvider(std::move(store)));
}

std::shared_ptr<BEProtocolCacheItem> PLBookProtocolCacheItemProvider::cacheItemForDatabaseKey(std::string const& databaseKey)
{
    if (databaseKey.empty()) {
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "databaseKey.length",
            "A protocol cache item needs a database key");
        return nullptr;
    }
    std::lock_guard guard(m_unfairLock);
    if (auto found = m_bookCache.find(databaseKey); found != m_bookCache.end())
        return found->second;
    auto store = m_store ? m_store : PLEpubInfoSource::sharedInstance();
    std::shared_ptr<BEProtocolCacheItem> item;
    store->performBackgroundTaskAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
        if (auto book = store->existingBookInfoForDatabaseKey(databaseKey, context))
            item = PLBookInfoCacheItem(*book);
    });
    if (item)
        m_bookCache[databaseKey] = item;
    return item;
}

void PLBookProtocolCacheItemProvider::clearCache()
{
    std::lock_guard guard(m_unfairLock);
    m_bookCache.clear();
}

void PLBookProtocolCacheItemProvider::clearCacheForDatabaseKey(std::string const& databaseKey)
{
    if (databaseKey.empty())
        return;
    std::lock_guard guard(m_unfairLock);
    m_bookCache.erase(databaseKey);
}

void PLBookProtocolCacheItemProvider::clearCacheForDatabaseKeys(std::vector<std::string> const& databaseKeys)
{
    if (databaseKeys.empty())
        return;
    std::lock_guard guard(m_unfairLock);
    for (auto const& key : databaseKeys)
        m_bookCache.erase(key);
}

void PLBookProtocolCacheItemProvider::performWithLock(std::function<void()> const& block)
{
    if (!block)
        return;
    std::lock_guard guard(m_unfairLock);
    block();
}
