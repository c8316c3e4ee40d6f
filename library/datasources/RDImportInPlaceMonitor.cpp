#include "RDImportInPlaceMonitor.h"

#include "RDLibrary.h"

#include "OsDispatch.h"
#include "OsNotificationCenter.h"

namespace RDImportInPlaceMonitorDetail {
constexpr char const* untetheredIdentifier = "com.kestrane.folira.plist.untethered";

std::optional<RDLibraryAsset> libraryAssetWithPermanentOrTemporaryAssetID(RDLibrary const& library, std::string const& assetID)
{
    if (auto asset = library.libraryAssetWithAssetID(assetID))
        return asset;
    for (auto list = library.sharedAssets(); auto const& asset : *list) {
        if (asset.temporaryAssetID == assetID)
            return asset;
    }
    return std::nullopt;
}
} // namespace RDImportInPlaceMonitorDetail

std::shared_ptr<RDImportInPlaceMonitor> RDImportInPlaceMonitor::create(std::string assetID, NotifyBlock notify)
{
    return create(RDLibrary::defaultLibrary(), std::move(assetID), std::move(notify));
}

std::shared_ptr<RDImportInPlaceMonitor> RDImportInPlaceMonitor::create(std::shared_ptr<RDLibrary> const& library, std::string assetID,
    NotifyBlock notify)
{
    std::shared_ptr<RDImportInPlaceMonitor> monitor(new RDImportInPlaceMonitor);
    monitor->m_library = library;
    monitor->m_assetID = std::move(assetID);
    monitor->m_notifyBlock = std::move(notify);
    // Observed by target: the observation ends on its own with the monitor.
    if (library)
        OsNotificationCenter::defaultCenter()->addObserver(monitor, &RDImportInPlaceMonitor::libraryDidChange,
            std::string(RDLibraryAssetsDidChangeNotification), library);
    return monitor;
}

bool RDImportInPlaceMonitor::hasNotified() const
{
    std::lock_guard lock(m_lock);
    return m_notified;
}

void RDImportInPlaceMonitor::libraryDidChange(OsNotification const&)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_notifyBlock)
            return;
    }
    auto library = m_library.lock();
    if (!library)
        return;
    auto asset = RDImportInPlaceMonitorDetail::libraryAssetWithPermanentOrTemporaryAssetID(*library, m_assetID);
    if (!asset || asset->dataSourceIdentifier != RDImportInPlaceMonitorDetail::untetheredIdentifier || asset->state != 1)
        return;
    NotifyBlock block;
    {
        std::lock_guard lock(m_lock);
        block = std::exchange(m_notifyBlock, nullptr);
        m_notified = true;
    }
    if (!block)
        return;
    OsDispatchQueue::main()->async([block = std::move(block), asset = *asset] { block(asset); });
}
