#include "RDLibraryBookshelfViewConfiguration.h"

#include "RDLibraryBookshelfSupplementaryDataSource.h"
#include "RDLibraryFetchRequest.h"

#include "OsUserDefaults.h"

#include <algorithm>
#include <mutex>

namespace RDLibraryBookshelfViewConfigurationDetail {
std::mutex& lookupLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

RDCollectionLookup& lookup()
{
    static auto* value = new RDCollectionLookup;
    return *value;
}

int64_t& deviceClass()
{
    static int64_t value = 0;
    return value;
}

bool isExplicit(RDLibraryShelfItem const& item)
{
    return item.asset->isExplicit.value_or(false);
}

RDLibraryAssetPredicate onItems(RDLibraryPredicate predicate, bool allowExplicit)
{
    return [predicate = std::move(predicate), allowExplicit](RDLibraryShelfItem const& item) {
        return (allowExplicit || !isExplicit(item)) && (!predicate || predicate(*item.asset));
    };
}

// The books a collection lists: a default collection by what the books
// are, any other by membership.
RDLibraryPredicate predicateForAssetsInCollectionID(std::string const& collectionID)
{
    if (collectionID == kRDCollectionDefaultAll)
        return predicateForExcludingCollectionMembersWithContainerLibraryAssets();
    if (collectionID == kRDCollectionDefaultIDBooks)
        return predicateForAllOwnedBooks();
    if (collectionID == kRDCollectionDefaultIDAudiobooks)
        return predicateForAllOwnedAudiobooks();
    if (collectionID == kRDCollectionDefaultIDPDFs)
        return [](RDLibraryAsset const& asset) { return asset.contentType == 3; };
    if (collectionID == kRDCollectionDefaultIDDownloaded)
        return RDLibraryPredicateAnd({ predicateForLocalLibraryAssets(), predicateForExcludingCollectionMembersWithContainerLibraryAssets() });
    if (collectionID == kRDCollectionDefaultIDFinished)
        return [](RDLibraryAsset const& asset) { return asset.isFinished && !asset.isContainer(); };
    if (collectionID == kRDCollectionDefaultIDSamples)
        return [](RDLibraryAsset const& asset) { return asset.isSample; };
    return predicateForCollectionMembersInCollectionID(collectionID, false, true, false);
}

std::shared_ptr<RDLibrarySortByMode> mode(uint64_t number, std::string title, std::string label, RDLibraryPredicate predicate,
    std::vector<RDLibrarySortDescriptor> descriptors, bool reordering = false, std::string entity = "RDLibraryAsset")
{
    auto made = RDLibrarySortByMode::create();
    made->setSortMode(number);
    made->setTitle(std::move(title));
    made->setLabel(std::move(label));
    made->setAllowExplicitPredicate(onItems(predicate, true));
    made->setHideExplicitPredicate(onItems(predicate, false));
    made->setSortDescriptors(std::move(descriptors));
    made->setAllowsReordering(reordering);
    made->setEntityName(std::move(entity));
    return made;
}

std::shared_ptr<RDLibrarySortByMode> membersMode(std::string const& collectionID, std::string title, std::string label, bool assetIDAscending,
    bool reordering)
{
    return mode(RDLibrarySortModeManual, std::move(title), std::move(label), predicateForAssetsInCollectionID(collectionID),
        { { "sortKey", false }, { "assetID", assetIDAscending } }, reordering, "RDCollectionMember");
}

std::optional<RDCollection> defaultCollection(char const* collectionID)
{
    return RDCollection::defaultCollectionWithID(collectionID);
}
}

bool RDCollection::isDefaultCollectionID(std::string const& collectionID)
{
    return !titleForDefaultCollectionID(collectionID).empty();
}

