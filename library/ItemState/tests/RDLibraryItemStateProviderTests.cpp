// Item states derived from the library's books: the flag table, the purchase
// book-keeping, the scripts' simulations and the pushes after a change.
#include "RDLibrary.h"
#include "RDLibraryDataSource.h"
#include "RDLibraryItemStateProvider.h"

#include "OsNotificationCenter.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace ItemStateTestsDetail {
class ItemStateSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<ItemStateSource> create() { return std::shared_ptr<ItemStateSource>(new ItemStateSource); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }

private:
    ItemStateSource() : RDLibraryDataSource("com.kestrane.folira.test.items") { }
};

RDLibraryAsset itemBook(std::string id)
{
    RDLibraryAsset asset;
    asset.assetID = std::move(id);
    asset.title = "Title " + asset.assetID;
    asset.state = 1;
    asset.contentType = 1;
    return asset;
}

struct ItemStateFixture {
    std::shared_ptr<ItemStateSource> source = ItemStateSource::create();
    std::shared_ptr<OsNotificationCenter> center = OsNotificationCenter::create();
    std::shared_ptr<RDLibrary> library;
    std::shared_ptr<RDLibraryItemStateProvider> provider;

    explicit ItemStateFixture(std::vector<RDLibraryAsset> assets)
    {
        source->hold(std::move(assets));
        library = RDLibrary::instantiateLibraryWithDataSources({ source });
        provider = RDLibraryItemStateProvider::create(library, center);
    }
    ~ItemStateFixture() { RDLibrary::resetDefaultLibrary(); }
};
}

using namespace ItemStateTestsDetail;

TEST(RDLibraryItemStateProvider, DerivesStatesFromTheBookFlags)
{
    using S = MWUILibraryItemState;
    struct Case {
        char const* name;
        std::function<void(RDLibraryAsset&)> flags;
        uint64_t library, download;
        bool sample, wantToRead;
        uint64_t seriesType;
    };
    std::vector<Case> cases {
        { "sideloaded local book", [](RDLibraryAsset& a) { a.path = "/books/a.epub"; }, S::Sideloaded, S::Local, false, false, 0 },
        { "purchased in the cloud", [](RDLibraryAsset& a) { a.storeID = "1"; a.isStoreAsset = true; a.isCloud = true; }, S::Purchased, S::Cloud, false, false, 0 },
        { "store sample", [](RDLibraryAsset& a) { a.storeID = "1"; a.isStoreAsset = true; a.isSample = true; }, S::NotPurchased, S::Cloud, true, false, 0 },
        { "pre-order", [](RDLibraryAsset& a) { a.isStoreAsset = true; a.isPreorder = true; }, S::Preordered, S::Cloud, false, false, 0 },
        { "store item", [](RDLibraryAsset& a) { a.isStoreAsset = true; a.isStoreItem = true; }, S::InLibrary, S::Cloud, false, false, 0 },
        { "downloading", [](RDLibraryAsset& a) { a.isDownloading = true; }, S::Sideloaded, S::Downloading, false, false, 0 },
        { "supplemental content downloading", [](RDLibraryAsset& a) { a.path = "/b.epub"; a.isDownloadingSupplementalContent = true; }, S::Sideloaded, S::Downloading, false, false, 0 },
        { "want to read, series type 3", [](RDLibraryAsset& a) { a.collectionMemberIDs = { "Books", kRDCollectionDefaultIDWantToRead }; a.seriesType = 3; }, S::Sideloaded, S::Cloud, false, true, 3 },
        { "series type 4 counts as none", [](RDLibraryAsset& a) { a.seriesType = 4; }, S::Sideloaded, S::Cloud, false, false, 0 },
    };
    for (auto const& c : cases) {
        auto asset = itemBook("A");
        c.flags(asset);
        ItemStateFixture fixture({ asset });
        auto state = fixture.provider->libraryItemStateWithIdentifier("A");
        EXPECT_EQ(state.library, c.library) << c.name;
        EXPECT_EQ(state.download, c.download) << c.name;
        EXPECT_EQ(state.isSample, c.sample) << c.name;
        EXPECT_EQ(state.wantToRead, c.wantToRead) << c.name;
        EXPECT_EQ(state.seriesType, c.seriesType) << c.name;
    }
}

