// The new-item manager: new flags from the annotation store, one pass per
// newly annotated book, progress copied from the reading position, the
// next-in-series flag table, audiobooks coming to rest, and no feedback
// from its own saves.
#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"
#include "RDAudiobookPlayer.h"
#include "RDLibrary.h"
#include "RDLibraryAssetIsNewManager.h"
#include "RDLibraryDataSource.h"
#include "RDMediaLibraryCache.h"

#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace NewItemTestsDetail {
class NewItemBookSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<NewItemBookSource> create() { return std::shared_ptr<NewItemBookSource>(new NewItemBookSource); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }

private:
    NewItemBookSource() : RDLibraryDataSource("com.kestrane.folira.test.newitems") { }
};

RDLibraryAsset newItemBook(std::string id, std::string series = {}, std::string sortKey = {})
{
    RDLibraryAsset asset;
    asset.assetID = std::move(id);
    asset.state = 1;
    asset.contentType = 1;
    asset.path = "/books/" + asset.assetID + ".epub";
    asset.isNew = true;
    asset.seriesID = std::move(series);
    asset.seriesSortKey = std::move(sortKey);
    return asset;
}

struct NewItemDelegate : RDLibraryAssetIsNewManagerDelegate {
    std::mutex lock;
    std::vector<std::string> unchanged;
    std::vector<std::string> finished;
    void processedButNoHighWaterUpdateForAssetsWithIDs(std::vector<std::string> const& ids) override
    {
        std::lock_guard guard(lock);
        unchanged.insert(unchanged.end(), ids.begin(), ids.end());
    }
    void willMarkAssetFinished(std::string const& assetID, bool, std::optional<OsDate>) override
    {
        std::lock_guard guard(lock);
        finished.push_back(assetID);
    }
};

struct NewItemFixture {
    std::shared_ptr<NewItemBookSource> source = NewItemBookSource::create();
    std::shared_ptr<RDLibrary> library;
    std::shared_ptr<PLAnnotationProvider> annotations;
    std::shared_ptr<RDAudiobookPlayer> player = RDAudiobookPlayer::create();
    std::shared_ptr<RDMediaLibraryCache> media = RDMediaLibraryCache::create();
    std::shared_ptr<RDLibraryAssetIsNewManager> manager;
    std::shared_ptr<NewItemDelegate> delegate = std::make_shared<NewItemDelegate>();

    explicit NewItemFixture(std::vector<RDLibraryAsset> assets)
    {
        source->hold(std::move(assets));
        library = RDLibrary::instantiateLibraryWithDataSources({ source });
        annotations = PLAnnotationProvider::create((OsTestMakeTemporaryFolder("annotations") / "annotations.sqlite").string());
        annotations->loadObjectra();
        RDLibraryAssetIsNewManager::Dependencies dependencies;
        dependencies.mediaLibrary = media;
        dependencies.player = player;
        dependencies.seriesCoalescingDelaySeconds = 0;
        manager = RDLibraryAssetIsNewManager::initWithLibrary(library, annotations, nullptr, dependencies);
        manager->setDelegate(delegate);
    }
    RDLibraryAsset asset(std::string const& id) { return *library->libraryAssetWithAssetID(id); }
    void annotate(std::string const& assetID, int64_t type, std::optional<std::string> progress = {}, std::optional<std::string> highWater = {})
    {
        annotations->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
            auto annotation = annotations->insertAnnotationWithAssetID(assetID, kPLAnnotationCreatorIdentifier_Folira, {}, context);
            annotation->setAnnotationType(type);
            if (progress)
                annotation->setValueForKey(kPLAnnotationReadingProgress, *progress);
            if (highWater)
                annotation->setValueForKey(kPLAnnotationReadingProgressHighWaterMark, *highWater);
            annotations->saveManagedObjectContext(context);
        });
    }
    void settle()
    {
        // Passes save on background queues and announce on the main queue.
        for (int i = 0; i < 3; ++i) {
            manager->waitUntilIdle();
            OsTestRunMainLoopUntil([] { return false; }, 0.05);
        }
    }
    static size_t newFlagPasses()
    {
        size_t count = 0;
        for (auto const& record : OsSignpost::records())
            if (record.kind == OsSignpostRecord::Kind::TracePoint && record.code == 725353716 && record.arguments[0] == 12)
                ++count;
        return count;
    }
};
}

