// Named library lists: limits, batch updates that keep a limited list full,
// left-out store items, forced-empty lists, live updates of collection
// members, duplicates; the recent-books announcements; library search.
#include "HXJSConfiguration.h"
#include "MWUIDynamicArray.h"
#include "RDLibrary.h"
#include "RDLibraryDataSource.h"
#include "RDLibraryProvider.h"
#include "RDLibrarySearchProvider.h"
#include "RDRecentBooksProvider.h"

#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

namespace LibraryProviderTestsDetail {
class ListBookSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<ListBookSource> create() { return std::shared_ptr<ListBookSource>(new ListBookSource); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }

private:
    ListBookSource() : RDLibraryDataSource("com.kestrane.folira.test.lists") { }
};

RDLibraryAsset listBook(std::string id, double opened = 0)
{
    RDLibraryAsset asset;
    asset.assetID = std::move(id);
    asset.title = "Title " + asset.assetID;
    asset.state = 1;
    asset.contentType = 1;
    asset.path = "/books/" + asset.assetID + ".epub";
    if (opened > 0)
        asset.lastOpenDate = OsDate::fromTimeIntervalSince1970(opened);
    return asset;
}

RDLibraryAsset listWanted(std::string id, int64_t sortKey)
{
    auto asset = listBook(std::move(id));
    asset.collectionMemberIDs = { kRDCollectionDefaultIDWantToRead };
    asset.collectionSortKeys[kRDCollectionDefaultIDWantToRead] = sortKey;
    return asset;
}

struct ListFixture {
    std::shared_ptr<ListBookSource> source = ListBookSource::create();
    std::shared_ptr<RDLibrary> library;
    RDLibraryProviderContext context;

    explicit ListFixture(std::vector<RDLibraryAsset> assets)
    {
        source->hold(std::move(assets));
        library = RDLibrary::instantiateLibraryWithDataSources({ source });
        context.library = library;
        context.queue = OsDispatchQueue::createSerial("test.lists");
    }
    void change(std::vector<RDLibraryAsset> assets)
    {
        source->hold(std::move(assets));
        OsNotificationCenter::defaultCenter()->postNotificationName(RDLibraryAssetsDidChangeNotification, library);
    }
    std::shared_ptr<RDLibraryProvider> list(std::string const& name, uint64_t limit)
    {
        return RDLibraryProvider::create(RDLibraryProvider::requestForListNamed(name, limit), name, context);
    }
};

std::vector<std::string> listIDs(OsArray const& array)
{
    std::vector<std::string> result;
    for (auto const& element : array)
        result.push_back(element.dictionaryValue()[MWUIAssetKeyAssetID].stringValue());
    return result;
}

struct ListRecorder : RDLibraryProviderDelegate {
    std::vector<std::vector<std::string>> loads, changes;
    static std::vector<std::string> idsOf(std::vector<MWUIAsset> const& assets)
    {
        std::vector<std::string> result;
        for (auto const& asset : assets)
            result.push_back(asset.assetID());
        return result;
    }
    void libraryProviderContentDidLoad(RDLibraryProvider&, std::vector<MWUIAsset> const& a) override { loads.push_back(idsOf(a)); }
    void libraryProviderContentDidChange(RDLibraryProvider&, std::vector<MWUIAsset> const& a) override { changes.push_back(idsOf(a)); }
};
}

using namespace LibraryProviderTestsDetail;

TEST(RDLibraryProvider, LimitsOfTheNamedLists)
{
    ListFixture fixture({ listBook("A", 30), listBook("B", 20), listBook("C", 10), listWanted("W1", 1), listWanted("W2", 2) });
    struct Case {
        char const* name;
        uint64_t limit;
        std::vector<std::string> expected;
    };
    for (auto const& c : std::vector<Case> {
             { "recents", 0, { "A" } },
             { "recents", 2, { "A", "B" } },
             { "recently-engaged", 0, { "A" } },
             { "want-to-read", 0, { "W2", "W1" } },
             { "want-to-read", 1, { "W2" } } }) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.limit));
        auto list = fixture.list(c.name, c.limit);
        list->waitUntilIdle();
        EXPECT_EQ(listIDs(list->dynamicArray()->array()), c.expected);
    }
}

