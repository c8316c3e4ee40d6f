#include "DocumentPaginationEntity.h"
#include "ObjectraPaginationCache.h"
#include "OsRunLoop.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "PaginationCache.h"
#include "Documents.h"
#include "OsManagedObjectContext.h"
#include "OsPersistentContainer.h"
#include "OsPersistentStore.h"
#include "OsPersistentStoreDescription.h"
#include "OsURL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::shared_ptr<DocumentPaginationEntity> pcDocument(int64_t ordinal, int64_t pageCount, bool failed = false)
{
    DocumentPaginationEntity::Properties p;
    p.ordinal = ordinal;
    p.pageSize = { 600, 800 };
    p.pageCount = pageCount;
    p.contentSize = { 600.0 * double(pageCount), 800 };
    p.paginationComplete = true;
    for (int64_t i = 0; i < pageCount; ++i)
        p.pages.push_back(PagePaginationEntity::create(i, { DocumentEntityID(ordinal), OsRect { { 600.0 * double(i), 0 }, { 600, 800 } } }));
    p.latestModifiedAnnotationDate = OsDate::distantPast();
    auto document = DocumentPaginationEntity::create(std::move(p));
    document->setPaginationFailed(failed);
    return document;
}

std::shared_ptr<ObjectraPaginationCacheProvider> pcStore(std::filesystem::path const& folder)
{
    auto store = ObjectraPaginationCacheProvider::create("2023.3.20", folder.string(), std::nullopt, false);
    EXPECT_TRUE(store) << (store ? "" : store.error().description());
    return store ? *store : nullptr;
}

PaginationCacheLookupResult pcLookup(PaginationCacheProviding& cache, std::string const& key)
{
    std::optional<PaginationCacheLookupResult> answer;
    cache.paginationData(key, [&](PaginationCacheLookupResult result) { answer = std::move(result); });
    EXPECT_TRUE(answer.has_value()) << "the look-up answers before it returns";
    return answer.value_or(PaginationCacheError::persistenceFailed);
}

std::map<int64_t, int64_t> pcPageCounts(PaginationCacheLookupResult const& result)
{
    std::map<int64_t, int64_t> counts;
    if (auto const* data = std::get_if<PaginationCacheData>(&result))
        for (auto const& [ordinal, document] : *data)
            counts[ordinal] = document->pageCount();
    return counts;
}

bool pcWrite(ObjectraPaginationCacheProvider& store, std::vector<std::shared_ptr<DocumentPaginationEntity>> const& documents,
    std::string const& key)
{
    std::optional<std::optional<PaginationCacheError>> outcome;
    store.recordResults(documents, key, [&](std::optional<PaginationCacheError> error) { outcome = error; });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return outcome.has_value(); }));
    return outcome && !*outcome;
}

} // namespace

TEST(ObjectraPaginationCache, MergesByOrdinalAndSurvivesReopening)
{
    auto folder = OsTestMakeTemporaryFolder("cache");
    std::string key = "book-1-reflowable-paged";
    {
        auto store = pcStore(folder);
        ASSERT_TRUE(store);
        EXPECT_EQ(std::get<PaginationCacheError>(pcLookup(*store, key)), PaginationCacheError::noCachedData);
        ASSERT_TRUE(pcWrite(*store, { pcDocument(1, 3), pcDocument(2, 4) }, key));
        ASSERT_TRUE(pcWrite(*store, { pcDocument(2, 5), pcDocument(3, 6) }, key));
        EXPECT_EQ(pcPageCounts(pcLookup(*store, key)), (std::map<int64_t, int64_t> { { 1, 3 }, { 2, 5 }, { 3, 6 } }));
    }
    auto reopened = pcStore(folder);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(std::filesystem::exists(reopened->storePath()));
    auto again = pcLookup(*reopened, key);
    EXPECT_EQ(pcPageCounts(again), (std::map<int64_t, int64_t> { { 1, 3 }, { 2, 5 }, { 3, 6 } }));
    auto const& second = std::get<PaginationCacheData>(again).at(2);
    EXPECT_EQ(second->pages().size(), 5u);
    EXPECT_EQ(second->pages()[4]->pageRect().value.origin.x, 2400);
}

