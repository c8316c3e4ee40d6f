#include "MWUIAssetRDLibraryAsset.h"

#include "RDCoverCacheURLSchemeHandler.h"
#include "RDLibraryFetchRequest.h"
#include "RDMediaLibraryCache.h"

#include "OsURL.h"

#include <algorithm>
#include <charconv>

namespace MWUIAssetRDLibraryAssetDetail {
OsValue stringOrNull(std::string const& value)
{
    return value.empty() ? OsValue() : OsValue(value);
}

OsValue dateOrNull(std::optional<OsDate> const& value)
{
    return value ? OsValue(*value) : OsValue();
}

std::optional<int64_t> positiveStoreID(std::string const& storeID)
{
    int64_t value = 0;
    auto [end, error] = std::from_chars(storeID.data(), storeID.data() + storeID.size(), value);
    if (error != std::errc() || end != storeID.data() + storeID.size() || value < 1)
        return std::nullopt;
    return value;
}

OsValue readingProgress(RDLibraryAsset const& asset, RDMediaLibraryCache& mediaLibrary)
{
    OsValue progress(asset.readingProgress);
    if (asset.contentType != 6)
        return progress;
    auto found = mediaLibrary.queryWithStoreID(positiveStoreID(asset.storeID), asset.title, asset.isCloud);
    if (!found || !found->collection)
        return progress;
    auto const& collection = *found->collection;
    // The media library keeps the time remaining; the bookmark is what was heard.
    double duration = asset.isCloud ? collection.cloudDuration : collection.localDuration;
    double remaining = asset.isCloud ? collection.cloudTimeRemaining : collection.localTimeRemaining;
    if (duration > 0)
        return OsValue((duration - remaining) / duration);
    return OsValue(0.0);
}
}

std::string RDLibraryAssetPermanentOrTemporaryAssetID(RDLibraryAsset const& asset)
{
    return asset.assetID.empty() ? asset.temporaryAssetID : asset.assetID;
}

MWUIAsset MWUIAssetInitWithLibraryAsset(RDLibraryAsset const& asset)
{
    return MWUIAssetInitWithLibraryAsset(asset, *RDMediaLibraryCache::sharedInstance());
}

MWUIAsset MWUIAssetInitWithLibraryAsset(RDLibraryAsset const& asset, RDMediaLibraryCache& mediaLibrary)
{
    using namespace MWUIAssetRDLibraryAssetDetail;
    auto const& members = asset.collectionMemberIDs;
    bool inSamples = std::find(members.begin(), members.end(), kRDCollectionDefaultIDSamples) != members.end();
    OsDictionary d;
    d.set(MWUIAssetKeyAuthor, stringOrNull(asset.author));
    d.set(MWUIAssetKeyTitle, stringOrNull(asset.title));
    d.set(MWUIAssetKeySortTitle, stringOrNull(asset.sortTitle));
    d.set(MWUIAssetKeyIsExplicit, asset.isExplicit ? OsValue(*asset.isExplicit) : OsValue());
    d.set(MWUIAssetKeyStoreID, stringOrNull(asset.storeID));
    d.set(MWUIAssetKeyReadingProgress, readingProgress(asset, mediaLibrary));
    d.set(MWUIAssetKeyContentType, OsValue(int64_t(asset.contentType)));
    d.set(MWUIAssetKeyIsFinished, OsValue(asset.isFinished));
    d.set(MWUIAssetKeyIsNew, OsValue(asset.isNew));
    d.set(MWUIAssetKeyIsSample, OsValue(asset.isSample));
    d.set(MWUIAssetKeyIsNonLocalSample, OsValue(asset.isSample && !asset.isLocal()));
    d.set(MWUIAssetKeyIsMemberOfSamplesCollection, OsValue(inSamples));
    d.set(MWUIAssetKeyIsLocal, OsValue(asset.isLocal()));
    d.set(MWUIAssetKeyIsSupplementalContent, OsValue(asset.isSupplementalContent));
    d.set(MWUIAssetKeySeriesID, stringOrNull(asset.seriesID));
    d.set(MWUIAssetKeyLastEngagedDate, dateOrNull(asset.lastEngagedDate));
    d.set(MWUIAssetKeyLastOpenDate, dateOrNull(asset.lastOpenDate));
    d.set(MWUIAssetKeyPageProgressionDirection, stringOrNull(asset.pageProgressionDirection));
    d.set(MWUIAssetKeyDateFinished, dateOrNull(asset.dateFinished));
    d.set(MWUIAssetKeyHasRACSupport, OsValue(false));
    d.set(MWUIAssetKeyCloudAssetType, OsValue());
    d.set(MWUIAssetKeyAssetID, stringOrNull(RDLibraryAssetPermanentOrTemporaryAssetID(asset)));
    if (!asset.isStoreAsset) {
        if (!asset.path.empty())
            d.set(MWUIAssetKeyFileURL, OsValue(OsURL::fileURL(asset.path).standardized().absoluteString()));
        d.set(MWUIAssetKeyFileSize, OsValue(int64_t(asset.fileSize)));
    }
    d.set(MWUIAssetKeyCoverURL, asset.assetID.empty() || asset.dataSourceIdentifier.empty()
            ? OsValue()
            : OsValue(RDCoverCacheURLSchemeHandler::urlStringForAssetID(asset.assetID, asset.dataSourceIdentifier)));
    return MWUIAsset::initWithDictionary(std::move(d));
}

std::vector<std::string> const& MWUIAssetPropertiesNeededFromRDLibraryAsset()
{
    static std::vector<std::string> const properties { "sortAuthor", "title", "sortTitle", "assetID", "isExplicit", "storeID",
        "bookHighWaterMarkProgress", "contentType", "isFinished", "isNew", "isSample", "isSupplementalContent", "state", "seriesID",
        "lastEngagedDate", "lastOpenDate", "fileSize", "path", "pageProgressionDirection" };
    return properties;
}
