#include "PLProofingPaths.h"

#include "OsFileManager.h"
#include "OsPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace PLProofingPathsDetail {

bool isSafeComponent(std::string_view component)
{
    return !component.empty() && component != "." && component != ".." && component.find('\0') == std::string_view::npos
        && component.find('/') == std::string_view::npos;
}

std::optional<std::string> realPath(std::string const& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer))
        return std::nullopt;
    return std::string(buffer);
}

} // namespace PLProofingPathsDetail

bool PLProofingIsSafeBundleName(std::string_view bundleName)
{
    return PLProofingPathsDetail::isSafeComponent(bundleName);
}

bool PLProofingIsConfinedManifestPath(std::string_view manifestPath)
{
    if (manifestPath.size() < 2 || manifestPath.front() != '/')
        return false;
    size_t start = 1;
    for (;;) {
        auto slash = manifestPath.find('/', start);
        auto component = manifestPath.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!PLProofingPathsDetail::isSafeComponent(component))
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

std::optional<std::string> PLProofingPathBelowRoot(std::string const& root, std::string_view manifestPath)
{
    if (root.empty() || !PLProofingIsConfinedManifestPath(manifestPath))
        return std::nullopt;
    std::string base = root;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + std::string(manifestPath);
}

OsStatus PLProofingRemoveItemBelowRoot(std::string const& root, std::string_view manifestPath)
{
    auto path = PLProofingPathBelowRoot(root, manifestPath);
    if (!path)
        return OsError(OsPlatformError::InvalidArgument, "Refusing to remove a path outside the proofing folder: " + std::string(manifestPath));
    auto realRoot = PLProofingPathsDetail::realPath(root);
    auto realFolder = PLProofingPathsDetail::realPath(OsPathParent(*path));
    if (!realRoot || !realFolder)
        return OsError::posix(ENOENT, "Cannot resolve the folder of a proofing file", *path);
    if (*realFolder != *realRoot && realFolder->rfind(*realRoot + "/", 0) != 0)
        return OsError(OsPlatformError::InvalidArgument, "Refusing to remove a file whose folder leads outside the proofing folder: " + std::string(manifestPath));
    return OsFileManager::defaultManager()->removeItemAtPath(*path);
}
