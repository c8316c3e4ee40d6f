#pragma once

#include "OsObject.h"

#include <functional>
#include <memory>
#include <string>

class PLAnnotationProvider;
class RDLibrary;

// The sync sidecar files of the books repository: the program's own
// ("<bundle identifier>-sync.plist") and the one the sibling course-materials
// program writes, whose annotations are merged into this program's store.
class RDDatabaseBackupFileManager : public OsObject {
public:
    static constexpr char const* bundleIdentifier = "com.kestrane.folira";
    static constexpr char const* siblingBundleIdentifier = "com.kestrane.tunorau";

    static std::shared_ptr<RDDatabaseBackupFileManager> initWithLibrary(std::shared_ptr<RDLibrary> library,
        std::shared_ptr<PLAnnotationProvider> annotationProvider);

    // The books repository: "Books" in the documents folder.
    static std::string booksRepositoryPath();
    static bool doesSyncSidecarExist();
    static std::string mergeSyncSidecarPath();

    // On the annotation provider's ubiquity queue: adds the sidecar's
    // annotations ("annotations": dictionaries with "annotationUuid",
    // "annotationAssetID" and optionally "annotationCreatorIdentifier") that
    // the store lacks, then calls the completion. A missing or unreadable
    // sidecar merges nothing. Without a ubiquity queue nothing runs, not even
    // the completion.
    void mergeSyncSidecarWithCompletionBlock(std::function<void()> completion);
    std::string className() const override { return "RDDatabaseBackupFileManager"; }

private:
    RDDatabaseBackupFileManager() = default;
    std::weak_ptr<RDLibrary> m_library;
    std::shared_ptr<PLAnnotationProvider> m_annotationProvider;
};
