#include "LYUResourceLoader.h"

#include "OsDeviceFolder.h"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace {
std::atomic<int64_t> lyuPrewarmedResources { -1 };
}

std::string LYUResourceLoader::offlineCachePath()
{
    return (std::filesystem::path(OsDeviceFolder::cachesPath()) / "Layoutra" / "OfflineCache").string();
}

void LYUResourceLoader::prewarmOfflineCache()
{
    int64_t count = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(offlineCachePath(), error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error))
            ++count;
    }
    lyuPrewarmedResources = count;
}

int64_t LYUResourceLoader::prewarmedResourceCount()
{
    return lyuPrewarmedResources;
}
