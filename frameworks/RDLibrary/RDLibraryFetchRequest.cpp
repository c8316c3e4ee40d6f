#include "RDLibraryFetchRequest.h"

#include <cctype>
#include <algorithm>
#include <memory>
#include <set>

namespace RDLibraryFetchRequestDetail {
bool isOwned(RDLibraryAsset const& asset)
{
    return !asset.isContainer() && !asset.isPreorder && !asset.isEphemeral && !asset.isSample;
}

std::string lowered(std::string const& text)
{
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(c < 0x80 ? std::tolower(c) : c); });
    return result;
}

std::vector<std::string> words(std::string const& text)
{
    std::vector<std::string> result;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty())
                result.push_back(lowered(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        result.push_back(lowered(word));
    return result;
}

// -1, 0 or 1 by one sort key; missing values sort last.
int compare(RDLibraryAsset const& a, RDLibraryAsset const& b, RDLibrarySortDescriptor const& descriptor, std::string const& collectionID)
{
    auto three = [](auto const& x, auto const& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    auto dates = [&](std::optional<OsDate> const& x, std::optional<OsDate> const& y) {
        if (!x || !y)
            return x ? -1 : (y ? 1 : 0);
        return three(x->timeIntervalSince1970(), y->timeIntervalSince1970());
    };
    int result = 0;
    auto const& key = descriptor.key;
    if (key == "sortKey") {
        auto keyOf = [&](RDLibraryAsset const& asset) {
            auto found = asset.collectionSortKeys.find(collectionID);
            return found == asset.collectionSortKeys.end() ? int64_t(0) : found->second;
        };
        result = three(keyOf(a), keyOf(b));
    } else if (key == "assetID") {
        result = three(a.assetID, b.assetID);
    } else if (key == "storeID") {
        result = three(a.storeID, b.storeID);
    } else if (key == "title") {
        result = three(a.title, b.title);
    } else if (key == "seriesSortKey") {
        result = three(a.seriesSortKey, b.seriesSortKey);
    } else if (key == "lastOpenDate") {
        result = dates(a.lastOpenDate, b.lastOpenDate);
        return descriptor.ascending || !a.lastOpenDate || !b.lastOpenDate ? result : -result;
    } else if (key == "lastEngagedDate") {
        auto engaged = [](RDLibraryAsset const& asset) { return asset.lastEngagedDate ? asset.lastEngagedDate : asset.lastOpenDate; };
        auto x = engaged(a), y = engaged(b);
        result = dates(x, y);
        return descriptor.ascending || !x || !y ? result : -result;
    }
    return descriptor.ascending ? result : -result;
}
}

RDLibraryPredicate RDLibraryPredicateAnd(std::vector<RDLibraryPredicate> predicates)
{
    return [predicates = std::move(predicates)](RDLibraryAsset const& asset) {
        for (auto const& predicate : predicates)
            if (predicate && !predicate(asset))
                return false;
        return true;
    };
}

RDLibraryPredicate RDLibraryPredicateOr(std::vector<RDLibraryPredicate> predicates)
{
    return [predicates = std::move(predicates)](RDLibraryAsset const& asset) {
        for (auto const& predicate : predicates)
            if (predicate && predicate(asset))
                return true;
        return false;
    };
}

RDLibraryPredicate predicateForLibraryAssetsNotMarkedAsOld()
{
    return [](RDLibraryAsset const& asset) { return !asset.isContainer() && !asset.isEphemeral; };
}

RDLibraryPredicate predicateForAssetIDsTaggedLibraryAssets(std::vector<std::string> assetIDs)
{
    std::set<std::string> wanted(assetIDs.begin(), assetIDs.end());
    return [wanted = std::move(wanted)](RDLibraryAsset const& asset) { return !asset.assetID.empty() && wanted.count(asset.assetID) > 0; };
}

RDLibraryPredicate predicateForTemporaryAssetIDsTaggedLibraryAssets(std::vector<std::string> assetIDs)
{
    std::set<std::string> wanted(assetIDs.begin(), assetIDs.end());
    return [wanted = std::move(wanted)](RDLibraryAsset const& asset) {
        return !asset.temporaryAssetID.empty() && wanted.count(asset.temporaryAssetID) > 0;
    };
}

RDLibraryPredicate predicateForContainerWithSeriesIDLibraryAsset(std::string seriesID)
{
    return [seriesID = std::move(seriesID)](RDLibraryAsset const& asset) { return asset.isContainer() && asset.seriesID == seriesID; };
}

RDLibraryPredicate predicateForLibraryAssetsWithSeriesID(std::string seriesID)
{
    return [seriesID = std::move(seriesID)](RDLibraryAsset const& asset) { return !asset.isContainer() && asset.seriesID == seriesID; };
}

RDLibraryPredicate predicateForLibraryAssetsMarkedAsNew()
{
    return [](RDLibraryAsset const& asset) { return asset.isNew; };
}

RDLibraryPredicate predicateForLocalLibraryAssets()
{
    return [](RDLibraryAsset const& asset) { return asset.isLocal(); };
}

RDLibraryPredicate predicateForLocalOrDownloadingLibraryAssets()
{
    return [](RDLibraryAsset const& asset) { return asset.isLocal() || asset.isDownloading; };
}

RDLibraryPredicate predicateForLibraryAssetWithValidAssetID()
{
    return [](RDLibraryAsset const& asset) { return !asset.assetID.empty(); };
}

RDLibraryPredicate predicateForHighWaterMarkCapableLibraryAssets()
{
    return [](RDLibraryAsset const& asset) { return !asset.isContainer() && !asset.isAudiobook() && !asset.assetID.empty(); };
}

RDLibraryPredicate predicateToExcludeUnownedLibraryAssets()
{
    return [](RDLibraryAsset const& asset) { return !asset.isContainer() && !asset.isPreorder && !asset.isEphemeral; };
}

RDLibraryPredicate predicateForNextInSeriesLibraryAssets()
{
    return [](RDLibraryAsset const& asset) { return asset.seriesNextFlag; };
}

RDLibraryPredicate predicateForLocalAssetsNeedingEpubIDUpdates()
{
    return [](RDLibraryAsset const& asset) {
        return asset.isLocal() && !asset.isAudiobook() && !asset.isContainer() && asset.epubID.empty() && !asset.epubIDRecorded;
    };
}

RDLibraryPredicate predicateForLocalAssetsNeedingEpubIDUpdatesFromAssetIDs(std::vector<std::string> assetIDs)
{
    return RDLibraryPredicateAnd({ predicateForLocalAssetsNeedingEpubIDUpdates(), predicateForAssetIDsTaggedLibraryAssets(std::move(assetIDs)) });
}

RDLibraryPredicate predicateForCollectionMembersInCollectionID(std::string collectionID, bool hideUnownedItems, bool, bool)
{
    return [collectionID = std::move(collectionID), hideUnownedItems](RDLibraryAsset const& asset) {
        auto const& members = asset.collectionMemberIDs;
        if (std::find(members.begin(), members.end(), collectionID) == members.end())
            return false;
        return !hideUnownedItems || RDLibraryFetchRequestDetail::isOwned(asset);
    };
}

RDLibraryPredicate predicateForExcludingCollectionMembersWithContainerLibraryAssets()
{
    return [](RDLibraryAsset const& asset) { return !asset.isContainer(); };
}

RDLibraryPredicate predicateForLocalOrDownloadingStoreAssets()
{
    return [](RDLibraryAsset const& asset) { return !asset.storeID.empty() && (asset.isLocal() || asset.isDownloading); };
}

RDLibraryPredicate predicateForAllOwnedBooks()
{
    return [](RDLibraryAsset const& asset) { return RDLibraryFetchRequestDetail::isOwned(asset) && !asset.isAudiobook(); };
}

RDLibraryPredicate predicateForAllOwnedAudiobooks()
{
    return [](RDLibraryAsset const& asset) { return RDLibraryFetchRequestDetail::isOwned(asset) && asset.isAudiobook(); };
}

RDLibraryPredicate predicateForStoreLibraryAssets()
{
    return [](RDLibraryAsset const& asset) { return !asset.storeID.empty() && !asset.isContainer(); };
}

RDLibraryFetchRequest fetchRequestForRecentlyEngaged()
{
    RDLibraryFetchRequest request;
    request.predicate = [](RDLibraryAsset const& asset) {
        return !asset.isContainer() && !asset.isEphemeral && asset.isTrackedAsRecent && (asset.lastEngagedDate || asset.lastOpenDate);
    };
    request.sortDescriptors = { { "lastEngagedDate", false }, { "assetID", true } };
    return request;
}

RDLibraryFetchRequest searchFetchRequestWithText(std::string const& text, int64_t assetType, bool excludeEphemeral, RDLibrarySearchMatcher indexMatcher)
{
    using namespace RDLibraryFetchRequestDetail;
    RDLibraryFetchRequest request;
    std::shared_ptr<std::set<std::string>> matched;
    if (indexMatcher) {
        auto identifiers = indexMatcher(text);
        matched = std::make_shared<std::set<std::string>>(identifiers.begin(), identifiers.end());
    }
    auto terms = words(text);
    request.predicate = [terms, assetType, excludeEphemeral, matched](RDLibraryAsset const& asset) {
        if (asset.isContainer() || (excludeEphemeral && asset.isEphemeral))
            return false;
        if (assetType != 0 && asset.contentType != assetType)
            return false;
        if (terms.empty())
            return false;
        if (matched)
            return matched->count(asset.assetID) > 0 || (!asset.storeID.empty() && matched->count(asset.storeID) > 0);
        auto haystack = lowered(asset.title + " " + asset.author + " " + asset.seriesID);
        for (auto const& term : terms)
            if (haystack.find(term) == std::string::npos)
                return false;
        return true;
    };
    request.sortDescriptors = { { "title", true }, { "assetID", true } };
    return request;
}

std::vector<RDLibraryAsset> RDLibraryExecuteFetchRequest(std::vector<RDLibraryAsset> const& assets, RDLibraryFetchRequest const& request)
{
    std::vector<RDLibraryAsset> result;
    for (auto const& asset : assets)
        if (!request.predicate || request.predicate(asset))
            result.push_back(asset);
    if (!request.sortDescriptors.empty()) {
        std::stable_sort(result.begin(), result.end(), [&](RDLibraryAsset const& a, RDLibraryAsset const& b) {
            for (auto const& descriptor : request.sortDescriptors)
                if (int order = RDLibraryFetchRequestDetail::compare(a, b, descriptor, request.collectionID))
                    return order < 0;
            return false;
        });
    }
    if (request.fetchLimit > 0 && result.size() > request.fetchLimit)
        result.resize(request.fetchLimit);
    return result;
}
