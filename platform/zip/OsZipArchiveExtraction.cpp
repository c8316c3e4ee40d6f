// Extraction of a whole archive into a folder (OsZipArchive::extractToDirectory).

#include "OsZipArchive.h"

#include "OsZipMemberReaderPrivate.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace OsZipArchiveExtractionDetail {

using Components = std::vector<std::string>;

constexpr uint64_t maximumLinkTargetLength = 4096;
constexpr int maximumLinkHops = 40;

std::string join(Components const& components, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count && i < components.size(); ++i) {
        if (i)
            out += '/';
        out += components[i];
    }
    return out;
}

std::string join(Components const& components)
{
    return join(components, components.size());
}

Components split(std::string_view path)
{
    Components out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        out.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The member's path below the destination, or UnsafePath for names that
// could lead anywhere else: absolute paths, drive letters, ".." steps,
// backslash separators (which other systems treat as "/"), NUL bytes.
OsResult<Components> safeComponents(std::string const& name)
{
    auto refuse = [&](std::string const& why) { return OsZipMakeError(OsZipError::UnsafePath, why, name); };
    if (name.find('\0') != std::string::npos)
        return refuse("a member name holds a NUL byte");
    if (name.find('\\') != std::string::npos)
        return refuse("a member name holds a backslash");
    if (!name.empty() && name[0] == '/')
        return refuse("a member name is an absolute path");
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return refuse("a member name starts with a drive letter");
    Components components;
    for (auto& part : split(name)) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return refuse("a member name steps out with \"..\"");
        components.push_back(std::move(part));
    }
    return components;
}

// Follows a link's target through the links of the archive itself, as the
// file system will once they exist, and answers whether it stays inside.
bool linkStaysInside(Components const& linkPath, std::string const& target,
    std::unordered_map<std::string, std::string> const& links)
{
    if (target.empty() || target[0] == '/')
        return false;
    Components stack(linkPath.begin(), linkPath.end() - 1);
    auto parts = split(target);
    std::deque<std::string> pending(parts.begin(), parts.end());
    int hops = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.front());
        pending.pop_front();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (stack.empty())
                return false;
            stack.pop_back();
            continue;
        }
        stack.push_back(std::move(part));
        auto link = links.find(join(stack));
        if (link == links.end())
            continue;
        if (++hops > maximumLinkHops || link->second.empty() || link->second[0] == '/')
            return false;
        stack.pop_back();
        auto next = split(link->second);
        pending.insert(pending.begin(), next.begin(), next.end());
    }
    return true;
}

OsError ioError(std::string const& what, std::string const& path, int error)
{
    return OsZipMakeError(OsZipError::IOError, "cannot extract the archive").withUnderlyingError(OsError::posix(error, what, path));
}

// Flushes one folder's entries (relative to the root descriptor) to disk.
OsStatus syncFolder(int root, char const* relative)
{
    int fd = ::openat(root, relative, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return ioError("open folder", relative, errno);
    int result = ::fsync(fd);
    int error = errno;
    ::close(fd);
    // Some file systems cannot flush a folder; their entries are as durable as they get.
    if (result != 0 && error != EINVAL && error != ENOTSUP)
        return ioError("flush folder", relative, error);
    return {};
}

// Creates the folders of a relative path below the root descriptor.
OsStatus makeFolders(int root, Components const& components, size_t count, std::set<std::string>& made)
{
    for (size_t i = 1; i <= count; ++i) {
        std::string path = join(components, i);
        if (made.count(path))
            continue;
        if (::mkdirat(root, path.c_str(), 0755) != 0) {
            int error = errno;
            struct stat info;
            if (error != EEXIST || ::fstatat(root, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode))
                return ioError("create folder", path, error == EEXIST ? ENOTDIR : error);
        }
        made.insert(path);
    }
    return {};
}

struct PlannedFile {
    OsZipEntry const* entry;
    Components path;
};

struct PlannedLink {
    OsZipEntry const* entry;
    Components path;
    std::string target;
};

struct Plan {
    std::vector<Components> folders;
    std::vector<PlannedFile> files;
    std::vector<PlannedLink> links;
    uint64_t totalSize { 0 };
};

// Removes a folder tree on every exit but success.
class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string path) : m_path(std::move(path)) { }
    ~TemporaryFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_kept) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    std::string const& path() const { return m_path; }
    int fd() const { return m_fd; }
    void setFd(int fd) { m_fd = fd; }
    void keep() { m_kept = true; }

private:
    std::string m_path;
    int m_fd { -1 };
    bool m_kept { false };
};

} // namespace OsZipArchiveExtractionDetail

