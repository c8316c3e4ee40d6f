#include "RDImportedFilesMaintenance.h"

#include "RDAssetUtilities.h"

#include "OsDirectoryEnumerator.h"
#include "OsDispatch.h"
#include "OsFileManager.h"
#include "OsLog.h"
#include "OsUserDefaults.h"

#include "DWLockFile.h"
#include "QXJLibraryPlist.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace RDImportedFilesMaintenanceDetail {
// Files handed over by other applications are kept this long, so that an
// import that was just asked for still finds its file.
inline constexpr double inboxItemLifetimeSeconds = 300;

OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "BookImport");
    return log;
}

// The process that made a staging folder, read from its name.
std::optional<pid_t> stagingOwner(std::string const& name)
{
    if (name.empty() || name[0] != '.')
        return std::nullopt;
    auto marker = name.rfind(".partial-");
    if (marker == std::string::npos)
        return std::nullopt;
    size_t start = marker + 9, end = start;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
        ++end;
    if (end == start || end - start > 9 || end >= name.size() || name[end] != '-')
        return std::nullopt;
    long pid = std::strtol(name.c_str() + start, nullptr, 10);
    if (pid <= 0)
        return std::nullopt;
    return pid_t(pid);
}

bool processIsGone(pid_t pid)
{
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// ".Books.plist.Ab12Cd": what an atomic write of "Books.plist" writes first.
bool isTemporaryListFile(std::string const& name)
{
    if (name.size() < 1 + 6 + 1 + 6 || name[0] != '.' || name[name.size() - 7] != '.')
        return false;
    for (size_t i = name.size() - 6; i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    }
    return name.compare(name.size() - 13, 6, ".plist") == 0;
}

std::string resolvedPath(std::string const& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer))
        return buffer;
    return path;
}

// A path in the form two paths of one item share: links resolved as far as
// the item exists, "." and ".." steps gone.
std::string comparablePath(std::string const& path)
{
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(path, error);
    if (error)
        return std::filesystem::path(path).lexically_normal().string();
    return canonical.string();
}

// Every book and backup folder that a library list names, as comparable
// paths; an error when a list exists but cannot be read.
OsResult<std::set<std::string>> listedBookPaths()
{
    std::set<std::string> paths;
    for (int64_t kind : { 0, 1, 2, 3, 5, 6 }) {
        auto list = QXJLibraryPlist::libraryPlistWithKind(kind);
        if (!list)
            continue;
        auto contents = TRY(list->readUnfilteredContents());
        if (!contents)
            continue;
        for (auto const& value : QXJLibraryPlist::booksArrayFromPlistEntry(*contents)) {
            auto entry = value.ifDictionary();
            if (!entry)
                continue;
            for (auto const& folder : { QXJLibraryPlist::folderNameFromPlistEntry(entry), QXJLibraryPlist::backupFolderNameFromPlistEntry(entry) }) {
                if (!folder || folder->empty())
                    continue;
                if (auto full = list->fullPathForFolderName(*folder); !full.empty())
                    paths.insert(comparablePath(full));
            }
        }
    }
    return paths;
}

// What an import makes in the library folder: a package folder or a PDF file.
bool isBookItem(std::filesystem::path const& path)
{
    std::string name = path.filename().string();
    if (name.empty() || name[0] == '.')
        return false;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    int16_t contentType = RDAssetUtilities::contentTypeForPath(path.string());
    if (S_ISDIR(info.st_mode))
        return contentType == 1 || contentType == 4;
    return S_ISREG(info.st_mode) && contentType == 3;
}
}

std::string RDImportedFilesMaintenance::documentInboxPath()
{
    auto documents = OsFileManager::defaultManager()->URLsForDirectory(OsSearchPathDirectory::Documents, OsSearchPathDomainMask::User);
    if (documents.empty())
        return {};
    return documents.front().appendingPathComponent("Inbox").filePath();
}

void RDImportedFilesMaintenance::clearAgingDocumentInbox(std::string const& inboxPath, std::function<bool(OsURL const&)> const& stays)
{
    clearAgingItems(inboxPath, RDImportedFilesMaintenanceDetail::inboxItemLifetimeSeconds, stays);
}

std::string RDImportedFilesMaintenance::cacheInboxPath()
{
    auto caches = OsFileManager::defaultManager()->URLsForDirectory(OsSearchPathDirectory::Caches, OsSearchPathDomainMask::User);
    if (caches.empty())
        return {};
    return caches.front().appendingPathComponent("Inbox").filePath();
}

