// The current book's page snapshot: the hidden container, the order in
// which a snapshot is found, the open-book treatment, the generating
// indicator, storing a reader's snapshot and the store's snapshot info.
#include "LYUImageFilter.h"
#include "MWUIDynamicValue.h"
#include "MWUITemplate.h"
#include "PLAssetSnapshottingViewController.h"
#include "PLAssetViewController.h"
#include "RDAssetPresentingViewController.h"
#include "RDCurrentBookProvider.h"
#include "RDMinifiedFlowController.h"
#include "RDMinifiedSnapshotInfo.h"

#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsViewControllerTransitionCoordinator.h"
#include "OsUserDefaults.h"
#include "OsViewController.h"

#include <gtest/gtest.h>

#include <mutex>

namespace RDCurrentBookSnapshotTestsDetail {

std::shared_ptr<PLAssetSnapshot> pageSnapshot(std::string assetID, int width = 200, int height = 100)
{
    auto snapshot = std::make_shared<PLAssetSnapshot>();
    snapshot->assetID = std::move(assetID);
    snapshot->image = OsImage::imageWithBitmap(OsBitmap::make(width, height));
    snapshot->zoomRects["page-1"] = OsRect(0, 0, width / 2.0, height);
    snapshot->zoomRects["page-2"] = OsRect(width / 2.0, 0, width / 2.0, height);
    return snapshot;
}

class PictureReader : public OsViewController, public PLAssetViewController, public PLAssetSnapshottingViewController {
public:
    static std::shared_ptr<PictureReader> create(std::string assetID)
    {
        auto reader = std::shared_ptr<PictureReader>(new PictureReader);
        reader->m_assetID = std::move(assetID);
        return reader;
    }
    std::shared_ptr<OsViewController> assetViewControllerViewController() override { return sharedAs<OsViewController>(); }
    std::string assetViewControllerAssetID() const override { return m_assetID; }
    std::string assetViewControllerDisplayTitle() const override { return m_assetID; }
    bool snapshotAllowed() const override { return allowed; }
    bool respondsToLatestSnapshot() const override { return true; }
    std::shared_ptr<PLAssetSnapshot const> latestSnapshot() const override { return latest; }
    std::optional<PLAssetSnapshotLocation> currentLocationForSnapshot() const override { return location; }
    OsSize snapshotViewBoundsSize() const override { return { 400, 300 }; }
    std::shared_ptr<PLAssetSnapshot const> makeAssetSnapshot() override
    {
        ++made;
        return pageSnapshot(m_assetID);
    }
    bool allowed { true };
    std::shared_ptr<PLAssetSnapshot const> latest;
    std::optional<PLAssetSnapshotLocation> location { "page-1" };
    int made { 0 };

private:
    PictureReader() = default;
    std::string m_assetID;
};

class PicturePresenter : public RDMinifiedAssetPresenting {
public:
    explicit PicturePresenter(std::string assetID) : assetID(std::move(assetID)), reader(PictureReader::create(this->assetID)) { }
    std::string minifiedAssetPresenterAssetID() const override { return assetID; }
    bool minifiedAssetPresenterIsAudiobook() const override { return false; }
    bool minifiedAssetPresenterShouldAnimateOpenClose() const override { return false; }
    void minifiedAssetPresenterAssetViewControllerFuture(std::function<void(std::shared_ptr<PLAssetViewController>)> completion) override
    {
        if (deferred)
            pending = std::move(completion);
        else
            completion(reader);
    }
    std::shared_ptr<PLAssetViewController> minifiedAssetPresenterAssetViewControllerIfAvailable() const override { return reader; }
    std::string assetID;
    std::shared_ptr<PictureReader> reader;
    bool deferred { false };
    std::function<void(std::shared_ptr<PLAssetViewController>)> pending;
};

struct SnapshotBooks : RDLibraryAssetProvider {
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithAssetID(std::string const& id) const override
    {
        if (id.empty())
            return std::nullopt;
        RDLibraryAsset asset;
        asset.assetID = id;
        asset.state = 1;
        asset.path = "/books/" + id + ".epub";
        return asset;
    }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithStoreID(std::string const&) const override { return std::nullopt; }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithEpubID(std::string const&) const override { return std::nullopt; }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithFileName(std::string const&) const override { return std::nullopt; }
};

// A filter that keeps its renderings until the test finishes them: the
// treated image is the requested size with 10-point content insets.
class HeldFilter : public LYUImageFilter {
public:
    explicit HeldFilter(std::string identifier) : m_identifier(std::move(identifier)) { }
    std::string identifier() const override { return m_identifier; }
    std::shared_ptr<LYUImageFilterOperation> newOperationWithImage(std::shared_ptr<OsBitmap const>, OsSize size, double, float,
        OsDictionary const& options, bool, std::string const&, Completion completion) override
    {
        auto operation = LYUImageFilterOperation::create([](LYUImageFilterOperation&) { });
        std::lock_guard lock(mutex);
        requests.push_back({ operation, size, options, std::move(completion) });
        return operation;
    }
    void finish(size_t index)
    {
        std::lock_guard lock(mutex);
        auto& request = requests.at(index);
        LYUImageFilterResult result;
        result.bitmap = OsBitmap::make(int(request.size.width), int(request.size.height));
        result.contentInsets = { 10, 10, 10, 10 };
        request.completion(*request.operation, result);
    }
    struct Request {
        std::shared_ptr<LYUImageFilterOperation> operation;
        OsSize size;
        OsDictionary options;
        Completion completion;
    };
    std::mutex mutex;
    std::vector<Request> requests;

private:
    std::string m_identifier;
};

struct SnapshotFixture {
    std::shared_ptr<RDMinifiedFlowController> controller = RDMinifiedFlowController::create();
    std::shared_ptr<PicturePresenter> presenter = std::make_shared<PicturePresenter>("BOOK");
    std::shared_ptr<OsViewController> root = OsViewController::create();

