#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsValue.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One library property list of the device: a dictionary whose array under
// keyNameForBooksArray() lists the books of one kind, one dictionary per book.
// Book folders in entries are relative to directory() or absolute.
//
// The object also keeps a set of book folders known to be deleted; contents
// leave their entries out until a rewrite drops them from the file.
// Writers take DWLockFile::tunoraSyncLockFile() around a read and the rewrite
// that follows it.
//
// The static readers take one entry; missing or wrongly typed values read as
// nothing.
// Members of a store-delivered book archive: its cover picture, and the store
// metadata file (a property-list dictionary) that may name another cover.
inline constexpr char const* kQXJLibraryPlistArtworkName = "Artwork";
inline constexpr char const* kQXJLibraryPlistMetadataName = "tunoraMetadata.plist";

class QXJLibraryPlist : public OsObject {
public:
    // Kinds: 0 synced from a computer, 1 untethered, 2 managed, 3 proofing,
    // 4 the list shared by the users of a shared device, 5 samples, 6 stashed samples. Answers null for other kinds.
    static std::shared_ptr<QXJLibraryPlist> libraryPlistWithKind(int64_t kind);
    static std::shared_ptr<QXJLibraryPlist> create(std::string path, std::string directory);

    std::string const& path() const { return m_path; }
    std::string const& directory() const { return m_directory; }

    // The parsed file without the deleted books' entries. No file (or an empty
    // one) reads as nothing; a file that is not a property-list dictionary,
    // or whose book list is not an array, is an error naming the file. With
    // `checksum`, also the digest of the bytes read (calculateChecksum's).
    OsResult<std::optional<OsDictionary>> readContents(std::string* checksum = nullptr) const;
    OsResult<std::optional<OsDictionary>> readUnfilteredContents() const;
    // The same, with errors read as nothing.
    std::optional<OsDictionary> contents() const;
    std::optional<OsDictionary> unfilteredContents() const;
    // Writes the whole list atomically (creating its folder); with
    // `checksum`, also the digest of the bytes written.
    OsStatus writeContents(OsDictionary const&, std::string* checksum = nullptr) const;
    // A digest of the file's bytes; empty when there is no file. A file this
    // object wrote or read last, and that has not changed since, is not read
    // again.
    std::string calculateChecksum() const;
    // The digest calculateChecksum gives a file of these bytes.
    static std::string checksumForData(OsData const&);

    void addDeletedFiles(std::set<std::string> const& folders);
    void removeDeletedPaths(std::vector<std::string> const& folders);
    std::set<std::string> deletedFiles() const;

    // Where books added to this device are kept (the untethered list's folder).
    static std::string purchasesRepositoryPath();
    // The folder of a kind's list, and the list file in it.
    static std::string directoryForKind(int64_t kind);
    static std::string pathForKind(int64_t kind);

    // Key names of the list.
    static constexpr char const* keyNameForBooksArray() { return "Books"; }
    static constexpr char const* keyNameForPath() { return "Path"; }
    static constexpr char const* keyNameForBackupPath() { return "BackupPath"; }
    static constexpr char const* keyNameForStoreId() { return "s"; }
    static constexpr char const* keyNameForUniqueId() { return "uniqueId"; }
    static constexpr char const* keyNameForAssetID() { return "assetID"; }
    static constexpr char const* keyNameForTemporaryItemIdentifier() { return "temporaryItemIdentifier"; }
    static constexpr char const* keyNameForPermlink() { return "permlink"; }
    static constexpr char const* keyNameForTitle() { return "itemName"; }
    static constexpr char const* keyNameForSortTitle() { return "sortName"; }
    static constexpr char const* keyNameForAuthor() { return "artistName"; }
    static constexpr char const* keyNameForSortAuthor() { return "sortArtist"; }
    static constexpr char const* keyNameForGenre() { return "genre"; }
    static constexpr char const* keyNameForIsSample() { return "isSample"; }
    static constexpr char const* keyNameForProofedAsset() { return "isProofedAsset"; }
    static constexpr char const* keyNameForExplicitContent() { return "isExplicit"; }
    // The same key the ephemeral edit writes, so that both are read back.
    static constexpr char const* keyNameForIsEphemeral() { return "Ephemeral"; }
    static constexpr char const* keyNameForSupplementalContent() { return "isSupplementalContent"; }
    static constexpr char const* keyNameForPublicationVersion() { return "publicationVersion"; }
    static constexpr char const* keyNameForHumanReadablePublicationVersion() { return "humanReadablePublicationVersion"; }
    static constexpr char const* keyNameForScrollDirection() { return "scrollDirection"; }
    static constexpr char const* keyNameForLanguage() { return "language"; }
    static constexpr char const* keyNameForCoverWritingMode() { return "coverWritingMode"; }
    static constexpr char const* keyNameForCoverPath() { return "coverPath"; }
    static constexpr char const* keyNameForPageProgression() { return "pageProgressionDirection"; }
    static constexpr char const* keyNameForImportDate() { return "importDate"; }
    static constexpr char const* keyNameForStorePlaylistId() { return "storePlaylistId"; }

