#include "OsFileManager.h"
#include "OsPath.h"

#include "OsAtomicFile.h"
#include "OsDeviceFolder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace OsFileManagerDetail {

// Extended attributes live in the system's "user." namespace. The platform's
// own bookkeeping (creation date, protection, backup exclusion) uses names
// under "os.", which the name listing leaves out.
constexpr char const* userPrefix = "user.";
constexpr char const* creationDateAttribute = "os.creation-date";
constexpr char const* protectionAttribute = "os.protection";
constexpr char const* excludedFromBackupAttribute = "os.exclude-from-backup";

bool isPrivateAttribute(std::string const& name)
{
    return name.rfind("os.", 0) == 0;
}

std::string systemName(std::string const& name)
{
    return userPrefix + name;
}

OsError notAFileURL(OsURL const& url)
{
    OsError error(OsPOSIXErrorDomain, EINVAL, "Not a file URL: " + url.absoluteString());
    return error;
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string lexicallyAbsolute(std::string const& path)
{
    std::error_code ignored;
    auto absolute = std::filesystem::absolute(path, ignored);
    return withoutTrailingSlash(absolute.lexically_normal().string());
}

OsDate dateOf(struct timespec const& time)
{
    return OsDate::fromTimeIntervalSince1970(double(time.tv_sec) + double(time.tv_nsec) / 1e9);
}

struct timespec timespecOf(OsDate date)
{
    double seconds = date.timeIntervalSince1970();
    struct timespec time {};
    time.tv_sec = time_t(std::floor(seconds));
    time.tv_nsec = long((seconds - std::floor(seconds)) * 1e9);
    if (time.tv_nsec >= 1000000000L)
        time.tv_nsec = 999999999L;
    return time;
}

// Reads an attribute of the item at path (following links); ENODATA when absent.
OsResult<OsData> getAttribute(std::string const& path, std::string const& name, bool followLinks = true)
{
    auto full = systemName(name);
    for (int attempt = 0; attempt < 4; ++attempt) {
        ssize_t size = followLinks ? ::getxattr(path.c_str(), full.c_str(), nullptr, 0)
                                   : ::lgetxattr(path.c_str(), full.c_str(), nullptr, 0);
        if (size < 0)
            return OsError::posix(errno, "Could not read the extended attribute " + name + " of", path);
        OsData value(static_cast<size_t>(size));
        ssize_t got = followLinks ? ::getxattr(path.c_str(), full.c_str(), value.data(), value.size())
                                  : ::lgetxattr(path.c_str(), full.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(size_t(got));
            return value;
        }
        if (errno != ERANGE) // grew in between: ask again
            return OsError::posix(errno, "Could not read the extended attribute " + name + " of", path);
    }
    return OsError::posix(ERANGE, "Could not read the extended attribute " + name + " of", path);
}

OsStatus setAttribute(std::string const& path, std::string const& name, OsData const& value)
{
    if (::setxattr(path.c_str(), systemName(name).c_str(), value.data(), value.size(), 0) != 0)
        return OsError::posix(errno, "Could not set the extended attribute " + name + " of", path);
    return {};
}

OsStatus removeAttribute(std::string const& path, std::string const& name)
{
    if (::removexattr(path.c_str(), systemName(name).c_str()) != 0 && errno != ENODATA)
        return OsError::posix(errno, "Could not remove the extended attribute " + name + " of", path);
    return {};
}

// Names in the user namespace, without the prefix; private ones included.
OsResult<std::vector<std::string>> attributeNames(std::string const& path, bool followLinks = true)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        ssize_t size = followLinks ? ::listxattr(path.c_str(), nullptr, 0) : ::llistxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return OsError::posix(errno, "Could not list the extended attributes of", path);
        std::string buffer(size_t(size), '\0');
        ssize_t got = followLinks ? ::listxattr(path.c_str(), buffer.data(), buffer.size())
                                  : ::llistxattr(path.c_str(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == ERANGE)
                continue;
            return OsError::posix(errno, "Could not list the extended attributes of", path);
        }
        buffer.resize(size_t(got));
        std::vector<std::string> names;
        size_t start = 0;
        while (start < buffer.size()) {
            auto end = buffer.find('\0', start);
            if (end == std::string::npos)
                end = buffer.size();
            std::string name = buffer.substr(start, end - start);
            if (name.rfind(userPrefix, 0) == 0)
                names.push_back(name.substr(std::strlen(userPrefix)));
            start = end + 1;
        }
        return names;
    }
    return OsError::posix(ERANGE, "Could not list the extended attributes of", path);
}

// A file system without extended attributes (or an item kind that cannot
// carry them) simply has none.
bool isUnsupported(OsError const& error)
{
    return error.domain() == OsPOSIXErrorDomain && (error.code() == ENOTSUP || error.code() == EPERM);
}

