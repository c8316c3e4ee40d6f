#include "AssetEngineLibraryMgr.h"
#include "BEProtocolCacheItem.h"
#include "OsLog.h"
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"
#include "PLBookInfo.h"
#include "PLBookInfoCacheItem.h"
#include "PLBookInfoSnapshot.h"
#include "PLBookProtocolCacheItemProvider.h"
#include "PLEpubInfoSource.h"
#include "RDDocument.h"

#include <fstream>
#include <gtest/gtest.h>

namespace PLBookInfoSnapshotTestsDetail {

struct SnapshotBook {
    std::shared_ptr<PLEpubInfoSource> store;
    std::filesystem::path folder;
};

// A parsed right-to-left book of three chapters under the key.
SnapshotBook parsedBook(std::string const& key)
{
    auto manager = AssetEngineLibraryMgr::create();
    AssetEngine::sharedInstance()->setLibraryMgr(manager);
    OsTestEpubBuilder builder;
    builder.setSpineAttributes("toc=\"ncx\" page-progression-direction=\"rtl\"");
    auto folder = OsTestMakeTemporaryFolder("snapshot") / "book.epub";
    EXPECT_TRUE(builder.writeFolder(folder));
    auto url = OsURL::fileURL(folder.string());
    manager->setAssetIDForAssetAtURL(key, url);
    auto store = PLEpubInfoSource::create("Snapshot");
    auto parsed = store->bookInfoForURL(url, store->newManagedObjectContextWithPrivateQueueConcurrency());
    EXPECT_TRUE(parsed) << parsed.error();
    return { store, folder };
}

} // namespace PLBookInfoSnapshotTestsDetail

TEST(PLBookInfoSnapshot, CopiesRecordAndDocumentFacts)
{
    auto book = PLBookInfoSnapshotTestsDetail::parsedBook("SNAP1");
    book.store->readableBookInfoForDatabaseKeySync("SNAP1", [&](PLBookInfo& record) {
        auto documents = record.sortedDocuments();
        ASSERT_EQ(documents.size(), 3u);

        auto second = PLBookInfoSnapshot::plqBookInfoSnapshotFromBookInfo(record, 1);
        EXPECT_EQ(second->assetID(), "SNAP1");
        EXPECT_EQ(second->rdPageProgressionDirection(), 1);
        EXPECT_FALSE(second->isFixedLayout());
        EXPECT_TRUE(second->shouldAllowRemoteInspection());
        // No store metadata beside the book.
        EXPECT_TRUE(second->shouldDisableOptimizeSpeed());
        EXPECT_EQ(second->manifestId(), documents[1]->manifestId());
        ASSERT_TRUE(second->url());
        EXPECT_EQ(second->url()->absoluteString(), "folira://SNAP1/" + documents[1]->href());
        // The same record object hands every snapshot the same cache item.
        ASSERT_TRUE(second->cacheItem());
        EXPECT_EQ(second->cacheItem(), PLBookInfoCacheItem(record));

        // An ordinal without a document falls back to the first document.
        auto beyond = PLBookInfoSnapshot::plqBookInfoSnapshotFromBookInfo(record, 99);
        EXPECT_EQ(beyond->manifestId(), documents[0]->manifestId());
        EXPECT_EQ(beyond->url(), PLBookInfoURLForDocument(record, *documents[0]));
        EXPECT_EQ(beyond->fixedLayoutSize(), (OsSize { 0, 0 }));
    });
}

TEST(PLBookInfoSnapshot, CacheItemDescribesTheBooksFiles)
{
    auto book = PLBookInfoSnapshotTestsDetail::parsedBook("SNAP2");
    book.store->readableBookInfoForDatabaseKeySync("SNAP2", [&](PLBookInfo& record) {
        auto item = PLBookInfoCacheItem(record);
        EXPECT_EQ(item->bookID(), "SNAP2");
        ASSERT_TRUE(item->rootPath());
        EXPECT_EQ(*item->rootPath(), record.basePlusContentPath());
        EXPECT_TRUE(item->rootPath()->ends_with("/"));
        ASSERT_TRUE(item->documents());
        auto const& chapter = (*item->documents())[record.firstDocument()->href()];
        EXPECT_EQ(chapter["mime"].stringValue(), "application/xhtml+xml");
        EXPECT_EQ(chapter["href"].stringValue(), record.firstDocument()->href());
    });
}

TEST(PLBookInfoSnapshot, RecordWithoutDocumentsOrBundlePath)
{
    auto store = PLEpubInfoSource::create("SnapshotEmpty");
    auto context = store->newManagedObjectContextWithPrivateQueueConcurrency();
    context->performAndWait([&] {
        auto record = context->insertNewObject<PLBookInfo>("PLBookInfo");
        ASSERT_TRUE(record);
        record->setValueForKey("databaseKey", "EMPTY");
        auto item = PLBookInfoCacheItem(*record);
        EXPECT_FALSE(item->documents());
        // Never the file-system root for a book that has no folder.
        EXPECT_FALSE(item->rootPath());
        auto snapshot = PLBookInfoSnapshot::plqBookInfoSnapshotFromBookInfo(*record, 0);
        EXPECT_FALSE(snapshot->manifestId());
        EXPECT_FALSE(snapshot->url());
        EXPECT_FALSE(snapshot->spineIndexInPackage());
    });
}

TEST(PLBookProtocolCacheItemProvider, CachesItemsPerKeyUntilCleared)
{
    auto book = PLBookInfoSnapshotTestsDetail::parsedBook("SNAP3");
    auto provider = PLBookProtocolCacheItemProvider::create(book.store);
    auto first = provider->cacheItemForDatabaseKey("SNAP3");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bookID(), "SNAP3");
    EXPECT_EQ(provider->cacheItemForDatabaseKey("SNAP3"), first);
    // Look-ups of the record ignore case.
    EXPECT_TRUE(provider->cacheItemForDatabaseKey("snap3"));

    provider->clearCacheForDatabaseKey("SNAP3");
    auto rebuilt = provider->cacheItemForDatabaseKey("SNAP3");
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, first);
    provider->clearCacheForDatabaseKeys({ "SNAP3" });
    EXPECT_NE(provider->cacheItemForDatabaseKey("SNAP3"), rebuilt);

    EXPECT_FALSE(provider->cacheItemForDatabaseKey("NO-SUCH-BOOK"));
    EXPECT_FALSE(provider->cacheItemForDatabaseKey("NO-SUCH-BOOK"));
    auto before = OsAssertionFailureCount();
    EXPECT_FALSE(provider->cacheItemForDatabaseKey(""));
    EXPECT_EQ(OsAssertionFailureCount(), before + 1);
}

TEST(PLBookProtocolCacheItemProvider, SharedInstanceLivesWhileHeld)
{
    auto shared = PLBookProtocolCacheItemProvider::sharedInstance();
    EXPECT_EQ(PLBookProtocolCacheItemProvider::sharedInstance(), shared);
    std::weak_ptr<PLBookProtocolCacheItemProvider> released = shared;
    shared.reset();
    EXPECT_TRUE(released.expired());
    EXPECT_TRUE(PLBookProtocolCacheItemProvider::sharedInstance());
}
