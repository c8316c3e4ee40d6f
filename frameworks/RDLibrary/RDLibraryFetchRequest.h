#pragma once

#include "RDLibraryAsset.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class RDLibrary;

inline constexpr char const* kRDCollectionDefaultAll = "All";
inline constexpr char const* kRDCollectionDefaultIDBooks = "Books";
inline constexpr char const* kRDCollectionDefaultIDAudiobooks = "Audiobooks";
inline constexpr char const* kRDCollectionDefaultIDSamples = "Samples";
inline constexpr char const* kRDCollectionDefaultIDWantToRead = "WantToRead";
inline constexpr char const* kRDCollectionDefaultIDFinished = "Finished";
inline constexpr char const* kRDCollectionDefaultIDPDFs = "PDFs";
inline constexpr char const* kRDCollectionDefaultIDDownloaded = "Downloaded";

using RDLibraryPredicate = std::function<bool(RDLibraryAsset const&)>;

struct RDLibrarySortDescriptor {
    // "sortKey" (a collection member's key), "assetID", "storeID",
    // "lastOpenDate", "lastEngagedDate", "title", "seriesSortKey".
    std::string key;
    bool ascending { true };
};

// A fetch of the library's books: the entity ("RDLibraryAsset", or
// "RDCollectionMember" for the members of collectionID), a predicate, a sort
// and a limit (0: none). Every value a caller gives is compared as a value,
// never read as query syntax.
struct RDLibraryFetchRequest {
    std::string entityName { "RDLibraryAsset" };
    std::string collectionID;
    RDLibraryPredicate predicate;
    std::vector<RDLibrarySortDescriptor> sortDescriptors;
    uint64_t fetchLimit { 0 };
    std::vector<std::string> propertiesToFetch;
    bool returnsObjectsAsFaults { false };
};

// The library's named predicates.
RDLibraryPredicate RDLibraryPredicateAnd(std::vector<RDLibraryPredicate> predicates);
RDLibraryPredicate predicateForCollectionMembersInCollectionID(std::string collectionID, bool hideUnownedItems, bool showAllPurchases, bool isSearching);
RDLibraryPredicate predicateForExcludingCollectionMembersWithContainerLibraryAssets();
RDLibraryPredicate predicateForLocalOrDownloadingStoreAssets();
RDLibraryPredicate predicateForAllOwnedBooks();
RDLibraryPredicate predicateForAllOwnedAudiobooks();
RDLibraryPredicate predicateForStoreLibraryAssets();
RDLibraryPredicate RDLibraryPredicateOr(std::vector<RDLibraryPredicate> predicates);
// Assets whose new flag is kept up to date (books and audiobooks, not series containers).
RDLibraryPredicate predicateForLibraryAssetsNotMarkedAsOld();
RDLibraryPredicate predicateForAssetIDsTaggedLibraryAssets(std::vector<std::string> assetIDs);
RDLibraryPredicate predicateForTemporaryAssetIDsTaggedLibraryAssets(std::vector<std::string> assetIDs);
RDLibraryPredicate predicateForContainerWithSeriesIDLibraryAsset(std::string seriesID);
RDLibraryPredicate predicateForLibraryAssetsWithSeriesID(std::string seriesID);
RDLibraryPredicate predicateForLibraryAssetsMarkedAsNew();
RDLibraryPredicate predicateForLocalLibraryAssets();
RDLibraryPredicate predicateForLocalOrDownloadingLibraryAssets();
RDLibraryPredicate predicateForLibraryAssetWithValidAssetID();
RDLibraryPredicate predicateForHighWaterMarkCapableLibraryAssets();
RDLibraryPredicate predicateToExcludeUnownedLibraryAssets();
RDLibraryPredicate predicateForNextInSeriesLibraryAssets();
// Local books (not audiobooks) with a file whose EPUB identifier was never read.
RDLibraryPredicate predicateForLocalAssetsNeedingEpubIDUpdates();
RDLibraryPredicate predicateForLocalAssetsNeedingEpubIDUpdatesFromAssetIDs(std::vector<std::string> assetIDs);
// Books the user has engaged with, most recent first.
RDLibraryFetchRequest fetchRequestForRecentlyEngaged();
// Books whose title, author or series matches every word of the text (as
// words of text, never as a pattern); asset type 0 is every type, otherwise
// the content type. With a search index, the index answers which books match.
using RDLibrarySearchMatcher = std::function<std::vector<std::string>(std::string const& text)>;
RDLibraryFetchRequest searchFetchRequestWithText(std::string const& text, int64_t assetType, bool excludeEphemeral,
    RDLibrarySearchMatcher indexMatcher = {});

// Runs a fetch over the library's current books.
std::vector<RDLibraryAsset> RDLibraryExecuteFetchRequest(std::vector<RDLibraryAsset> const& assets, RDLibraryFetchRequest const&);