OsStatus OsZipArchive::checkExtractionLimits(ExtractOptions const& options) const
{
    uint64_t totalSize = 0;
    for (auto const& entry : m_entries) {
        if (entry.isDirectory())
            continue;
        if (entry.uncompressedSize > UINT64_MAX - totalSize)
            return OsZipMakeError(OsZipError::TooLarge, "the archive declares more than can be stored", entry.name);
        totalSize += entry.uncompressedSize;
    }
    if (totalSize > options.maximumTotalSize)
        return OsZipMakeError(OsZipError::TooLarge, "the archive inflates to " + std::to_string(totalSize)
                + " bytes, more than the limit of " + std::to_string(options.maximumTotalSize));
    if (totalSize > options.ratioExemptSize && double(totalSize) > options.maximumCompressionRatio * double(m_fileSize))
        return OsZipMakeError(OsZipError::TooLarge, "the archive inflates to " + std::to_string(totalSize)
                + " bytes from " + std::to_string(m_fileSize) + ", more than its compression ratio allows");
    return {};
}

OsStatus OsZipArchive::extractToDirectory(std::string const& destinationPath, ExtractOptions const& options) const
{
    namespace Detail = OsZipArchiveExtractionDetail;
    namespace fs = std::filesystem;

    std::string destination = destinationPath;
    while (destination.size() > 1 && destination.back() == '/')
        destination.pop_back();
    if (destination.empty())
        return OsError(OsPlatformError::InvalidArgument, "no destination folder given");

    // Everything is checked before anything is read or written.
    TRY(checkExtractionLimits(options));
    Detail::Plan plan;
    std::unordered_map<std::string, std::string> linkTargets;
    for (auto const& entry : m_entries) {
        auto components = TRY(Detail::safeComponents(entry.name));
        if (components.empty())
            continue;
        if (entry.isSymbolicLink()) {
            if (entry.uncompressedSize > Detail::maximumLinkTargetLength)
                return OsZipMakeError(OsZipError::UnsafePath, "a link's target is too long", entry.name);
            auto target = TRY(dataForEntry(entry));
            std::string text(target.begin(), target.end());
            if (text.find('\0') != std::string::npos)
                return OsZipMakeError(OsZipError::UnsafePath, "a link's target holds a NUL byte", entry.name);
            linkTargets[Detail::join(components)] = text;
            plan.links.push_back({ &entry, std::move(components), std::move(text) });
            plan.totalSize += entry.uncompressedSize;
        } else if (entry.isDirectory()) {
            plan.folders.push_back(std::move(components));
        } else {
            if (entry.isEncrypted())
                return OsZipMakeError(OsZipError::UnsupportedMethod, "encrypted members are not supported", entry.name);
            if (entry.method != OsZipEntry::methodStored && entry.method != OsZipEntry::methodDeflated)
                return OsZipMakeError(OsZipError::UnsupportedMethod, "compression method " + std::to_string(entry.method) + " is not supported", entry.name);
            if (entry.uncompressedSize > UINT64_MAX - plan.totalSize)
                return OsZipMakeError(OsZipError::TooLarge, "the archive declares more than can be stored", entry.name);
            plan.totalSize += entry.uncompressedSize;
            plan.files.push_back({ &entry, std::move(components) });
        }
    }
    // A path may not pass through a link of the archive, nor share a link's name.
    auto throughLink = [&](Detail::Components const& path, bool isLink) -> bool {
        for (size_t i = 1; i <= path.size(); ++i) {
            if (i == path.size() && isLink)
                break;
            if (linkTargets.count(Detail::join(path, i)))
                return true;
        }
        return false;
    };
    for (auto const& file : plan.files) {
        if (throughLink(file.path, false))
            return OsZipMakeError(OsZipError::UnsafePath, "a member lies behind a link of the archive", file.entry->name);
    }
    for (auto const& folder : plan.folders) {
        if (throughLink(folder, false))
            return OsZipMakeError(OsZipError::UnsafePath, "a folder lies behind a link of the archive", Detail::join(folder));
    }
    for (auto const& link : plan.links) {
        if (throughLink(link.path, true))
            return OsZipMakeError(OsZipError::UnsafePath, "a link lies behind another link of the archive", link.entry->name);
        if (!Detail::linkStaysInside(link.path, link.target, linkTargets))
            return OsZipMakeError(OsZipError::UnsafePath, "a link points outside the destination", link.entry->name);
    }


    fs::path target(destination);
    fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code fsError;
    fs::create_directories(parent, fsError);
    if (fsError)
        return Detail::ioError("create folder", parent.string(), fsError.value());
    struct statvfs space;
    if (::statvfs(parent.c_str(), &space) == 0 && double(space.f_bavail) * double(space.f_frsize) < double(plan.totalSize))
        return OsZipMakeError(OsZipError::TooLarge, "there is not enough free space for the archive's "
                + std::to_string(plan.totalSize) + " bytes");

    // The destination may be missing or an empty folder; anything else only
    // when replacing was asked for.
    bool destinationExists = false;
    struct stat destinationInfo;
    if (::lstat(destination.c_str(), &destinationInfo) == 0) {
        destinationExists = true;
        bool emptyFolder = S_ISDIR(destinationInfo.st_mode) && fs::is_empty(target, fsError) && !fsError;
        if (emptyFolder)
            destinationExists = false;
        else if (!options.replaceExisting)
            return Detail::ioError("extract into", destination, EEXIST);
    } else if (errno != ENOENT) {
        return Detail::ioError("extract into", destination, errno);
    }

    // The process id in the name tells a killed extraction's leftovers from
    // a running one.
    std::string pattern = (parent / ("." + target.filename().string() + ".partial-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return Detail::ioError("create folder", pattern, errno);
    Detail::TemporaryFolder temporary(pattern);
    int root = ::open(temporary.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return Detail::ioError("open folder", temporary.path(), errno);
    temporary.setFd(root);

    std::set<std::string> madeFolders;
    for (auto const& folder : plan.folders)
        TRY(Detail::makeFolders(root, folder, folder.size(), madeFolders));

    uint64_t written = 0;
    uint64_t lastReported = 0;
    auto report = [&](bool force) {
        if (!options.progress || plan.totalSize == 0)
            return true;
        if (!force && written - lastReported < (4u << 20))
            return true;
        lastReported = written;
        return options.progress(double(written) / double(plan.totalSize));
    };
    auto cancelled = [] { return OsZipMakeError(OsZipError::Cancelled, "extracting the archive was cancelled"); };

    for (auto const& file : plan.files) {
        TRY(Detail::makeFolders(root, file.path, file.path.size() - 1, madeFolders));
        std::string relative = Detail::join(file.path);
        int fd = ::openat(root, relative.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return Detail::ioError("create file", relative, errno);
        std::optional<OsError> writeError;
        bool stopped = false;
        auto status = readEntry(*file.entry, [&](uint8_t const* bytes, size_t length) {
            while (length > 0) {
                ssize_t n = ::write(fd, bytes, length);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    writeError = Detail::ioError("write file", relative, errno);
                    return false;
                }
                bytes += n;
                length -= size_t(n);
                written += uint64_t(n);
            }
            if (!report(false)) {
                stopped = true;
                return false;
            }
            return true;
        });
        if (status) {
            double seconds = file.entry->modificationDate.timeIntervalSince1970();
            struct timespec times[2];
            times[0].tv_sec = time_t(seconds);
            times[0].tv_nsec = 0;
            times[1] = times[0];
            ::futimens(fd, times);
        }
        ::close(fd);
        if (writeError)
            return *writeError;
        if (stopped)
            return cancelled();
        if (!status)
            return status.error();
        if (!report(true))
            return cancelled();
    }

    // Links last, so that no member was ever written through one.
    for (auto const& link : plan.links) {
        TRY(Detail::makeFolders(root, link.path, link.path.size() - 1, madeFolders));
        std::string relative = Detail::join(link.path);
        ::unlinkat(root, relative.c_str(), 0);
        if (::symlinkat(link.target.c_str(), root, relative.c_str()) != 0)
            return Detail::ioError("create link", relative, errno);
        written += link.entry->uncompressedSize;
    }

    ::fchmod(root, 0755);
    if (options.synchronize) {
        // Only the book's own files and folders: flushing the whole file
        // system would wait for every other program's writes too. Flushed
        // after all are written, so that the file system can write them
        // out together rather than one commit per file.
        for (auto const& file : plan.files) {
            std::string relative = Detail::join(file.path);
            int fd = ::openat(root, relative.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return Detail::ioError("open file", relative, errno);
            int result = ::fdatasync(fd);
            int error = errno;
            ::close(fd);
            if (result != 0)
                return Detail::ioError("flush file", relative, error);
        }
        // The folders' entries, deepest first, then the top folder's.
        std::vector<std::string> folders(madeFolders.begin(), madeFolders.end());
        std::sort(folders.begin(), folders.end(), [](auto const& a, auto const& b) { return a.size() > b.size(); });
        for (auto const& folder : folders)
            TRY(Detail::syncFolder(root, folder.c_str()));
        TRY(Detail::syncFolder(root, "."));
    }

    if (!destinationExists) {
        if (::rename(temporary.path().c_str(), destination.c_str()) != 0)
            return Detail::ioError("move into place", destination, errno);
    } else {
        // Swap the new folder in at once, then drop what it replaced (now
        // at the temporary path, which the guard removes).
        if (::renameat2(AT_FDCWD, temporary.path().c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0) {
            if (errno != EINVAL && errno != ENOSYS)
                return Detail::ioError("move into place", destination, errno);
            std::string old = temporary.path() + ".old";
            if (::rename(destination.c_str(), old.c_str()) != 0)
                return Detail::ioError("move aside", destination, errno);
            if (::rename(temporary.path().c_str(), destination.c_str()) != 0) {
                int error = errno;
                ::rename(old.c_str(), destination.c_str());
                return Detail::ioError("move into place", destination, error);
            }
            fs::remove_all(old, fsError);
            temporary.keep();
        }
    }
    if (!destinationExists)
        temporary.keep();
    if (options.synchronize) {
        int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parentFd >= 0) {
            ::fsync(parentFd);
            ::close(parentFd);
        }
    }
    if (options.progress)
        options.progress(1.0);
    return {};
}