    SnapshotFixture()
    {
        controller->setMultiWindowEnabled([] { return false; });
        controller->setLibraryAssetProvider(std::make_shared<SnapshotBooks>());
        controller->setSnapshotContainerHost([root = root] { return root; });
        // Published snapshots come back as current-books news; the page path keeps them.
        controller->setCanShowSpreadForAsset([](std::string const&) { return true; });
        controller->setShouldIgnoreCurrentBookNotifications(false);
        controller->minifiedPresenterAddPresenter(presenter);
        // The spread of this book opened last.
        auto defaults = OsUserDefaults::standardUserDefaults();
        defaults->setObject("BOOK", RDAssetPresentingViewController::lastCurrentBookKey);
        defaults->setBool(true, RDAssetPresentingViewController::successfullyOpenedCurrentBookKey);
    }
    void nameCurrentBook(std::optional<std::string> assetID) { controller->environmentMonitor()->currentBookDidChangeToAssetID(std::move(assetID)); }

    struct Answer {
        bool answered { false };
        std::shared_ptr<PLAssetSnapshot const> snapshot;
        std::optional<PLAssetSnapshotLocation> location;
    };
    std::shared_ptr<Answer> ask(bool treat, bool useLatest, OsSize size = {})
    {
        auto answer = std::make_shared<Answer>();
        controller->snapshotImageForCurrentBookWithTreatmentApplied(treat, size, useLatest,
            [answer](std::shared_ptr<PLAssetSnapshot const> snapshot, std::optional<PLAssetSnapshotLocation> location) {
                EXPECT_FALSE(answer->answered) << "answered once";
                answer->answered = true;
                answer->snapshot = std::move(snapshot);
                answer->location = std::move(location);
            });
        return answer;
    }
    bool generating() const { return controller->currentBookProvider()->generatingCurrentBookSnapshot()->value().boolValue(); }
};

bool snapshotLogged(char const* text)
{
    return !OsLogStore::find(text, "CurrentBook").empty();
}
}

