#include "SCAOfflineCache.h"

#include "OsDeviceFolder.h"
#include "OsUserDefaults.h"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace {
std::atomic<int64_t> scaPrewarmedResponses { -1 };
}

bool SCAOfflineCache::generateCache()
{
    return OsUserDefaults::standardUserDefaults()->boolForKey("RDGenerateOfflineCache");
}

bool SCAOfflineCache::runFromCache()
{
    return OsUserDefaults::standardUserDefaults()->boolForKey("SCARunFromOfflineCache");
}

std::string SCAStoreHTTPRequest::offlineCachePath()
{
    return (std::filesystem::path(OsDeviceFolder::cachesPath()) / "Scriptora" / "OfflineCache").string();
}

void SCAStoreHTTPRequest::prewarmOfflineCache()
{
    int64_t count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(offlineCachePath(), error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error))
            ++count;
    }
    scaPrewarmedResponses = count;
}

int64_t SCAStoreHTTPRequest::prewarmedResponseCount()
{
    return scaPrewarmedResponses;
}