std::optional<OsDate> recordedCreationDate(std::string const& path)
{
    auto value = getAttribute(path, creationDateAttribute, false);
    if (!value)
        return std::nullopt;
    std::string text(value->begin(), value->end());
    double seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return OsDate { seconds };
}

OsStatus recordCreationDate(std::string const& path, OsDate date)
{
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof(text), date.secondsSinceReferenceDate);
    if (error != std::errc())
        return OsError::posix(EINVAL, "Could not record the creation date of", path);
    return setAttribute(path, creationDateAttribute, OsData(text, end));
}

std::optional<OsDate> creationDateOf(std::string const& path)
{
    if (auto recorded = recordedCreationDate(path))
        return recorded;
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) == 0 && (info.stx_mask & STATX_BTIME))
        return dateOf({ time_t(info.stx_btime.tv_sec), long(info.stx_btime.tv_nsec) });
    return std::nullopt;
}

std::optional<OsFileProtection> protectionFromName(std::string const& name)
{
    for (auto protection : { OsFileProtection::None, OsFileProtection::Complete, OsFileProtection::CompleteUnlessOpen,
             OsFileProtection::CompleteUntilFirstUserAuthentication }) {
        if (name == OsFileProtectionName(protection))
            return protection;
    }
    return std::nullopt;
}

OsResult<OsFileProtection> protectionOf(std::string const& path)
{
    auto value = getAttribute(path, protectionAttribute);
    if (!value) {
        auto const& error = value.error();
        if (error.domain() == OsPOSIXErrorDomain && (error.code() == ENODATA || isUnsupported(error)))
            return OsFileProtection::CompleteUntilFirstUserAuthentication;
        return error;
    }
    return protectionFromName(std::string(value->begin(), value->end()))
        .value_or(OsFileProtection::CompleteUntilFirstUserAuthentication);
}

OsStatus copyAttributes(std::string const& source, std::string const& destination, bool includingCreationDate)
{
    auto names = attributeNames(source, false);
    if (!names)
        return isUnsupported(names.error()) ? OsStatus() : OsStatus(names.error());
    for (auto const& name : *names) {
        if (!includingCreationDate && name == creationDateAttribute)
            continue;
        auto value = getAttribute(source, name, false);
        if (!value)
            return value.error();
        TRY(setAttribute(destination, name, *value));
    }
    return {};
}

OsStatus setTimes(std::string const& path, struct stat const& from)
{
    struct timespec times[2] = { from.st_atim, from.st_mtim };
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return OsError::posix(errno, "Could not set the dates of", path);
    return {};
}

OsStatus copyFileContents(std::string const& source, std::string const& destination, struct stat const& info)
{
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return OsError::posix(errno, "Could not open", source);
    int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        int error = errno;
        ::close(in);
        return OsError::posix(error, "Could not create", destination);
    }
    auto fail = [&](int error, char const* what, std::string const& path) -> OsStatus {
        ::close(in);
        ::close(out);
        return OsError::posix(error, what, path);
    };
    bool useRange = true;
    std::vector<char> buffer;
    while (true) {
        if (useRange) {
            ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (copied > 0)
                continue;
            if (copied == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return fail(errno, "Could not copy", source);
            useRange = false;
            buffer.resize(1 << 20);
        }
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno, "Could not read", source);
        }
        if (got == 0)
            break;
        char const* bytes = buffer.data();
        while (got > 0) {
            ssize_t written = ::write(out, bytes, size_t(got));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return fail(errno, "Could not write", destination);
            }
            bytes += written;
            got -= written;
        }
    }
    if (::fchmod(out, info.st_mode & 07777) != 0)
        return fail(errno, "Could not set the permissions of", destination);
    ::close(in);
    if (::close(out) != 0)
        return OsError::posix(errno, "Could not write", destination);
    return {};
}

OsStatus copyTree(std::string const& source, std::string const& destination)
{
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0)
        return OsError::posix(errno, "Could not copy", source);
    if (S_ISLNK(info.st_mode)) {
        std::string target(size_t(info.st_size) + 1, '\0');
        ssize_t length = ::readlink(source.c_str(), target.data(), target.size());
        if (length < 0)
            return OsError::posix(errno, "Could not read the link", source);
        target.resize(size_t(length));
        if (::symlink(target.c_str(), destination.c_str()) != 0)
            return OsError::posix(errno, "Could not create the link", destination);
        return {};
    }
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(destination.c_str(), 0700) != 0)
            return OsError::posix(errno, "Could not create the folder", destination);
        auto names = OsFileManager::defaultManager()->contentsOfDirectoryAtPath(source);
        if (!names)
            return names.error();
        for (auto const& name : *names)
            TRY(copyTree(source + "/" + name, destination + "/" + name));
        TRY(copyAttributes(source, destination, false));
        if (::chmod(destination.c_str(), info.st_mode & 07777) != 0)
            return OsError::posix(errno, "Could not set the permissions of", destination);
        return setTimes(destination, info);
    }
    if (S_ISREG(info.st_mode)) {
        TRY(copyFileContents(source, destination, info));
        TRY(copyAttributes(source, destination, false));
        return setTimes(destination, info);
    }
    if (S_ISFIFO(info.st_mode)) {
        if (::mkfifo(destination.c_str(), info.st_mode & 07777) != 0)
            return OsError::posix(errno, "Could not create", destination);
        return {};
    }
    return OsError::posix(ENOTSUP, "Could not copy a special file", source);
}