TEST(ObjectraPaginationCache, DropsABookByItsKeyPrefixOnlyAndAtOnce)
{
    auto folder = OsTestMakeTemporaryFolder("cache");
    // Keys begin with the book identifier and "-": "bk" must not reach
    // "bk2-…" or "xbk-…", whatever a substring match would do.
    std::vector<std::string> keys { "bk-reflowable-a", "bk-reflowable-b", "bk2-reflowable-a", "xbk-reflowable-a", "BK-reflowable-a" };
    {
        auto store = pcStore(folder);
        ASSERT_TRUE(store);
        for (auto const& key : keys)
            ASSERT_TRUE(pcWrite(*store, { pcDocument(0, 2) }, key));
        store->dropStaleDataForAssetID("bk");
        store->dropStaleDataForKey("bk2-reflowable");   // a part of a key is not the key
    }
    auto reopened = pcStore(folder);
    ASSERT_TRUE(reopened);
    std::vector<std::string> present;
    for (auto const& key : keys)
        if (std::holds_alternative<PaginationCacheData>(pcLookup(*reopened, key)))
            present.push_back(key);
    EXPECT_EQ(present, (std::vector<std::string> { "bk2-reflowable-a", "xbk-reflowable-a", "BK-reflowable-a" }))
        << "the deletion reached the file without a later write";
}

TEST(ObjectraPaginationCache, AnUnreadableRecordIsDroppedAndOverwritten)
{
    auto folder = OsTestMakeTemporaryFolder("cache");
    std::string key = "bk-reflowable-a";
    {
        // A record whose data is no property list, written by another hand.
        auto container = OsPersistentContainer::create("PaginationCache", ObjectraPaginationCacheProvider::makeModel());
        OsPersistentStoreDescription description(OsURL::fileURL(
            (folder / ObjectraPaginationCacheProvider::defaultStoreName("2023.3.20")).string()));
        description.setType(OsSQLiteStoreType);
        container->setPersistentStoreDescriptions({ description });
        std::optional<OsError> failure;
        container->loadPersistentStores([&](OsPersistentStoreDescription const&, std::optional<OsError> error) { failure = error; });
        ASSERT_FALSE(failure);
        auto context = container->viewContext();
        auto record = context->insertNewObject<Documents>(Documents::entityName);
        ASSERT_TRUE(record);
        record->setKey(key);
        record->setData(OsData { 'n', 'o', 't', ' ', 'a', ' ', 'p', 'l', 'i', 's', 't' });
        ASSERT_TRUE(context->save());
    }
    auto store = pcStore(folder);
    ASSERT_TRUE(store);
    EXPECT_EQ(std::get<PaginationCacheError>(pcLookup(*store, key)), PaginationCacheError::noCachedData);
    ASSERT_TRUE(pcWrite(*store, { pcDocument(4, 2) }, key));
    EXPECT_EQ(pcPageCounts(pcLookup(*store, key)), (std::map<int64_t, int64_t> { { 4, 2 } }));
}

