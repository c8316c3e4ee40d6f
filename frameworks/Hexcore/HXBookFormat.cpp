#include "HXBookFormat.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

int32_t BookFormatByExtension(std::string_view extension)
{
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "epub")
        return HXBookFormatEPUB;
    if (lower == "pdf")
        return HXBookFormatPDF;
    return HXBookFormatUnknown;
}

int32_t BookFormatByFilePath(std::string_view path)
{
    std::filesystem::path p(path);
    if (p.has_filename() || !p.has_parent_path()) {
        auto extension = p.extension().string();
        if (!extension.empty())
            return BookFormatByExtension(std::string_view(extension).substr(1));
    } else {
        auto trimmed = p.parent_path();
        auto extension = trimmed.extension().string();
        if (!extension.empty())
            return BookFormatByExtension(std::string_view(extension).substr(1));
    }
    // An extension-less folder counts as an EPUB package when it carries the
    // package's mimetype file.
    std::error_code error;
    if (std::filesystem::is_directory(p, error) && std::filesystem::exists(p / "mimetype", error))
        return HXBookFormatEPUB;
    return HXBookFormatUnknown;
}
