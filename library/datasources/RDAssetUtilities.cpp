#include "RDAssetUtilities.h"

#include "OsPath.h"
#include "OsUTType.h"

#include <algorithm>
#include <mutex>

namespace RDAssetUtilitiesDetail {
std::string lowercaseExtension(std::string extension)
{
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}
}

int16_t RDAssetUtilities::contentTypeForExtension(std::string const& extension)
{
    auto lower = RDAssetUtilitiesDetail::lowercaseExtension(extension);
    if (lower == "epub")
        return 1;
    if (lower == "pdf")
        return 3;
    if (lower == "verra")
        return 4;
    return 0;
}

int16_t RDAssetUtilities::contentTypeForPath(std::string const& path)
{
    std::string name = OsPathLastComponent(path);
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    auto dot = name.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot == 0)
        return 0;
    return contentTypeForExtension(name.substr(dot + 1));
}

std::optional<std::string> RDAssetUtilities::utiTypeForContentType(int16_t contentType)
{
    declareDocumentTypes();
    switch (contentType) {
    case 1:
        return std::string("org.idpf.epub-container");
    case 3:
        return std::string("com.adobe.pdf");
    case 4:
        return std::string(kRDUTITypeVerra);
    default:
        return std::nullopt;
    }
}

bool RDAssetUtilities::isAggregateContentType(int16_t contentType)
{
    return contentType == 6;
}

void RDAssetUtilities::declareDocumentTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OsUTType::declareType(kRDUTITypeEPUBFolder, { "os.package", "os.composite-content" });
        OsUTType::declareType(kRDUTITypeVerra, { "os.zip-archive", "os.composite-content" }, { "verra" });
        OsUTType::declareType(kRDUTITypeVerraEPUB, { kRDUTITypeVerra });
        OsUTType::declareType(kRDUTITypeVerraAlternate, { kRDUTITypeVerra });
        OsUTType::declareType(kRDUTITypeVerraJQA, { kRDUTITypeVerra });
    });
}
