// The library's system search index: batches, resumes after a stopped run,
// changes, the index's re-index requests and the retry of books without a
// cached cover.
#include "RDLibrary.h"
#include "RDLibraryDataSource.h"
#include "RDLibraryIndexer.h"

#include "OsJSON.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace IndexerTestsDetail {
class IndexerSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<IndexerSource> create() { return std::shared_ptr<IndexerSource>(new IndexerSource); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }

private:
    IndexerSource() : RDLibraryDataSource("com.kestrane.folira.test.index") { }
};

RDLibraryAsset indexedBook(int number, double added)
{
    RDLibraryAsset asset;
    asset.assetID = "asset-" + std::to_string(number);
    asset.title = "Volume" + std::to_string(number) + " of Tales";
    asset.author = number % 2 ? "Odette Oddly" : "Evan Evenly";
    asset.state = 1;
    asset.contentType = 1;
    asset.path = "/books/" + asset.assetID + ".epub";
    asset.creationDate = OsDate::fromTimeIntervalSince1970(added);
    return asset;
}

struct IndexerFixture {
    std::filesystem::path folder = OsTestMakeTemporaryFolder("index");
    std::shared_ptr<IndexerSource> source = IndexerSource::create();
    std::shared_ptr<RDLibrary> library;
    std::vector<RDLibraryAsset> assets;
    std::set<std::string> coversCached;
    std::mutex coversLock;

    explicit IndexerFixture(std::vector<RDLibraryAsset> books) : assets(std::move(books))
    {
        source->hold(assets);
        library = RDLibrary::instantiateLibraryWithDataSources({ source });
    }
    ~IndexerFixture()
    {
        RDLibraryIndexer::setSharedInstance(nullptr);
        RDLibrary::resetDefaultLibrary();
    }

    std::shared_ptr<RDLibraryIndexer> launch()
    {
        RDLibraryIndexer::Configuration configuration;
        configuration.library = library;
        configuration.indexFolder = folder.string();
        configuration.coalescingDelaySeconds = 0.05;
        configuration.coverFilePath = [this](std::string const& assetID) -> std::optional<std::string> {
            std::lock_guard lock(coversLock);
            if (coversCached.count(assetID))
                return "/covers/" + assetID + ".png";
            return std::nullopt;
        };
        auto indexer = RDLibraryIndexer::create(configuration);
        RDLibraryIndexer::setSharedInstance(indexer);
        bool done = false;
        indexer->continueIndexing([&](std::optional<OsError> error) {
            EXPECT_FALSE(error);
            done = true;
        });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return done; }, 30));
        indexer->waitUntilIdle();
        return indexer;
    }

    void change(std::vector<RDLibraryAsset> books)
    {
        assets = std::move(books);
        source->hold(assets);
        OsNotificationCenter::defaultCenter()->postNotificationName(RDLibraryAssetsDidChangeNotification, library);
    }

    // The last client state, with its "assetIDs" list from the index's
    // client-state set, where each batch writes only its change.
    OsDictionary clientState(std::shared_ptr<OsSearchableIndex> const& index)
    {
        std::optional<OsData> data;
        std::vector<std::string> members;
        index->fetchLastClientState([&](std::optional<OsData> state, std::optional<OsError>) { data = state; });
        index->fetchLastClientStateSet([&](std::vector<std::string> found, std::optional<OsError>) { members = std::move(found); });
        index->waitUntilIdle();
        if (!data)
            return {};
        auto parsed = OsJSONParse(std::string(data->begin(), data->end()));
        if (!parsed || !parsed->isDictionary())
            return {};
        auto state = parsed->dictionaryValue();
        EXPECT_FALSE(state.find("assetIDs")) << "the list is not written inline";
        OsArray list;
        for (auto const& member : members)
            list.push_back(OsValue(member));
        state["assetIDs"] = OsValue(std::move(list));
        return state;
    }
};

std::vector<std::string> indexedIDs(OsResult<std::vector<OsSearchableItem>> const& found)
{
    std::vector<std::string> identifiers;
    if (found)
        for (auto const& item : *found)
            identifiers.push_back(item.uniqueIdentifier);
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

size_t logged(std::string_view text)
{
    return OsLogStore::find(text).size();
}
}

using namespace IndexerTestsDetail;

