#pragma once

#include "OsResult.h"
#include "OsURL.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class OsUserDefaults;

inline constexpr char const* RDPlistImportingHasCheckedFileProtectionKey = "RDPlistImportingHasCheckedFileProtection";
inline constexpr char const* RDPlistImportingHasCheckedBackupAttributeKey = "RDPlistImportingHasCheckedBackupAttribute";

// Housekeeping around imported files: files other applications handed over
// and left in the documents Inbox are removed once they are 300 seconds old,
// and, once per installation, the files of the library folder get the
// protection and backup attributes that imported books should have.
class RDImportedFilesMaintenance {
public:
    // "Inbox" in the user's documents folder.
    static std::string documentInboxPath();

    // Removes every item directly inside the folder that is 300 seconds old
    // or older, unless stays(itemURL) answers true. Younger items and items
    // without a readable creation date stay; a folder is one item. Removal
    // errors are ignored. Synchronous.
    static void clearAgingDocumentInbox(std::string const& inboxPath, std::function<bool(OsURL const&)> const& stays);
    // The same with another lifetime.
    static void clearAgingItems(std::string const& folderPath, double lifetimeSeconds, std::function<bool(OsURL const&)> const& stays);

    // "Inbox" in the caches folder: files handed in from outside the
    // documents folder are copied there, one folder per import.
    static std::string cacheInboxPath();
    // Removes what imports that never ended (the process was killed) left
    // behind: staging folders of processes that are gone
    // (".import.partial-PID-...", ".NAME.partial-PID-...") in the library
    // folder; temporary list files (".NAME.plist.XXXXXX") there, which
    // writers only hold while they hold the library lists' lock, so they are
    // removed only under that lock; and copies in the caches Inbox older than
    // cacheInboxLifetimeSeconds. Synchronous; answers the paths removed.
    static std::vector<std::string> removeLeftoversOfEndedImports(std::string const& libraryFolder, std::string const& cacheInbox,
        double cacheInboxLifetimeSeconds = 3600);

    // Book items of the library folder that no library list names: EPUB and
    // rich-book package folders and PDF files, by name (hidden items, links
    // and anything else are never counted). Imports move a book into place
    // in one step, so each is a whole copy: what a killed import left before
    // it listed the book, or what a deletion left after it unlisted it.
    // Decided under the library lists' lock; an error when the lock is not
    // had or a list cannot be read, since then nothing can be told unlisted.
    static OsResult<std::vector<std::string>> unlistedBookItems(std::string const& libraryFolder);
    // Whether a path names the item at another path (links resolved).
    static bool isSameItem(std::string const& path, std::string const& otherPath);
    // Removes one of those items, unless a list names it by now (checked
    // again under the lock). True when it was removed.
    static bool removeUnlistedBookItem(std::string const& path);

    // Whether both repairs have covered every file of the library folder.
    static bool hasCleanedUpImportedFiles(OsUserDefaults&);
    // The repair of the library folder's files, synchronous; sets each
    // defaults flag whose repair was outstanding and succeeded everywhere,
    // and neither when the folder could not be examined. Does nothing once
    // both flags are set.
    static void cleanupImportedFilesInFolder(std::string const& libraryFolder, OsUserDefaults&);
    // The same on a global queue of utility class of service; the completion
    // (may be empty) runs there afterwards.
    static void cleanupImportedFilesInFolderAsync(std::string libraryFolder, std::shared_ptr<OsUserDefaults>,
        std::function<void()> completion = {});

    // One file: true when it is in order afterwards.
    static bool cleanupFileProtectionOnItemAtURL(OsURL const&);
    static bool cleanupBackupAttributeOnItemAtURL(OsURL const&);
};
