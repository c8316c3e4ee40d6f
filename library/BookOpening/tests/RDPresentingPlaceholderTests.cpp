// A presenter made with a cover placeholder: the automatic open and
// download, the hold on the open animation, the wait for a size change, a
// close asked for while the book opens, and the container that swaps the
// placeholder for the reader.
#include "HXBookReadingTimeTracker.h"
#include "HXCoverAnimatingHost.h"
#include "PLAssetViewController.h"
#include "PLHelper.h"
#include "RDAssetPresentingViewController.h"
#include "RDTransitioningViewController.h"

#include "OsClock.h"
#include "OsDispatch.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewControllerTransitionCoordinator.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace RDPresentingPlaceholderTestsDetail {

class PhReader : public OsViewController, public PLAssetViewController {
public:
    static std::shared_ptr<PhReader> create() { return std::shared_ptr<PhReader>(new PhReader); }
    std::shared_ptr<OsViewController> assetViewControllerViewController() override { return sharedAs<OsViewController>(); }
    std::string assetViewControllerAssetID() const override { return "B1"; }
    std::string assetViewControllerDisplayTitle() const override { return "Beta"; }
    void assetViewControllerWillOpen(bool) override { ++willOpens; }
    void assetViewControllerDidOpenAnimated(bool) override
    {
        ++didOpens;
        if (onDidOpen)
            onDidOpen(*this);
    }
    void close() override { ++closes; }
    int willOpens { 0 };
    int didOpens { 0 };
    int closes { 0 };
    std::function<void(PhReader&)> onDidOpen;

private:
    PhReader() = default;
};

class PhHelper : public PLHelper {
public:
    void helperViewControllerWithOptions(OsDictionary const&, ViewControllerCompletion completion) override { completion(nullptr, std::nullopt); }
};

class PhPlaceholder : public OsViewController, public HXCoverAnimatingHost {
public:
    static std::shared_ptr<PhPlaceholder> create() { return std::shared_ptr<PhPlaceholder>(new PhPlaceholder); }
    std::vector<std::shared_ptr<OsView>> coverAnimationHostTopViewsToFadeOut() override { return { track }; }
    std::shared_ptr<HXCoverAnimatingSource> coverAnimationHostSourceForItem(std::string const&) override { return nullptr; }
    std::shared_ptr<OsView> track = OsView::create(OsRect(0, 0, 100, 3));

private:
    PhPlaceholder() = default;
};

class PhProvider : public RDLibraryAssetProvider {
public:
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithAssetID(std::string const& id) const override
    {
        if (id != "B1" || !present)
            return std::nullopt;
        RDLibraryAsset asset;
        asset.assetID = "B1";
        asset.title = "Beta";
        asset.state = 1;
        asset.path = local ? "/books/B1.epub" : "";
        asset.isCloud = !local;
        return asset;
    }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithStoreID(std::string const&) const override { return std::nullopt; }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithEpubID(std::string const&) const override { return std::nullopt; }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithFileName(std::string const&) const override { return std::nullopt; }
    bool present { true };
    bool local { true };
};

// A presenter shown in a window, whose reader comes from a load block that
// the test answers.
struct PhStage {
    PhProvider provider;
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 800, 600));
    std::shared_ptr<OsViewController> root = OsViewController::create();
    std::shared_ptr<PhPlaceholder> placeholder = PhPlaceholder::create();
    std::shared_ptr<PhReader> reader = PhReader::create();
    std::shared_ptr<RDAssetPresentingViewController> presenter;
    int loads { 0 };
    RDBasePresentingViewController::LoadAssetCompletion pendingLoad;

    explicit PhStage(std::shared_ptr<GZAssertion> hold = nullptr)
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        presenter = RDAssetPresentingViewController::initWithAssetIdentifierPlaceholder("B1", placeholder, hold, &provider);
        presenter->setMinifiedPresenter({});
        presenter->loadWithAssetWithBlock([this](RDBasePresentingViewController::LoadAssetCompletion completion) {
            ++loads;
            pendingLoad = std::move(completion);
        });
        RDBasePresentingViewController::setTimeThresholdForOpenEvent(0);
    }
    void present()
    {
        bool shown = false;
        root->presentViewController(presenter, false, [&] { shown = true; });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return shown; }));
    }
    void answerLoad(bool withReader = true)
    {
        ASSERT_TRUE(pendingLoad);
        auto load = std::exchange(pendingLoad, nullptr);
        if (withReader)
            load(reader, std::make_shared<PhHelper>());
        else
            load(nullptr, nullptr);
    }
};

class PhRecordingDelegate : public RDTransitioningViewControllerDelegate {
public:
    void transitionControllerWillTransitionFromViewController(RDTransitioningViewController&, std::shared_ptr<OsViewController> const& from,
        std::shared_ptr<OsViewController> const& to) override
    {
        events.push_back({ "will", from, to });
    }
    void transitionControllerDidTransitionFromViewController(RDTransitioningViewController&, std::shared_ptr<OsViewController> const& from,
        std::shared_ptr<OsViewController> const& to) override
    {
        events.push_back({ "did", from, to });
    }
    struct Event {
        std::string name;
        std::shared_ptr<OsViewController> from, to;
    };
    std::vector<Event> events;
};

} // namespace RDPresentingPlaceholderTestsDetail