std::string RDCollection::titleForDefaultCollectionID(std::string const& collectionID)
{
    static std::vector<std::pair<std::string, std::string>> const titles { { kRDCollectionDefaultAll, "Library" },
        { kRDCollectionDefaultIDBooks, "Books" }, { kRDCollectionDefaultIDAudiobooks, "Audiobooks" }, { kRDCollectionDefaultIDPDFs, "PDFs" },
        { kRDCollectionDefaultIDDownloaded, "Downloaded" }, { kRDCollectionDefaultIDWantToRead, "Want to Read" },
        { kRDCollectionDefaultIDFinished, "Finished" }, { kRDCollectionDefaultIDSamples, "Samples" } };
    for (auto const& [id, title] : titles)
        if (id == collectionID)
            return title;
    return {};
}

RDCollection RDCollection::defaultCollectionWithID(std::string const& collectionID)
{
    RDCollection collection;
    collection.collectionID = collectionID;
    collection.title = titleForDefaultCollectionID(collectionID);
    collection.isDefaultCollection = true;
    collection.resolvedSortMode = collectionID == kRDCollectionDefaultAll ? RDLibrarySortModeRecent : RDLibrarySortModeManual;
    auto defaults = OsUserDefaults::standardUserDefaults();
    if (auto sort = defaults->objectForKey(RDLibraryBookshelfSupplementaryDataSource::sortModeDefaultsKey(collectionID)); sort.isInteger())
        collection.resolvedSortMode = uint64_t(sort.integerValue());
    if (auto view = defaults->objectForKey(RDLibraryBookshelfSupplementaryDataSource::viewModeDefaultsKey(collectionID));
        view.isInteger() && (view.integerValue() == RDLibraryViewModeGrid || view.integerValue() == RDLibraryViewModeList))
        collection.resolvedViewMode = view.integerValue();
    return collection;
}

void RDLibraryBookshelfSetCollectionLookup(RDCollectionLookup lookup)
{
    std::lock_guard guard(RDLibraryBookshelfViewConfigurationDetail::lookupLock());
    RDLibraryBookshelfViewConfigurationDetail::lookup() = std::move(lookup);
}

std::optional<RDCollection> RDLibraryBookshelfCollectionWithID(std::string const& collectionID)
{
    if (collectionID.empty())
        return std::nullopt;
    if (RDCollection::isDefaultCollectionID(collectionID))
        return RDCollection::defaultCollectionWithID(collectionID);
    RDCollectionLookup lookup;
    {
        std::lock_guard guard(RDLibraryBookshelfViewConfigurationDetail::lookupLock());
        lookup = RDLibraryBookshelfViewConfigurationDetail::lookup();
    }
    return lookup ? lookup(collectionID) : std::nullopt;
}

void RDLibraryBookshelfViewConfiguration::setDeviceClass(int64_t deviceClass)
{
    RDLibraryBookshelfViewConfigurationDetail::deviceClass() = deviceClass;
}

void RDLibraryBookshelfViewConfiguration::takeCollection(std::optional<RDCollection> collection, std::string fallbackID)
{
    m_collection = std::move(collection);
    m_collectionID = m_collection ? m_collection->collectionID : std::move(fallbackID);
    if (m_collection)
        m_initialViewMode = m_collection->resolvedViewMode;
}

RDLibraryPredicate RDLibraryBookshelfViewConfiguration::productInfoFilter() const
{
    return [](RDLibraryAsset const& asset) { return !asset.storeID.empty(); };
}

std::string RDLibraryBookshelfViewConfiguration::noBooksDescriptionHeader() const
{
    auto const& id = m_collectionID;
    if (id == kRDCollectionDefaultAll)
        return "Library is Empty";
    if (id == kRDCollectionDefaultIDAudiobooks)
        return "No Audiobooks";
    if (id == kRDCollectionDefaultIDPDFs)
        return "No PDFs";
    if (id == kRDCollectionDefaultIDSamples)
        return "No Samples";
    if (id == kRDCollectionDefaultIDDownloaded)
        return "No Downloaded Books";
    return "No Books";
}

