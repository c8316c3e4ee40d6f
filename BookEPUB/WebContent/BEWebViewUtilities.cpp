#include "BEWebViewUtilities.h"

#include "OsJSON.h"
#include "OsURL.h"

#include <map>
#include <mutex>

void BEWKUserContentControllerScriptMessageHandlerProxy::userContentControllerDidReceiveScriptMessage(
    std::weak_ptr<OsWebView> webView, OsWebScriptMessage const& message)
{
    if (auto handler = m_handler.lock())
        handler->userContentControllerDidReceiveScriptMessage(std::move(webView), message);
}

OsStatus be_addScriptMessageHandler(OsUserContentController& controller, std::shared_ptr<OsScriptMessageHandler> handler,
    std::string const& name, OsContentWorld const& world)
{
    auto proxy = std::make_shared<BEWKUserContentControllerScriptMessageHandlerProxy>(handler);
    return controller.addScriptMessageHandler(std::move(proxy), world, name);
}

std::set<std::string> const& BESupportedImageMimeTypes()
{
    static std::set<std::string> const types {
        "application/bmp", "application/jpg", "application/png", "application/tif", "application/tiff",
        "application/x-bmp", "application/x-jpg", "application/x-png", "application/x-tif", "application/x-tiff",
        "application/x-win-bitmap", "image/apng", "image/bmp", "image/gif", "image/gi_", "image/jp2", "image/jpeg",
        "image/jpe_", "image/jpg", "image/jp_", "image/ms-bmp", "image/pipeg", "image/pjpeg", "image/png", "image/tif",
        "image/tiff", "image/vnd.microsoft.icon", "image/vnd.switfview-jpeg", "image/webp", "image/x-bmp",
        "image/x-icon", "image/x-ms-bmp", "image/x-tif", "image/x-tiff", "image/x-win-bitmap", "image/x-windows-bmp",
        "image/x-xbitmap",
    };
    return types;
}

std::optional<std::string> const& BESupportedImageMimeTypesJSON()
{
    static std::optional<std::string> const json = []() -> std::optional<std::string> {
        OsArray members;
        for (auto const& type : BESupportedImageMimeTypes())
            members.emplace_back(type);
        auto text = OsJSONSerialize(OsValue(std::move(members)));
        if (!text || text->empty())
            return std::nullopt;
        return *text;
    }();
    return json;
}

namespace {

std::optional<std::string> beURLPathExtension(std::string const& url)
{
    auto parsed = OsURL::parse(url);
    std::string path = parsed ? parsed->path() : url;
    auto slash = path.rfind('/');
    auto name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 >= name.size())
        return std::nullopt;
    return name.substr(dot + 1);
}

} // namespace

bool BEDoesURLPointToAnImageFile(std::string const& url)
{
    static std::set<std::string> const extensions { "bmp", "dib", "gif", "ico", "j2c", "j2k", "jp2", "jpe", "jpeg", "jpf",
        "jpg", "jpx", "png", "tif", "tiff", "xbm", "webp" };
    auto extension = beURLPathExtension(url);
    return extension && extensions.contains(*extension);
}

bool BEDoesURLPointToUSDZFile(std::string const& url)
{
    return beURLPathExtension(url) == std::optional<std::string>("usdz");
}

bool BEDoesURLPointToAnImageFile(OsURL const& url) { return BEDoesURLPointToAnImageFile(url.absoluteString()); }
bool BEDoesURLPointToUSDZFile(OsURL const& url) { return BEDoesURLPointToUSDZFile(url.absoluteString()); }

namespace {

struct BEWeakAssociations {
    std::mutex lock;
    std::map<std::pair<void const*, std::string>, std::weak_ptr<void>> values;
};

BEWeakAssociations& beWeakAssociations()
{
    static auto* associations = new BEWeakAssociations;
    return *associations;
}

} // namespace

void BESetWeakAssociatedObject(void const* object, std::string const& key, std::weak_ptr<void> value)
{
    if (!object)
        return;
    auto& associations = beWeakAssociations();
    std::lock_guard guard(associations.lock);
    if (value.expired())
        associations.values.erase({ object, key });
    else
        associations.values[{ object, key }] = std::move(value);
}

std::shared_ptr<void> BEGetWeakAssociatedObject(void const* object, std::string const& key)
{
    auto& associations = beWeakAssociations();
    std::lock_guard guard(associations.lock);
    auto found = associations.values.find({ object, key });
    if (found == associations.values.end())
        return nullptr;
    auto value = found->second.lock();
    if (!value)
        associations.values.erase(found);
    return value;
}
