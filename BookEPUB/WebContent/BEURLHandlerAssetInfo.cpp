#include "BEURLHandlerAssetInfo.h"

#include "BEProtocolCache.h"
#include "BEProtocolCacheItem.h"
#include "BookEPUBLog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

std::shared_ptr<BEURLHandlerAssetInfo> BEURLHandlerAssetInfo::create(OsURL requestedURL)
{
    return std::shared_ptr<BEURLHandlerAssetInfo>(new BEURLHandlerAssetInfo(std::move(requestedURL)));
}

bool BEURLHandlerAssetInfo::requestedRangeIsWholeAsset() const
{
    return requestedRange.beginOffset == 0
        && (requestedRange.endOffset == 0 || requestedRange.endOffset == std::numeric_limits<uint64_t>::max()
            || requestedRange.endOffset == fileSize);
}

namespace BEURLHandlerAssetInfoDetail {
std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::filesystem::path resolved(std::string const& path)
{
    std::error_code error;
    auto absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        return {};
    // Resolves every existing step's links and normalises the rest.
    auto canonical = std::filesystem::weakly_canonical(absolute.lexically_normal(), error);
    if (error)
        return {};
    auto text = canonical.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

uint64_t sizeWithoutFollowingLinks(std::string const& path)
{
    if (path.size() > 4094)
        return 0;
    struct stat status { };
    if (::lstat(path.c_str(), &status) != 0)
        return 0;
    return uint64_t(status.st_size);
}

std::optional<OsData> readFile(std::string const& path, size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    OsData data;
    char buffer[64 * 1024];
    while (data.size() < limit && in) {
        in.read(buffer, std::streamsize(std::min(sizeof buffer, limit - data.size())));
        data.insert(data.end(), buffer, buffer + in.gcount());
    }
    if (in.bad())
        return std::nullopt;
    return data;
}

std::shared_ptr<BEProtocolCacheItem> itemForURL(OsURL const& url, std::shared_ptr<BEProtocolCacheItem> const& given)
{
    if (given)
        return given;
    auto host = url.host();
    if (host.empty())
        return nullptr;
    return BEProtocolCache::sharedInstance()->cacheItemForDatabaseKey(host);
}
}

std::string be_unescapedPath(OsURL const& url)
{
    auto path = url.path();
    if (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    return path;
}

OsURL be_URLByReplacingWithScheme(OsURL const& url, std::string const& scheme)
{
    auto current = url.absoluteString().substr(0, url.absoluteString().find(':'));
    bool hasText = std::any_of(current.begin(), current.end(), [](unsigned char c) { return !std::isspace(c); });
    if (!hasText || url.absoluteString().find(':') == std::string::npos)
        return url;
    auto text = url.absoluteString();
    text.replace(0, current.size(), scheme);
    auto parsed = OsURL::parse(text);
    return parsed ? *parsed : url;
}

bool be_doesFolderAtURLContainFileAtURL(OsURL const& folder, OsURL const& file)
{
    using namespace BEURLHandlerAssetInfoDetail;
    if (!folder.isFileURL() || !file.isFileURL())
        return false;
    auto root = resolved(folder.filePath()).string();
    auto target = resolved(file.filePath()).string();
    if (root.empty() || target.empty())
        return false;
    if (target == root)
        return true;
    if (root == "/")
        return true;
    return target.size() > root.size() && target.compare(0, root.size(), root) == 0 && target[root.size()] == '/';
}

std::shared_ptr<BEURLHandlerAssetInfo> _BEURLHandlerAssetInfoForURLUsingCacheItemIncludingFileSize(OsURL const& url,
    std::shared_ptr<BEProtocolCacheItem> const& cacheItem, bool includeFileSize)
{
    using namespace BEURLHandlerAssetInfoDetail;
    auto item = itemForURL(url, cacheItem);
    if (!item)
        return nullptr;
    auto info = BEURLHandlerAssetInfo::create(url);
    [&] {
        if (url.isFileURL()) {
            info->path = url.filePath();
            return;
        }
        if (url.host() != item->bookID().value_or(std::string()) || url.host().empty())
            return;
        info->bookID = url.host();
        info->bookEpubId = item->bookEpubId().value_or(std::string());
        info->bookEpubIdWithUUIDScheme = item->bookEpubIdWithUUIDScheme().value_or(std::string());
        auto relative = be_unescapedPath(url);
        auto rootPath = item->rootPath().value_or(std::string());
        if (relative.empty() || rootPath.empty())
            return;
        // Joined as a path component: extra leading slashes do not make it absolute.
        auto component = relative.substr(std::min(relative.size(), relative.find_first_not_of('/')));
        info->path = rootPath + (rootPath.back() == '/' ? "" : "/") + component;
        if (!info->path.empty())
            info->assetIsInsideBookRootPath = be_doesFolderAtURLContainFileAtURL(OsURL::fileURL(rootPath, true), OsURL::fileURL(info->path));
        auto record = BEProtocolCacheItemInfoForDocumentAtPath(*item, relative);
        if (!record) {
            BookEPUBLog().error("\"No subasset info for: <{}>\"", info->path);
            return;
        }
        info->mimeType = (*record)["mime"].stringValue();
        info->fileSize = (*record)["fileSize"].unsignedValue();
        info->encryptionAlgorithm = (*record)["encryptionAlgorithm"].stringValue();
        if (includeFileSize && info->fileSize == 0)
            info->fileSize = sizeWithoutFollowingLinks(info->path);
    }();
    if (info->path.empty())
        BookEPUBLog().error("\"CopyRequestedAssetInfo failed to get asset info\"");
    return info;
}

std::optional<OsURL> BEURLHandlerAssetInfoPathForBookURL(OsURL const& url)
{
    auto info = _BEURLHandlerAssetInfoForURLUsingCacheItemIncludingFileSize(url, nullptr, false);
    // Only files of the book: a path that left the book's folder is no answer.
    if (!info || info->path.empty() || !info->assetIsInsideBookRootPath)
        return std::nullopt;
    return OsURL::fileURL(info->path);
}

std::optional<OsURL> BEURLHandlerFoliraImgUrlFromFoliraURL(OsURL const& url)
{
    auto scheme = url.scheme();
    if (scheme == BEURLSchemeFoliraImg)
        return url;
    if (scheme == BEURLSchemeFolira)
        return be_URLByReplacingWithScheme(url, BEURLSchemeFoliraImg);
    return std::nullopt;
}

std::optional<OsData> BEURLHandlerImageHeaderForFoliraURLUsingCacheItem(OsURL const& url,
    std::shared_ptr<BEProtocolCacheItem> const& cacheItem, size_t limit)
{
    using namespace BEURLHandlerAssetInfoDetail;
    auto item = itemForURL(url, cacheItem);
    if (!item)
        return std::nullopt;
    auto info = _BEURLHandlerAssetInfoForURLUsingCacheItemIncludingFileSize(url, item, false);
    if (!info || info->path.empty() || !info->assetIsInsideBookRootPath)
        return std::nullopt;
    return readFile(info->path, limit);
}

std::optional<OsData> BEURLHandlerImageDataForFoliraURLUsingCacheItem(OsURL const& url,
    std::shared_ptr<BEProtocolCacheItem> const& cacheItem)
{
    return BEURLHandlerImageHeaderForFoliraURLUsingCacheItem(url, cacheItem, std::numeric_limits<size_t>::max());
}

void BEURLHandlerClearCachedInfoForBookWithAssetID(std::optional<std::string> const& databaseKey)
{
    if (databaseKey && !databaseKey->empty())
        BEProtocolCache::sharedInstance()->clearCacheForDatabaseKey(*databaseKey);
    else
        BEProtocolCache::sharedInstance()->clearCache();
}

bool BEURLHandlerURLIsApprovedToLoad(std::optional<OsURL> const& url)
{
    if (!url)
        return true;
    auto text = BEURLHandlerAssetInfoDetail::lowercased(url->absoluteString());
    return text.empty() || text == "about:blank";
}

bool BEURLHandlerSchemeIsOkForBookToLoad(std::optional<OsURL> const& url)
{
    if (BEURLHandlerURLIsApprovedToLoad(url))
        return true;
    static std::set<std::string> const schemes { BEURLSchemeFolira, BEURLSchemeFoliraImg, BEURLSchemeData, BEURLSchemeBlob,
        BEURLSchemeFile };
    return schemes.count(url->scheme()) > 0;
}

std::vector<std::string> BEURLIncludePatternsForFolira()
{
    return { std::string(BEURLSchemeFolira) + "://*/*", std::string(BEURLSchemeFoliraImg) + "://*/*",
        std::string(BEURLSchemeFile) + "://*/*" };
}
