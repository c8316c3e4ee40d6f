#include "PLRenderingCaches.h"

#include "OsDeviceFolder.h"
#include "OsLog.h"

#include <filesystem>
#include <system_error>

namespace PLReaderCacheFolders {
std::string folderForIdentifier(char const* cacheName, std::string const& identifier)
{
    if (!OsDeviceFolder::isSafePathComponent(identifier))
        return {};
    return (std::filesystem::path(OsDeviceFolder::cachesPath()) / cacheName / identifier).string();
}

void purge(char const* cacheName, std::string const& identifier)
{
    auto folder = folderForIdentifier(cacheName, identifier);
    if (folder.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error) {
        static OsLog const log("com.kestrane.Folira", "ReaderCaches");
        log.error("Could not purge {} of {}: {}", OsPublic(std::string(cacheName)), OsPrivate(identifier), OsPublic(error.message()));
    }
}
}