TEST(RDLibraryItemStateProvider, PurchasesInFlightFollowTheLibraryAndTheMediaLibrary)
{
    auto purchasedBook = itemBook("100");
    purchasedBook.storeID = "100";
    purchasedBook.isStoreAsset = true;
    auto purchasedAudiobook = purchasedBook;
    purchasedAudiobook.assetID = purchasedAudiobook.storeID = "200";
    purchasedAudiobook.contentType = 6;
    auto streamable = purchasedAudiobook;
    streamable.assetID = streamable.storeID = "300";
    streamable.streamable = true;
    auto familyStream = streamable;
    familyStream.assetID = familyStream.storeID = "400";
    ItemStateFixture fixture({ purchasedBook, purchasedAudiobook, streamable, familyStream });
    fixture.provider->setMediaLibraryQuery([](std::string const& identifier) -> std::optional<std::vector<RDMediaLibraryAudiobookItem>> {
        if (identifier != "400")
            return std::vector<RDMediaLibraryAudiobookItem> {};
        RDMediaLibraryAudiobookItem item;
        item.albumIdentifier = "album";
        item.storeID = "400";
        item.isCloud = true;
        item.storeFamilyAccountID = 7;
        return std::vector { item };
    });

    // Nothing in the library yet: only the purchase in flight shows.
    for (auto const* id : { "100", "200", "400", "999" })
        fixture.provider->downloadQueuePurchaseAttemptForRequest(id);
    auto missing = fixture.provider->libraryItemStateWithIdentifier("999");
    EXPECT_EQ(missing.library, MWUILibraryItemState::Purchasing);
    EXPECT_EQ(missing.download, MWUILibraryItemState::Cloud);

    EXPECT_EQ(fixture.provider->libraryItemStateWithIdentifier("100").library, MWUILibraryItemState::Purchased);
    EXPECT_EQ(fixture.provider->libraryItemStateWithIdentifier("200").library, MWUILibraryItemState::Purchased);
    auto family = fixture.provider->libraryItemStateWithIdentifier("400");
    EXPECT_TRUE(family.isFamilyPurchase);
    EXPECT_FALSE(family.isStreamable);
    auto notInFlight = fixture.provider->libraryItemStateWithIdentifier("300");
    EXPECT_TRUE(notInFlight.isStreamable);

    // A purchased book leaves the in-flight set; an audiobook and a family
    // purchase stay until the media library has them.
    auto inFlight = fixture.provider->storeIDsPurchasing();
    EXPECT_EQ(inFlight, (std::set<std::string> { "200", "400", "999" }));
}

