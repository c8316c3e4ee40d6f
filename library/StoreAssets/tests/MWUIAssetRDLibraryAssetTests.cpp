// The store-UI record of a library book: which keys a kind of book gets,
// nulls for what it lacks, and an audiobook's progress from the media library.
#include "MWUIAssetRDLibraryAsset.h"
#include "RDMediaLibraryCache.h"

#include <gtest/gtest.h>

TEST(MWUIAssetRDLibraryAsset, KeysByKindOfBook)
{
    auto cache = RDMediaLibraryCache::create();
    RDLibraryAsset store;
    store.assetID = "S1";
    store.isStoreAsset = true;
    store.path = "/books/s1.epub";
    store.fileSize = 10;
    auto storeRecord = MWUIAssetInitWithLibraryAsset(store, *cache).toDictionary();
    EXPECT_FALSE(storeRecord.contains(MWUIAssetKeyFileURL));
    EXPECT_FALSE(storeRecord.contains(MWUIAssetKeyFileSize));
    EXPECT_TRUE(storeRecord[MWUIAssetKeyTitle].isNull());   // missing title: null, not left out
    EXPECT_TRUE(storeRecord.contains(MWUIAssetKeyTitle));

    RDLibraryAsset sideloaded;
    sideloaded.temporaryAssetID = "T1";
    sideloaded.fileSize = 2048;
    auto sideRecord = MWUIAssetInitWithLibraryAsset(sideloaded, *cache).toDictionary();
    EXPECT_FALSE(sideRecord.contains(MWUIAssetKeyFileURL));
    EXPECT_EQ(sideRecord[MWUIAssetKeyFileSize].integerValue(), 2048);
    EXPECT_EQ(sideRecord[MWUIAssetKeyAssetID].stringValue(), "T1");

    sideloaded.path = "/books/a b.epub";
    EXPECT_EQ(MWUIAssetInitWithLibraryAsset(sideloaded, *cache).toDictionary()[MWUIAssetKeyFileURL].stringValue(), "file:///books/a%20b.epub");
    EXPECT_EQ(MWUIAssetPropertiesNeededFromRDLibraryAsset().size(), 19u);
}

TEST(MWUIAssetRDLibraryAsset, AudiobookProgressFromTheMediaLibrary)
{
    auto cache = RDMediaLibraryCache::create();
    RDMediaLibraryAsset byTitle { "M1", false, false, RDMediaLibraryCollection { 0, 0, 900, 3600 }, "", "Long Listen" };
    RDMediaLibraryAsset byStore { "M2", false, false, RDMediaLibraryCollection { 0, 0, 0, 0 }, "77", "Other" };
    cache->registerAsset(byTitle);
    cache->registerAsset(byStore);
    RDLibraryAsset audiobook;
    audiobook.assetID = "A1";
    audiobook.contentType = 6;
    audiobook.title = "Long Listen";
    audiobook.readingProgress = 0.5;
    struct Case {
        std::string storeID;
        std::string title;
        double expected;
    };
    for (auto const& c : std::vector<Case> {
             { "0", "Long Listen", 0.75 },     // no store identifier: found by title
             { "-3", "Long Listen", 0.75 },
             { "77", "Long Listen", 0.0 },     // a duration of 0 gives 0
             { "", "Unknown", 0.5 } }) {       // not found: the book's own progress
        SCOPED_TRACE(c.storeID + " " + c.title);
        audiobook.storeID = c.storeID;
        audiobook.title = c.title;
        EXPECT_DOUBLE_EQ(MWUIAssetInitWithLibraryAsset(audiobook, *cache).toDictionary()[MWUIAssetKeyReadingProgress].realValue(), c.expected);
    }
}