OsStatus linkTree(std::string const& source, std::string const& destination)
{
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0)
        return OsError::posix(errno, "Could not link", source);
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(destination.c_str(), info.st_mode & 07777) != 0)
            return OsError::posix(errno, "Could not create the folder", destination);
        auto names = OsFileManager::defaultManager()->contentsOfDirectoryAtPath(source);
        if (!names)
            return names.error();
        for (auto const& name : *names)
            TRY(linkTree(source + "/" + name, destination + "/" + name));
        return {};
    }
    if (S_ISLNK(info.st_mode))
        return copyTree(source, destination);
    if (::link(source.c_str(), destination.c_str()) != 0)
        return OsError::posix(errno, "Could not link " + source + " to", destination);
    return {};
}

bool exists(std::string const& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Runs an operation that creates the destination, and removes what it left
// behind when it fails. The destination must not exist beforehand.
template<class F> OsStatus creatingDestination(std::string const& destination, F&& operation)
{
    if (exists(destination))
        return OsError::posix(EEXIST, "Could not create", destination);
    auto status = operation();
    if (!status) {
        std::error_code ignored;
        std::filesystem::remove_all(destination, ignored);
    }
    return status;
}

bool isInside(std::string const& path, std::string const& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

std::string randomSuffix()
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

OsResult<std::string> pathOf(OsURL const& url)
{
    if (!url.isFileURL())
        return notAFileURL(url);
    return withoutTrailingSlash(url.filePath());
}

OsURL folderURL(std::string const& path)
{
    return OsURL::fileURL(path, true);
}

} // namespace OsFileManagerDetail

char const* OsFileProtectionName(OsFileProtection protection)
{
    switch (protection) {
    case OsFileProtection::None:
        return "None";
    case OsFileProtection::Complete:
        return "Complete";
    case OsFileProtection::CompleteUnlessOpen:
        return "CompleteUnlessOpen";
    case OsFileProtection::CompleteUntilFirstUserAuthentication:
        return "CompleteUntilFirstUserAuthentication";
    }
    return "CompleteUntilFirstUserAuthentication";
}

std::shared_ptr<OsFileManager> OsFileManager::defaultManager()
{
    static auto const manager = create();
    return manager;
}

std::shared_ptr<OsFileManager> OsFileManager::create()
{
    return std::shared_ptr<OsFileManager>(new OsFileManager);
}

// MARK: Standard directories

std::vector<OsURL> OsFileManager::URLsForDirectory(OsSearchPathDirectory directory, OsSearchPathDomainMask domains) const
{
    if (!(uint32_t(domains) & uint32_t(OsSearchPathDomainMask::User)))
        return {};
    switch (directory) {
    case OsSearchPathDirectory::Library:
        return { OsFileManagerDetail::folderURL(OsDeviceFolder::libraryPath()) };
    case OsSearchPathDirectory::Documents:
        return { OsFileManagerDetail::folderURL(OsDeviceFolder::documentsPath()) };
    case OsSearchPathDirectory::Caches:
        return { OsFileManagerDetail::folderURL(OsDeviceFolder::cachesPath()) };
    case OsSearchPathDirectory::ApplicationSupport:
        return { OsFileManagerDetail::folderURL(OsDeviceFolder::applicationSupportPath()) };
    case OsSearchPathDirectory::Preferences:
        return { OsFileManagerDetail::folderURL(OsDeviceFolder::preferencesPath()) };
    case OsSearchPathDirectory::ItemReplacement:
        return {}; // needs the item it is for
    }
    return {};
}

OsResult<OsURL> OsFileManager::URLForDirectory(OsSearchPathDirectory directory, OsSearchPathDomainMask domain,
    std::optional<OsURL> const& appropriateForURL, bool create) const
{
    using namespace OsFileManagerDetail;
    if (domain != OsSearchPathDomainMask::User)
        return OsError(OsPOSIXErrorDomain, EINVAL, "Only the user domain holds directories");
    if (directory != OsSearchPathDirectory::ItemReplacement) {
        auto urls = URLsForDirectory(directory, domain);
        if (urls.empty())
            return OsError(OsPOSIXErrorDomain, ENOENT, "No such directory");
        return urls.front();
    }

    if (!appropriateForURL)
        return OsError(OsPOSIXErrorDomain, EINVAL, "An item-replacement directory needs the item it is for");
    auto target = TRY(pathOf(*appropriateForURL));
    // The volume of the item: of the item itself, or of the folder it will be in.
    struct stat targetInfo {};
    std::string probe = target;
    if (::stat(probe.c_str(), &targetInfo) != 0) {
        probe = OsPathParent(target);
        if (::stat(probe.c_str(), &targetInfo) != 0)
            return OsError::posix(errno, "Could not find the volume of", target);
    }
    // Our own temporary folder when it is on that volume, so nothing is left
    // beside the user's files; otherwise a hidden folder beside the item, the
    // only place sure to be on the same volume (a rename must not cross
    // volumes to stay atomic).
    std::string base;
    auto temporary = OsDeviceFolder::temporaryPath();
    struct stat temporaryInfo {};
    if (::stat(temporary.c_str(), &temporaryInfo) == 0 && temporaryInfo.st_dev == targetInfo.st_dev)
        base = temporary + "/TemporaryItems";
    else
        base = OsPathParent(target) + "/.TemporaryItems";
    TRY(OsDeviceFolder::ensureFolder(base));
    std::string folder = base + "/Folira-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return OsError::posix(errno, "Could not create an item-replacement directory in", base);
    (void)create; // an item-replacement directory is always created
    return folderURL(folder);
}

std::string OsFileManager::temporaryDirectory() const
{
    return OsDeviceFolder::temporaryPath();
}

std::string OsFileManager::homeDirectory() const
{
    return OsDeviceFolder::rootPath();
}

std::optional<OsURL> OsFileManager::containerURLForSecurityApplicationGroupIdentifier(std::string const& groupIdentifier) const
{
    auto path = OsDeviceFolder::applicationGroupContainerPath(groupIdentifier);
    if (!path)
        return std::nullopt;
    return OsFileManagerDetail::folderURL(*path);
}

std::optional<OsURL> OsFileManager::URLForUbiquityContainerIdentifier(std::string const& containerIdentifier) const
{
    auto path = OsDeviceFolder::cloudDocumentsContainerPath(containerIdentifier);
    if (!path)
        return std::nullopt;
    return OsFileManagerDetail::folderURL(*path);
}

bool OsFileManager::isUbiquitousItemAtURL(OsURL const& url) const
{
    auto path = OsFileManagerDetail::pathOf(url);
    if (!path)
        return false;
    auto root = OsDeviceFolder::cloudDocumentsRootPath();
    auto item = OsFileManagerDetail::lexicallyAbsolute(*path);
    return item != root && OsFileManagerDetail::isInside(item, root);
}

// MARK: Existence

bool OsFileManager::fileExistsAtPath(std::string const& path) const
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool OsFileManager::fileExistsAtPath(std::string const& path, bool& isDirectory) const
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        isDirectory = false;
        return false;
    }
    isDirectory = S_ISDIR(info.st_mode);
    return true;
}

