// Which book the store shows as the current book: notifications held back
// during an open and replayed, the cover and page paths, the last known
// book's clean-up and the cover shape.
#include "HXCacheManager.h"
#include "MWUIDynamicValue.h"
#include "PLAssetSnapshottingViewController.h"
#include "PLAssetViewController.h"
#include "RDAssetPresentingViewController.h"
#include "RDCurrentBookProvider.h"
#include "RDLastOpenBookManager.h"
#include "RDMinifiedFlowController.h"
#include "RDRecentBooksProvider.h"

#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsViewController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace RDCurrentBookTrackingTestsDetail {

class TrackedReader : public OsViewController, public PLAssetViewController, public PLAssetSnapshottingViewController {
public:
    static std::shared_ptr<TrackedReader> create(std::string assetID)
    {
        auto reader = std::shared_ptr<TrackedReader>(new TrackedReader);
        reader->m_assetID = std::move(assetID);
        return reader;
    }
    std::shared_ptr<OsViewController> assetViewControllerViewController() override { return sharedAs<OsViewController>(); }
    std::string assetViewControllerAssetID() const override { return m_assetID; }
    std::string assetViewControllerDisplayTitle() const override { return m_assetID; }

private:
    TrackedReader() = default;
    std::string m_assetID;
};

class TrackedPresenter : public RDMinifiedAssetPresenting {
public:
    TrackedPresenter(std::string assetID, bool audiobook = false) : assetID(std::move(assetID)), audiobook(audiobook) { }
    std::string minifiedAssetPresenterAssetID() const override { return assetID; }
    bool minifiedAssetPresenterIsAudiobook() const override { return audiobook; }
    bool minifiedAssetPresenterShouldAnimateOpenClose() const override { return false; }
    void minifiedAssetPresenterDidCloseAssetMinified() override { closed = true; }
    void minifiedAssetPresenterAssetViewControllerFuture(std::function<void(std::shared_ptr<PLAssetViewController>)> completion) override
    {
        completion(reader);
    }
    std::shared_ptr<PLAssetViewController> minifiedAssetPresenterAssetViewControllerIfAvailable() const override { return reader; }
    std::string assetID;
    std::shared_ptr<TrackedReader> reader;
    bool audiobook;
    bool closed { false };
};

struct Books : RDLibraryAssetProvider {
    std::set<std::string> supplemental;
    std::set<std::string> audiobooks;
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithAssetID(std::string const& id) const override
    {
        if (id.empty())
            return std::nullopt;
        RDLibraryAsset asset;
        asset.assetID = id;
        asset.state = 1;
        asset.path = "/books/" + id + ".epub";
        asset.isSupplementalContent = supplemental.contains(id);
        asset.contentType = audiobooks.contains(id) ? 6 : 1;
        return asset;
    }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithStoreID(std::string const&) const override { return std::nullopt; }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithEpubID(std::string const&) const override { return std::nullopt; }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithFileName(std::string const&) const override { return std::nullopt; }
};

struct Presented : RDMinifiedFlowControllerDelegate {
    std::optional<std::string> presented;
    std::shared_ptr<OsViewController> minifiedFlowControllerMinibarContainingViewController() override { return nullptr; }
    double minifiedFlowControllerMinibarBottomGuideWithViewController(std::shared_ptr<OsViewController> const&) override { return 0; }
    std::optional<std::string> minifiedFlowControllerPresentedAssetID() override { return presented; }
};

// A controller whose page path is open (the cover is not forced) and whose
// presenter factory records the books it was asked to load.
struct Fixture {
    std::shared_ptr<RDMinifiedFlowController> controller = RDMinifiedFlowController::create();
    std::shared_ptr<Books> books = std::make_shared<Books>();
    std::shared_ptr<Presented> delegate = std::make_shared<Presented>();
    std::vector<std::string> loaded;
    bool spread { true };

    Fixture()
    {
        controller->setMultiWindowEnabled([] { return false; });
        controller->setLibraryAssetProvider(books);
        controller->setDelegate(delegate);
        controller->setCanShowSpreadForAsset([this](std::string const&) { return spread; });
        RDMinifiedAssetPresenterFactory factory;
        factory.presenterWithLibraryAsset = [this](RDLibraryAsset const& asset, OsDictionary const& options,
                                                std::shared_ptr<RDMinifiedPresenting> const&, RDMinifiedPresenting::PresenterCompletion completion) {
            EXPECT_TRUE(options["PLPDFOptionsSuppressPasswordDialogKey"].boolValue()) << "no password prompt while loading hidden";
            loaded.push_back(asset.assetID);
            auto presenter = std::make_shared<TrackedPresenter>(asset.assetID);
            presenter->reader = TrackedReader::create(asset.assetID);
            completion(presenter);
        };
        controller->setPresenterFactory(factory);
    }

