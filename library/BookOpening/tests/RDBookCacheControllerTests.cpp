// The metadata a reader reads from a book file fills in what the library's
// record lacks, and survives a new library over the same device folder.
#include "HXCacheManager.h"
#include "PLHelper.h"
#include "PLHelperMetadataKeys.h"
#include "RDBookCacheController.h"
#include "RDLibrary.h"
#include "RDLibraryDataSource.h"

#include "OsDispatch.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

namespace RDBookCacheControllerTestsDetail {

class Books : public RDLibraryDataSource {
public:
    static std::shared_ptr<Books> create() { return std::shared_ptr<Books>(new Books); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }

private:
    Books() : RDLibraryDataSource("com.kestrane.folira.test.bookcache") { }
};

class MetadataHelper : public PLHelper {
public:
    std::optional<OsValue> helperMetadataForKey(std::string const& key, bool needsCoordination) override
    {
        coordinated = coordinated && needsCoordination;
        auto found = values.find(key);
        if (found == values.end())
            return std::nullopt;
        return OsValue(found->second);
    }
    std::map<std::string, std::string> values;
    bool coordinated { true };
};

std::string storePath()
{
    static auto const folder = OsTestMakeTemporaryFolder("bookcache");
    return (folder / "Derived.sqlite").string();
}

struct Fixture {
    std::shared_ptr<Books> source = Books::create();
    std::shared_ptr<RDLibrary> library;
    std::shared_ptr<RDBookCacheController> cache = RDBookCacheController::create();

    explicit Fixture(RDLibraryAsset record)
    {
        record.state = 1;
        source->hold({ record });
        library = RDLibrary::instantiateLibraryWithDataSources({ source }, storePath());
        cache->setLibrary(library);
    }
    RDLibraryAsset record(std::string const& assetID) { return *library->libraryAssetOnMainQueueWithAssetID(assetID); }
};

RDLibraryAsset bare(std::string assetID)
{
    RDLibraryAsset asset;
    asset.assetID = std::move(assetID);
    return asset;
}

}

namespace BookCacheTests = RDBookCacheControllerTestsDetail;

TEST(RDBookCacheController, FillsWhatTheRecordLacksAndKeepsWhatItHas)
{
    auto helper = std::make_shared<BookCacheTests::MetadataHelper>();
    helper->values = {
        { PLHelperStringMetadataAuthorKey, "Read Author" },
        { PLHelperStringMetadataTitleKey, "Read Title" },
        { PLHelperStringMetadataGenreKey, "Poetry" },
        { PLHelperStringMetadataBookIdUrlIdentifierKey, "urn:uuid:1" },
        { PLHelperStringMetadataLanguageKey, "ja" },
        { PLHelperStringMetadataPageProgressionKey, "ltr" },
    };
    auto known = BookCacheTests::bare("KNOWN");
    known.author = "Shelf Author";
    known.title = "Shelf Title";
    known.pageCount = 200;
    BookCacheTests::Fixture fixture(known);
    fixture.cache->setMetadataForAssetID("KNOWN", helper, 350);
    auto record = fixture.record("KNOWN");
    EXPECT_EQ(record.author, "Shelf Author");
    EXPECT_EQ(record.title, "Shelf Title");
    EXPECT_EQ(record.genre, "Poetry");
    EXPECT_EQ(record.epubID, "urn:uuid:1");
    EXPECT_EQ(record.language, "ja");
    EXPECT_EQ(record.pageProgressionDirection, "ltr");
    EXPECT_EQ(record.pageCount, 200) << "a count over an existing one is ignored";
    EXPECT_TRUE(helper->coordinated);

    auto unknown = BookCacheTests::bare("UNKNOWN");
    unknown.author = RDBookCacheController::unknownAuthorString;
    BookCacheTests::Fixture other(unknown);
    other.cache->setMetadataForAssetID("UNKNOWN", helper, 350);
    EXPECT_EQ(other.record("UNKNOWN").author, "Read Author");
    EXPECT_EQ(other.record("UNKNOWN").pageCount, 350);

    // A new library over the same device folder reads the kept values back.
    auto reopened = RDLibrary::instantiateLibraryWithDataSources({ other.source }, BookCacheTests::storePath());
    EXPECT_EQ(reopened->libraryAssetOnMainQueueWithAssetID("UNKNOWN")->title, "Read Title");
    EXPECT_EQ(reopened->libraryAssetOnMainQueueWithAssetID("UNKNOWN")->pageCount, 350);
}

