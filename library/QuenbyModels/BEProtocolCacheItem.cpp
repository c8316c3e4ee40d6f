#include "BEProtocolCacheItem.h"

std::shared_ptr<BEProtocolCacheItem> BEProtocolCacheItem::create()
{
    return std::shared_ptr<BEProtocolCacheItem>(new BEProtocolCacheItem());
}
