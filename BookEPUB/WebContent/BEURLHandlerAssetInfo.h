#pragma once

#include "OsObject.h"
#include "OsURL.h"
#include "OsValue.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BEProtocolCacheItem;

inline constexpr char const* BEURLSchemeFolira = "folira";
inline constexpr char const* BEURLSchemeFoliraImg = "foliraimg";
inline constexpr char const* BEURLSchemeFoliraScript = "folira-script";
inline constexpr char const* BEURLSchemeData = "data";
inline constexpr char const* BEURLSchemeBlob = "blob";
inline constexpr char const* BEURLSchemeFile = "file";

// Inclusive byte offsets of a requested range. {0, 0}: nothing asked.
struct _BERequestedRange {
    uint64_t beginOffset { 0 };
    uint64_t endOffset { 0 };
    bool operator==(_BERequestedRange const&) const = default;

    // What the scheme handler stores for a Range header it will not serve.
    static constexpr _BERequestedRange invalidRangeMarker() { return { uint64_t(std::numeric_limits<int64_t>::max()), 0 }; }
    bool isInvalidRangeMarker() const { return *this == invalidRangeMarker(); }
};

// One requested file of a book, made per look-up.
class BEURLHandlerAssetInfo : public OsObject {
public:
    static std::shared_ptr<BEURLHandlerAssetInfo> create(OsURL requestedURL);

    OsURL requestedURL;
    std::string bookID;
    std::string bookEpubId;
    std::string bookEpubIdWithUUIDScheme;
    std::string path;
    bool assetIsInsideBookRootPath { false };
    std::string mimeType;
    uint64_t fileSize { 0 };
    std::string encryptionAlgorithm;
    _BERequestedRange requestedRange;

    // {0, 0}, {0, all ones} and {0, fileSize} ask for the whole file.
    bool requestedRangeIsWholeAsset() const;

private:
    explicit BEURLHandlerAssetInfo(OsURL url) : requestedURL(std::move(url)) { }
};

// Looks the requested file up in the given book item, or (without one) in
// the item of the URL's host. Nothing when there is no item.
std::shared_ptr<BEURLHandlerAssetInfo> _BEURLHandlerAssetInfoForURLUsingCacheItemIncludingFileSize(OsURL const&,
    std::shared_ptr<BEProtocolCacheItem> const& cacheItem, bool includeFileSize);
// The file URL of a book URL's file, only when it lies inside the book's folder.
std::optional<OsURL> BEURLHandlerAssetInfoPathForBookURL(OsURL const&);
std::optional<OsURL> BEURLHandlerFoliraImgUrlFromFoliraURL(OsURL const&);
std::optional<OsData> BEURLHandlerImageDataForFoliraURLUsingCacheItem(OsURL const&, std::shared_ptr<BEProtocolCacheItem> const&);
// Reads at most `limit` bytes of a book file (a header, for sizes and versions).
std::optional<OsData> BEURLHandlerImageHeaderForFoliraURLUsingCacheItem(OsURL const&,
    std::shared_ptr<BEProtocolCacheItem> const&, size_t limit);
void BEURLHandlerClearCachedInfoForBookWithAssetID(std::optional<std::string> const& databaseKey);
bool BEURLHandlerSchemeIsOkForBookToLoad(std::optional<OsURL> const&);
bool BEURLHandlerURLIsApprovedToLoad(std::optional<OsURL> const&);
std::vector<std::string> BEURLIncludePatternsForFolira();

// URL and file helpers of the look-up (also used by navigation code).
std::string be_unescapedPath(OsURL const&);
OsURL be_URLByReplacingWithScheme(OsURL const&, std::string const& scheme);
// Both must be file URLs; paths are standardised with symbolic links
// resolved before the file is tested to be the folder or below it.
bool be_doesFolderAtURLContainFileAtURL(OsURL const& folder, OsURL const& file);
