#include "RDSnapshotManager.h"

#include "PLAssetSnapshottingViewController.h"

#include "OsDeviceFolder.h"
#include "OsLog.h"

#include <cmath>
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
    {
        std::lock_guard lock(m_lock);
        std::erase_if(m_index, [&](auto const& entry) { return std::get<0>(entry.first) == assetID; });
    }
    // The queue keeps the manager's work alive past the caller's reference.
    m_backgroundQueue->async([assetID, completion = std::move(completion)] {
        auto folder = snapshotFolderForAssetID(assetID);
        if (!folder.empty()) {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
            if (error) {
                static OsLog const log("com.kestrane.Folira", "RDSnapshotManager");
                log.error("Could not purge the snapshots of {}: {}", OsPublic(assetID), OsPublic(error.message()));
            }
        }
        if (completion)
            completion();
    });
}

RDSnapshotManager::Key RDSnapshotManager::keyFor(PLAssetSnapshottingViewController const& viewController, std::optional<RDLibraryAsset> const& asset)
{
    // A standardised size: the same view turned over is the same picture size.
    OsSize size = viewController.snapshotViewBoundsSize();
    // Library records carry no human-readable version yet.
    std::string version = "<unknown>";
    return { asset ? asset->assetID : std::string(), version, std::abs(size.width), std::abs(size.height),
        viewController.currentLocationForSnapshot().value_or(std::string()), viewController.snapshotThemeIdentifier(),
        viewController.snapshotIsNightMode() };
}

std::shared_ptr<PLAssetSnapshot const> RDSnapshotManager::stored(Key const& key, bool primaryOnly) const
{
    std::lock_guard lock(m_lock);
    auto found = m_index.find(key);
    if (found == m_index.end() || (primaryOnly && !found->second.primary))
        return nullptr;
    return found->second.snapshot;
}

void RDSnapshotManager::store(Key const& key, std::shared_ptr<PLAssetSnapshot const> const& snapshot, bool primary)
{
    std::lock_guard lock(m_lock);
    auto& entry = m_index[key];
    entry.snapshot = snapshot;
    entry.primary = entry.primary || primary;
}

void RDSnapshotManager::fetchPrimarySnapshotOfViewController(std::shared_ptr<PLAssetSnapshottingViewController> const& viewController, int64_t,
    std::optional<RDLibraryAsset> const& asset, SnapshotCompletion completion)
{
    if (!viewController || !asset)
        return m_backgroundQueue->async([completion] { completion(nullptr, std::nullopt); });
    auto key = keyFor(*viewController, asset);
    m_backgroundQueue->async([self = sharedAs<RDSnapshotManager>(), key, completion] { completion(self->stored(key, true), std::nullopt); });
}

void RDSnapshotManager::snapshotOfViewController(std::shared_ptr<PLAssetSnapshottingViewController> const& viewController, int64_t,
    std::optional<RDLibraryAsset> const& asset, bool primary, SnapshotCompletion completion)
{
    if (!viewController || !asset)
        return m_backgroundQueue->async([completion] { completion(nullptr, OsError("RDSnapshotManager", 1, OsDictionary {})); });
    auto key = keyFor(*viewController, asset);
    if (auto existing = stored(key, false))
        return m_backgroundQueue->async([existing, completion] { completion(existing, std::nullopt); });
    // Pictures are drawn where the reader lives.
    OsDispatchQueue::main()->async([self = sharedAs<RDSnapshotManager>(), viewController, key, primary, completion] {
        auto fresh = viewController->makeAssetSnapshot();
        if (fresh && fresh->hasImage())
            self->store(key, fresh, primary);
        self->m_backgroundQueue->async([fresh, completion] {
            if (fresh && fresh->hasImage())
                completion(fresh, std::nullopt);
            else
                completion(nullptr, OsError("RDSnapshotManager", 2, OsDictionary {}));
        });
    });
}

void RDSnapshotManager::saveSnapshot(std::shared_ptr<PLAssetSnapshot const> const& snapshot,
    std::shared_ptr<PLAssetSnapshottingViewController> const& viewController, std::optional<RDLibraryAsset> const& asset, bool primary,
    std::function<void(std::shared_ptr<PLAssetSnapshot const>)> completion)
{
    if (!snapshot || !viewController || !asset)
        return m_backgroundQueue->async([completion] { completion(nullptr); });
    auto key = keyFor(*viewController, asset);
    m_backgroundQueue->async([self = sharedAs<RDSnapshotManager>(), key, snapshot, primary, completion] {
        self->store(key, snapshot, primary);
        completion(snapshot);
    });
}