using namespace NewItemTestsDetail;

TEST(RDLibraryAssetIsNewManager, NewFlagFollowsTheAnnotationStore)
{
    auto old = newItemBook("OLD");
    old.isNew = false;
    NewItemFixture fixture({ newItemBook("B1", "S", "1"), newItemBook("B2", "S", "2"), old, [] {
                         auto container = newItemBook("S");
                         container.contentType = 5;
                         container.seriesID = "S";
                         container.isNew = false;
                         return container;
                     }() });
    fixture.manager->resetIsNewIfNeeded();
    fixture.settle();
    EXPECT_TRUE(fixture.asset("OLD").isNew);   // no annotation: new
    EXPECT_TRUE(fixture.asset("S").isNew);     // a local newItemBook of the series is new

    OsSignpost::clearRecords();
    fixture.annotate("B1", PLAnnotation::GlobalReadingPosition, "0.25", "0.5");
    fixture.settle();
    EXPECT_FALSE(fixture.asset("B1").isNew);
    EXPECT_EQ(fixture.manager->markedAssets(), (std::set<std::string> { "B1" }));
    EXPECT_DOUBLE_EQ(fixture.asset("B1").readingProgress, 0.25);
    EXPECT_DOUBLE_EQ(*fixture.asset("B1").bookHighWaterMarkProgress, 0.5);
    size_t passes = NewItemFixture::newFlagPasses();
    EXPECT_EQ(passes, 1u);   // its own save (maintenance type) started nothing more

    fixture.annotate("B1", PLAnnotation::Highlight);   // already marked: no further pass
    fixture.settle();
    EXPECT_EQ(NewItemFixture::newFlagPasses(), passes);

    fixture.annotate("B2", PLAnnotation::Bookmark);
    fixture.settle();
    EXPECT_FALSE(fixture.asset("S").isNew);   // no local newItemBook of the series is new any more

    // Deleted annotations do not count: the next pass makes the newItemBook new again.
    fixture.annotations->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
        OsFetchRequest request("PLAnnotation");
        auto found = context->executeFetchRequest(request);
        ASSERT_TRUE(found);
        for (auto const& object : *found)
            if (std::dynamic_pointer_cast<PLAnnotation>(object)->annotationAssetID() == "B2")
                object->setValueForKey("annotationDeleted", true);
        fixture.annotations->saveManagedObjectContext(context);
    });
    fixture.manager->resetIsNewForAssetIDs(std::vector<std::string> { "B2" });
    fixture.settle();
    EXPECT_TRUE(fixture.asset("B2").isNew);
    EXPECT_TRUE(fixture.asset("S").isNew);
}

TEST(RDLibraryAssetIsNewManager, ProgressPassReportsUnchangedHighWaterMarks)
{
    NewItemFixture fixture({ newItemBook("P1"), newItemBook("P2") });
    fixture.annotate("P1", PLAnnotation::GlobalReadingPosition, "0.4", "0.6");
    fixture.settle();
    {
        std::lock_guard guard(fixture.delegate->lock);
        fixture.delegate->unchanged.clear();
    }
    fixture.manager->resetProgressHighWaterMarkIfNeeded();
    fixture.settle();
    std::lock_guard guard(fixture.delegate->lock);
    std::sort(fixture.delegate->unchanged.begin(), fixture.delegate->unchanged.end());
    EXPECT_EQ(fixture.delegate->unchanged, (std::vector<std::string> { "P1", "P2" }));
    EXPECT_FLOAT_EQ(float(fixture.asset("P1").readingProgress), 0.4f);
}