TEST(RDLibraryIndexer, FirstLaunchIndexesEveryBookInBatchesOfTwentyFive)
{
    // 30 books added at one moment, then 40 one second apart.
    std::vector<RDLibraryAsset> books;
    for (int i = 0; i < 30; ++i)
        books.push_back(indexedBook(i, 100));
    for (int i = 30; i < 70; ++i)
        books.push_back(indexedBook(i, 200 + i));
    auto container = indexedBook(99, 5);
    container.contentType = 5;
    books.push_back(container);
    IndexerFixture fixture(books);
    OsLogStore::clear();
    auto indexer = fixture.launch();
    auto index = indexer->index();
    ASSERT_TRUE(index);

    EXPECT_EQ(*index->itemCount(), 70);
    EXPECT_EQ(indexedIDs(index->searchItems("volume7 tales")), std::vector<std::string> { "asset-7" });
    EXPECT_EQ(index->searchItems("odette", 1000)->size(), 35u);
    auto item = index->itemWithIdentifier("asset-12");
    ASSERT_TRUE(item && *item);
    EXPECT_EQ((*item)->attributeSet.valueForCustomKey(kRDLibraryIndexLocalFileURLKey), "file:///books/asset-12.epub");
    EXPECT_EQ((*item)->attributeSet.contributors, std::vector<std::string> { "Evan Evenly" });

    // The 30 books of one moment share a batch; the rest split at 25.
    EXPECT_EQ(logged("Skipping update for"), 5u);
    EXPECT_EQ(logged("Batching the change"), 2u);
    EXPECT_EQ(logged("Closing off the last batch."), 1u);
    auto state = fixture.clientState(index);
    EXPECT_EQ(state["hash"].stringValue(), RDLibraryIndexer::indexFingerprint());
    EXPECT_EQ(state["date"].realValue(), 269);
    EXPECT_EQ(state["assetIDs"].arrayValue().size(), 70u);
}

TEST(RDLibraryIndexer, ResumeIndexesEveryBookAStoppedRunLeftOut)
{
    std::vector<RDLibraryAsset> books;
    for (int i = 0; i < 10; ++i)
        books.push_back(indexedBook(i, 100 + i));
    IndexerFixture fixture(books);
    {
        // A stopped run: books 0 to 4 and book 7 committed with a client state
        // of book 7's date; books 5 and 6 (older) and 8 and 9 are missing.
        auto index = *OsSearchableIndex::open("Library", fixture.folder.string());
        std::vector<OsSearchableItem> committed;
        for (int i : { 0, 1, 2, 3, 4, 7 }) {
            OsSearchableItem item;
            item.uniqueIdentifier = books[i].assetID;
            item.attributeSet.title = books[i].title;
            committed.push_back(item);
        }
        index->beginIndexBatch();
        index->indexSearchableItems(committed);
        auto json = *OsJSONSerialize(OsValue(OsDictionary { { "hash", RDLibraryIndexer::indexFingerprint() }, { "date", 107.0 }, { "assetIDs", OsArray {} } }));
        index->endIndexBatchWithClientState(OsData(json.begin(), json.end()));
        index->waitUntilIdle();
    }
    auto indexer = fixture.launch();
    auto stored = indexer->index()->allIdentifiers();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 10u);
    EXPECT_EQ(indexer->lastBatchDate(), 109);
}

TEST(RDLibraryIndexer, AnotherFingerprintClearsTheIndexFirst)
{
    IndexerFixture fixture({ indexedBook(1, 10), indexedBook(2, 20) });
    {
        auto index = *OsSearchableIndex::open("Library", fixture.folder.string());
        OsSearchableItem stale;
        stale.uniqueIdentifier = "stale";
        stale.attributeSet.title = "Stale";
        index->beginIndexBatch();
        index->indexSearchableItems({ stale });
        std::string json = R"({"hash":"another installation","date":500,"assetIDs":[]})";
        index->endIndexBatchWithClientState(OsData(json.begin(), json.end()));
        index->waitUntilIdle();
    }
    auto indexer = fixture.launch();
    EXPECT_EQ(*indexer->index()->allIdentifiers(), (std::vector<std::string> { "asset-1", "asset-2" }));
}

TEST(RDLibraryIndexer, BooksWithoutCachedCoversAreRetriedAtTheNextLaunch)
{
    IndexerFixture fixture({ indexedBook(1, 10), indexedBook(2, 20) });
    fixture.coversCached = { "asset-1" };
    auto indexer = fixture.launch();
    auto state = fixture.clientState(indexer->index());
    ASSERT_EQ(state["assetIDs"].arrayValue().size(), 1u);
    EXPECT_EQ(state["assetIDs"].arrayValue()[0].stringValue(), "asset-2");
    EXPECT_FALSE((*indexer->index()->itemWithIdentifier("asset-2"))->attributeSet.thumbnailURL);

    fixture.coversCached.insert("asset-2");
    RDLibraryIndexer::setSharedInstance(nullptr);
    indexer.reset();
    indexer = fixture.launch();
    EXPECT_EQ((*indexer->index()->itemWithIdentifier("asset-2"))->attributeSet.thumbnailURL, "file:///covers/asset-2.png");
    EXPECT_TRUE(fixture.clientState(indexer->index())["assetIDs"].arrayValue().empty());
}

