#pragma once

#include "RDExtractFileOperation.h"
#include "RDLibraryDataSource.h"
#include "RDPlistImportingAsset.h"

#include "OsDispatch.h"

#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsZipArchive;
class RDAssetMetadataCaching;
class RDImportBookHelper;
class RDLibraryDataSourcePlistWriting;

inline constexpr char const* RDLibraryDataSourcePlistImportingIdentifier = "com.kestrane.folira.plist.importing";
inline constexpr char const* RDLibraryDownloadStatusNotification = "RDLibraryDownloadStatusNotification";
inline constexpr char const* RDLibraryDownloadStatusKey = "RDLibraryDownloadStatusKey";
// A failed copy or extraction.
inline constexpr int64_t kRDLibraryDataSourceErrorImportFailed = 512;
// An import option: the book's identifier, when the requester worked it out
// already (the package is then not read again for it).
inline constexpr char const* RDImportAssetIDOptionKey = "RDImportAssetID";
// A book archive without its own cover and without store metadata naming one.
inline constexpr int64_t kRDLibraryDataSourceErrorMissingTunoraMetadata = 513;
// Store metadata that names no cover.
inline constexpr int64_t kRDLibraryDataSourceErrorMissingCoverPath = 514;

// One import in flight.
class RDPlistImportingOperationAttributes : public OsObject {
public:
    static std::shared_ptr<RDPlistImportingOperationAttributes> initWithAssetID(std::string assetID, int16_t contentType);
    static std::shared_ptr<RDPlistImportingOperationAttributes> initWithTemporaryAssetID(std::string temporaryAssetID, int16_t contentType);

    bool isZipArchive { false };
    int16_t contentType { 0 };
    std::string const& assetID() const { return m_assetID; }
    std::string const& temporaryAssetID() const { return m_temporaryAssetID; }
    // The asset identifier when set, else the temporary one.
    std::string const& identifier() const { return m_assetID.empty() ? m_temporaryAssetID : m_assetID; }
    std::shared_ptr<RDPlistImportingAsset> asset;
    RDAssetCompletion importCompletionBlock;
    // Told once that the import no longer needs to run alone.
    std::function<void()> handedOffBlock;
    std::string assetSourcePath;
    // What the import read from the book's package before unpacking it.
    std::shared_ptr<RDImportBookHelper> helper;

    // Calls the requester's completion, the first time only, and then every
    // completion that joined this import. (An import dropped on the way, its
    // data source gone, still answers once: the completion it was given
    // reports an error when the last step holding it is released.)
    void complete(RDAssetRef, std::optional<OsError>);
    // A second request for the same book: answered with this import's
    // outcome, at once when it is known already.
    void completeAlong(RDAssetCompletion);
    // Calls handedOffBlock, the first time only.
    void handOff();

    std::string className() const override { return "RDPlistImportingOperationAttributes"; }

private:
    RDPlistImportingOperationAttributes() = default;
    std::mutex m_completionLock;
    bool m_completed { false };
    RDAssetRef m_outcomeAsset;
    std::optional<OsError> m_outcomeError;
    std::vector<RDAssetCompletion> m_followers;
    std::once_flag m_handedOff;
    std::string m_assetID;
    std::string m_temporaryAssetID;
};