bool OsFileManager::isReadableFileAtPath(std::string const& path) const
{
    return ::access(path.c_str(), R_OK) == 0;
}

bool OsFileManager::isWritableFileAtPath(std::string const& path) const
{
    return ::access(path.c_str(), W_OK) == 0;
}

bool OsFileManager::isDeletableFileAtPath(std::string const& path) const
{
    auto item = OsFileManagerDetail::withoutTrailingSlash(path);
    return OsFileManagerDetail::exists(item) && ::access(OsPathParent(item).c_str(), W_OK | X_OK) == 0;
}

// MARK: Creating

OsStatus OsFileManager::createDirectoryAtPath(std::string const& path, bool withIntermediateDirectories,
    OsFileAttributes const* attributes) const
{
    auto folder = OsFileManagerDetail::withoutTrailingSlash(path);
    if (folder.empty())
        return OsError::posix(EINVAL, "Could not create the folder", path);
    if (withIntermediateDirectories) {
        TRY(OsDeviceFolder::ensureFolder(folder));
    } else if (::mkdir(folder.c_str(), 0755) != 0) {
        return OsError::posix(errno, "Could not create the folder", folder);
    }
    if (attributes)
        TRY(setAttributes(*attributes, folder));
    return {};
}

OsStatus OsFileManager::createDirectoryAtURL(OsURL const& url, bool withIntermediateDirectories, OsFileAttributes const* attributes) const
{
    return createDirectoryAtPath(TRY(OsFileManagerDetail::pathOf(url)), withIntermediateDirectories, attributes);
}

OsStatus OsFileManager::createFileAtPath(std::string const& path, OsData const& contents, OsFileAttributes const* attributes) const
{
    mode_t mode = attributes && attributes->posixPermissions ? mode_t(*attributes->posixPermissions) : 0644;
    TRY(OsAtomicWriteFile(path, contents, mode));
    if (attributes) {
        OsFileAttributes rest = *attributes;
        rest.posixPermissions.reset();
        TRY(setAttributes(rest, path));
    }
    return {};
}