using namespace RDPresentingPlaceholderTestsDetail;

TEST(RDTransitioningViewController, SwapsContentTellingTheDelegateAndCompletingOnce)
{
    auto first = OsViewController::create();
    auto second = OsViewController::create();
    auto container = RDTransitioningViewController::initWithContentViewController(first);
    auto delegate = std::make_shared<PhRecordingDelegate>();
    container->setDelegate(delegate);
    container->view()->setFrame(OsRect(0, 0, 300, 200));
    second->view(); // loaded views take the container's bounds
    EXPECT_EQ(container->contentViewController(), first);

    std::vector<bool> completions;
    container->transitionToContentViewController(second, nullptr, [&](bool finished) { completions.push_back(finished); });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !completions.empty(); }));
    EXPECT_EQ(completions, std::vector<bool> { true });
    EXPECT_EQ(container->contentViewController(), second);
    EXPECT_EQ(second->view()->frame().size, OsSize(300, 200));
    EXPECT_FALSE(container->isTransitioning());
    EXPECT_FALSE(container->sourceViewController()) << "the source is let go";
    ASSERT_EQ(delegate->events.size(), 2u);
    EXPECT_EQ(delegate->events[0].name, "will");
    EXPECT_EQ(delegate->events[0].from, first);
    EXPECT_EQ(delegate->events[0].to, second);
    EXPECT_EQ(delegate->events[1].name, "did");

    // Transitioning to nothing empties the stack and still completes.
    container->transitionToContentViewController(nullptr, nullptr, [&](bool finished) { completions.push_back(finished); });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return completions.size() == 2; }));
    EXPECT_FALSE(container->contentViewController());
    EXPECT_TRUE(container->navController()->viewControllers().empty());
    EXPECT_EQ(delegate->events.back().from, second);
    EXPECT_FALSE(delegate->events.back().to);
}

TEST(RDBasePresentingViewController, PlaceholderWithoutAutoOpenOrDownloadLoadsNothing)
{
    PhStage stage;
    stage.present();
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(stage.loads, 0);
    EXPECT_EQ(stage.presenter->transitioningViewController()->contentViewController(), stage.placeholder);
    EXPECT_EQ(stage.presenter->assetState(), RDAssetPresentingStateNone);
    EXPECT_FALSE(stage.presenter->view()->isOpaque()) << "the shelf shows around the cover";
}

TEST(RDBasePresentingViewController, AutoOpenFadesThePlaceholderAndInstallsTheReader)
{
    PhStage stage;
    stage.presenter->setAutoOpen(true);
    stage.present();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return stage.loads == 1; }));
    stage.answerLoad();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return stage.presenter->assetState() == RDAssetPresentingStateOpen; }));
    EXPECT_EQ(stage.placeholder->track->alpha(), 0) << "the placeholder's top views fade out first";
    EXPECT_EQ(stage.presenter->transitioningViewController()->contentViewController(), stage.reader);
    EXPECT_FALSE(stage.presenter->placeholderViewController());
    EXPECT_EQ(stage.presenter->assetStateHistory(), (std::vector<int64_t> { 0, 1, 2 }));
    EXPECT_EQ(stage.reader->willOpens, 1);
    EXPECT_EQ(stage.reader->didOpens, 1);
    EXPECT_EQ(stage.presenter->stateFlags() & (RDAssetPresentingFlagOpenTransition | RDAssetPresentingFlagAutoOpening), 0u);
    EXPECT_TRUE(stage.presenter->view()->isOpaque());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return stage.presenter->successfullyOpened(); }));
}

TEST(RDBasePresentingViewController, AutoOpenWaitsForItsDelay)
{
    OsClock::useVirtualClock();
    PhStage stage;
    stage.presenter->setAutoOpen(true);
    stage.presenter->setAutoOpenDelay(1.5);
    stage.present();
    OsClock::advance(OsSeconds(1.4));
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(stage.loads, 0);
    OsClock::advance(OsSeconds(0.1));
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return stage.loads == 1; }, 2));
    OsClock::useRealClock();
}

TEST(RDBasePresentingViewController, MissingReaderDismissesThePresenter)
{
    PhStage stage;
    stage.presenter->setAutoOpen(true);
    stage.present();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return stage.loads == 1; }));
    stage.answerLoad(false);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !stage.root->presentedViewController(); }));
    EXPECT_EQ(stage.presenter->assetState(), RDAssetPresentingStateNone);
}