TEST(RDBookCacheController, MissingMetadataStoresEmptyTextsAndNoCount)
{
    auto helper = std::make_shared<BookCacheTests::MetadataHelper>();
    BookCacheTests::Fixture fixture(BookCacheTests::bare("EMPTY"));
    for (int64_t count : { int64_t(0), int64_t(-3), std::numeric_limits<int64_t>::max() })
        fixture.cache->setMetadataForAssetID("EMPTY", helper, count);
    auto record = fixture.record("EMPTY");
    EXPECT_EQ(record.pageCount, 0);
    EXPECT_TRUE(record.author.empty());
    EXPECT_TRUE(record.pageProgressionDirection.empty());
    EXPECT_TRUE(record.epubIDRecorded) << "the file's lack of an identifier is recorded";

    // Nothing happens without an identifier, a helper or a record.
    fixture.cache->setMetadataForAssetID("", helper, 10);
    fixture.cache->setMetadataForAssetID("EMPTY", nullptr, 10);
    fixture.cache->setMetadataForAssetID("ABSENT", helper, 10);
    EXPECT_EQ(fixture.record("EMPTY").pageCount, 0);
}

TEST(RDBookCacheController, RightToLeftOrVerticalCoversAreDrawnAgain)
{
    struct Case {
        char const* name;
        std::string storedDirection;
        std::string storedMode;
        std::map<std::string, std::string> read;
        std::string temporaryID;
        bool renewed;
    };
    std::vector<Case> cases {
        { "direction stored, vertical mode read", "ltr", "", { { PLHelperStringMetadataCoverWritingModeKey, "vertical-rl" } }, "TMP", true },
        { "the same without a temporary identifier", "ltr", "", { { PLHelperStringMetadataCoverWritingModeKey, "vertical-rl" } }, "", false },
        { "right to left read, mode stored", "", "horizontal-tb", { { PLHelperStringMetadataPageProgressionKey, "rtl" } }, "TMP", true },
        { "right to left read, horizontal mode read", "",
            "", { { PLHelperStringMetadataPageProgressionKey, "rtl" }, { PLHelperStringMetadataCoverWritingModeKey, "horizontal-tb" } }, "TMP",
            false },
        { "left to right, nothing else", "", "", { { PLHelperStringMetadataPageProgressionKey, "ltr" } }, "TMP", false },
    };
    int index = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto assetID = "COVER" + std::to_string(index++);
        auto record = BookCacheTests::bare(assetID);
        record.pageProgressionDirection = c.storedDirection;
        record.coverWritingMode = c.storedMode;
        record.temporaryAssetID = c.temporaryID;
        BookCacheTests::Fixture fixture(record);
        auto helper = std::make_shared<BookCacheTests::MetadataHelper>();
        helper->values = c.read;
        auto before = HXCacheManager::defaultCacheManager()->versionForIdentifier(assetID);
        fixture.cache->setMetadataForAssetID(assetID, helper, 0);
        HXCacheManager::defaultCacheManager()->waitUntilIdle();
        EXPECT_EQ(HXCacheManager::defaultCacheManager()->versionForIdentifier(assetID) > before, c.renewed);
    }
}

TEST(RDBookCacheController, CachedURLIsTheSameURLOffTheMainThread)
{
    auto cache = RDBookCacheController::create();
    std::optional<OsURL> answered;
    std::optional<OsError> failure;
    bool onMain = true;
    std::atomic<int> calls = 0;
    cache->cachedURLForAssetURL(OsURL::fileURL("/books/a.epub"), [&](std::optional<OsURL> url, std::optional<OsError> error) {
        onMain = OsDispatchQueue::isMainThread();
        answered = url;
        failure = error;
        ++calls;
    });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return calls == 1; }));
    EXPECT_FALSE(failure);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(answered->path(), "/books/a.epub");
}