OsResult<OsData> OsFileManager::contentsAtPath(std::string const& path) const
{
    return OsReadFile(path);
}

// MARK: Copying, moving, removing, linking

OsStatus OsFileManager::copyItemAtPath(std::string const& source, std::string const& destination) const
{
    using namespace OsFileManagerDetail;
    auto from = lexicallyAbsolute(source);
    auto to = lexicallyAbsolute(destination);
    if (!exists(from))
        return OsError::posix(ENOENT, "Could not copy", source);
    if (isInside(to, from))
        return OsError::posix(EINVAL, "Could not copy " + source + " into itself at", destination);
    return creatingDestination(to, [&] { return copyTree(from, to); });
}

OsStatus OsFileManager::copyItemAtURL(OsURL const& source, OsURL const& destination) const
{
    return copyItemAtPath(TRY(OsFileManagerDetail::pathOf(source)), TRY(OsFileManagerDetail::pathOf(destination)));
}

OsStatus OsFileManager::moveItemAtPath(std::string const& source, std::string const& destination) const
{
    using namespace OsFileManagerDetail;
    auto from = withoutTrailingSlash(source);
    auto to = withoutTrailingSlash(destination);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // No RENAME_NOREPLACE on this file system (or moving into itself,
        // which the plain rename reports as well).
        if (exists(to))
            return OsError::posix(EEXIST, "Could not move " + source + " to", destination);
        if (::rename(from.c_str(), to.c_str()) == 0)
            return {};
        error = errno;
    }
    if (error != EXDEV)
        return OsError::posix(error, "Could not move " + source + " to", destination);
    // Another volume: copy, and remove the source only once the copy is whole.
    TRY(copyItemAtPath(from, to));
    return removeItemAtPath(from);
}

OsStatus OsFileManager::moveItemAtURL(OsURL const& source, OsURL const& destination) const
{
    return moveItemAtPath(TRY(OsFileManagerDetail::pathOf(source)), TRY(OsFileManagerDetail::pathOf(destination)));
}

OsStatus OsFileManager::removeItemAtPath(std::string const& path) const
{
    auto item = OsFileManagerDetail::withoutTrailingSlash(path);
    if (!OsFileManagerDetail::exists(item))
        return OsError::posix(ENOENT, "Could not remove", path);
    std::error_code error;
    std::filesystem::remove_all(item, error);
    if (error)
        return OsError::posix(error.value(), "Could not remove", path);
    return {};
}

OsStatus OsFileManager::removeItemAtURL(OsURL const& url) const
{
    return removeItemAtPath(TRY(OsFileManagerDetail::pathOf(url)));
}

OsStatus OsFileManager::linkItemAtPath(std::string const& source, std::string const& destination) const
{
    using namespace OsFileManagerDetail;
    auto from = lexicallyAbsolute(source);
    auto to = lexicallyAbsolute(destination);
    if (!exists(from))
        return OsError::posix(ENOENT, "Could not link", source);
    if (isInside(to, from))
        return OsError::posix(EINVAL, "Could not link " + source + " into itself at", destination);
    return creatingDestination(to, [&] { return linkTree(from, to); });
}

OsStatus OsFileManager::linkItemAtURL(OsURL const& source, OsURL const& destination) const
{
    return linkItemAtPath(TRY(OsFileManagerDetail::pathOf(source)), TRY(OsFileManagerDetail::pathOf(destination)));
}

OsStatus OsFileManager::createSymbolicLinkAtPath(std::string const& path, std::string const& destination) const
{
    if (::symlink(destination.c_str(), path.c_str()) != 0)
        return OsError::posix(errno, "Could not create the link", path);
    return {};
}

// MARK: Listing

OsResult<std::vector<std::string>> OsFileManager::contentsOfDirectoryAtPath(std::string const& path) const
{
    // An unreadable folder must be an error here, not an empty answer.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return OsError::posix(errno, "Could not read the folder", path);
    if (!S_ISDIR(info.st_mode))
        return OsError::posix(ENOTDIR, "Could not read the folder", path);
    auto root = OsFileManagerDetail::withoutTrailingSlash(path);
    std::optional<OsError> failure;
    auto enumerator = OsDirectoryEnumerator::create(path, OsDirectoryEnumerationOptions::SkipsSubdirectoryDescendants,
        [&](std::string const& where, OsError const& error) {
            // Items that vanish while we list are simply not listed.
            if (where != root && error.code() == ENOENT)
                return true;
            failure = error;
            return false;
        });
    std::vector<std::string> names;
    while (auto name = enumerator->nextObject())
        names.push_back(std::move(*name));
    if (failure)
        return *failure;
    return names;
}

