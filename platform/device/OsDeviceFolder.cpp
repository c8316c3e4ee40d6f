#include "OsDeviceFolder.h"

#include "OsLog.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace OsDeviceFolderDetail {

OsLog const& log()
{
    static OsLog const handle("com.kestrane.Folira", "DeviceFolder");
    return handle;
}

// Removes "." and ".." steps and repeated slashes without touching the disk.
std::string normalized(std::string const& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        auto part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string result;
    for (auto const& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string absolute(std::string const& path)
{
    if (!path.empty() && path.front() == '/')
        return normalized(path);
    char buffer[PATH_MAX];
    std::string cwd = ::getcwd(buffer, sizeof(buffer)) ? buffer : "/";
    return normalized(cwd + "/" + path);
}

std::string homeFolder()
{
    if (auto home = ::getenv("HOME"); home && *home)
        return home;
    if (auto entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

std::string subfolder(std::string const& relative)
{
    auto path = OsDeviceFolder::rootPath() + "/" + relative;
    if (auto status = OsDeviceFolder::ensureFolder(path); !status)
        log().error("Could not create the folder {}: {}", path, status.error().description());
    return path;
}

} // namespace OsDeviceFolderDetail

std::string OsDeviceFolder::rootPath()
{
    using namespace OsDeviceFolderDetail;
    if (auto home = ::getenv("FOLIRA_HOME"); home && *home)
        return absolute(home);
    // XDG: a relative XDG_DATA_HOME is invalid and is to be ignored.
    if (auto data = ::getenv("XDG_DATA_HOME"); data && *data == '/')
        return normalized(std::string(data) + "/folira");
    return normalized(homeFolder() + "/.local/share/folira");
}

std::string OsDeviceFolder::documentsPath() { return OsDeviceFolderDetail::subfolder("Documents"); }
std::string OsDeviceFolder::libraryPath() { return OsDeviceFolderDetail::subfolder("Library"); }
std::string OsDeviceFolder::cachesPath() { return OsDeviceFolderDetail::subfolder("Library/Caches"); }
std::string OsDeviceFolder::preferencesPath() { return OsDeviceFolderDetail::subfolder("Library/Preferences"); }
std::string OsDeviceFolder::applicationSupportPath() { return OsDeviceFolderDetail::subfolder("Library/Application Support"); }
std::string OsDeviceFolder::temporaryPath() { return OsDeviceFolderDetail::subfolder("tmp"); }
std::string OsDeviceFolder::cloudDocumentsRootPath() { return OsDeviceFolderDetail::subfolder("CloudDocuments"); }

std::optional<std::string> OsDeviceFolder::applicationGroupContainerPath(std::string_view groupIdentifier)
{
    if (!isSafePathComponent(groupIdentifier))
        return std::nullopt;
    return OsDeviceFolderDetail::subfolder("AppGroups/" + std::string(groupIdentifier));
}

std::optional<std::string> OsDeviceFolder::cloudDocumentsContainerPath(std::string_view containerIdentifier)
{
    if (containerIdentifier.empty())
        containerIdentifier = OsDefaultCloudContainerIdentifier;
    if (!isSafePathComponent(containerIdentifier))
        return std::nullopt;
    return OsDeviceFolderDetail::subfolder("CloudDocuments/" + std::string(containerIdentifier));
}

std::string OsDeviceFolder::identity()
{
    auto root = rootPath();
    // The canonical path, so that two spellings of one folder (a symbolic
    // link, a relative FOLIRA_HOME) give one identity.
    if (char* resolved = ::realpath(root.c_str(), nullptr)) {
        root = resolved;
        ::free(resolved);
    }
    // 64-bit FNV-1a: stable across processes and builds, which std::hash is not.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : root) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

OsStatus OsDeviceFolder::ensureFolder(std::string const& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return {};
        return OsError::posix(ENOTDIR, "Could not create the folder", path);
    }
    std::string partial;
    size_t position = 0;
    while (position != std::string::npos) {
        position = path.find('/', position + 1);
        partial = path.substr(0, position);
        if (partial.empty())
            continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return OsError::posix(errno, "Could not create the folder", partial);
    }
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return OsError::posix(ENOTDIR, "Could not create the folder", path);
    return {};
}

bool OsDeviceFolder::isSafePathComponent(std::string_view component)
{
    return !component.empty() && component != "." && component != ".." && component.find('/') == std::string_view::npos
        && component.find('\0') == std::string_view::npos;
}