TEST(RDLibraryProvider, LimitedListRefillsAfterADeleteWithBatchUpdates)
{
    std::vector<RDLibraryAsset> members;
    for (int i = 1; i <= 7; ++i)
        members.push_back(listWanted("W" + std::to_string(i), 10 - i));
    ListFixture fixture(members);
    auto list = fixture.list("want-to-read", 5);
    auto recorder = std::make_shared<ListRecorder>();
    list->setDelegate(recorder);
    std::vector<MWUIDynamicArray::Change> changes;
    list->waitUntilIdle();
    list->dynamicArray()->addObserver([&](MWUIDynamicArray::Change const& change) { changes.push_back(change); });
    EXPECT_EQ(listIDs(list->dynamicArray()->array()), (std::vector<std::string> { "W1", "W2", "W3", "W4", "W5" }));

    members.erase(members.begin() + 1);   // W2 leaves the list
    fixture.change(members);
    list->waitUntilIdle();
    EXPECT_EQ(listIDs(list->dynamicArray()->array()), (std::vector<std::string> { "W1", "W3", "W4", "W5", "W6" }));
    ASSERT_FALSE(changes.empty());
    ASSERT_TRUE(changes.front().batched);
    using K = MWUIDynamicArrayUpdate::Kind;
    EXPECT_EQ(changes.front().updates,
        (std::vector<MWUIDynamicArrayUpdate> { { K::Delete, 1, 1 }, { K::Insert, 4, 4 } }));
    ASSERT_EQ(recorder->changes.size(), 1u);
    EXPECT_EQ(recorder->changes[0].size(), 5u);

    // A title change of a listed listBook updates its entry in place.
    members[0].title = "Renamed";
    changes.clear();
    fixture.change(members);
    list->waitUntilIdle();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].updates, (std::vector<MWUIDynamicArrayUpdate> { { K::Update, 0, 0 } }));
    EXPECT_EQ(list->dynamicArray()->array()[0].dictionaryValue()[MWUIAssetKeyTitle].stringValue(), "Renamed");
}

TEST(RDLibraryProvider, LeavesOutStoreItemsOnlyInTheAutomaticCollectionsAndDuplicates)
{
    auto storeItem = listBook("S1", 40);
    storeItem.isStoreItem = true;
    storeItem.collectionMemberIDs = { kRDCollectionDefaultAll, kRDCollectionDefaultIDBooks };
    auto noID = listBook("");
    noID.temporaryAssetID = "";
    noID.lastOpenDate = OsDate::fromTimeIntervalSince1970(50);
    ListFixture fixture({ storeItem, listBook("A", 30), noID });
    auto list = fixture.list("recents", 5);
    list->waitUntilIdle();
    EXPECT_EQ(listIDs(list->dynamicArray()->array()), (std::vector<std::string> { "A" }));

    storeItem.collectionMemberIDs.push_back(kRDCollectionDefaultIDWantToRead);
    fixture.change({ storeItem, listBook("A", 30) });
    list->waitUntilIdle();
    EXPECT_EQ(listIDs(list->dynamicArray()->array()), (std::vector<std::string> { "S1", "A" }));

    auto same = MWUIAsset::initWithDictionary(OsDictionary { { MWUIAssetKeyAssetID, "X" } });
    EXPECT_EQ(list->dictionariesFromAssets({ same, same }, 0).size(), 1u);
}

TEST(RDLibraryProvider, ForcedEmptyListsReadAsEmpty)
{
    ListFixture fixture({ listBook("A", 30) });
    OsUserDefaults::standardUserDefaults()->setBool(true, kHXRecentBooksForceEmptyDefaultsKey);
    auto list = fixture.list("recents", 5);
    list->waitUntilIdle();
    auto first = list->dynamicArray();
    EXPECT_TRUE(first->array().empty());
    EXPECT_EQ(first->debugName(), "RDLibraryProvider.recentBooks.fake");
    EXPECT_NE(first, list->dynamicArray());
    OsUserDefaults::standardUserDefaults()->setBool(false, kHXRecentBooksForceEmptyDefaultsKey);
    EXPECT_EQ(list->dynamicArray()->debugName(), "RDLibraryProvider.recentBooks");
}