OsResult<std::vector<OsURL>> OsFileManager::contentsOfDirectoryAtURL(OsURL const& url, OsDirectoryEnumerationOptions options) const
{
    auto folder = TRY(OsFileManagerDetail::pathOf(url));
    auto names = TRY(contentsOfDirectoryAtPath(folder));
    std::vector<OsURL> urls;
    for (auto const& name : names) {
        if ((options & OsDirectoryEnumerationOptions::SkipsHiddenFiles) && name.front() == '.')
            continue;
        auto path = (folder == "/" ? "" : folder) + "/" + name;
        struct stat info {};
        bool isFolder = ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        urls.push_back(OsURL::fileURL(path, isFolder));
    }
    return urls;
}

OsResult<std::vector<std::string>> OsFileManager::subpathsOfDirectoryAtPath(std::string const& path) const
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return OsError::posix(errno, "Could not read the folder", path);
    if (!S_ISDIR(info.st_mode))
        return OsError::posix(ENOTDIR, "Could not read the folder", path);
    std::optional<OsError> failure;
    auto enumerator = OsDirectoryEnumerator::create(path, OsDirectoryEnumerationOptions::None,
        [&](std::string const&, OsError const& error) {
            if (error.code() == ENOENT)
                return true;
            failure = error;
            return false;
        });
    std::vector<std::string> paths;
    while (auto subpath = enumerator->nextObject())
        paths.push_back(std::move(*subpath));
    if (failure)
        return *failure;
    return paths;
}

std::shared_ptr<OsDirectoryEnumerator> OsFileManager::enumeratorAtPath(std::string const& path) const
{
    return OsDirectoryEnumerator::create(path, OsDirectoryEnumerationOptions::None);
}

std::shared_ptr<OsDirectoryEnumerator> OsFileManager::enumeratorAtURL(OsURL const& url, OsDirectoryEnumerationOptions options,
    std::function<bool(OsURL const&, OsError const&)> errorHandler) const
{
    std::function<bool(std::string const&, OsError const&)> handler;
    if (errorHandler) {
        handler = [errorHandler = std::move(errorHandler)](std::string const& path, OsError const& error) {
            return errorHandler(OsURL::fileURL(path), error);
        };
    }
    return OsDirectoryEnumerator::create(url.isFileURL() ? url.filePath() : std::string(), options, std::move(handler));
}

// MARK: Attributes

OsResult<OsFileAttributes> OsFileManager::attributesOfItemAtPath(std::string const& path) const
{
    using namespace OsFileManagerDetail;
    auto item = withoutTrailingSlash(path);
    struct stat info {};
    if (::lstat(item.c_str(), &info) != 0)
        return OsError::posix(errno, "Could not read the attributes of", path);
    OsFileAttributes attributes;
    if (S_ISREG(info.st_mode))
        attributes.type = OsFileType::Regular;
    else if (S_ISDIR(info.st_mode))
        attributes.type = OsFileType::Directory;
    else if (S_ISLNK(info.st_mode))
        attributes.type = OsFileType::SymbolicLink;
    else if (S_ISSOCK(info.st_mode))
        attributes.type = OsFileType::Socket;
    else if (S_ISCHR(info.st_mode))
        attributes.type = OsFileType::CharacterSpecial;
    else if (S_ISBLK(info.st_mode))
        attributes.type = OsFileType::BlockSpecial;
    else if (S_ISFIFO(info.st_mode))
        attributes.type = OsFileType::Fifo;
    attributes.size = uint64_t(info.st_size);
    attributes.systemNumber = uint64_t(info.st_dev);
    attributes.systemFileNumber = uint64_t(info.st_ino);
    attributes.referenceCount = uint64_t(info.st_nlink);
    attributes.ownerAccountID = info.st_uid;
    attributes.groupOwnerAccountID = info.st_gid;
    attributes.posixPermissions = uint32_t(info.st_mode & 07777);
    attributes.modificationDate = dateOf(info.st_mtim);
    attributes.creationDate = creationDateOf(item);
    if (attributes.type == OsFileType::Regular || attributes.type == OsFileType::Directory) {
        auto protection = protectionOf(item);
        if (protection)
            attributes.protection = *protection;
    }
    return attributes;
}

OsStatus OsFileManager::setAttributes(OsFileAttributes const& attributes, std::string const& path) const
{
    using namespace OsFileManagerDetail;
    auto item = withoutTrailingSlash(path);
    if (!exists(item))
        return OsError::posix(ENOENT, "Could not set the attributes of", path);
    if (attributes.posixPermissions && ::chmod(item.c_str(), mode_t(*attributes.posixPermissions & 07777)) != 0)
        return OsError::posix(errno, "Could not set the permissions of", path);
    if (attributes.creationDate)
        TRY(recordCreationDate(item, *attributes.creationDate));
    if (attributes.protection)
        TRY(setProtection(*attributes.protection, item));
    // Last, since changing the others must not move it.
    if (attributes.modificationDate) {
        struct timespec times[2] = { { 0, UTIME_OMIT }, timespecOf(*attributes.modificationDate) };
        if (::utimensat(AT_FDCWD, item.c_str(), times, 0) != 0)
            return OsError::posix(errno, "Could not set the modification date of", path);
    }
    return {};
}

