#include "OsDirectoryEnumerator.h"
#include "OsFileFaults.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace OsDirectoryEnumeratorDetail {

OsFileType typeOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return OsFileType::Regular;
    if (S_ISDIR(mode))
        return OsFileType::Directory;
    if (S_ISLNK(mode))
        return OsFileType::SymbolicLink;
    if (S_ISSOCK(mode))
        return OsFileType::Socket;
    if (S_ISCHR(mode))
        return OsFileType::CharacterSpecial;
    if (S_ISBLK(mode))
        return OsFileType::BlockSpecial;
    if (S_ISFIFO(mode))
        return OsFileType::Fifo;
    return OsFileType::Unknown;
}

// The names inside a folder, sorted, without "." and "..".
OsResult<std::vector<std::string>> readFolder(std::string const& path)
{
    if (int injected = OsFileFaultFor(OsFileOperation::ReadFolder, path))
        return OsError::posix(injected, "Could not read the folder", path);
    DIR* folder = ::opendir(path.c_str());
    if (!folder)
        return OsError::posix(errno, "Could not read the folder", path);
    std::vector<std::string> names;
    errno = 0;
    while (auto entry = ::readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    int error = errno;
    ::closedir(folder);
    if (error)
        return OsError::posix(error, "Could not read the folder", path);
    std::sort(names.begin(), names.end());
    return names;
}

std::string extensionOf(std::string const& name)
{
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

} // namespace OsDirectoryEnumeratorDetail

struct OsDirectoryEnumerator::Impl {
    struct Frame {
        std::string path;
        std::string relativePath;
        std::vector<std::string> names;
        size_t next { 0 };
    };

    std::string root;
    OsDirectoryEnumerationOptions options { OsDirectoryEnumerationOptions::None };
    std::function<bool(std::string const&, OsError const&)> errorHandler;
    std::vector<Frame> stack;
    bool started { false };
    bool stopped { false };
    // The folder returned last, entered at the next call unless skipped.
    std::optional<Item> pendingFolder;

    // Answers whether to go on.
    bool report(std::string const& path, OsError const& error)
    {
        if (errorHandler && !errorHandler(path, error)) {
            stopped = true;
            stack.clear();
            return false;
        }
        return true;
    }

    void enter(std::string const& path, std::string const& relativePath)
    {
        auto names = OsDirectoryEnumeratorDetail::readFolder(path);
        if (!names) {
            report(path, names.error());
            return;
        }
        stack.push_back({ path, relativePath, std::move(*names), 0 });
    }
};

OsDirectoryEnumerator::OsDirectoryEnumerator()
    : m_impl(std::make_unique<Impl>())
{
}

OsDirectoryEnumerator::~OsDirectoryEnumerator() = default;

std::shared_ptr<OsDirectoryEnumerator> OsDirectoryEnumerator::create(std::string root, OsDirectoryEnumerationOptions options,
    std::function<bool(std::string const&, OsError const&)> errorHandler)
{
    auto enumerator = std::shared_ptr<OsDirectoryEnumerator>(new OsDirectoryEnumerator);
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    enumerator->m_impl->root = std::move(root);
    enumerator->m_impl->options = options;
    enumerator->m_impl->errorHandler = std::move(errorHandler);
    return enumerator;
}

bool OsDirectoryEnumerator::isPackageExtension(std::string const& extension)
{
    static char const* const packages[] = { "epub", "folira", "bundle", "app", "framework", "plugin", "rtfd" };
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::any_of(std::begin(packages), std::end(packages), [&](char const* p) { return lower == p; });
}

std::optional<OsDirectoryEnumerator::Item> OsDirectoryEnumerator::nextItem()
{
    auto& impl = *m_impl;
    if (impl.stopped)
        return std::nullopt;
    if (!impl.started) {
        impl.started = true;
        impl.enter(impl.root, {});
    }
    if (auto folder = std::exchange(impl.pendingFolder, std::nullopt))
        impl.enter(folder->path, folder->relativePath);

    while (!impl.stack.empty()) {
        auto& frame = impl.stack.back();
        if (frame.next >= frame.names.size()) {
            impl.stack.pop_back();
            continue;
        }
        auto const& name = frame.names[frame.next++];
        if ((impl.options & OsDirectoryEnumerationOptions::SkipsHiddenFiles) && name.front() == '.')
            continue;
        Item item;
        item.path = (frame.path == "/" ? "" : frame.path) + "/" + name;
        item.relativePath = frame.relativePath.empty() ? name : frame.relativePath + "/" + name;
        item.level = impl.stack.size();
        struct stat info {};
        if (::lstat(item.path.c_str(), &info) != 0) {
            // Gone since the folder was read: report it, and go on unless told not to.
            if (!impl.report(item.path, OsError::posix(errno, "Could not read", item.path)))
                return std::nullopt;
            continue;
        }
        item.type = OsDirectoryEnumeratorDetail::typeOfMode(info.st_mode);
        if (item.type == OsFileType::Directory && !(impl.options & OsDirectoryEnumerationOptions::SkipsSubdirectoryDescendants)) {
            bool isPackage = (impl.options & OsDirectoryEnumerationOptions::SkipsPackageDescendants)
                && isPackageExtension(OsDirectoryEnumeratorDetail::extensionOf(name));
            if (!isPackage)
                impl.pendingFolder = item;
        }
        return item;
    }
    return std::nullopt;
}

std::optional<std::string> OsDirectoryEnumerator::nextObject()
{
    if (auto item = nextItem())
        return item->relativePath;
    return std::nullopt;
}

std::optional<OsURL> OsDirectoryEnumerator::nextURL()
{
    if (auto item = nextItem())
        return OsURL::fileURL(item->path, item->type == OsFileType::Directory);
    return std::nullopt;
}

void OsDirectoryEnumerator::skipDescendants()
{
    m_impl->pendingFolder.reset();
}

size_t OsDirectoryEnumerator::level() const
{
    return m_impl->stack.size();
}

std::vector<OsDirectoryEnumerator::Item> OsDirectoryEnumerator::allItems()
{
    std::vector<Item> items;
    while (auto item = nextItem())
        items.push_back(std::move(*item));
    return items;
}
