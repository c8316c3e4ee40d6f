#pragma once

#include "OsDispatch.h"
#include "OsObject.h"

#include <functional>
#include <memory>
#include <string>

// The stored snapshots of books (the pictures of open pages that the open
// and close animations show), one folder per book under
// Library/Caches/RDSnapshots. Work on the store runs on its background queue.
class RDSnapshotManager : public OsObject {
public:
    static std::shared_ptr<RDSnapshotManager> init();

    // The book's snapshot folder (not created); empty for an identifier that
    // is not a plain file name.
    static std::string snapshotFolderForAssetID(std::string const& assetID);
    // Deletes the book's stored snapshots on the background queue, then calls
    // the completion (may be empty) there.
    void purgeSnapshotsForAssetID(std::string const& assetID, std::function<void()> completion);

    std::string className() const override { return "RDSnapshotManager"; }

private:
    RDSnapshotManager() = default;
    OsDispatchQueueRef m_backgroundQueue;
};