// MARK: Extended attributes

OsResult<OsData> OsFileManager::extendedAttribute(std::string const& name, std::string const& path) const
{
    if (name.empty())
        return OsError::posix(EINVAL, "An extended attribute needs a name; path", path);
    return OsFileManagerDetail::getAttribute(path, name);
}

OsStatus OsFileManager::setExtendedAttribute(std::string const& name, OsData const& value, std::string const& path) const
{
    if (name.empty())
        return OsError::posix(EINVAL, "An extended attribute needs a name; path", path);
    return OsFileManagerDetail::setAttribute(path, name, value);
}

OsStatus OsFileManager::removeExtendedAttribute(std::string const& name, std::string const& path) const
{
    if (name.empty())
        return OsError::posix(EINVAL, "An extended attribute needs a name; path", path);
    return OsFileManagerDetail::removeAttribute(path, name);
}

OsResult<std::vector<std::string>> OsFileManager::extendedAttributeNames(std::string const& path) const
{
    auto names = TRY(OsFileManagerDetail::attributeNames(path));
    std::erase_if(names, OsFileManagerDetail::isPrivateAttribute);
    std::sort(names.begin(), names.end());
    return names;
}

OsResult<bool> OsFileManager::isExcludedFromBackup(std::string const& path) const
{
    auto value = OsFileManagerDetail::getAttribute(path, OsFileManagerDetail::excludedFromBackupAttribute);
    if (value)
        return value->size() == 1 && (*value)[0] == '1';
    auto const& error = value.error();
    if (error.domain() == OsPOSIXErrorDomain && (error.code() == ENODATA || OsFileManagerDetail::isUnsupported(error)))
        return false;
    return error;
}

OsStatus OsFileManager::setExcludedFromBackup(bool excluded, std::string const& path) const
{
    if (!excluded) {
        if (!OsFileManagerDetail::exists(path))
            return OsError::posix(ENOENT, "Could not include in backups", path);
        return OsFileManagerDetail::removeAttribute(path, OsFileManagerDetail::excludedFromBackupAttribute);
    }
    return OsFileManagerDetail::setAttribute(path, OsFileManagerDetail::excludedFromBackupAttribute, OsData { '1' });
}

OsResult<OsFileProtection> OsFileManager::protectionOfItemAtPath(std::string const& path) const
{
    return OsFileManagerDetail::protectionOf(path);
}

OsStatus OsFileManager::setProtection(OsFileProtection protection, std::string const& path) const
{
    std::string name = OsFileProtectionName(protection);
    return OsFileManagerDetail::setAttribute(path, OsFileManagerDetail::protectionAttribute, OsData(name.begin(), name.end()));
}

// MARK: Names and replacement

std::string OsFileManager::nonCollidingNameForFileName(std::string const& fileName, std::string const& inDestPath) const
{
    using namespace OsFileManagerDetail;
    std::string name = fileName;
    for (auto& c : name) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    if (name.empty() || name == "." || name == "..")
        name = "Untitled";
    auto folder = withoutTrailingSlash(inDestPath);
    auto taken = [&](std::string const& candidate) { return exists(folder + "/" + candidate); };
    if (!taken(name))
        return name;

    // "Book.epub" -> stem "Book", extension ".epub"; ".profile" has no extension.
    auto dot = name.find_last_of('.');
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    // "Book 2" continues its own count instead of becoming "Book 2 2".
    uint64_t number = 2;
    auto space = stem.find_last_of(' ');
    if (space != std::string::npos && space > 0 && space + 1 < stem.size()
        && stem.find_first_not_of("0123456789", space + 1) == std::string::npos && stem.size() - space - 1 < 10) {
        number = std::strtoull(stem.c_str() + space + 1, nullptr, 10) + 1;
        stem.resize(space);
    }
    for (int attempt = 0; attempt < 10000; ++attempt, ++number) {
        auto candidate = stem + " " + std::to_string(number) + extension;
        if (!taken(candidate))
            return candidate;
    }
    return stem + " " + randomSuffix() + extension;
}

