#include "PLContentPath.h"

#include <filesystem>

namespace PLContentPathDetail {

std::string standardized(std::string const& path)
{
    auto normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

}

std::string PLPathRelativeToContentBase(std::string const& contentBase, std::string const& relativePath, std::string const& absoluteFolderPath)
{
    using namespace PLContentPathDetail;
    if (absoluteFolderPath == contentBase)
        return relativePath;
    auto joined = standardized((std::filesystem::path(absoluteFolderPath) / relativePath).string());
    auto base = standardized(contentBase);
    if (joined.starts_with(base)) {
        // "/root2/x" only shares a prefix with "/root": it is not inside.
        auto rest = joined.substr(base.size());
        if (rest.size() > 1 && rest.front() == '/')
            return rest.substr(1);
    }
    return relativePath;
}