std::string RDLibraryBookshelfViewConfiguration::noBooksDescription() const
{
    auto const& id = m_collectionID;
    if (id == kRDCollectionDefaultAll)
        return "Visit the store to add books and audiobooks to your library.";
    if (id == kRDCollectionDefaultIDWantToRead)
        return "To add to this collection, tap any book or audiobook in the store and select Want to Read.";
    if (id == kRDCollectionDefaultIDFinished)
        return "As you mark books and audiobooks finished, they\u2019ll be added to this collection.";
    if (id == kRDCollectionDefaultIDBooks)
        return "All the books you purchase will automatically be added to this collection.";
    if (id == kRDCollectionDefaultIDAudiobooks)
        return "All the audiobooks you purchase will automatically be added to this collection.";
    if (id == kRDCollectionDefaultIDPDFs)
        return "PDFs in your library will automatically be added to this collection.";
    if (id == kRDCollectionDefaultIDSamples)
        return "To add to this collection, tap any book in the store and select Sample.";
    if (id == kRDCollectionDefaultIDDownloaded) {
        switch (RDLibraryBookshelfViewConfigurationDetail::deviceClass()) {
        case 1:
            return "All the books you download to this Pelion will automatically be added to this collection.";
        case 2:
            return "All the books you download to this Sonello touch will automatically be added to this collection.";
        case 3:
            return "All the books you download to this Slaten will automatically be added to this collection.";
        default:
            return "All the books you download to this device will automatically be added to this collection.";
        }
    }
    return "To add to this collection, choose Add to Collection from a book or audiobook menu.";
}

std::shared_ptr<RDLibraryBookshelfLibraryCollectionViewConfiguration> RDLibraryBookshelfLibraryCollectionViewConfiguration::initWithCollection(
    std::optional<RDCollection> collection)
{
    auto configuration = std::shared_ptr<RDLibraryBookshelfLibraryCollectionViewConfiguration>(new RDLibraryBookshelfLibraryCollectionViewConfiguration);
    configuration->takeCollection(std::move(collection));
    // The view mode follows the whole library's.
    configuration->m_initialViewMode = RDCollection::defaultCollectionWithID(kRDCollectionDefaultAll).resolvedViewMode;
    return configuration;
}

RDLibraryPredicate RDLibraryBookshelfLibraryCollectionViewConfiguration::productInfoFilter() const
{
    return [](RDLibraryAsset const& asset) { return (asset.state == 6 || asset.state == 5) && asset.contentType != 5; };
}

bool RDLibraryBookshelfLibraryCollectionViewConfiguration::supportsReadingListsButton() const
{
    return m_collectionID == kRDCollectionDefaultAll;
}

std::optional<std::string> RDLibraryBookshelfLibraryCollectionViewConfiguration::viewTitle() const
{
    return m_collection ? m_collection->title : std::string();
}

std::optional<std::string> RDLibraryBookshelfLibraryCollectionViewConfiguration::viewDescription() const
{
    if (!m_collection || m_collection->isDefaultCollection)
        return std::nullopt;
    return m_collection->details;
}

std::vector<std::shared_ptr<RDLibrarySortByMode>> RDLibraryBookshelfLibraryCollectionViewConfiguration::sortControlConfig() const
{
    using namespace RDLibraryBookshelfViewConfigurationDetail;
    auto inCollection = predicateForAssetsInCollectionID(m_collectionID);
    return { mode(RDLibrarySortModeRecent, "Recent", "Sort By", inCollection, { { "lastOpenDate", false }, { "sortTitle", true } }),
        mode(RDLibrarySortModeTitle, "Title", "Sort By", inCollection, { { "sortTitle", true } }),
        [&] {
            auto author = mode(RDLibrarySortModeAuthor, "Author", "Sort By", inCollection, { { "sortAuthor", true }, { "sortTitle", true } });
            author->setSectionKeyPath("sortAuthor");
            author->setSectionKeyPathForDisplay("author");
            return author;
        }(),
        membersMode(m_collectionID, "Manually", "Sort", false, true) };
}