OsResult<std::string> OsFileManager::replaceItemAtPath(std::string const& originalPath, std::string const& newItemPath,
    std::optional<std::string> const& backupItemName, OsFileManagerItemReplacementOptions options) const
{
    using namespace OsFileManagerDetail;
    auto original = lexicallyAbsolute(originalPath);
    auto replacement = lexicallyAbsolute(newItemPath);
    if (!exists(replacement))
        return OsError::posix(ENOENT, "Could not replace " + originalPath + " by", newItemPath);
    if (original == replacement)
        return OsError::posix(EINVAL, "Could not replace an item by itself", originalPath);
    std::optional<std::string> backup;
    if (backupItemName) {
        if (!OsDeviceFolder::isSafePathComponent(*backupItemName))
            return OsError::posix(EINVAL, "Not a file name for a backup: " + *backupItemName + "; item", originalPath);
        backup = OsPathParent(original) + "/" + *backupItemName;
    }

    if (!exists(original)) {
        TRY(moveItemAtPath(replacement, original));
        return original;
    }

    if (!(options & OsFileManagerItemReplacementOptions::UsingNewMetadataOnly)) {
        struct stat info {};
        if (::lstat(original.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
            ::chmod(replacement.c_str(), info.st_mode & 07777);
            // The document keeps its identity: creation date, protection,
            // backup exclusion and the rest of its attributes.
            if (auto created = creationDateOf(original))
                TRY(recordCreationDate(replacement, *created));
            TRY(copyAttributes(original, replacement, false));
        }
    }

    // The new item has to be on the original's volume for the swap; bring a
    // copy over when it is not.
    std::string swapIn = replacement;
    bool swapInIsCopy = false;
    struct stat originalInfo {}, replacementInfo {};
    ::lstat(OsPathParent(original).c_str(), &originalInfo);
    ::lstat(replacement.c_str(), &replacementInfo);
    if (originalInfo.st_dev != replacementInfo.st_dev) {
        swapIn = OsPathParent(original) + "/." + OsPathLastComponent(original) + ".replacement-" + randomSuffix();
        TRY(copyItemAtPath(replacement, swapIn));
        swapInIsCopy = true;
    }

    bool keepBackup = backup && (options & OsFileManagerItemReplacementOptions::WithoutDeletingBackupItem);
    // After the swap the original item is at oldItemNowAt: keep it as the
    // backup, or let it go.
    auto finish = [&](std::string const& oldItemNowAt) -> OsResult<std::string> {
        if (swapInIsCopy)
            (void)removeItemAtPath(replacement);
        if (!keepBackup) {
            (void)removeItemAtPath(oldItemNowAt);
        } else if (oldItemNowAt != *backup) {
            if (exists(*backup))
                (void)removeItemAtPath(*backup);
            // Should the rename fail, the original stays where it is: it is
            // never thrown away when a backup was asked for.
            (void)::rename(oldItemNowAt.c_str(), backup->c_str());
        }
        return original;
    };

    // One atomic step: the two names trade places.
    if (::renameat2(AT_FDCWD, swapIn.c_str(), AT_FDCWD, original.c_str(), RENAME_EXCHANGE) == 0)
        return finish(swapIn);
    int error = errno;
    if (error != EINVAL && error != ENOSYS) {
        if (swapInIsCopy)
            (void)removeItemAtPath(swapIn);
        return OsError::posix(error, "Could not replace " + originalPath + " by", newItemPath);
    }

    // No exchange on this file system. A file is still replaced atomically
    // by rename; a folder cannot be, so the original steps aside first.
    struct stat info {};
    ::lstat(original.c_str(), &info);
    if (!S_ISDIR(info.st_mode)) {
        if (keepBackup) {
            if (exists(*backup))
                (void)removeItemAtPath(*backup);
            (void)::link(original.c_str(), backup->c_str());
        }
        if (::rename(swapIn.c_str(), original.c_str()) != 0) {
            error = errno;
            if (swapInIsCopy)
                (void)removeItemAtPath(swapIn);
            return OsError::posix(error, "Could not replace " + originalPath + " by", newItemPath);
        }
        if (swapInIsCopy)
            (void)removeItemAtPath(replacement);
        return original;
    }
    std::string aside = backup ? *backup : OsPathParent(original) + "/." + OsPathLastComponent(original) + ".old-" + randomSuffix();
    if (backup && exists(*backup))
        (void)removeItemAtPath(*backup);
    if (::rename(original.c_str(), aside.c_str()) != 0) {
        error = errno;
        if (swapInIsCopy)
            (void)removeItemAtPath(swapIn);
        return OsError::posix(error, "Could not replace " + originalPath + " by", newItemPath);
    }
    if (::rename(swapIn.c_str(), original.c_str()) != 0) {
        error = errno;
        ::rename(aside.c_str(), original.c_str()); // put the original back
        if (swapInIsCopy)
            (void)removeItemAtPath(swapIn);
        return OsError::posix(error, "Could not replace " + originalPath + " by", newItemPath);
    }
    return finish(aside);
}

OsResult<OsURL> OsFileManager::replaceItemAtURL(OsURL const& originalItemURL, OsURL const& newItemURL,
    std::optional<std::string> const& backupItemName, OsFileManagerItemReplacementOptions options) const
{
    auto original = TRY(OsFileManagerDetail::pathOf(originalItemURL));
    auto replacement = TRY(OsFileManagerDetail::pathOf(newItemURL));
    auto result = TRY(replaceItemAtPath(original, replacement, backupItemName, options));
    struct stat info {};
    bool isFolder = ::stat(result.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return OsURL::fileURL(result, isFolder);
}
