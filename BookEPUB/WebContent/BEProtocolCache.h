#pragma once

#include "OsObject.h"
#include "OsURL.h"
#include "OsValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BEProtocolCacheItem;
class BEProtocolCacheItemProvider;

// The process-wide access point to the book items behind the book URL
// schemes; forwards to the provider the launch sequence installs.
class BEProtocolCache : public OsObject {
public:
    static std::shared_ptr<BEProtocolCache> sharedInstance();
    ~BEProtocolCache() override;

    std::shared_ptr<BEProtocolCacheItemProvider> itemProvider() const;
    void setItemProvider(std::shared_ptr<BEProtocolCacheItemProvider>);

    std::shared_ptr<BEProtocolCacheItem> cacheItemForDatabaseKey(std::string const& databaseKey) const;
    void clearCache() const;
    void clearCacheForDatabaseKey(std::string const& databaseKey) const;
    void clearCacheForDatabaseKeys(std::vector<std::string> const& databaseKeys) const;

private:
    BEProtocolCache() = default;
    mutable std::mutex m_lock;
    std::shared_ptr<BEProtocolCacheItemProvider> m_itemProvider;
};

// What the book item offers the scheme handler beyond its stored fields: the
// manifest record of an href and the per-book cache of image placeholders.
// The placeholders live exactly as long as the item.
std::optional<OsDictionary> BEProtocolCacheItemInfoForDocumentAtPath(BEProtocolCacheItem const&, std::string const& href);
std::optional<OsData> BEProtocolCacheItemCachedSVGForURL(std::shared_ptr<BEProtocolCacheItem> const&, OsURL const&);
void BEProtocolCacheItemCacheSVG(std::shared_ptr<BEProtocolCacheItem> const&, OsData const&, OsURL const&);
