#include "RDStandardItemsCacheManager.h"

#include "OsDeviceFolder.h"
#include "OsLog.h"
#include "OsPropertyList.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace RDStandardItemsCacheManagerDetail {
struct Cache {
    std::mutex lock;
    bool prewarmed { false };
    std::optional<OsArray> items;
};
Cache& cache()
{
    static auto* shared = new Cache;
    return *shared;
}
}

std::string RDStandardItemsCacheManager::cachePath()
{
    return OsDeviceFolder::cachesPath() + "/RDStandardItemsCache.plist";
}

void RDStandardItemsCacheManager::prewarm()
{
    auto& cache = RDStandardItemsCacheManagerDetail::cache();
    std::lock_guard lock(cache.lock);
    if (cache.prewarmed)
        return;
    cache.prewarmed = true;
    std::ifstream file(cachePath(), std::ios::binary);
    if (!file)
        return;
    std::stringstream bytes;
    bytes << file.rdbuf();
    auto text = bytes.str();
    auto parsed = OsPropertyListParse(OsData(text.begin(), text.end()));
    if (parsed && parsed->isArray())
        cache.items = parsed->arrayValue();
    else {
        static OsLog const log("com.kestrane.Folira", "RDStandardItemsCacheManager");
        log.error("The root bar's items cache is unreadable; starting without it");
    }
}

bool RDStandardItemsCacheManager::isPrewarmed()
{
    auto& cache = RDStandardItemsCacheManagerDetail::cache();
    std::lock_guard lock(cache.lock);
    return cache.prewarmed;
}

std::optional<OsArray> RDStandardItemsCacheManager::cachedItems()
{
    auto& cache = RDStandardItemsCacheManagerDetail::cache();
    std::lock_guard lock(cache.lock);
    return cache.items;
}