    // Entry readers.
    // The explicit asset identifier, else the store identifier, else the
    // unique identifier (each at least two characters long).
    static std::optional<std::string> assetIDFromPlistEntry(OsDictionary const* entry, std::string const& assetPath);
    static std::optional<std::string> folderNameFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> backupFolderNameFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> storeIdFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> uniqueIdFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> temporaryItemIdentifierFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> permlinkFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> authorFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> sortAuthorFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> titleFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> sortTitleFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> genreFromPlistEntry(OsDictionary const* entry);
    static bool isSampleFromPlistEntry(OsDictionary const* entry);
    static bool isProofedAssetFromPlistEntry(OsDictionary const* entry);
    static std::optional<bool> isExplicitContentFromPlistEntry(OsDictionary const* entry);
    static bool isEphemeralFromPlistEntry(OsDictionary const* entry);
    static bool isSupplementalContentFromPlistEntry(OsDictionary const* entry);
    // The publication version as a whole number (0 when absent), and as stored.
    static int64_t publicationVersionFromPlistEntry(OsDictionary const* entry);
    static OsValue publicationVersionNumberFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> humanReadablePublicationVersionFromPlistEntry(OsDictionary const* entry);
    static std::optional<OsDate> importDateFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> storePlaylistIdFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> packageIdentifierFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> pageProgressionFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> languageFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> coverWritingModeFromPlistEntry(OsDictionary const* entry);
    // The archive path of the cover picture a store package names.
    static std::optional<std::string> coverPathFromPlistEntry(OsDictionary const* entry);
    static std::optional<std::string> scrollDirectionFromPlistEntry(OsDictionary const* entry);
    static bool qxjIsDefaultWritingMode(std::string const& mode);

    static std::optional<std::string> stringForKey(OsDictionary const* entry, std::string_view key);

    // Look-ups in a contents dictionary.
    static std::vector<OsValue> booksArrayFromPlistEntry(OsDictionary const& contents);
    std::optional<OsDictionary> entryForAssetID(std::string const& assetID, OsDictionary const& contents) const;
    // The entry whose book folder resolves to the URL's (or path's) location.
    std::optional<OsDictionary> entryForAssetURL(std::string const& urlOrPath, OsDictionary const& contents) const;
    // The book folder of the asset's entry ("" when none).
    std::string lookupAssetURLStringFromAssetID(std::string const& assetID, OsDictionary const& contents) const;
    // The absolute location of an entry's book folder ("" when it has none).
    std::string fullPathForFolderName(std::string const& folder) const;

    std::string className() const override { return "QXJLibraryPlist"; }

private:
    QXJLibraryPlist(std::string path, std::string directory) : m_path(std::move(path)), m_directory(std::move(directory)) { }
    OsResult<std::optional<OsDictionary>> read(bool filtered, std::string* checksum) const;
    OsResult<std::optional<OsDictionary>> filteredContents(OsDictionary contents, bool filtered) const;

    struct FileStamp {
        uint64_t device { 0 };
        uint64_t inode { 0 };
        int64_t size { -1 };
        int64_t modifiedSeconds { 0 };
        int64_t modifiedNanoseconds { 0 };
        int64_t changedSeconds { 0 };
        int64_t changedNanoseconds { 0 };
        bool operator==(FileStamp const&) const = default;
    };
    std::optional<FileStamp> stampOfFile() const;

    std::string m_path;
    std::string m_directory;
    mutable std::mutex m_lock;
    std::set<std::string> m_deletedFiles;
    mutable std::optional<std::pair<FileStamp, std::string>> m_knownChecksum;
    // The file as this object last read or wrote it, parsed, while unchanged
    // on disk: a rewrite after our own write need not parse the list again.
    mutable std::optional<std::pair<FileStamp, OsDictionary>> m_knownContents;
};