using namespace RDCurrentBookSnapshotTestsDetail;

TEST(RDCurrentBookSnapshots, HostingEnablesSnapshotsAndWrapsInAPresentingViewController)
{
    SnapshotFixture f;
    bool hosted = false;
    f.controller->addPresenterViewControllerToSnapshotContainer(f.presenter, true, [&] { hosted = true; });
    ASSERT_TRUE(hosted);
    auto container = f.controller->snapshotContainerViewController();
    EXPECT_EQ(container->parentViewController(), f.root);
    EXPECT_TRUE(container->view()->isHidden());
    EXPECT_TRUE(f.presenter->reader->isAssetSnapshotEnabled());
    // The reader sits in the presenter's transitioning container.
    auto wrapper = f.presenter->reader->parentViewController();
    while (wrapper && !std::dynamic_pointer_cast<RDAssetPresentingViewController>(wrapper))
        wrapper = wrapper->parentViewController();
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->parentViewController(), container);

    bool removed = false;
    f.controller->removePresentersViewControllerFromSnapshotContainer(f.presenter, [&] { removed = true; });
    EXPECT_TRUE(removed);
    EXPECT_FALSE(f.presenter->reader->isAssetSnapshotEnabled());
    EXPECT_TRUE(container->childViewControllers().empty()) << "the wrapper leaves, not only the reader";
}

TEST(RDCurrentBookSnapshots, SnapshotsComeFromTheStoreThenTheLatestThenAFreshPicture)
{
    SnapshotFixture f;
    // Not the book the monitor names: the cover.
    auto skipped = f.ask(false, false);
    ASSERT_TRUE(skipped->answered);
    EXPECT_FALSE(skipped->snapshot);
    EXPECT_EQ(skipped->location, std::optional<PLAssetSnapshotLocation>(PLAssetSnapshotLocationWhenBookCover));

    f.nameCurrentBook("BOOK");
    // The reader's latest picture when allowed and nothing is stored.
    f.presenter->reader->latest = pageSnapshot("BOOK", 50, 50);
    auto latest = f.ask(false, true);
    ASSERT_EVENTUALLY(latest->answered);
    EXPECT_EQ(latest->snapshot, f.presenter->reader->latest);
    EXPECT_EQ(latest->location, std::optional<PLAssetSnapshotLocation>("page-1"));
    EXPECT_EQ(f.presenter->reader->made, 0);

    // Otherwise a fresh picture, which is stored as the primary one and
    // found there the next time.
    auto fresh = f.ask(false, false);
    ASSERT_EVENTUALLY(fresh->answered);
    ASSERT_TRUE(fresh->snapshot);
    EXPECT_EQ(f.presenter->reader->made, 1);
    auto stored = f.ask(false, true);
    ASSERT_EVENTUALLY(stored->answered);
    EXPECT_EQ(stored->snapshot, fresh->snapshot);
    EXPECT_EQ(f.presenter->reader->made, 1);

    // A reader that forbids pictures gets the cover.
    f.presenter->reader->allowed = false;
    auto forbidden = f.ask(false, false);
    ASSERT_EVENTUALLY(forbidden->answered);
    EXPECT_FALSE(forbidden->snapshot);
    EXPECT_EQ(forbidden->location, std::optional<PLAssetSnapshotLocation>(PLAssetSnapshotLocationWhenBookCover));
    EXPECT_TRUE(snapshotLogged("Skipping snapshot generation: not allowed."));
}

