#include "PLContentPath.h"

#include <cctype>
#include <filesystem>

namespace PLContentPathDetail {

bool isPathCharacter(unsigned char c)
{
    return std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@/").find(char(c)) != std::string_view::npos;
}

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

std::string stringWithPercentEscape(std::string_view href)
{
    std::string out;
    for (size_t i = 0; i < href.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(href[i]);
        bool isEscape = c == '%' && i + 2 < href.size() && std::isxdigit(static_cast<unsigned char>(href[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(href[i + 2]));
        if (PLContentPathDetail::isPathCharacter(c) || isEscape || c == '#') {
            out += char(c);
        } else {
            static constexpr char digits[] = "0123456789ABCDEF";
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}