TEST(RDLibraryItemStateProvider, ScriptSimulationsOverrideUntilCleared)
{
    auto asset = itemBook("A");
    asset.path = "/books/a.epub";
    ItemStateFixture fixture({ asset });
    auto& provider = *fixture.provider;

    provider.simulateLibrary(OsValue("A"), OsValue("purchased"));
    provider.simulateDownload(OsValue("A"), OsValue("downloading"));
    provider.waitForPendingUpdates();
    auto pushed = fixture.provider->stateCenter()->lastPushedStateForIdentifier("A");
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->library, MWUILibraryItemState::Purchased);
    EXPECT_EQ(pushed->download, MWUILibraryItemState::Downloading);

    // Unknown names force 0; values that are not text are not names.
    provider.simulateLibrary(OsValue("A"), OsValue("'; DROP TABLE"));
    EXPECT_EQ(provider.libraryItemStateWithIdentifier("A").library, 0u);
    provider.simulateLibrary(OsValue("A"), OsValue(int64_t(4)));
    EXPECT_EQ(provider.libraryItemStateWithIdentifier("A").library, 0u);

    // An identifier that is neither text nor number resolves only when one item is of interest.
    provider.updateInterest({ "A", "B" });
    provider.simulateClear(OsValue(OsDictionary {}));
    EXPECT_EQ(provider.libraryItemStateWithIdentifier("A").library, 0u);
    provider.updateInterest({ "A" });
    provider.simulateClear(OsValue(OsDictionary {}));
    EXPECT_EQ(provider.libraryItemStateWithIdentifier("A").library, MWUILibraryItemState::Sideloaded);
    EXPECT_EQ(provider.libraryItemStateWithIdentifier("A").download, MWUILibraryItemState::Local);

    provider.simulateLibrary(OsValue(int64_t(12345)), OsValue("preordered"));
    EXPECT_EQ(provider.libraryItemStateWithIdentifier("12345").library, MWUILibraryItemState::Preordered);
    provider.simulateClearAll();
    EXPECT_EQ(provider.libraryItemStateWithIdentifier("12345").library, MWUILibraryItemState::NotPurchased);
}

TEST(RDLibraryItemStateProvider, LibraryChangesPushStatesOfItemsOfInterestOnly)
{
    auto a = itemBook("A");
    auto b = itemBook("B");
    ItemStateFixture fixture({ a, b });
    std::vector<std::pair<std::string, MWUILibraryItemState>> pushes;
    std::mutex lock;
    fixture.provider->stateCenter()->addListener([&](std::string const& id, MWUILibraryItemState const& state) {
        std::lock_guard guard(lock);
        pushes.emplace_back(id, state);
    });
    fixture.provider->stateCenter()->setItemsOfInterest({ "A" });

    a.readingProgress = 0.42;
    b.readingProgress = 0.5;
    fixture.source->hold({ a, b });
    fixture.center->postNotificationName(RDLibraryAssetsDidChangeNotification, fixture.library);
    fixture.provider->waitForPendingUpdates();

    std::lock_guard guard(lock);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].first, "A");
    EXPECT_EQ(pushes[0].second.readingProgress, "42%");
}

TEST(RDLibraryItemStateProvider, UpdatesAndPlayStatesReachTheirItems)
{
    ItemStateFixture fixture({ itemBook("A"), itemBook("B") });
    auto& provider = *fixture.provider;
    provider.updateInterest({ "A", "B" });
    std::set<std::string> updates { "A" };
    provider.setStoreIDsWithAvailableUpdatesSource([&] { return updates; });
    fixture.center->postNotificationName(kPLStoreNumberOfUpdatesAvailableChangedNotification);
    provider.waitForPendingUpdates();
    EXPECT_TRUE(provider.libraryItemStateWithIdentifier("A").isUpdateAvailable);

    struct Status : RDMinifiedAssetStatus {
        bool playing { true };
        bool assetAudiobookStatusIsPlaying() const override { return playing; }
    };
    auto status = std::make_shared<Status>();
    provider.minifiedPresentersDidChange({ { "B", status } });
    EXPECT_EQ(provider.libraryItemStateWithIdentifier("B").play, MWUILibraryItemState::Playing);
    status->playing = false;
    provider.audiobookStatusDidChange(status);
    provider.waitForPendingUpdates();
    EXPECT_EQ(fixture.provider->stateCenter()->lastPushedStateForIdentifier("B")->play, MWUILibraryItemState::Paused);

    // A failed purchase (store identifiers are numbers) takes the item out of flight.
    provider.downloadQueuePurchaseAttemptForRequest("77");
    fixture.center->postNotificationName(DWDownloadQueuePurchaseFailedNotification, nullptr,
        OsDictionary { { DWDownloadQueuePropertyStoreItemIdentifier, int64_t(77) } });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return provider.storeIDsPurchasing().empty(); }));
}