    static void postRecent(std::vector<std::pair<std::string, bool>> const& assets)
    {
        OsArray list;
        for (auto const& [id, supplemental] : assets)
            list.push_back(OsValue(OsDictionary { { "assetID", id }, { "isSupplementalContent", supplemental } }));
        OsNotificationCenter::defaultCenter()->postNotificationName(RDRecentBooksProviderDidChangeNotification, nullptr,
            OsDictionary { { RDRecentBooksProviderAssetsKey, list } });
    }

    static void settle() { OsTestRunMainLoopUntil([] { return false; }, 0.05); }
};

bool logged(char const* text)
{
    return !OsLogStore::find(text, "CurrentBook").empty();
}
}

using namespace RDCurrentBookTrackingTestsDetail;

TEST(RDCurrentBookTracking, NotificationsDuringAnOpenAreHeldAndOnlyTheLastIsHandledOnce)
{
    Fixture f;
    ASSERT_TRUE(f.controller->shouldIgnoreCurrentBookNotifications());
    Fixture::postRecent({ { "FIRST", false } });
    Fixture::postRecent({ { "SECOND", false } });
    Fixture::settle();
    EXPECT_TRUE(f.loaded.empty()) << "nothing happens while a book opens";
    EXPECT_FALSE(f.controller->environmentMonitor()->currentAssetID());
    ASSERT_TRUE(f.controller->ignoredCurrentBookNotification());

    f.controller->setShouldIgnoreCurrentBookNotifications(false);
    EXPECT_FALSE(f.controller->ignoredCurrentBookNotification());
    ASSERT_EVENTUALLY(!f.loaded.empty());
    Fixture::settle();
    EXPECT_EQ(f.loaded, std::vector<std::string> { "SECOND" }) << "only the newer notification is handled, once";
    EXPECT_EQ(f.controller->environmentMonitor()->currentAssetID(), std::optional<std::string>("SECOND"));
    ASSERT_TRUE(f.controller->currentBookAssetPresenter());
    EXPECT_EQ(f.controller->currentBookAssetPresenter()->minifiedAssetPresenterAssetID(), "SECOND");

    // The same book again loads nothing.
    OsLogStore::clear();
    Fixture::postRecent({ { "SECOND", false }, { "FIRST", false } });
    Fixture::settle();
    EXPECT_TRUE(logged("Book already presented minified. Done."));
    EXPECT_EQ(f.loaded.size(), 1u);

    // Ending the ignoring again with nothing kept handles nothing.
    f.controller->setShouldIgnoreCurrentBookNotifications(true);
    f.controller->setShouldIgnoreCurrentBookNotifications(false);
    Fixture::settle();
    EXPECT_EQ(f.loaded.size(), 1u);
}

TEST(RDCurrentBookTracking, NotificationsThatCannotBeActedOnAreKept)
{
    Fixture f;
    f.controller->setShouldIgnoreCurrentBookNotifications(false);

    Fixture::postRecent({});
    Fixture::settle();
    EXPECT_TRUE(logged("No asset provided so no current book set up."));
    EXPECT_TRUE(f.controller->ignoredCurrentBookNotification()) << "an empty list is kept for later";

    // While a book is open full screen the notification waits too, and is
    // handled when the next open ends.
    f.delegate->presented = "OPEN";
    Fixture::postRecent({ { "NEXT", false } });
    Fixture::settle();
    EXPECT_TRUE(logged("We currently have a presented asset, skipping current book logic."));
    EXPECT_TRUE(f.loaded.empty());
    f.delegate->presented.reset();
    f.controller->setShouldIgnoreCurrentBookNotifications(true);
    f.controller->setShouldIgnoreCurrentBookNotifications(false);
    ASSERT_EVENTUALLY(f.loaded == std::vector<std::string> { "NEXT" });
}

TEST(RDCurrentBookTracking, CoverPathClosesThePreviousBookAndShowsTheCover)
{
    Fixture f;
    f.controller->setShouldIgnoreCurrentBookNotifications(false);
    auto previous = std::make_shared<TrackedPresenter>("OLD");
    f.controller->minifiedPresenterAddPresenter(previous);
    f.spread = false;
    f.controller->currentBookProvider()->setCurrentSnapshot(std::make_shared<PLAssetSnapshot>(), std::nullopt);

    Fixture::postRecent({ { "NEW", false } });
    ASSERT_EVENTUALLY(previous->closed);
    Fixture::settle();
    EXPECT_FALSE(f.controller->currentBookAssetPresenter());
    EXPECT_FALSE(f.controller->environmentMonitor()->currentAssetID()) << "no page picture is wanted";
    EXPECT_FALSE(f.controller->currentBookProvider()->currentSnapshot());
    EXPECT_TRUE(f.controller->currentBookProvider()->showBookCover()->value().boolValue());
    EXPECT_TRUE(f.loaded.empty());

    // A book shown in another window is shown as a cover as well, and an
    // audiobook being the current book stays.
    f.spread = true;
    f.controller->setAuxiliaryCanvasQuery([](std::string const& id) { return id == "ELSEWHERE"; });
    auto audiobook = std::make_shared<TrackedPresenter>("LISTEN", true);
    f.controller->minifiedPresenterAddPresenter(audiobook);
    Fixture::postRecent({ { "ELSEWHERE", false } });
    Fixture::settle();
    EXPECT_FALSE(audiobook->closed);
    EXPECT_FALSE(f.controller->environmentMonitor()->currentAssetID());
    EXPECT_TRUE(f.loaded.empty());
}

