#include "WidgetDataCacheManager.h"

#include "OsDeviceFolder.h"
#include "OsFileManager.h"

#include <cmath>

std::optional<std::string> WidgetDataCacheManager::pathForImage(std::string const& assetID, ImageKind kind, double scale) const
{
    // Asset IDs come from the store; only plain names become file names.
    if (assetID.empty() || assetID.find_first_of("/\\") != std::string::npos || assetID == "." || assetID == ".." || !std::isfinite(scale))
        return std::nullopt;
    auto container = OsFileManager::defaultManager()->containerURLForSecurityApplicationGroupIdentifier(OsFoliraApplicationGroupIdentifier);
    if (!container)
        return std::nullopt;
    char const* kindName = kind == ImageKind::cover ? "cover" : kind == ImageKind::backdrop ? "backdrop" : "untreatedCover";
    auto folder = container->appendingPathComponent("WidgetCovers", true);
    return folder.appendingPathComponent(assetID + "-" + kindName + "@" + std::to_string(int(std::lround(scale))) + "x.png").path();
}

bool WidgetDataCacheManager::hasImage(std::string const& assetID, ImageKind kind, double scale) const
{
    auto path = pathForImage(assetID, kind, scale);
    return path && OsFileManager::defaultManager()->fileExistsAtPath(*path);
}

bool WidgetDataCacheManager::storeImage(OsData const& png, std::string const& assetID, ImageKind kind, double scale) const
{
    auto path = pathForImage(assetID, kind, scale);
    if (!path)
        return false;
    auto files = OsFileManager::defaultManager();
    auto folder = OsURL::fileURL(*path).deletingLastPathComponent();
    if (!files->createDirectoryAtURL(folder, true))
        return false;
    return bool(files->createFileAtPath(*path, png));
}
