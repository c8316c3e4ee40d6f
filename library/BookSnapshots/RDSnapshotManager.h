#pragma once

#include "PLAssetSnapshot.h"

#include "OsDispatch.h"
#include "OsObject.h"
#include "RDLibraryAsset.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

class PLAssetSnapshottingViewController;

// The stored snapshots of books (the pictures of open pages that the open
// and close animations and the current-book card show), one folder per
// book under Library/Caches/RDSnapshots. Work on the store runs on its
// background queue, where its completions are called.
class RDSnapshotManager : public OsObject {
public:
    static std::shared_ptr<RDSnapshotManager> init();

    // The book's snapshot folder (not created); empty for an identifier that
    // is not a plain file name.
    static std::string snapshotFolderForAssetID(std::string const& assetID);
    // Deletes the book's stored snapshots on the background queue, then calls
    // the completion (may be empty) there.
    void purgeSnapshotsForAssetID(std::string const& assetID, std::function<void()> completion);

    using SnapshotCompletion = std::function<void(std::shared_ptr<PLAssetSnapshot const>, std::optional<OsError>)>;
    // The stored primary snapshot that shows the reader as it is now (same
    // book and version, view size, location, theme and night mode), or
    // nothing.
    void fetchPrimarySnapshotOfViewController(std::shared_ptr<PLAssetSnapshottingViewController> const&, int64_t style,
        std::optional<RDLibraryAsset> const&, SnapshotCompletion completion);
    // A stored snapshot of the reader as it is now, else a new one made from
    // it (on the main thread) and stored.
    void snapshotOfViewController(std::shared_ptr<PLAssetSnapshottingViewController> const&, int64_t style,
        std::optional<RDLibraryAsset> const&, bool primary, SnapshotCompletion completion);
    // Stores the snapshot for the reader as it is now and answers the stored
    // record (nothing when it cannot be stored).
    void saveSnapshot(std::shared_ptr<PLAssetSnapshot const> const&, std::shared_ptr<PLAssetSnapshottingViewController> const&,
        std::optional<RDLibraryAsset> const&, bool primary, std::function<void(std::shared_ptr<PLAssetSnapshot const>)> completion);

    std::string className() const override { return "RDSnapshotManager"; }

private:
    RDSnapshotManager() = default;

    // Book, version, view size, location, theme, night mode.
    using Key = std::tuple<std::string, std::string, double, double, std::string, std::string, bool>;
    static Key keyFor(PLAssetSnapshottingViewController const&, std::optional<RDLibraryAsset> const&);
    std::shared_ptr<PLAssetSnapshot const> stored(Key const&, bool primaryOnly) const;
    void store(Key const&, std::shared_ptr<PLAssetSnapshot const> const&, bool primary);

    OsDispatchQueueRef m_backgroundQueue;
    mutable std::mutex m_lock;
    struct Entry {
        std::shared_ptr<PLAssetSnapshot const> snapshot;
        bool primary { false };
    };
    std::map<Key, Entry> m_index;
};
