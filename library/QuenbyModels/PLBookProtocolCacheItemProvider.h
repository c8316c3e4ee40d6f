#pragma once

#include "BEProtocolCacheItemProvider.h"
#include "OsObject.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PLEpubInfoSource;

// The shared cache of protocol cache items by database key that the book URL
// scheme's handler asks. A missing item is built from the record under the
// cache's lock, so concurrent requests wait for it; building never calls
// back into the provider.
class PLBookProtocolCacheItemProvider : public OsObject, public BEProtocolCacheItemProvider {
public:
    // The instance still alive, or a new one remembered weakly: the shared
    // provider lives only while some user holds it.
    static std::shared_ptr<PLBookProtocolCacheItemProvider> sharedInstance();
    // Reads records from the given store (the shared store when null).
    static std::shared_ptr<PLBookProtocolCacheItemProvider> create(std::shared_ptr<PLEpubInfoSource> store = nullptr);

    std::shared_ptr<BEProtocolCacheItem> cacheItemForDatabaseKey(std::string const& databaseKey) override;
    void clearCache() override;
    void clearCacheForDatabaseKey(std::string const& databaseKey) override;
    void clearCacheForDatabaseKeys(std::vector<std::string> const& databaseKeys) override;

    void performWithLock(std::function<void()> const& block);

private:
    explicit PLBookProtocolCacheItemProvider(std::shared_ptr<PLEpubInfoSource> store) : m_store(std::move(store)) { }

    std::shared_ptr<PLEpubInfoSource> m_store;
    std::mutex m_unfairLock;
    std::map<std::string, std::shared_ptr<BEProtocolCacheItem>> m_bookCache;
};
