#include "BEWebViewFactoryUtilities.h"

#include "OsJSON.h"

namespace BEWebViewFactoryUtilitiesDetail {
std::set<std::string> const& imageExtensions()
{
    static std::set<std::string> const extensions { "bmp", "dib", "gif", "ico", "j2c", "j2k", "jp2", "jpe", "jpeg", "jpf",
        "jpg", "jpx", "png", "tif", "tiff", "xbm", "webp" };
    return extensions;
}
}

std::set<std::string> const& BESupportedImageMimeTypes()
{
    static std::set<std::string> const types { "application/bmp", "application/jpg", "application/png", "application/tif",
        "application/tiff", "application/x-bmp", "application/x-jpg", "application/x-png", "application/x-tif",
        "application/x-tiff", "application/x-win-bitmap", "image/apng", "image/bmp", "image/gif", "image/gi_", "image/jp2",
        "image/jpeg", "image/jpe_", "image/jpg", "image/jp_", "image/ms-bmp", "image/pipeg", "image/pjpeg", "image/png",
        "image/tif", "image/tiff", "image/vnd.microsoft.icon", "image/vnd.switfview-jpeg", "image/webp", "image/x-bmp",
        "image/x-icon", "image/x-ms-bmp", "image/x-tif", "image/x-tiff", "image/x-win-bitmap", "image/x-windows-bmp",
        "image/x-xbitmap" };
    return types;
}

std::optional<std::string> const& BESupportedImageMimeTypesJSON()
{
    static std::optional<std::string> const json = [] () -> std::optional<std::string> {
        OsArray members;
        for (auto const& type : BESupportedImageMimeTypes())
            members.push_back(OsValue(type));
        auto text = OsJSONSerialize(OsValue(std::move(members)));
        if (!text || text->empty())
            return std::nullopt;
        return *text;
    }();
    return json;
}

bool BEDoesURLPointToAnImageFile(OsURL const& url)
{
    return BEWebViewFactoryUtilitiesDetail::imageExtensions().count(url.pathExtension()) > 0;
}

bool BEDoesURLPointToUSDZFile(OsURL const& url)
{
    return url.pathExtension() == "usdz";
}
