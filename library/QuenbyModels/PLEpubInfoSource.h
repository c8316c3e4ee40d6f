#pragma once

#include "OsManagedObjectContext.h"
#include "OsObject.h"
#include "OsPersistentContainer.h"
#include "OsResult.h"
#include "OsURL.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class OsDispatchQueue;
class PLBookInfo;

// Owns the book record store: where its file lives (caches, named after the
// identifier, a version tag and the operating-system version), finds or
// creates the record of a book file and has it parsed.
class ZCPackageFiles;

class PLEpubInfoSource : public OsObject {
public:
    static std::shared_ptr<PLEpubInfoSource> sharedInstance();
    static std::shared_ptr<PLEpubInfoSource> create(std::string identifier);
    ~PLEpubInfoSource() override;

    std::string const& identifier() const { return m_identifier; }
    std::string persistentStoreDirectory() const;
    void recreatePersistentStoreDirectory() const;
    std::string persistentStoreFileName();
    std::shared_ptr<OsPersistentContainer> persistentContainer();
    std::shared_ptr<OsManagedObjectContext> privateContext() const { return m_privateContext; }

    std::shared_ptr<OsManagedObjectContext> newManagedObjectContextWithPrivateQueueConcurrency();
    void performBackgroundTaskAndWait(std::function<void(std::shared_ptr<OsManagedObjectContext> const&)> const&);

    std::optional<std::string> databaseKeyFromLibraryManagerInfo(OsDictionary const* entry, OsURL const&) const;
    std::shared_ptr<PLBookInfo> existingBookInfoWithPredicate(std::optional<OsPredicate> const&, std::shared_ptr<OsManagedObjectContext> const&);
    std::shared_ptr<PLBookInfo> existingBookInfoForURL(OsURL const&, std::shared_ptr<OsManagedObjectContext> const&);
    std::shared_ptr<PLBookInfo> existingBookInfoForDatabaseKey(std::string const& key, std::shared_ptr<OsManagedObjectContext> const&);
    void readableBookInfoForDatabaseKeySync(std::string const& key, std::function<void(PLBookInfo&)> const&);
    void writableBookInfoForDatabaseKeySync(std::string const& key, std::function<void(PLBookInfo&)> const&);
    void setPropertiesOfBookWithPlistEntry(PLBookInfo&, OsDictionary const* entry);

    std::shared_ptr<PLBookInfo> bookInfoForDatabaseKey(std::string const& key, std::shared_ptr<OsManagedObjectContext> const&);
    // The record of a book file, created and parsed as needed. Errors of
    // "AssetEngineErrorDomain": 2001 no asset identifier, 2000 / 2002 / 1001
    // parse failures (the record stays and is parsed again next time).
    OsResult<std::shared_ptr<PLBookInfo>> bookInfoForURL(OsURL const&, std::shared_ptr<OsManagedObjectContext> const&,
        bool needsCoordination = false, std::optional<OsDate> updateDate = std::nullopt);
    // The same for a book whose package files are read from `files` (a
    // book still in its archive, to be unpacked at the URL).
    OsResult<std::shared_ptr<PLBookInfo>> bookInfoForURL(OsURL const&, std::shared_ptr<ZCPackageFiles const> files,
        std::shared_ptr<OsManagedObjectContext> const&);
    // The records of many book files, as bookInfoForURL gives each, with the
    // store written once per batch of books (a library build, the first
    // launch after a system update). One book's failure leaves the others.
    std::vector<OsResult<std::shared_ptr<PLBookInfo>>> bookInfosForURLs(std::vector<OsURL> const&,
        std::shared_ptr<OsManagedObjectContext> const&, bool needsCoordination = false);
    // A book file and where its package files are read from (null: from
    // disk; an archive's files for a book still in its archive, to be
    // unpacked at the URL).
    struct BookFile {
        OsURL url;
        std::shared_ptr<ZCPackageFiles const> files;
    };
    // The same batch for books read from their own package files: one
    // answer per book, in the order asked, each with its own failure.
    std::vector<OsResult<std::shared_ptr<PLBookInfo>>> bookInfosForBookFiles(std::vector<BookFile> const&,
        std::shared_ptr<OsManagedObjectContext> const&);
    int32_t parseBook(std::shared_ptr<PLBookInfo> const&);
    void updateCachedURLFromTo(OsURL const& oldURL, OsURL const& newURL);
    void resetBookForURL(OsURL const&);
    void resetBookForDatabaseKey(std::string const& key);

    // A metadata value (PLHelperStringMetadata...Key) of a book file: the
    // asset identifier and page progression from the library when it knows
    // them, everything else from the book's record (which may be created and
    // parsed for it). Nothing for an unknown key or without a record.
    std::optional<std::string> metadataForKey(std::string const& key, OsURL const&, bool needsCoordination);
    // Only the title can be set.
    void setMetadata(std::string const& value, std::string const& key, OsURL const&);

private:
    explicit PLEpubInfoSource(std::string identifier);
    void setUp();
    void saveLoggingErrors(std::shared_ptr<OsManagedObjectContext> const&);
    void resetBookInfo(std::shared_ptr<PLBookInfo> const&);
    struct Prepared {
        std::shared_ptr<PLBookInfo> book;
        std::optional<OsError> error;
        bool discard { false };          // the book's changes must not be kept
        bool repairDuplicates { false };    // annotations of repeated spine entries to move
    };
    // The records a batch has prepared and not yet saved, by folded path and
    // folded key: the batch finds them here, and the store only for the
    // rest, instead of weighing every unsaved object at each look-up.
    struct BatchLookup;
    // On the private context: finds or makes the record and parses it;
    // neither saves nor resets.
    Prepared prepareBookInfoForURL(OsURL const&, bool needsCoordination, std::optional<OsDate> const& updateDate,
        std::shared_ptr<ZCPackageFiles const> const& files = nullptr, BatchLookup* batch = nullptr);
    OsResult<std::shared_ptr<PLBookInfo>> bookInfoForURLReading(OsURL const&, std::shared_ptr<OsManagedObjectContext> const&, bool needsCoordination,
        std::optional<OsDate> updateDate, std::shared_ptr<ZCPackageFiles const> const& files);
    std::vector<OsResult<std::shared_ptr<PLBookInfo>>> bookInfosForBookFilesReading(std::vector<BookFile> const&,
        std::shared_ptr<OsManagedObjectContext> const&, bool needsCoordination);
    void scheduleDuplicateDocumentRepair(std::shared_ptr<PLBookInfo> const&);
    std::shared_ptr<PLBookInfo> materialize(std::optional<OsManagedObjectID> const&, std::shared_ptr<OsManagedObjectContext> const&);

    std::string m_identifier;
    std::shared_ptr<OsManagedObjectContext> m_privateContext;
    std::shared_ptr<OsDispatchQueue> m_metadataQueue;
    std::optional<std::string> m_fileName;
    std::shared_ptr<OsPersistentContainer> m_container;
    std::recursive_mutex m_lock;
    uint64_t m_saveObserver { 0 };
};