TEST(RDCurrentBookSnapshots, TheTreatmentFollowsThePageAndANewerRequestCancelsTheOlder)
{
    auto& registry = MWUITemplate::manager()->filterRegistry();
    auto day = std::make_shared<HeldFilter>("spread");
    auto night = std::make_shared<HeldFilter>("spread::night");
    registry.registerImageFilters({ day, night });

    SnapshotFixture f;
    f.nameCurrentBook("BOOK");
    auto light = pageSnapshot("BOOK");
    light->appearanceStyle = 0;
    light->pageColor = OsColor::colorWithWhite(1);
    auto dark = pageSnapshot("BOOK");
    dark->appearanceStyle = 3;
    dark->pageColor = OsColor::colorWithWhite(0);
    dark->snapshotTreatment = 1;

    // Untreated when not asked for.
    std::shared_ptr<PLAssetSnapshot const> plain;
    f.controller->gotSnapshot(light, false, OsSize(300, 200), f.presenter->reader,
        [&](std::shared_ptr<PLAssetSnapshot const> snapshot, std::optional<PLAssetSnapshotLocation>) { plain = snapshot; });
    EXPECT_EQ(plain, light);
    EXPECT_TRUE(day->requests.empty());

    std::vector<std::shared_ptr<PLAssetSnapshot const>> answers;
    auto record = [&](std::shared_ptr<PLAssetSnapshot const> snapshot, std::optional<PLAssetSnapshotLocation>) { answers.push_back(snapshot); };
    f.controller->gotSnapshot(dark, true, OsSize(300, 200), f.presenter->reader, record);
    ASSERT_EQ(night->requests.size(), 1u) << "a dark page takes the night treatment";
    EXPECT_TRUE(day->requests.empty());
    auto first = night->requests[0].operation;
    EXPECT_EQ(night->requests[0].options["RDOpenSnapshotEffectsOptionSnapshotTreatment"].integerValue(), 1);
    EXPECT_EQ(f.controller->currentBookFilterOperation(), first);

    // The newer request cancels the running treatment; the older request is
    // answered with its untreated snapshot.
    f.controller->gotSnapshot(light, true, OsSize(300, 200), f.presenter->reader, record);
    ASSERT_EQ(day->requests.size(), 1u) << "a light page takes the day treatment";
    EXPECT_TRUE(first->isCancelled());
    EXPECT_EQ(f.controller->currentBookFilterOperation(), day->requests[0].operation);
    ASSERT_EVENTUALLY(answers.size() == 1);
    EXPECT_EQ(answers[0], dark);

    // The light page's insets are 4 all round: inner 292 × 192, and the
    // 200 × 100 image fits at 1.46; the rendering is asked at 300 / 1.46.
    double scale = std::min(292 / 200.0, 192 / 100.0);
    EXPECT_NEAR(day->requests[0].size.width, 300 / scale, 1e-9);
    EXPECT_NEAR(day->requests[0].options["RDOpenSnapshotEffectsOptionTreatmentScale"].realValue(), scale, 1e-9);
    day->finish(0);
    ASSERT_EVENTUALLY(answers.size() == 2);
    auto treated = answers[1];
    ASSERT_TRUE(treated && treated != light);
    EXPECT_FALSE(f.controller->currentBookFilterOperation());
    EXPECT_EQ(treated->alignmentRectInsets, (OsEdgeInsets { 10, 10, 10, 10 }));
    // The page rectangles move with the content into the treated image.
    OsSize size = treated->image->size();
    OsRect content(10, 10, size.width - 20, size.height - 20);
    auto left = treated->zoomRects.at("page-1");
    EXPECT_NEAR(left.origin.x, content.origin.x, 1e-6);
    EXPECT_NEAR(left.size.width, content.size.width / 2, 1e-6);
    EXPECT_NEAR(left.size.height, content.size.height, 1e-6);
    EXPECT_NEAR(treated->zoomRects.at("page-2").origin.x, content.origin.x + content.size.width / 2, 1e-6);
    registry.removeAllImageFilters();
}