TEST(RDLibraryAssetIsNewManager, NextInSeriesFlag)
{
    struct Case {
        char const* name;
        std::optional<double> highWater;
        bool latestIsNew;
        bool latestIsSample;
        bool nextIsCloud;
        bool expected;
    };
    for (auto const& c : std::vector<Case> {
             { "at 0.8 not finished", 0.8, false, false, false, false },
             { "above 0.8 finished", 0.81, false, false, false, true },
             { "a sample never flags", 0.9, false, true, false, false },
             { "a cloud newItemBook is not flagged", 0.9, false, false, true, false },
             { "a new latest newItemBook clears it", 0.9, true, false, false, false } }) {
        SCOPED_TRACE(c.name);
        auto latest = newItemBook("L", "SER", "1");
        latest.isNew = c.latestIsNew;
        latest.isSample = c.latestIsSample;
        latest.bookHighWaterMarkProgress = c.highWater;
        auto next = newItemBook("N", "SER", "2");
        next.isPreorder = true;   // not owned: it follows the latest owned newItemBook
        next.isCloud = c.nextIsCloud;
        next.seriesNextFlag = c.latestIsNew;
        auto other = newItemBook("O", "SER", "0");
        other.seriesNextFlag = true;   // flags elsewhere in the series are cleared
        other.isNew = false;
        NewItemFixture fixture({ latest, next, other });
        fixture.manager->resetProgressHighWaterMarkForAssetIDs(std::vector<std::string> { "L" });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return !fixture.asset("O").seriesNextFlag; }, 10));
        fixture.settle();
        EXPECT_EQ(fixture.asset("N").seriesNextFlag, c.expected);
    }
}

TEST(RDLibraryAssetIsNewManager, AudiobooksComingToRest)
{
    auto audiobook = newItemBook("AB");
    audiobook.contentType = 6;
    NewItemFixture fixture({ audiobook });
    struct Case {
        double bookmark;
        double position;
        bool expectNew;
        bool expectFinished;
    };
    for (auto const& c : std::vector<Case> { { 0, 5, true, false }, { 12, 12, false, false }, { 3595, 100, false, true } }) {
        SCOPED_TRACE(c.bookmark);
        RDAudiobookPersistenceController::sharedInstance()->setBookmarkTime("AB", c.bookmark);
        fixture.player->setCurrentAudiobook(RDAudiobook { "AB", 3600 }, c.position);
        fixture.player->setState(2);
        fixture.player->setState(3);
        OsTestRunMainLoopUntil([&] { return fixture.asset("AB").isNew == c.expectNew && fixture.asset("AB").isFinished == c.expectFinished; }, 2);
        EXPECT_EQ(fixture.asset("AB").isNew, c.expectNew);
        EXPECT_EQ(fixture.asset("AB").isFinished, c.expectFinished);
    }
    std::lock_guard guard(fixture.delegate->lock);
    EXPECT_EQ(fixture.delegate->finished, (std::vector<std::string> { "AB" }));
}

// Listening to a store's preview to its end leaves the book new and unfinished.
TEST(RDLibraryAssetIsNewManager, AudiobookPreviewsAreLeftAlone)
{
    auto preview = newItemBook("PV");
    preview.contentType = 6;
    preview.isAudiobookPreview = true;
    NewItemFixture fixture({ preview });
    RDAudiobookPersistenceController::sharedInstance()->setBookmarkTime("PV", 3595);
    fixture.player->setCurrentAudiobook(RDAudiobook { "PV", 3600 }, 3595);
    fixture.player->setState(2);
    fixture.player->setState(4);
    fixture.settle();
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_TRUE(fixture.asset("PV").isNew);
    EXPECT_FALSE(fixture.asset("PV").isFinished);
    std::lock_guard guard(fixture.delegate->lock);
    EXPECT_TRUE(fixture.delegate->finished.empty());
}