TEST(RDBasePresentingViewController, HeldAnimationInstallsOnlyOnceReleased)
{
    auto hold = RDAssetPresentingViewController::holdAnimationAssertion();
    PhStage stage(hold);
    stage.presenter->setAutoOpen(true);
    stage.present();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return stage.loads == 1; }));
    stage.answerLoad();
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(stage.placeholder->track->alpha(), 1) << "nothing fades while held";
    EXPECT_EQ(stage.presenter->assetState(), RDAssetPresentingStateNone);
    hold->invalidate();
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return stage.presenter->assetState() == RDAssetPresentingStateOpen; }));
}

TEST(RDBasePresentingViewController, ReaderReadyDuringASizeChangeWaitsForItsEnd)
{
    PhStage stage;
    stage.presenter->setAutoOpen(true);
    stage.present();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return stage.loads == 1; }));
    auto coordinator = OsViewControllerTransitionCoordinator::createForSizeTransition(true);
    stage.presenter->viewWillTransitionToSizeWithTransitionCoordinator(OsSize(600, 800), coordinator);
    EXPECT_TRUE(stage.presenter->stateFlags() & RDAssetPresentingFlagSizeTransition);
    stage.answerLoad();
    OsTestRunMainLoopUntil([] { return false; }, 0.3);
    EXPECT_EQ(stage.presenter->assetState(), RDAssetPresentingStateNone) << "installed only after the size change";
    coordinator->performAlongsideAnimations();
    coordinator->finish();
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return stage.presenter->assetState() == RDAssetPresentingStateOpen; }));
    EXPECT_FALSE(stage.presenter->stateFlags() & RDAssetPresentingFlagSizeTransition);
}

TEST(RDBasePresentingViewController, CloseAskedDuringTheOpenTransitionRunsWhenItEnds)
{
    PhStage stage;
    stage.presenter->setAutoOpen(true);
    int errorCloses = 0;
    stage.presenter->setErrorCloseBlock([&] { ++errorCloses; });
    stage.reader->onDidOpen = [&](PhReader& reader) {
        // Still inside the transition: the close waits for its end.
        auto delegate = reader.assetViewControllerDelegate();
        ASSERT_TRUE(delegate);
        delegate->assetViewControllerWillHideAnimated(reader, true, false, OsError("test", 1, std::string("broken")));
        EXPECT_TRUE(stage.presenter->stateFlags() & RDAssetPresentingFlagCloseAfterOpen);
        EXPECT_EQ(errorCloses, 0);
    };
    stage.present();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return stage.loads == 1; }));
    stage.answerLoad();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !stage.root->presentedViewController(); }));
    EXPECT_EQ(errorCloses, 1);
    EXPECT_EQ(stage.presenter->assetStateHistory(), (std::vector<int64_t> { 0, 1, 2, 3, 4 }));
}

TEST(RDBasePresentingViewController, AutoDownloadReportsProgressAndOpensWithAutoOpen)
{
    struct Case {
        bool comesDown;
        bool autoOpen;
        std::vector<std::pair<double, bool>> progress;
        int loads;
    };
    for (auto const& c : std::vector<Case> {
             { true, true, { { 0.0, false }, { 1.0, true } }, 1 },
             { false, true, { { 0.0, false }, { 0.0, false } }, 1 },
             { true, false, { { 0.0, false }, { 1.0, true } }, 0 },
         }) {
        PhStage stage;
        stage.provider.local = false;
        stage.presenter->setAutoDownload(true);
        stage.presenter->setAutoOpen(c.autoOpen);
        std::vector<std::pair<double, bool>> progress;
        stage.presenter->setDownloadProgressBlock([&](double value, bool done) { progress.emplace_back(value, done); });
        std::function<void(std::optional<RDLibraryAsset>)> pending;
        stage.presenter->setLocalResolver([&](std::string const&, std::function<void(std::optional<RDLibraryAsset>)> completion) {
            pending = std::move(completion);
        });
        stage.present();
        ASSERT_TRUE(pending);
        EXPECT_TRUE(stage.presenter->assetPresenterKeepOpenWithoutBundle()) << "a missing file does not close a downloading book";
        stage.provider.local = c.comesDown;
        pending(c.comesDown ? stage.provider.libraryAssetOnMainQueueWithAssetID("B1") : std::nullopt);
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return progress.size() == 2; }));
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(stage.loads, c.loads);
        EXPECT_FALSE(stage.presenter->stateFlags() & RDAssetPresentingFlagAutoDownloading);
    }
}

TEST(RDBasePresentingViewController, InteractionPromotesAConfirmedBookOnce)
{
    PhStage stage;
    stage.presenter->setAutoOpen(true);
    stage.present();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return stage.loads == 1; }));
    stage.answerLoad();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return stage.presenter->sessionID().has_value(); }));
    auto tracker = HXBookReadingTimeTracker::sharedInstance();
    auto before = std::ranges::count(tracker->promotedAssetIDs(), std::string("B1"));
    stage.presenter->startInteractionTimer();
    stage.presenter->startInteractionTimer();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return std::ranges::count(tracker->promotedAssetIDs(), std::string("B1")) > before; }));
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(std::ranges::count(tracker->promotedAssetIDs(), std::string("B1")), before + 1) << "one timer at a time";
}
