#pragma once

#include "OsOperationQueue.h"
#include "OsResult.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class OsZipArchive;
class RDExtractFileOperation;

// Told how an extract-file operation goes. Finish and failure arrive on the
// main thread; progress on the extracting thread.
class RDExtractFileOperationDelegate {
public:
    virtual ~RDExtractFileOperationDelegate() = default;
    virtual void extractOperationDidUpdateProgress(RDExtractFileOperation&) { }
    virtual void extractOperationDidFinish(RDExtractFileOperation&) = 0;
    virtual void extractOperationDidFail(RDExtractFileOperation&) = 0;
};

enum class RDExtractFileSourceType : int64_t { ZipArchive = 1, Copy = 2 };

// Brings one book file into a folder: extracts a zip archive (every member
// confined to the destination) or copies a file or folder, into a staging
// folder beside the destination, and then moves the result into place under
// the destination's name, or under the next free name ("Book 2.epub") when
// another import took that name meanwhile; nothing that exists is replaced
// but the one item the caller names as replaceable.
// On failure nothing is left behind and nothing at the destination changed.
class RDExtractFileOperation : public OsOperation {
public:
    static std::shared_ptr<RDExtractFileOperation> create(std::string sourcePath, std::string destinationPath, RDExtractFileSourceType,
        std::weak_ptr<RDExtractFileOperationDelegate>, std::shared_ptr<OsObject> userContext);

    void main() override;

    std::string const& sourcePath() const { return m_sourcePath; }
    // Once the operation succeeded: where the book was put.
    std::string const& destinationPath() const { return m_destinationPath; }
    RDExtractFileSourceType sourceType() const { return m_sourceType; }
    std::shared_ptr<OsObject> const& userContext() const { return m_userContext; }
    double progress() const { return m_progress; }
    // Set when the operation failed, which it does without touching the
    // destination, so that a failure handler must not remove what is there.
    bool skipCleanupDestinationFile() const { return m_skipCleanupDestinationFile; }
    std::optional<OsError> const& error() const { return m_error; }

    // Imported books get this protection; permissions are made readable and
    // writable by the owner.
    void setForcedFileProtectionCompleteUntilFirstUserAuthentication(bool value) { m_forceProtection = value; }
    void setFixFilePermissions(bool value) { m_fixPermissions = value; }
    // An item that may be replaced when it is at the destination's name (an
    // unlisted copy of the same book), instead of moving on to the next name.
    void setReplaceableDestinationPath(std::string path) { m_replaceableDestinationPath = std::move(path); }
    // The source archive, opened already by the caller (it is not opened again).
    void setArchive(std::shared_ptr<OsZipArchive const> archive) { m_archive = std::move(archive); }

    std::string className() const override { return "RDExtractFileOperation"; }

private:
    RDExtractFileOperation() = default;
    OsStatus perform();
    void finishOnMainThread(bool succeeded);

    std::string m_sourcePath;
    std::string m_destinationPath;
    std::string m_replaceableDestinationPath;
    RDExtractFileSourceType m_sourceType { RDExtractFileSourceType::Copy };
    std::weak_ptr<RDExtractFileOperationDelegate> m_delegate;
    std::shared_ptr<OsObject> m_userContext;
    std::atomic<double> m_progress { 0 };
    bool m_skipCleanupDestinationFile { false };
    bool m_forceProtection { false };
    bool m_fixPermissions { false };
    std::optional<OsError> m_error;
    std::shared_ptr<OsZipArchive const> m_archive;
};