TEST(RDCurrentBookTracking, AudiobooksAndBooksNotOnTheDeviceAreNotLoadedHidden)
{
    Fixture f;
    f.books->audiobooks.insert("LISTEN");
    f.controller->presenterOpenCurrentBookForSnapshottingWithAssetID("LISTEN");
    f.controller->presenterOpenCurrentBookForSnapshottingWithAssetID("");
    f.controller->setMultiWindowEnabled([] { return true; });
    f.controller->presenterOpenCurrentBookForSnapshottingWithAssetID("READ");
    Fixture::settle();
    EXPECT_TRUE(f.loaded.empty());
    EXPECT_TRUE(logged("Short circuit minified asset presenter preload for audio or non-local book snapshotting."));
}

TEST(RDCurrentBookTracking, TheLastKnownBookIsClearedOnlyWhenMissingOrSupplemental)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto manager = RDLastOpenBookManager::sharedInstance();
    struct Case {
        char const* name;
        std::vector<std::string> recent;
        bool supplemental;
        bool cleared;
    };
    for (auto const& c : std::vector<Case> { { "heading the list", { "LAST", "B" }, false, false },
             { "further down the list", { "A", "LAST" }, false, false },
             { "missing from the list", { "A", "B" }, false, true },
             { "become supplemental content", { "A", "LAST" }, true, true } }) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.supplemental)
            f.books->supplemental.insert("LAST");
        manager->updateLastOpenBookByRemovingAssetID(std::nullopt, "LAST");
        defaults->setObject("LAST", RDAssetPresentingViewController::lastBookKey);
        defaults->setBool(true, RDAssetPresentingViewController::successfullyOpenedBookKey);
        ASSERT_FALSE(manager->lastOpenedBookAssetIDs().empty());
        OsArray list;
        for (auto const& id : c.recent)
            list.push_back(OsValue(OsDictionary { { "assetID", id } }));
        f.controller->cleanLastKnownCurrentBookIfNecessary(list);
        EXPECT_EQ(manager->lastOpenedBookAssetIDs().empty(), c.cleared);
        manager->clearAllLastOpenBooks();
    }
}

TEST(RDCurrentBookTracking, UpdatingTheCurrentBookAfterAnOpenForgetsTheSpread)
{
    Fixture f;
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setObject("SPREAD", RDAssetPresentingViewController::lastCurrentBookKey);
    defaults->setBool(true, RDAssetPresentingViewController::successfullyOpenedCurrentBookKey);
    auto presenter = std::make_shared<TrackedPresenter>("SPREAD");
    f.controller->minifiedPresenterAddPresenter(presenter);
    bool done = false;
    f.controller->minifiedPresenterUpdateCurrentBookWithCompletion([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(f.controller->currentBookAssetPresenter());
    EXPECT_TRUE(f.controller->minifiedAssetPresenters()) << "the presenter stays in the set";
    EXPECT_FALSE(f.controller->environmentMonitor()->currentAssetID());
    EXPECT_TRUE(RDAssetPresentingViewController::lastKnownSuccessfullyOpenedSpreadID().empty());

    // Without a spread a reader's snapshot is not stored; the completion still runs.
    done = false;
    f.controller->minifiedPresenterUpdateCurrentBookWithCompletion([&] { done = true; }, std::make_shared<PLAssetSnapshot>());
    EXPECT_TRUE(done);
}

TEST(RDCurrentBookTracking, ACoverCountsAsSquareWithinOneHundredth)
{
    struct Case {
        double aspect;
        bool square;
    };
    for (auto const& c : std::vector<Case> { { 1.005, true }, { 1.02, false }, { 0.995, true }, { 1.5, false } }) {
        SCOPED_TRACE(c.aspect);
        Fixture f;
        auto cache = HXCacheManager::create();
        auto folder = OsTestMakeTemporaryFolder("covers");
        cache->setCacheFolder(folder.string());
        // A stored cover of that shape.
        BICDescribedImage image = BICDescribedImage::describedImageWithIdentifier("SHAPE", OsSize(100, 100 * c.aspect), 0);
        image.image = OsImage::imageWithBitmap(OsBitmap::make(1000, int(std::lround(1000 * c.aspect))));
        cache->addDescribedImages({ image });
        cache->waitUntilIdle();
        f.controller->setCoverCacheManager(cache);
        f.controller->currentBookProvider()->setSquareCover(!c.square);
        f.controller->updateCoverForCurrentBookWithBook(f.books->libraryAssetOnMainQueueWithAssetID("SHAPE"));
        ASSERT_EVENTUALLY(f.controller->currentBookProvider()->squareCover() == c.square);
    }
}