// Turns a book file handed to the application (an EPUB, a PDF or a
// rich-book package, as a file, a zip archive or a package folder) into a
// book of the library: derives its identifier, refuses a book the library
// already holds, copies or extracts it into the library folder, reads its
// metadata, and hands the finished entry to the list writer (the untethered
// books' list), which owns it from then on. Imports are copied or extracted
// one at a time; the list writes of several may be under way together.
// Also clears aged files out of the documents Inbox and, once per
// installation, repairs the attributes of imported files.
class RDLibraryDataSourcePlistImporting : public RDLibraryDataSource,
                                         public RDExtractFileOperationDelegate {
public:
    static std::shared_ptr<RDLibraryDataSourcePlistImporting> create(std::shared_ptr<RDAssetMetadataCaching> metadataCache = nullptr,
        std::function<std::optional<std::string>()> importDestinationPath = {});

    // Where imported books go; without a provider, the folder of the
    // untethered list of the library.
    void setImportDestinationPathProvider(std::function<std::optional<std::string>()>);
    std::optional<std::string> importDestinationPath() const;
    // Without a writer, the library's untethered list source is used.
    void setPlistWriter(std::weak_ptr<RDLibraryDataSourcePlistWriting>);
    void setReloadCounterpartHandler(std::function<void()> handler) { m_reloadCounterpartHandler = std::move(handler); }
    void setMetadataCache(std::weak_ptr<RDAssetMetadataCaching> cache) { m_metadataCache = std::move(cache); }

    // RDLibraryDataSource
    bool isEnabled() const override { return true; }
    int64_t coverSourceRank() const override { return 1; }
    bool canRedownloadAssets() const override { return false; }
    bool canMakeAssetsLocal() const override { return false; }
    void bookCoverForLibraryAssetProperties(OsDictionary const&, OsSize, RDCoverCompletion) override;
    void deleteAssets(std::vector<RDLibraryAsset> const&, bool exhaustive, RDBoolCompletion) override;
    bool canImportURL(OsURL const&, bool openInPlace, OsDictionary const& options) override;
    bool importURL(OsURL const&, bool openInPlace, OsDictionary const& options, RDAssetCompletion) override;
    // Hands off once the book has gone to the list writer.
    bool importURLHandingOff(OsURL const&, bool openInPlace, OsDictionary const& options, RDAssetCompletion,
        std::function<void()> handedOff) override;
    bool updateURL(OsURL const&, RDAssetCompletion) override { return false; }
    bool examineURL(OsURL const&, RDAssetCompletion) override { return false; }
    bool resolveLibraryAsset(RDLibraryAsset const&, RDErrorCompletion) override { return false; }
    bool prioritizeImport(RDLibraryAsset const&, RDBoolCompletion) override { return false; }
    void assetForLibraryAsset(RDLibraryAsset const&, RDAssetCompletion) override;
    bool fetchAssetsWithCompletion(RDAssetsCompletion) override;
    bool isFetchingSource() const override { return true; }
    bool clearAgingDocumentInbox() override;
    // Before any import of this source starts: removes what imports of
    // earlier runs that were killed left behind (see
    // RDImportedFilesMaintenance::removeLeftoversOfEndedImports), and lists
    // again each whole, readable book of the library folder that no list
    // names, or removes it when it is none or another copy of a listed book.
    // Wants the list writer set.
    void removeLeftoversOfEndedImports();

    // Once-per-installation repair of imported files.
    bool hasCleanedUpImportedFiles() const;
    void cleanupImportedFiles();

    // Imports in flight (tests and the Inbox clearing).
    bool isImportInFlight(std::string const& assetID) const;
    std::shared_ptr<OsOperationQueue> assetImportingQueue() const { return m_assetImportingQueue; }
    // The cover picture of a book archive: its artwork member, else the
    // member its store metadata names. Nothing for an archive that does not
    // open, for no data, and for a picture that must not become a cover.
    static OsResult<std::optional<OsData>> coverImageFromZipArchive(std::string const& path);
    static OsResult<std::optional<OsData>> coverImageFromZipArchive(OsZipArchive const&);

    // RDExtractFileOperationDelegate
    void extractOperationDidUpdateProgress(RDExtractFileOperation&) override;
    void extractOperationDidFinish(RDExtractFileOperation&) override;
    void extractOperationDidFail(RDExtractFileOperation&) override;

    std::string className() const override { return "RDLibraryDataSourcePlistImporting"; }

private:
    RDLibraryDataSourcePlistImporting();
    std::string destPathFromSrcPath(std::string const& sourcePath) const;
    void importBookWithAssetID(std::string const& assetID, std::string const& sourcePath, RDAssetCompletion, std::function<void()> handOff);
    // Removes what the import put in the library and its folder, then
    // completes with the error. The handed-in file is deleted unless the
    // book could not be listed (it then stays for another try).
    void failImport(std::shared_ptr<RDPlistImportingOperationAttributes> const&, OsError const&, std::optional<std::string> const& destinationToRemove,
        bool deleteSource = true);
    void finishExtraction(std::shared_ptr<RDExtractFileOperation> const&);
    // Fills a book's asset from its copy in the library folder: store
    // metadata, then what its reader says; saves the metadata for the book.
    void describeBook(RDPlistImportingAsset&, int16_t contentType, OsURL const&, RDImportBookHelper&, std::string const& cacheIdentifier);
    void adoptUnlistedBooks(std::string const& folder);
    // The unlisted copy of the same book under the name an import of the
    // source would take, or "".
    std::string reusableDestinationForAssetID(std::string const& assetID, std::string const& sourcePath) const;
    std::shared_ptr<RDLibraryDataSourcePlistWriting> plistWriter() const;
    static void deletePath(std::string const& path);

    std::function<std::optional<std::string>()> m_importDestinationPath;
    std::weak_ptr<RDLibraryDataSourcePlistWriting> m_plistWriter;
    bool m_hasPlistWriter { false };
    std::function<void()> m_reloadCounterpartHandler;
    std::weak_ptr<RDAssetMetadataCaching> m_metadataCache;
    std::shared_ptr<OsOperationQueue> m_assetImportingQueue;
    OsDispatchQueueRef m_ivarSerialQueue;
    OsDispatchQueueRef m_workQueue;
    // Coordinated reads of finished books run here.
    std::shared_ptr<OsOperationQueue> m_coordinationQueue;
    // Touched only on m_ivarSerialQueue.
    std::map<std::string, std::shared_ptr<RDPlistImportingOperationAttributes>> m_importingOperationsInFlight;
};
