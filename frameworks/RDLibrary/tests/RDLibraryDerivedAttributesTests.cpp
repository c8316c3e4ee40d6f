// What the library derives from the user's reading outlives the process:
// a library made again over the same store lists the books as they were left.
#include "RDLibrary.h"
#include "RDLibraryDataSource.h"

#include "OsLog.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace DerivedAttributesTestsDetail {
class DerivedSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<DerivedSource> create() { return std::shared_ptr<DerivedSource>(new DerivedSource); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }

private:
    DerivedSource() : RDLibraryDataSource("com.kestrane.folira.test.derived") { }
};

std::shared_ptr<RDLibrary> libraryOver(std::string const& storePath)
{
    auto source = DerivedSource::create();
    std::vector<RDLibraryAsset> assets;
    for (auto id : { "Book-1", "Book-2" }) {
        RDLibraryAsset asset;
        asset.assetID = id;
        asset.state = 1;
        asset.contentType = 1;
        asset.path = std::string("/books/") + id + ".epub";
        asset.isNew = true;
        assets.push_back(asset);
    }
    source->hold(assets);
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source }, storePath);
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return library->isLoaded(); }));
    return library;
}
}

using namespace DerivedAttributesTestsDetail;

TEST(RDLibraryDerivedAttributes, SavedValuesAreListedAgainAfterARelaunch)
{
    auto path = (OsTestMakeTemporaryFolder("derived") / "DerivedAttributes.sqlite").string();
    {
        auto library = libraryOver(path);
        auto context = library->newManagedObjectContext();
        EXPECT_TRUE(context->setDifferentIsNew("Book-1", false));
        EXPECT_TRUE(context->setDifferentNumber("Book-1", "readingProgress", 0.42));
        EXPECT_TRUE(context->setDifferentNumber("Book-1", "bookHighWaterMarkProgress", 0.5));
        EXPECT_TRUE(context->setDifferentEpubID("Book-1", "urn:uuid:1"));
        EXPECT_TRUE(context->setDifferentEpubID("Book-2", ""));
        context->setFinishedStateUserSetsFinished("Book-2", OsDate { 5000 });
        EXPECT_TRUE(library->saveManagedObjectContext(*context));
        // A later save of one value keeps the others.
        auto later = library->newManagedObjectContext();
        EXPECT_TRUE(later->setDifferentNumber("Book-1", "readingProgress", 0.6));
        EXPECT_TRUE(library->saveManagedObjectContext(*later));
        RDLibrary::resetDefaultLibrary();
    }
    auto again = libraryOver(path);
    auto first = again->libraryAssetWithAssetID("Book-1");
    auto second = again->libraryAssetWithAssetID("Book-2");
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->isNew);
    EXPECT_DOUBLE_EQ(first->readingProgress, 0.6);
    EXPECT_EQ(first->bookHighWaterMarkProgress, std::optional<double>(0.5));
    EXPECT_EQ(first->epubID, "urn:uuid:1");
    EXPECT_FALSE(first->isFinished);
    EXPECT_TRUE(second->isNew) << "never derived: the source's value";
    EXPECT_TRUE(second->epubIDRecorded) << "the file has no identifier, and that is remembered";
    EXPECT_TRUE(second->isFinished);
    EXPECT_EQ(second->dateFinished, std::optional<OsDate>(OsDate { 5000 }));
}

// A store that is not a database: the library still lists its books and
// keeps derived values for this run, and says why it could not keep them.
TEST(RDLibraryDerivedAttributes, AnUnreadableStoreKeepsValuesInMemory)
{
    auto path = (OsTestMakeTemporaryFolder("broken") / "DerivedAttributes.sqlite").string();
    std::ofstream(path) << "this is not a database, only text long enough to fill a header page of one";
    auto library = libraryOver(path);
    EXPECT_FALSE(OsLogStore::find("derived attributes", "RDLibrary").empty());
    auto context = library->newManagedObjectContext();
    EXPECT_TRUE(context->setDifferentIsNew("Book-1", false));
    EXPECT_TRUE(library->saveManagedObjectContext(*context));
    EXPECT_FALSE(library->libraryAssetWithAssetID("Book-1")->isNew);
    std::ifstream kept(path);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("this is not a database", 0), 0u) << "the file is left as it was";
}

// The shared list is made again after every kind of change it reflects, and
// a list already handed out stays as it was.
TEST(RDLibrarySharedAssets, ANewListFollowsEachChangeAndHeldListsStayAsTheyWere)
{
    auto path = (OsTestMakeTemporaryFolder("shared") / "DerivedAttributes.sqlite").string();
    auto library = libraryOver(path);
    auto source = std::static_pointer_cast<DerivedSource>(library->dataSources().front());
    auto first = library->sharedAssets();
    ASSERT_EQ(first->size(), 2u);
    EXPECT_EQ(library->sharedAssets(), first) << "no change: the same list";
    EXPECT_EQ(library->assets(), *first);

    auto titleOf = [](RDLibraryAssetList const& list, size_t i) { return (*list)[i].title; };
    struct Change {
        char const* name;
        std::function<void()> make;
        std::function<bool(RDLibraryAssetList const&)> seen;
    };
    Change const changes[] = {
        { "the source's books", [&] {
             auto assets = source->assets();
             assets[0].title = "Renamed";
             source->hold(assets);
         },
            [&](auto const& list) { return titleOf(list, 0) == "Renamed"; } },
        { "a last-open date", [&] { library->updateLibraryAssetWithID("Book-2", OsDate { 777 }); },
            [](auto const& list) { return (*list)[1].lastOpenDate == std::optional<OsDate>(OsDate { 777 }); } },
        { "a derived value", [&] {
             auto context = library->newManagedObjectContext();
             EXPECT_TRUE(context->setDifferentNumber("Book-1", "readingProgress", 0.25));
             EXPECT_TRUE(library->saveManagedObjectContext(*context));
         },
            [](auto const& list) { return (*list)[0].readingProgress == 0.25; } },
    };
    for (auto const& change : changes) {
        SCOPED_TRACE(change.name);
        auto before = library->sharedAssets();
        auto copy = *before;
        change.make();
        auto after = library->sharedAssets();
        EXPECT_NE(after, before);
        EXPECT_TRUE(change.seen(after));
        EXPECT_FALSE(change.seen(before));
        EXPECT_EQ(*before, copy) << "a list handed out never changes";
    }
    RDLibrary::resetDefaultLibrary();
}
