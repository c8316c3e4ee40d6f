#include "ZCEpubPackagePath.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <vector>

std::optional<std::string> ZCEpubPackagePath::normalize(std::string_view path)
{
    bool absolute = !path.empty() && path.front() == '/';
    bool trailing = !path.empty() && path.back() == '/';
    std::vector<std::string_view> steps;
    size_t i = 0;
    while (i <= path.size()) {
        size_t next = path.find('/', i);
        if (next == std::string_view::npos)
            next = path.size();
        std::string_view step = path.substr(i, next - i);
        if (step.empty() || step == ".") {
            // nothing
        } else if (step == "..") {
            if (steps.empty())
                return std::nullopt;
            steps.pop_back();
        } else {
            steps.push_back(step);
        }
        i = next + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t s = 0; s < steps.size(); ++s) {
        if (s)
            result += '/';
        result += steps[s];
    }
    if (trailing && !steps.empty())
        result += '/';
    return result;
}

namespace ZCEpubPackagePathDetail {
std::string withoutTrailingSlash(std::string text)
{
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool hasFolderPrefix(std::string_view folder, std::string_view path)
{
    // folder has no trailing "/"; path must equal it or continue with "/".
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

bool resolvesInside(std::string const& folder, std::string const& path)
{
    std::error_code error;
    auto realFolder = std::filesystem::weakly_canonical(std::filesystem::path(folder), error);
    if (error)
        return false;
    auto realPath = std::filesystem::weakly_canonical(std::filesystem::path(path), error);
    if (error)
        return false;
    return hasFolderPrefix(withoutTrailingSlash(realFolder.string()), withoutTrailingSlash(realPath.string()));
}
} // namespace ZCEpubPackagePathDetail

bool ZCEpubPackagePath::isInside(std::string_view packageFolder, std::string_view absolutePath, bool followLinks)
{
    using namespace ZCEpubPackagePathDetail;
    if (absolutePath.find('\0') != std::string_view::npos)
        return false;
    auto folder = normalize(packageFolder);
    auto path = normalize(absolutePath);
    if (!folder || !path)
        return false;
    std::string folderText = withoutTrailingSlash(*folder);
    if (!hasFolderPrefix(folderText, withoutTrailingSlash(*path)))
        return false;
    if (!followLinks)
        return true;
    // Symbolic links below the package folder are followed: a link inside the
    // package that points outside it is refused like "..". Components are
    // checked with lstat so that the common case, a package without links,
    // costs one call per component.
    std::string pathText = withoutTrailingSlash(*path);
    std::string prefix = folderText;
    size_t position = folderText.size();
    while (position < pathText.size()) {
        size_t next = pathText.find('/', position + 1);
        if (next == std::string::npos)
            next = pathText.size();
        prefix.append(pathText, position, next - position);
        position = next;
        struct stat info;
        if (::lstat(prefix.c_str(), &info) != 0)
            return true; // nothing below exists, so nothing can lead elsewhere
        if (S_ISLNK(info.st_mode))
            return resolvesInside(folderText, pathText);
    }
    return true;
}

std::optional<std::string> ZCEpubPackagePath::resolve(std::string_view packageFolder, std::string_view relativeFolder,
    std::string_view relativePath, bool followLinks)
{
    if (packageFolder.empty() || relativePath.find('\0') != std::string_view::npos
        || relativeFolder.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (!relativePath.empty() && (relativePath.front() == '/' || relativePath.front() == '\\'))
        return std::nullopt;
    if (!relativeFolder.empty() && relativeFolder.front() == '/')
        return std::nullopt;
    std::string joined(packageFolder);
    if (joined.back() != '/')
        joined += '/';
    joined += relativeFolder;
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    joined += relativePath;
    auto normalized = normalize(joined);
    if (!normalized || !isInside(packageFolder, *normalized, followLinks))
        return std::nullopt;
    return normalized;
}