TEST(RDRecentBooksProvider, AnnouncesOnlyChangesOfTheTopBook)
{
    ListFixture fixture({ listBook("A", 30), listBook("B", 20), listBook("C", 10) });
    std::vector<std::vector<std::string>> posts;
    auto token = OsNotificationCenter::defaultCenter()->addObserverForName(RDRecentBooksProviderDidChangeNotification, nullptr, nullptr,
        [&](OsNotification const& note) { posts.push_back(listIDs(note.userInfo[RDRecentBooksProviderAssetsKey].arrayValue())); });
    auto provider = RDRecentBooksProvider::initWithLimit(3, fixture.context);
    provider->waitUntilIdle();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], (std::vector<std::string> { "A", "B", "C" }));

    fixture.change({ listBook("A", 30), listBook("B", 5), listBook("C", 10) });   // order below the top
    provider->waitUntilIdle();
    EXPECT_EQ(posts.size(), 1u);

    auto cloudA = listBook("A", 30);
    cloudA.isCloud = true;   // the top listBook's local state changes
    fixture.change({ cloudA, listBook("B", 5), listBook("C", 10) });
    provider->waitUntilIdle();
    ASSERT_EQ(posts.size(), 2u);

    fixture.change({ cloudA, listBook("B", 50), listBook("C", 10) });
    provider->waitUntilIdle();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[2].front(), "B");
    EXPECT_EQ(provider->lastKnownTopMostAsset()->assetID(), "B");
    OsNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST(RDRecentBooksProvider, EmptyFirstLoadStillAnnouncesAndTheConfigurationCapsTheLimit)
{
    ListFixture fixture({});
    int posts = 0;
    auto token = OsNotificationCenter::defaultCenter()->addObserverForName(RDRecentBooksProviderDidChangeNotification, nullptr, nullptr,
        [&](OsNotification const& note) {
            ++posts;
            EXPECT_TRUE(note.userInfo[RDRecentBooksProviderAssetsKey].arrayValue().empty());
        });
    auto provider = RDRecentBooksProvider::initWithLimit(3, fixture.context);
    provider->waitUntilIdle();
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(provider->lastKnownTopMostAsset());
    OsNotificationCenter::defaultCenter()->removeObserver(token);

    auto configuration = HXJSConfiguration::sharedInstance();
    configuration->setMaximumNumberOfBooksInRecents(4);
    configuration->updateConfiguration(OsDictionary { { HXJSNumberOfBooksInRecentsKey, 10 } });
    EXPECT_EQ(configuration->numberOfBooksAllowedInRecentsList(), 4);
}

TEST(RDLibrarySearchProvider, ClassifiesNarrowingAndWideningSearches)
{
    auto titled = [](std::string id, std::string title) {
        auto asset = listBook(std::move(id));
        asset.title = std::move(title);
        return asset;
    };
    ListFixture fixture({ titled("1", "Dragon Tales"), titled("2", "Drama Club"), titled("3", "Drag Racing"), titled("4", "Other") });
    auto search = RDLibrarySearchProvider::create(std::nullopt, "search", "dra", 10, fixture.context);
    search->waitUntilIdle();
    auto statuses = [&] {
        std::vector<std::pair<std::string, int64_t>> result;
        for (auto const& element : search->dynamicArray()->array()) {
            auto d = element.dictionaryValue();
            result.emplace_back(d[MWUIAssetKeyAssetID].stringValue(), d["searchItemStatus"].integerValue());
        }
        return result;
    };
    using R = std::vector<std::pair<std::string, int64_t>>;
    EXPECT_EQ(statuses(), (R { { "3", 1 }, { "1", 1 }, { "2", 1 } }));   // first search: plain

    search->updateSearchTerm("drag");
    search->waitUntilIdle();
    EXPECT_EQ(statuses(), (R { { "3", 2 }, { "1", 2 } }));
    EXPECT_EQ(search->dynamicArray()->array()[0].dictionaryValue()["previousMatchIndex"].integerValue(), 0);
    EXPECT_EQ(search->dynamicArray()->array()[1].dictionaryValue()["previousMatchIndex"].integerValue(), 1);

    search->updateSearchTerm("dra");   // widening: the new result is marked 4
    search->waitUntilIdle();
    EXPECT_EQ(statuses(), (R { { "3", 2 }, { "1", 2 }, { "2", 4 } }));

    // Query syntax in a term is text: it matches nothing rather than everything.
    search->updateSearchTerm("* OR \"\"");
    search->waitUntilIdle();
    EXPECT_TRUE(search->dynamicArray()->array().empty());

    search->updateSearchTerm("   ");
    search->waitUntilIdle();
    EXPECT_TRUE(search->dynamicArray()->array().empty());
    EXPECT_EQ(search->currentSearchTerm(), "");
}