std::vector<std::string> RDImportedFilesMaintenance::removeLeftoversOfEndedImports(std::string const& libraryFolder, std::string const& cacheInbox,
    double cacheInboxLifetimeSeconds)
{
    using namespace RDImportedFilesMaintenanceDetail;
    std::vector<std::string> removed;
    auto remove = [&](std::filesystem::path const& path) {
        std::error_code error;
        if (std::filesystem::remove_all(path, error) > 0 && !error) {
            log().notice("RDImportedFilesMaintenance: removed what an ended import left: {}", OsHashed(path.string()));
            removed.push_back(path.string());
        }
    };
    if (!libraryFolder.empty()) {
        auto lockFile = DWLockFile::tunoraSyncLockFile();
        DWLockFileTry guard(*lockFile, true);
        std::error_code error;
        for (auto const& item : std::filesystem::directory_iterator(libraryFolder, error)) {
            std::string name = item.path().filename().string();
            if (auto owner = stagingOwner(name); owner && processIsGone(*owner))
                remove(item.path());
            else if (guard.locked() && isTemporaryListFile(name))
                remove(item.path());
        }
    }
    if (!cacheInbox.empty()) {
        clearAgingItems(cacheInbox, cacheInboxLifetimeSeconds, [&](OsURL const& url) {
            removed.push_back(url.filePath());
            return false;
        });
        // Only what is really gone counts.
        std::erase_if(removed, [](std::string const& path) {
            std::error_code error;
            return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
        });
    }
    return removed;
}

OsResult<std::vector<std::string>> RDImportedFilesMaintenance::unlistedBookItems(std::string const& libraryFolder)
{
    using namespace RDImportedFilesMaintenanceDetail;
    auto lockFile = DWLockFile::tunoraSyncLockFile();
    DWLockFileTry guard(*lockFile, true);
    if (!guard.locked())
        return OsError(OsPlatformError::TimedOut, "The library lists are locked by another writer");
    auto listed = TRY(listedBookPaths());
    std::vector<std::string> unlisted;
    std::error_code error;
    for (auto const& item : std::filesystem::directory_iterator(libraryFolder, error)) {
        if (isBookItem(item.path()) && !listed.contains(comparablePath(item.path().string())))
            unlisted.push_back(item.path().string());
    }
    if (error && error != std::errc::no_such_file_or_directory)
        return OsError::posix(error.value(), "Could not read the library folder", libraryFolder);
    std::sort(unlisted.begin(), unlisted.end());
    return unlisted;
}

bool RDImportedFilesMaintenance::isSameItem(std::string const& path, std::string const& otherPath)
{
    using namespace RDImportedFilesMaintenanceDetail;
    return !path.empty() && !otherPath.empty() && comparablePath(path) == comparablePath(otherPath);
}

bool RDImportedFilesMaintenance::removeUnlistedBookItem(std::string const& path)
{
    using namespace RDImportedFilesMaintenanceDetail;
    auto lockFile = DWLockFile::tunoraSyncLockFile();
    DWLockFileTry guard(*lockFile, true);
    if (!guard.locked() || !isBookItem(path))
        return false;
    auto listed = listedBookPaths();
    if (!listed || listed->contains(comparablePath(path)))
        return false;
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) {
        log().error("RDImportedFilesMaintenance: could not remove {}: {}", OsHashed(path), error.message());
        return false;
    }
    return true;
}

void RDImportedFilesMaintenance::clearAgingItems(std::string const& inboxPath, double lifetimeSeconds, std::function<bool(OsURL const&)> const& stays)
{
    using namespace RDImportedFilesMaintenanceDetail;
    auto fileManager = OsFileManager::defaultManager();
    auto names = fileManager->contentsOfDirectoryAtPath(inboxPath);
    if (!names)
        return;
    OsDate now = OsDate::now();
    for (auto const& name : *names) {
        std::string path = inboxPath + "/" + name;
        auto attributes = fileManager->attributesOfItemAtPath(path);
        if (!attributes || !attributes->creationDate)
            continue;
        if (now.timeIntervalSinceDate(*attributes->creationDate) < lifetimeSeconds)
            continue;
        auto url = OsURL::fileURL(path, attributes->type == OsFileType::Directory);
        if (stays && stays(url))
            continue;
        (void)fileManager->removeItemAtPath(path);
    }
}

bool RDImportedFilesMaintenance::hasCleanedUpImportedFiles(OsUserDefaults& defaults)
{
    return defaults.boolForKey(RDPlistImportingHasCheckedFileProtectionKey) && defaults.boolForKey(RDPlistImportingHasCheckedBackupAttributeKey);
}