std::shared_ptr<RDLibraryBookshelfSupplementalPDFPickerCollectionViewConfiguration>
RDLibraryBookshelfSupplementalPDFPickerCollectionViewConfiguration::initWithCollection(std::optional<RDCollection> collection,
    std::string storePlaylistID, bool fromActionMenu)
{
    auto configuration = std::shared_ptr<RDLibraryBookshelfSupplementalPDFPickerCollectionViewConfiguration>(
        new RDLibraryBookshelfSupplementalPDFPickerCollectionViewConfiguration);
    configuration->takeCollection(std::move(collection), kRDCollectionDefaultIDPDFs);
    configuration->m_supplementalContentStorePlaylistID = std::move(storePlaylistID);
    configuration->m_initialViewMode = RDLibraryViewModeList;
    configuration->m_fromActionMenu = fromActionMenu;
    return configuration;
}

std::vector<std::shared_ptr<RDLibrarySortByMode>> RDLibraryBookshelfSupplementalPDFPickerCollectionViewConfiguration::sortControlConfig() const
{
    using namespace RDLibraryBookshelfViewConfigurationDetail;
    // The PDFs that came with the store item of the playlist.
    auto playlist = m_supplementalContentStorePlaylistID;
    RDLibraryPredicate supplemental = [playlist](RDLibraryAsset const& asset) {
        return asset.isSupplementalContent && asset.contentType == 3 && !playlist.empty()
            && std::find(asset.collectionMemberIDs.begin(), asset.collectionMemberIDs.end(), playlist) != asset.collectionMemberIDs.end();
    };
    return { mode(RDLibrarySortModeTitle, {}, {}, supplemental, { { "sortTitle", true } }) };
}

std::shared_ptr<RDLibraryBookshelfLibrarySeriesViewConfiguration> RDLibraryBookshelfLibrarySeriesViewConfiguration::initWithSeriesContainer(
    RDLibraryAsset container, int64_t initialViewMode, std::vector<RDLibraryAsset> const& seriesBooks, PriceCollector prices)
{
    auto configuration = std::shared_ptr<RDLibraryBookshelfLibrarySeriesViewConfiguration>(new RDLibraryBookshelfLibrarySeriesViewConfiguration);
    configuration->m_seriesContainer = std::move(container);
    configuration->m_initialViewMode = initialViewMode;
    configuration->m_initialSortMode = RDCollection::sortModeForSeriesCollections();
    if (prices) {
        std::vector<std::string> storeIDs;
        bool audiobooks = false;
        for (auto const& book : seriesBooks) {
            if (!book.storeID.empty())
                storeIDs.push_back(book.storeID);
            audiobooks = audiobooks || book.isAudiobook();
        }
        prices(storeIDs, audiobooks);
    }
    return configuration;
}

std::vector<std::shared_ptr<RDLibrarySortByMode>> RDLibraryBookshelfLibrarySeriesViewConfiguration::sortControlConfig() const
{
    using namespace RDLibraryBookshelfViewConfigurationDetail;
    auto seriesID = m_seriesContainer.seriesID.empty() ? m_seriesContainer.assetID : m_seriesContainer.seriesID;
    RDLibraryPredicate inSeries = [seriesID](RDLibraryAsset const& asset) { return asset.seriesID == seriesID && !asset.isContainer(); };
    RDLibraryPredicate purchased = [inSeries](RDLibraryAsset const& asset) { return inSeries(asset) && !asset.isStoreItem; };
    return { mode(RDLibrarySortModeSeriesPurchased, "Purchased", "View", purchased, { { "seriesSortKey", true } }),
        mode(RDLibrarySortModeSeriesAll, "All In Series", "View", inSeries, { { "seriesSortKey", true } }) };
}

std::shared_ptr<RDLibraryBookshelfLibraryFinishedViewConfiguration> RDLibraryBookshelfLibraryFinishedViewConfiguration::init()
{
    auto configuration = std::shared_ptr<RDLibraryBookshelfLibraryFinishedViewConfiguration>(new RDLibraryBookshelfLibraryFinishedViewConfiguration);
    configuration->takeCollection(RDLibraryBookshelfViewConfigurationDetail::defaultCollection(kRDCollectionDefaultIDFinished));
    return configuration;
}