TEST(RDCurrentBookSnapshots, TheGeneratingIndicatorRisesOnlyAfterHalfASecond)
{
    OsVirtualClockScope clock;
    SnapshotFixture f;
    f.nameCurrentBook("BOOK");
    f.presenter->deferred = true;
    bool finished = false;
    f.controller->updateSnapshotForCurrentBookWithCompletion([&] { finished = true; });
    clock.advance(0.4);
    EXPECT_FALSE(f.generating());
    clock.advance(0.2);
    EXPECT_EVENTUALLY(f.generating());
    f.presenter->deferred = false;
    f.presenter->pending(f.presenter->reader);
    ASSERT_EVENTUALLY(finished);
    EXPECT_FALSE(f.generating());
    EXPECT_TRUE(f.controller->currentBookProvider()->currentSnapshot()) << "published to the card";

    // A reader's snapshot of another book is not stored; the completion runs
    // and the indicator never rises.
    auto before = f.controller->currentBookProvider()->currentSnapshot();
    finished = false;
    f.controller->minifiedPresenterUpdateCurrentBookWithCompletion([&] { finished = true; }, pageSnapshot("OTHER"));
    EXPECT_TRUE(finished);
    clock.advance(1);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_FALSE(f.generating());
    EXPECT_EQ(f.controller->currentBookProvider()->currentSnapshot(), before);

    // One of this book is stored and published.
    auto mine = pageSnapshot("BOOK", 80, 60);
    finished = false;
    f.controller->minifiedPresenterUpdateCurrentBookWithCompletion([&] { finished = true; }, mine);
    ASSERT_EVENTUALLY(finished);
    EXPECT_EQ(f.controller->currentBookProvider()->currentSnapshot(), mine);
}

TEST(RDCurrentBookSnapshots, InvalidationsInTheBackgroundTakeNoSnapshot)
{
    SnapshotFixture f;
    bool inactive = true;
    f.controller->setApplicationInactiveQuery([&] { return inactive; });
    f.controller->addPresenterViewControllerToSnapshotContainer(f.presenter, false, {});
    OsLogStore::clear();
    f.nameCurrentBook("BOOK");
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_TRUE(snapshotLogged("Skipping snapshot due to asset VC not currently snapshotable."));
    EXPECT_EQ(f.presenter->reader->made, 0);
    EXPECT_FALSE(f.controller->currentBookProvider()->currentSnapshot());

    // A size change of the window remakes it once the transition has ended.
    inactive = false;
    auto coordinator = OsViewControllerTransitionCoordinator::createForSizeTransition(true);
    f.controller->viewWillTransitionToSizeWithTransitionCoordinator(OsSize(800, 600), coordinator);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(f.presenter->reader->made, 0);
    coordinator->performAlongsideAnimations();
    coordinator->finish();
    ASSERT_EVENTUALLY(f.controller->currentBookProvider()->currentSnapshot());
    EXPECT_EQ(f.presenter->reader->made, 1);
}

TEST(RDCurrentBookSnapshots, SnapshotInfoFallsBackToTheUnitRectangle)
{
    auto snapshot = pageSnapshot("BOOK");
    snapshot->zoomRects["flat"] = OsRect(5, 5, 0, 10);
    struct Case {
        std::optional<PLAssetSnapshotLocation> location;
        OsRect expected;
    };
    for (auto const& c : std::vector<Case> { { "page-2", OsRect(100, 0, 100, 100) }, { "missing", OsRect(0, 0, 1, 1) },
             { "flat", OsRect(0, 0, 1, 1) }, { std::nullopt, OsRect(0, 0, 1, 1) } }) {
        SCOPED_TRACE(c.location.value_or("none"));
        EXPECT_EQ(RDMinifiedSnapshotInfo::initWithSnapshot(snapshot, c.location)->zoomRect(), c.expected);
    }

    SnapshotFixture f;
    EXPECT_FALSE(f.controller->currentBookSnapshotInfo()) << "no snapshot yet";
    f.controller->currentBookProvider()->setCurrentSnapshot(snapshot, std::nullopt);
    auto info = f.controller->currentBookSnapshotInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->snapshot(), snapshot);
    EXPECT_EQ(info->zoomRect(), OsRect(0, 0, 100, 100)) << "the reader stands on page-1";
}
