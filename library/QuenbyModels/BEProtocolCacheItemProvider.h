#pragma once

#include <memory>
#include <string>
#include <vector>

class BEProtocolCacheItem;

// Where the book URL scheme's handler asks for a book's cache item.
class BEProtocolCacheItemProvider {
public:
    virtual ~BEProtocolCacheItemProvider() = default;
    // The item of the book with that database key; null when there is no such book.
    virtual std::shared_ptr<BEProtocolCacheItem> cacheItemForDatabaseKey(std::string const& databaseKey) = 0;
    virtual void clearCache() = 0;
    virtual void clearCacheForDatabaseKey(std::string const& databaseKey) = 0;
    virtual void clearCacheForDatabaseKeys(std::vector<std::string> const& databaseKeys) = 0;
};