std::vector<std::shared_ptr<RDLibrarySortByMode>> RDLibraryBookshelfLibraryFinishedViewConfiguration::sortControlConfig() const
{
    using namespace RDLibraryBookshelfViewConfigurationDetail;
    return { mode(RDLibrarySortModeFinishedDate, {}, {}, predicateForAssetsInCollectionID(kRDCollectionDefaultIDFinished),
        { { "dateFinished", false }, { "sortTitle", true } }) };
}

std::shared_ptr<RDLibraryBookshelfLibraryWantToReadViewConfiguration> RDLibraryBookshelfLibraryWantToReadViewConfiguration::init()
{
    auto configuration = std::shared_ptr<RDLibraryBookshelfLibraryWantToReadViewConfiguration>(new RDLibraryBookshelfLibraryWantToReadViewConfiguration);
    configuration->takeCollection(RDLibraryBookshelfViewConfigurationDetail::defaultCollection(kRDCollectionDefaultIDWantToRead));
    return configuration;
}

std::vector<std::shared_ptr<RDLibrarySortByMode>> RDLibraryBookshelfLibraryWantToReadViewConfiguration::sortControlConfig() const
{
    return { RDLibraryBookshelfViewConfigurationDetail::membersMode(kRDCollectionDefaultIDWantToRead, {}, {}, false, true) };
}

std::shared_ptr<RDLibraryBookshelfLibrarySamplesViewConfiguration> RDLibraryBookshelfLibrarySamplesViewConfiguration::init()
{
    auto configuration = std::shared_ptr<RDLibraryBookshelfLibrarySamplesViewConfiguration>(new RDLibraryBookshelfLibrarySamplesViewConfiguration);
    configuration->takeCollection(RDLibraryBookshelfViewConfigurationDetail::defaultCollection(kRDCollectionDefaultIDSamples));
    return configuration;
}

std::vector<std::shared_ptr<RDLibrarySortByMode>> RDLibraryBookshelfLibrarySamplesViewConfiguration::sortControlConfig() const
{
    return { RDLibraryBookshelfViewConfigurationDetail::membersMode(kRDCollectionDefaultIDSamples, {}, {}, true, false) };
}

std::shared_ptr<RDLibraryBookshelfViewConfiguration> RDLibraryBookshelfConfigurationForItemIdentifier(std::optional<std::string> const& identifier)
{
    if (!identifier)
        return nullptr;
    auto const& item = *identifier;
    if (item == RDRootBarItemsProvider::LibraryWantToReadIdentifier)
        return RDLibraryBookshelfLibraryWantToReadViewConfiguration::init();
    if (item == RDRootBarItemsProvider::LibraryFinishedIdentifier)
        return RDLibraryBookshelfLibraryFinishedViewConfiguration::init();
    if (item == RDRootBarItemsProvider::LibraryMySamplesIdentifier)
        return RDLibraryBookshelfLibrarySamplesViewConfiguration::init();
    static std::vector<std::pair<std::string, std::string>> const mapped { { RDRootBarItemsProvider::LibraryAllIdentifier, kRDCollectionDefaultAll },
        { RDRootBarItemsProvider::LibraryBooksIdentifier, kRDCollectionDefaultIDBooks },
        { RDRootBarItemsProvider::LibraryAudiobooksIdentifier, kRDCollectionDefaultIDAudiobooks },
        { RDRootBarItemsProvider::LibraryPDFIdentifier, kRDCollectionDefaultIDPDFs },
        { RDRootBarItemsProvider::LibraryDownloadedIdentifier, kRDCollectionDefaultIDDownloaded } };
    std::optional<std::string> collectionID;
    for (auto const& [from, to] : mapped)
        if (from == item)
            collectionID = to;
    if (!collectionID)
        collectionID = RDRootBarItemsProvider::customCollectionIDFromItemIdentifier(item);
    if (!collectionID)
        return nullptr;
    // A collection that cannot be found still gets its (empty) shelf.
    return RDLibraryBookshelfLibraryCollectionViewConfiguration::initWithCollection(RDLibraryBookshelfCollectionWithID(*collectionID));
}