TEST(PaginationCacheProvider, RemembersTheLastKeyAndAnswersFromMemory)
{
    auto folder = OsTestMakeTemporaryFolder("cache");
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto provider = PaginationCacheProvider::create(PaginationCacheProvider::StorageType::objectra, defaults, folder.string());
    ASSERT_TRUE(provider->backingStore());
    EXPECT_EQ(std::get<PaginationCacheError>(pcLookup(*provider, "bk-a")), PaginationCacheError::noCachedData);
    // The miss is remembered: the second look-up answers an empty success.
    auto second = pcLookup(*provider, "bk-a");
    ASSERT_TRUE(std::holds_alternative<PaginationCacheData>(second));
    EXPECT_TRUE(std::get<PaginationCacheData>(second).empty());
    provider->recordResult(pcDocument(2, 7), "bk-a");
    provider->recordResult(pcDocument(3, 1, true), "bk-a");   // failed: never cached
    EXPECT_EQ(pcPageCounts(pcLookup(*provider, "bk-a")), (std::map<int64_t, int64_t> { { 2, 7 } }));
    pcLookup(*provider, "bk-b");
    provider->recordResult(pcDocument(5, 2), "bk-a");
    ASSERT_TRUE(provider->recentData());
    EXPECT_EQ(provider->recentData()->key, "bk-b");
    EXPECT_TRUE(provider->recentData()->data.empty());

    // A batch in which every document failed still answers, with an error.
    std::optional<std::optional<PaginationCacheError>> outcome;
    provider->recordResults({ pcDocument(1, 1, true) }, "bk-a", [&](std::optional<PaginationCacheError> e) { outcome = e; });
    ASSERT_EVENTUALLY(outcome.has_value());
    EXPECT_TRUE(outcome->has_value());

    defaults->setBool(true, "kYQTIgnoreCache");
    auto ignoring = PaginationCacheProvider::create(PaginationCacheProvider::StorageType::objectra, defaults, folder.string());
    EXPECT_EQ(std::get<PaginationCacheError>(pcLookup(*ignoring, "bk-a")), PaginationCacheError::noCachedData);
    defaults->setBool(false, "kYQTIgnoreCache");
}

TEST(PaginationCacheProvider, BatchedResultsAreWrittenAsTheyWereRecordedAndNotLostOrRevived)
{
    auto folder = OsTestMakeTemporaryFolder("cache");
    auto defaults = OsUserDefaults::standardUserDefaults();
    {
        auto provider = PaginationCacheProvider::create(PaginationCacheProvider::StorageType::objectra, defaults, folder.string());
        auto live = pcDocument(1, 3);
        provider->recordResult(live, "bk-a");
        // Changes after recording are not what was recorded.
        live->setPageCount(99);
        provider->recordResult(pcDocument(2, 4), "bk-a");
        provider->recordResult(pcDocument(1, 2), "bkd-reflowable-x");
        provider->recordResult(pcDocument(1, 2), "other-x");
        // Dropped before the batch was written: nothing comes back later.
        provider->dropStaleDataForAssetID("bkd");
        // Released well within the quiet second: what is pending is written.
    }
    auto store = pcStore(folder);
    ASSERT_TRUE(store);
    EXPECT_EQ(pcPageCounts(pcLookup(*store, "bk-a")), (std::map<int64_t, int64_t> { { 1, 3 }, { 2, 4 } }));
    EXPECT_EQ(pcPageCounts(pcLookup(*store, "other-x")), (std::map<int64_t, int64_t> { { 1, 2 } }));
    EXPECT_TRUE(std::holds_alternative<PaginationCacheError>(pcLookup(*store, "bkd-reflowable-x")));
}

TEST(PaginationCacheProvider, FiftyPendingDocumentsWaitForTheQuietSecondFiftyOneDoNot)
{
    OsVirtualClockScope clock;
    auto folder = OsTestMakeTemporaryFolder("cache");
    auto provider = PaginationCacheProvider::create(PaginationCacheProvider::StorageType::objectra, OsUserDefaults::standardUserDefaults(),
        folder.string());
    auto store = pcStore(folder);
    ASSERT_TRUE(store);
    for (int64_t ordinal = 0; ordinal < 50; ++ordinal)
        provider->recordResult(pcDocument(ordinal, 1), "bk-fifty");
    for (int64_t ordinal = 0; ordinal < 51; ++ordinal)
        provider->recordResult(pcDocument(ordinal, 1), "bk-many");
    // The clock stands still: only the threshold can have written.
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return pcPageCounts(pcLookup(*store, "bk-many")).size() == 51; }));
    EXPECT_TRUE(pcPageCounts(pcLookup(*store, "bk-fifty")).empty());
    clock.advance(1.1);
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return pcPageCounts(pcLookup(*store, "bk-fifty")).size() == 50; }));
}