void RDImportedFilesMaintenance::cleanupImportedFilesInFolder(std::string const& libraryFolder, OsUserDefaults& defaults)
{
    using namespace RDImportedFilesMaintenanceDetail;
    if (hasCleanedUpImportedFiles(defaults))
        return;
    bool protectionDone = defaults.boolForKey(RDPlistImportingHasCheckedFileProtectionKey);
    bool backupDone = defaults.boolForKey(RDPlistImportingHasCheckedBackupAttributeKey);
    bool failed = false;
    bool protectionSucceeded = true;
    bool backupSucceeded = true;
    std::string folder = resolvedPath(libraryFolder);
    auto enumerator = OsDirectoryEnumerator::create(folder,
        OsDirectoryEnumerationOptions::SkipsSubdirectoryDescendants | OsDirectoryEnumerationOptions::SkipsPackageDescendants
            | OsDirectoryEnumerationOptions::SkipsHiddenFiles,
        [&](std::string const& path, OsError const& error) {
            log().error("error examining file {}: {}", OsPrivate(path), error.description());
            failed = true;
            return true;
        });
    while (auto item = enumerator->nextItem()) {
        auto url = OsURL::fileURL(item->path);
        if (item->type == OsFileType::Unknown) {
            log().error("error checking is directory on {}: {}", OsPrivate(item->path), "unknown file type");
            failed = true;
            continue;
        }
        if (item->type == OsFileType::Directory)
            continue;
        if (!protectionDone)
            protectionSucceeded = cleanupFileProtectionOnItemAtURL(url) && protectionSucceeded;
        if (!backupDone && RDAssetUtilities::contentTypeForPath(item->path) == 3)
            backupSucceeded = cleanupBackupAttributeOnItemAtURL(url) && backupSucceeded;
    }
    if (failed)
        return;
    if (!protectionDone && protectionSucceeded)
        defaults.setBool(true, RDPlistImportingHasCheckedFileProtectionKey);
    if (!backupDone && backupSucceeded)
        defaults.setBool(true, RDPlistImportingHasCheckedBackupAttributeKey);
}

void RDImportedFilesMaintenance::cleanupImportedFilesInFolderAsync(std::string libraryFolder, std::shared_ptr<OsUserDefaults> defaults,
    std::function<void()> completion)
{
    if (!defaults || hasCleanedUpImportedFiles(*defaults)) {
        if (completion)
            completion();
        return;
    }
    OsDispatchQueue::global(OsQoSClass::Utility)->async([libraryFolder = std::move(libraryFolder), defaults, completion = std::move(completion)] {
        cleanupImportedFilesInFolder(libraryFolder, *defaults);
        if (completion)
            completion();
    });
}

bool RDImportedFilesMaintenance::cleanupFileProtectionOnItemAtURL(OsURL const& url)
{
    using namespace RDImportedFilesMaintenanceDetail;
    auto fileManager = OsFileManager::defaultManager();
    std::string path = url.filePath();
    auto protection = fileManager->protectionOfItemAtPath(path);
    if (!protection) {
        log().error("error reading protection on {}: {}", OsPrivate(path), protection.error().description());
        return false;
    }
    if (*protection != OsFileProtection::Complete && *protection != OsFileProtection::CompleteUnlessOpen)
        return true;
    auto wanted = OsFileProtection::CompleteUntilFirstUserAuthentication;
    auto changed = fileManager->setProtection(wanted, path);
    if (!changed)
        log().error("error setting protection on {}: {}", OsPrivate(path), changed.error().description());
    auto check = fileManager->protectionOfItemAtPath(path);
    if (!check) {
        log().error("error checking protection on {}: {}", OsPrivate(path), check.error().description());
        return false;
    }
    if (*check != wanted) {
        log().error("unable to set protection on {} (maybe device was locked).", OsPrivate(path));
        return false;
    }
    return bool(changed);
}

bool RDImportedFilesMaintenance::cleanupBackupAttributeOnItemAtURL(OsURL const& url)
{
    using namespace RDImportedFilesMaintenanceDetail;
    auto fileManager = OsFileManager::defaultManager();
    std::string path = url.filePath();
    auto excluded = fileManager->isExcludedFromBackup(path);
    if (!excluded) {
        log().error("error reading OsURLIsExcludedFromBackupKey value on {}: {}", OsPrivate(path), excluded.error().description());
        return false;
    }
    if (!*excluded)
        return true;
    auto changed = fileManager->setExcludedFromBackup(false, path);
    if (!changed) {
        log().error("error setting OsURLIsExcludedFromBackupKey to NO on {}: {}", OsPrivate(path), changed.error().description());
        return false;
    }
    log().info("success setting OsURLIsExcludedFromBackupKey to NO on {}", OsPrivate(path));
    return true;
}
