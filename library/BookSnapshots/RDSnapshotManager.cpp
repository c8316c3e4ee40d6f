#include "RDSnapshotManager.h"

#include "OsDeviceFolder.h"
#include "OsLog.h"

#include <filesystem>
#include <system_error>

std::shared_ptr<RDSnapshotManager> RDSnapshotManager::init()
{
    auto manager = std::shared_ptr<RDSnapshotManager>(new RDSnapshotManager);
    OsDispatchQueue::Attributes attributes;
    attributes.qos = OsQoSClass::Utility;
    manager->m_backgroundQueue = OsDispatchQueue::create("com.kestrane.Folira.RDSnapshotManager.background", attributes);
    return manager;
}

std::string RDSnapshotManager::snapshotFolderForAssetID(std::string const& assetID)
{
    if (!OsDeviceFolder::isSafePathComponent(assetID))
        return {};
    return (std::filesystem::path(OsDeviceFolder::cachesPath()) / "RDSnapshots" / assetID).string();
}

void RDSnapshotManager::purgeSnapshotsForAssetID(std::string const& assetID, std::function<void()> completion)
{
    // The queue keeps the manager's work alive past the caller's reference.
    m_backgroundQueue->async([assetID, completion = std::move(completion)] {
        auto folder = snapshotFolderForAssetID(assetID);
        if (!folder.empty()) {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
            if (error) {
                static OsLog const log("com.kestrane.Folira", "RDSnapshotManager");
                log.error("Could not purge the snapshots of {}: {}", OsPrivate(assetID), OsPublic(error.message()));
            }
        }
        if (completion)
            completion();
    });
}
