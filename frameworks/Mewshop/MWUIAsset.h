#pragma once

#include "OsValue.h"

#include <string>

// The store UI's description of one book, built from a dictionary of the
// keys below. A value the book lacks is stored as null, never left out.
inline constexpr char const* MWUIAssetKeyAuthor = "author";
inline constexpr char const* MWUIAssetKeyTitle = "title";
inline constexpr char const* MWUIAssetKeySortTitle = "sortTitle";
inline constexpr char const* MWUIAssetKeyIsExplicit = "isExplicit";
inline constexpr char const* MWUIAssetKeyStoreID = "storeID";
inline constexpr char const* MWUIAssetKeyReadingProgress = "readingProgress";
inline constexpr char const* MWUIAssetKeyContentType = "contentType";
inline constexpr char const* MWUIAssetKeyIsFinished = "isFinished";
inline constexpr char const* MWUIAssetKeyIsNew = "isNew";
inline constexpr char const* MWUIAssetKeyIsSample = "isSample";
inline constexpr char const* MWUIAssetKeyIsNonLocalSample = "isNonLocalSample";
inline constexpr char const* MWUIAssetKeyIsMemberOfSamplesCollection = "isMemberOfSamplesCollection";
inline constexpr char const* MWUIAssetKeyIsLocal = "isLocal";
inline constexpr char const* MWUIAssetKeyIsSupplementalContent = "isSupplementalContent";
inline constexpr char const* MWUIAssetKeySeriesID = "seriesID";
inline constexpr char const* MWUIAssetKeyLastEngagedDate = "lastEngagedDate";
inline constexpr char const* MWUIAssetKeyLastOpenDate = "lastOpenDate";
inline constexpr char const* MWUIAssetKeyPageProgressionDirection = "pageProgressionDirection";
inline constexpr char const* MWUIAssetKeyDateFinished = "dateFinished";
inline constexpr char const* MWUIAssetKeyHasRACSupport = "hasRACSupport";
inline constexpr char const* MWUIAssetKeyCloudAssetType = "cloudAssetType";
inline constexpr char const* MWUIAssetKeyAssetID = "assetID";
inline constexpr char const* MWUIAssetKeyFileURL = "fileURL";
inline constexpr char const* MWUIAssetKeyFileSize = "fileSize";
inline constexpr char const* MWUIAssetKeyCoverURL = "coverURL";

class MWUIAsset {
public:
    MWUIAsset() = default;
    static MWUIAsset initWithDictionary(OsDictionary dictionary)
    {
        MWUIAsset asset;
        asset.m_dictionary = std::move(dictionary);
        return asset;
    }
    OsDictionary const& toDictionary() const { return m_dictionary; }
    // Empty when the record has no identifier.
    std::string assetID() const
    {
        auto const* value = m_dictionary.find(MWUIAssetKeyAssetID);
        return value && value->isString() ? value->stringValue() : std::string();
    }
    bool isLocal() const
    {
        auto const* value = m_dictionary.find(MWUIAssetKeyIsLocal);
        return value && value->boolValue();
    }
    bool operator==(MWUIAsset const&) const = default;

private:
    OsDictionary m_dictionary;
};