// A client state that carries its retry list inline (as every batch once
// wrote it) is taken over: its books are retried and the list moves into
// the index's client-state set.
TEST(RDLibraryIndexer, AnInlineRetryListIsTakenOver)
{
    IndexerFixture fixture({ indexedBook(1, 10), indexedBook(2, 20) });
    {
        auto index = *OsSearchableIndex::open("Library", fixture.folder.string());
        std::vector<OsSearchableItem> committed;
        for (auto const& book : fixture.assets) {
            OsSearchableItem item;
            item.uniqueIdentifier = book.assetID;
            item.attributeSet.title = "Old " + book.title;
            committed.push_back(item);
        }
        index->beginIndexBatch();
        index->indexSearchableItems(committed);
        auto json = *OsJSONSerialize(OsValue(OsDictionary { { "hash", RDLibraryIndexer::indexFingerprint() }, { "date", 20.0 },
            { "assetIDs", OsArray { OsValue("asset-1") } } }));
        index->endIndexBatchWithClientState(OsData(json.begin(), json.end()));
        index->waitUntilIdle();
    }
    fixture.coversCached = { "asset-2" };
    auto indexer = fixture.launch();
    auto index = indexer->index();
    EXPECT_EQ((*index->itemWithIdentifier("asset-1"))->attributeSet.title, fixture.assets[0].title) << "retried";
    EXPECT_EQ((*index->itemWithIdentifier("asset-2"))->attributeSet.title, "Old " + fixture.assets[1].title) << "not older than the date";
    auto state = fixture.clientState(index);
    ASSERT_EQ(state["assetIDs"].arrayValue().size(), 1u);
    EXPECT_EQ(state["assetIDs"].arrayValue()[0].stringValue(), "asset-1");
}

TEST(RDLibraryIndexer, ChangesAndReindexRequestsReachTheIndex)
{
    IndexerFixture fixture({ indexedBook(1, 10), indexedBook(2, 20), indexedBook(3, 30) });
    fixture.coversCached = { "asset-1", "asset-2", "asset-3", "asset-4" };
    auto indexer = fixture.launch();
    auto index = indexer->index();

    // An older book's change is indexed without a batch: the client state stays.
    auto books = fixture.assets;
    books[0].title = "Renamed Chronicle";
    books.erase(books.begin() + 2);
    fixture.change(books);
    bool processed = false;
    indexer->processChangesNow([&] { processed = true; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return processed; }));
    indexer->waitUntilIdle();
    EXPECT_EQ(indexedIDs(index->searchItems("chronicle")), std::vector<std::string> { "asset-1" });
    EXPECT_FALSE(*index->itemWithIdentifier("asset-3"));
    EXPECT_EQ(fixture.clientState(index)["date"].realValue(), 30);

    // A newer book commits a batch.
    books.push_back(indexedBook(4, 40));
    fixture.change(books);
    processed = false;
    indexer->processChangesNow([&] { processed = true; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return processed; }));
    indexer->waitUntilIdle();
    EXPECT_EQ(fixture.clientState(index)["date"].realValue(), 40);

    // Re-indexing identifiers of deleted books deletes them and is acknowledged once.
    OsSearchableItem ghost;
    ghost.uniqueIdentifier = "ghost";
    index->indexSearchableItems({ ghost });
    int acknowledged = 0;
    indexer->searchableIndexReindexSearchableItemsWithIdentifiers({ "ghost", "asset-2" }, [&] { ++acknowledged; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return acknowledged == 1; }));
    indexer->waitUntilIdle();
    EXPECT_FALSE(*index->itemWithIdentifier("ghost"));
    EXPECT_TRUE(*index->itemWithIdentifier("asset-2"));

    acknowledged = 0;
    index->indexSearchableItems({ ghost });
    indexer->searchableIndexReindexAllSearchableItems([&] { ++acknowledged; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return acknowledged == 1; }));
    indexer->waitUntilIdle();
    EXPECT_EQ(*index->allIdentifiers(), (std::vector<std::string> { "asset-1", "asset-2", "asset-4" }));
    EXPECT_EQ(acknowledged, 1);
}

TEST(RDLibraryIndexer, AWaitForAnIndexThatNeverAnswersEnds)
{
    std::function<void(std::optional<OsError>)> lost;
    EXPECT_FALSE(RDLibraryIndexerWaitForIndex("a lost answer", 0.05, [&](auto completion) { lost = completion; }));
    EXPECT_TRUE(RDLibraryIndexerWaitForIndex("an answer", 5, [](auto completion) { completion(std::nullopt); }));
    EXPECT_EQ(OsLogStore::find("did not confirm a lost answer in time").size(), 1u);
}
