// Opening a book: the pipeline's decision, the option renaming of scripts,
// the asset lookup, the presenting view controller's states and last-book
// keys, the request queue and the open-error alert.
#include "PLAssetViewController.h"
#include "PLHelper.h"
#include "PLPluginRegistry.h"
#include "RDAppLaunchCoordinator.h"
#include "HXBookReadingTimeTracker.h"
#include "HXTransaction.h"
#include "RDAssetLookup.h"
#include "RDAssetPresentingFilePresenter.h"
#include "RDAssetPresentingViewController.h"
#include "RDBookFlowController.h"
#include "RDBookPresentingOptions.h"
#include "RDLastOpenBookManager.h"
#include "RDLibrary.h"
#include "RDLibraryDataSource.h"
#include "RDOpenPipelineDecision.h"
#include "ReadingActivityService.h"
#include "YTEventReporter.h"

#include "OsAlertController.h"
#include "OsDispatch.h"
#include "OsFileCoordinator.h"
#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace RDBookOpeningTestsDetail {

class FakeReader : public OsViewController, public PLAssetViewController {
public:
    static std::shared_ptr<FakeReader> create(std::string assetID) { return std::shared_ptr<FakeReader>(new FakeReader(std::move(assetID))); }
    std::shared_ptr<OsViewController> assetViewControllerViewController() override { return sharedAs<OsViewController>(); }
    std::string assetViewControllerAssetID() const override { return m_assetID; }
    std::string assetViewControllerDisplayTitle() const override { return "Title of " + m_assetID; }
    std::optional<OsURL> assetViewControllerURL() const override { return url; }
    void close() override { ++closes; }
    int closes { 0 };
    std::optional<OsURL> url;

private:
    explicit FakeReader(std::string assetID) : m_assetID(std::move(assetID)) { }
    std::string m_assetID;
};

class FakeHelper : public PLHelper {
public:
    void helperViewControllerWithOptions(OsDictionary const& options, ViewControllerCompletion completion) override
    {
        receivedOptions = options;
        if (error)
            return completion(nullptr, error);
        auto const* assetID = options.find("assetID");
        // Answer from another thread, as real helpers may.
        auto reader = FakeReader::create(assetID ? assetID->stringValue() : std::string());
        OsDispatchQueue::global()->async([completion, reader] { completion(reader, std::nullopt); });
    }
    OsDictionary receivedOptions;
    std::optional<OsError> error;
};

class FakePlugin : public PLAssetPlugin {
public:
    bool canOpenURL(OsURL const& url) const override { return url.pathExtension() == "epub"; }
    std::shared_ptr<PLHelper> helperForURL(OsURL const&, OsDictionary const&) override { return helper; }
    std::shared_ptr<FakeHelper> helper = std::make_shared<FakeHelper>();
};

// A library of books kept as package folders under the test's folder.
struct Library {
    std::filesystem::path folder = OsTestMakeTemporaryFolder("books");
    std::map<std::string, RDLibraryAsset> assets;
    std::shared_ptr<FakePlugin> plugin = std::make_shared<FakePlugin>();
    std::shared_ptr<PLPluginRegistry> registry = PLPluginRegistry::create();

    Library() { registry->registerPlugin(plugin); }

    void add(std::string assetID, std::string title, bool asFolder = true)
    {
        RDLibraryAsset asset;
        asset.assetID = assetID;
        asset.title = std::move(title);
        asset.state = 1;
        asset.path = (folder / (assetID + ".epub")).string();
        if (asFolder)
            std::filesystem::create_directories(asset.path);
        else
            std::ofstream(asset.path) << "zip";
        assets[assetID] = asset;
    }

    RDAssetLookupEnvironment environment()
    {
        RDAssetLookupEnvironment environment;
        environment.libraryAsset = [this](std::string const& id) -> std::optional<RDLibraryAsset> {
            auto found = assets.find(id);
            return found == assets.end() ? std::nullopt : std::optional(found->second);
        };
        environment.assetForLibraryAsset = [](std::optional<RDLibraryAsset> const& asset, RDAssetCompletion completion) {
            if (!asset)
                return completion(nullptr, std::nullopt);
            auto record = RDAsset::create();
            record->setAssetID(asset->assetID);
            record->setStoreID("0");
            record->setUrl(OsURL::fileURL(asset->path, true));
            completion(record, std::nullopt);
        };
        environment.registry = registry;
        return environment;
    }
};

class FakeProvider : public RDLibraryAssetProvider {
public:
    explicit FakeProvider(Library& library) : m_library(library) { }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithAssetID(std::string const& id) const override
    {
        auto found = m_library.assets.find(id);
        return found == m_library.assets.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithStoreID(std::string const&) const override { return std::nullopt; }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithEpubID(std::string const&) const override { return std::nullopt; }
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithFileName(std::string const&) const override { return std::nullopt; }

private:
    Library& m_library;
};

// A window with a shelf-like root, a launched coordinator and a flow
// controller presenting into the window.
struct Stage {
    Library library;
    std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>(library);
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 800, 600));
    std::shared_ptr<OsViewController> root = OsViewController::create();
    std::shared_ptr<RDAppLaunchCoordinator> coordinator = RDAppLaunchCoordinator::create();
    std::shared_ptr<RDBookFlowController> flow = RDBookFlowController::initWithLibraryAssetProvider(provider);

    explicit Stage(bool launched = true)
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        if (launched) {
            coordinator->signalConditionSatisfied(RDAppLaunchConditionDataSourceFetchDidInitiate);
            coordinator->signalConditionSatisfied(RDAppLaunchConditionPrepareForLaunchDismissal);
        }
        flow->setLaunchCoordinator(coordinator);
        flow->setLookupEnvironment(library.environment());
        flow->setPresenterProvider([this](std::shared_ptr<HXTransaction> const&) { return std::make_shared<RDModalBookFlowAssetPresenter>(root); });
        RDBasePresentingViewController::setTimeThresholdForOpenEvent(0);
    }

    struct Outcome {
        bool done { false };
        bool success { false };
        std::optional<OsError> error;
    };
    std::shared_ptr<Outcome> open(std::string const& assetID, OsDictionary options = {})
    {
        auto outcome = std::make_shared<Outcome>();
        flow->showAssetWithTransactionAssetIdentifier(nullptr, assetID, nullptr, options,
            [outcome](bool success, std::optional<OsError> error, std::shared_ptr<GZAssertion>) {
                EXPECT_FALSE(outcome->done) << "a show completion runs once";
                outcome->done = true;
                outcome->success = success;
                outcome->error = error;
            });
        return outcome;
    }
    std::shared_ptr<RDBasePresentingViewController> top() const
    {
        return std::dynamic_pointer_cast<RDBasePresentingViewController>(root->presentedViewController());
    }
};
class HeldBooks : public RDLibraryDataSource {
public:
    static std::shared_ptr<HeldBooks> create() { return std::shared_ptr<HeldBooks>(new HeldBooks); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }

private:
    HeldBooks() : RDLibraryDataSource("com.kestrane.folira.test.bookopening") { }
};

// A source that records what the book flow asks of it.
class FlowRecordingBooks : public RDLibraryDataSource {
public:
    static std::shared_ptr<FlowRecordingBooks> create() { return std::shared_ptr<FlowRecordingBooks>(new FlowRecordingBooks); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }
    void deleteAssets(std::vector<RDLibraryAsset> const& assets, bool, RDBoolCompletion completion) override
    {
        for (auto const& asset : assets)
            deleted.push_back(asset.assetID);
        if (completion)
            completion(true, std::nullopt);
    }
    void assetForLibraryAsset(RDLibraryAsset const& asset, RDAssetCompletion completion) override
    {
        auto record = RDAsset::create();
        record->setAssetID(asset.assetID);
        record->setUrl(OsURL::fileURL(asset.path));
        completion(record, std::nullopt);
    }
    bool applyPendingUpdateForAsset(RDAssetRef const& asset, RDBoolCompletion completion) override
    {
        updated.push_back(asset->assetID());
        completion(true, std::nullopt);
        return true;
    }
    std::vector<std::string> deleted;
    std::vector<std::string> updated;

private:
    FlowRecordingBooks() : RDLibraryDataSource("com.kestrane.folira.test.recording") { }
};

class FlowStorePage : public RDStorePresenting {
public:
    void showStore(OsURL const&, std::optional<std::string> const&, OsValue const&, std::shared_ptr<HXTransaction> const&) override { }
    bool storeHandleURL(std::optional<OsURL> const&, std::optional<std::string> const&, OsValue const&, bool, std::shared_ptr<HXTransaction> const&) override
    {
        return false;
    }
    void showReadingNowWithTransaction(std::shared_ptr<HXTransaction> const&) override { }
    void showAudiobookStoreWithTransaction(std::shared_ptr<HXTransaction> const&) override { }
    void showMangaStoreWithTransaction(std::shared_ptr<HXTransaction> const&) override { }
    void storeShowBookWithStoreID(std::string const& storeID, int64_t resourceType, std::shared_ptr<HXTransaction> const&) override
    {
        shown.emplace_back(storeID, resourceType);
    }
    std::vector<std::pair<std::string, int64_t>> shown;
};

// A scene presenter that records closes and finishes each one on a later
// turn of the loop, as animated dismissals do.
class FlowRecordingScene : public RDBookFlowAssetPresenting {
public:
    std::vector<std::shared_ptr<RDBasePresentingViewController>> presenters;
    std::vector<std::string> closed;
    bool closing { false };
    bool overlapped { false };
    std::vector<std::shared_ptr<RDBasePresentingViewController>> presenterAssetPresenters() override { return presenters; }
    void presenterPresentViewController(std::shared_ptr<RDBasePresentingViewController> const& presenter, bool, std::function<void()> completion) override
    {
        presenters.push_back(presenter);
        if (completion)
            completion();
    }
    void presenterClosePresenter(std::shared_ptr<RDBasePresentingViewController> const& presenter, bool, std::function<void()> completion) override
    {
        overlapped = overlapped || closing;
        closing = true;
        closed.push_back(presenter->assetPresenterAssetID());
        OsDispatchQueue::main()->async([this, presenter, completion] {
            std::erase(presenters, presenter);
            closing = false;
            if (completion)
                completion();
        });
    }
    void presenterPopToPresenter(std::shared_ptr<RDBasePresentingViewController> const&, std::function<void()> completion) override { completion(); }
    void presenterShowAlertController(std::shared_ptr<OsAlertController> const& alert, bool) override { alerts.push_back(alert); }
    std::vector<std::shared_ptr<OsAlertController>> alerts;
};

} // namespace RDBookOpeningTestsDetail

using namespace RDBookOpeningTestsDetail;

TEST(RDOpenPipelineDecision, ChoosesNothingReuseLargeCoverOrDefault)
{
    using Path = RDOpenPipelinePath;
    struct Case {
        char const* name;
        RDOpenPipelineFacts facts;
        Path path;
        bool useLargeCover;
        std::optional<int64_t> underAudiobook;
    };
    auto with = [](auto change) {
        RDOpenPipelineFacts facts;
        change(facts);
        return facts;
    };
    std::vector<Case> cases {
        { "nothing open", {}, Path::Default, false, std::nullopt },
        { "already open on top", with([](auto& f) { f.hasCurrentPresenter = f.currentPresenterIsTop = true; f.scenePresenterCount = 1; }), Path::ReuseCurrentPresenter, false, std::nullopt },
        { "already open, reopen asked", with([](auto& f) { f.hasCurrentPresenter = f.closeAndReopen = true; f.scenePresenterCount = 1; }), Path::Default, false, std::nullopt },
        { "another book open, may not close it", with([](auto& f) { f.scenePresenterCount = 1; f.forceExistingToClose = false; }), Path::NothingToDo, false, std::nullopt },
        { "another book open, closes it", with([](auto& f) { f.scenePresenterCount = 1; }), Path::Default, false, std::nullopt },
        { "cloud book not yet downloadable", with([](auto& f) { f.assetCanOpen = false; f.assetIsCloud = true; }), Path::LargeCover, true, std::nullopt },
        { "forced large cover", with([](auto& f) { f.forceLargeCover = true; }), Path::LargeCover, true, std::nullopt },
        { "forced, but the mini player shows it", with([](auto& f) { f.forceLargeCover = f.sameAsMinifiedPresenter = true; }), Path::Default, false, std::nullopt },
        { "forced, mini player check skipped", with([](auto& f) { f.forceLargeCover = f.sameAsMinifiedPresenter = f.skipExistingPresenterCheck = true; }), Path::LargeCover, true, std::nullopt },
        { "forced before welcome", with([](auto& f) { f.forceLargeCover = f.forceBeforeWelcome = true; }), Path::Default, false, std::nullopt },
        { "large cover if the scene asks", with([](auto& f) { f.useLargeCoverIfNeeded = f.scenePresenterWantsLargeCover = true; }), Path::LargeCover, false, std::nullopt },
        { "book under an audiobook", with([](auto& f) { f.scenePresenterCount = 2; f.topPresenterIsAudiobook = true; f.forceExistingToClose = false; }), Path::LargeCover, true, 0 },
        { "audiobook over an audiobook", with([](auto& f) { f.scenePresenterCount = 2; f.topPresenterIsAudiobook = f.bookIsAudiobook = true; }), Path::Default, false, 1 },
        { "supplemental content over audiobook", with([](auto& f) { f.scenePresenterCount = 1; f.hasMinifiedPresenter = f.canOpenOverTop = true; f.forceLargeCover = true; f.forceExistingToClose = false; }), Path::Default, true, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto decision = RDDecideOpenPipeline(c.facts);
        EXPECT_EQ(decision.path, c.path);
        EXPECT_EQ(decision.useLargeCover, c.useLargeCover);
        EXPECT_EQ(decision.presenterUnderAudiobook, c.underAudiobook);
    }
}

TEST(RDBookPresentingOptions, ScriptOptionsKeepOnlyTheCardKeys)
{
    auto renamed = RDBookPresentingOptionsWithJSKeysRenamed(OsDictionary {
        { "entryID", "card-7" },
        { "RDBookPresentingAnimateFromUid", "ignored" },
        { "animateFromRefInstance", "instance" },
        { "RDBookPresentingSecure", true },
        { "interimTrackerPathOverride", "/x" },
        { "RDBookPresentingForceExistingAssetToClose", false },
    });
    EXPECT_EQ(renamed, (OsDictionary { { "RDBookPresentingAnimateFromUid", "card-7" }, { "RDBookPresentingAnimateFromRefInstance", "instance" } }));
    EXPECT_EQ(RDBookPresentingOptionsWithJSKeysRenamed(std::nullopt), OsDictionary {});
}

TEST(RDAssetLookup, InstalledPackagesAreFolders)
{
    auto folder = OsTestMakeTemporaryFolder("install");
    std::filesystem::create_directories(folder / "book.epub");
    std::ofstream(folder / "FLAT.EPUB") << "zip";
    std::ofstream(folder / "doc.pdf") << "pdf";
    struct Case {
        OsURL url;
        bool installed;
    };
    for (auto const& c : std::vector<Case> {
             { OsURL::fileURL((folder / "book.epub").string(), true), true },
             { OsURL::fileURL((folder / "FLAT.EPUB").string()), false },
             { OsURL::fileURL((folder / "missing.folira").string()), false },
             { OsURL::fileURL((folder / "doc.pdf").string()), true },
             { *OsURL::parse("https://example.com/book.epub"), true } }) {
        EXPECT_EQ(RDAssetLookup::isProperlyInstalledAssetURL(c.url), c.installed) << c.url.absoluteString();
    }
}

TEST(RDAssetLookup, CompletesOnceOnTheMainQueueAfterCreation)
{
    Library library;
    library.add("A1", "Alpha");
    library.add("FLAT", "Flat", false);

    struct Result {
        int calls { 0 };
        bool onMain { false };
        std::shared_ptr<PLAssetViewController> reader;
        std::optional<OsError> error;
    };
    auto run = [&](std::string const& id, bool cancel) {
        auto result = std::make_shared<Result>();
        auto lookup = RDAssetLookup::assetLookupWithID(id, OsDictionary { { "storeID", "caller" } },
            [result](std::shared_ptr<PLAssetViewController> reader, std::shared_ptr<PLHelper>, std::optional<OsError> error) {
                ++result->calls;
                result->onMain = OsDispatchQueue::isMainThread();
                result->reader = reader;
                result->error = error;
            },
            library.environment());
        EXPECT_EQ(result->calls, 0) << "never inside the creating call";
        if (cancel)
            lookup->cancel();
        OsTestRunMainLoopUntil([&] { return false; }, 0.3);
        return result;
    };

    auto opened = run("A1", false);
    EXPECT_EQ(opened->calls, 1);
    EXPECT_TRUE(opened->onMain) << "the helper answered on another thread";
    ASSERT_TRUE(opened->reader);
    EXPECT_EQ(opened->reader->assetViewControllerAssetID(), "A1");
    EXPECT_EQ(library.plugin->helper->receivedOptions, (OsDictionary { { "storeID", "caller" }, { "assetID", "A1" } }))
        << "a store identifier of 0 is not passed on";

    auto flat = run("FLAT", false);
    ASSERT_TRUE(flat->error);
    EXPECT_EQ(flat->error->domain(), RDAssetLookupErrorDomain);
    EXPECT_EQ(flat->error->code(), RDAssetLookupErrorNotInstalled);

    auto cancelled = run("A1", true);
    EXPECT_EQ(cancelled->calls, 1) << "the late result is dropped";
    ASSERT_TRUE(cancelled->error);
    EXPECT_EQ(cancelled->error->code(), RDAssetLookupErrorCancelled);
    EXPECT_FALSE(cancelled->reader);
}

TEST(RDLastOpenBookManager, SavesTheNewestConfirmedBook)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto manager = RDLastOpenBookManager::create({});
    manager->updateLastOpenBookByRemovingAssetID(std::nullopt, "OLD");
    manager->updateLastOpenBookByRemovingAssetID(std::nullopt, "NEW");
    EXPECT_EQ(defaults->stringForKey("RDMainViewControllerLastBook"), "NEW");
    EXPECT_FALSE(defaults->boolForKey("RDMainViewControllerSuccessfullyOpenedBook"));

    manager->updateSuccessfullyOpenedBookForAssetID("OLD", true);
    EXPECT_EQ(defaults->stringForKey("RDMainViewControllerLastBook"), "OLD");
    EXPECT_TRUE(defaults->boolForKey("RDMainViewControllerSuccessfullyOpenedBook"));
    manager->updateLastOpenBookByRemovingAssetID(std::nullopt, "OLD");
    EXPECT_EQ(manager->lastOpenedBookAssetIDs(), (std::vector<std::string> { "OLD", "NEW" })) << "a listed book keeps its place";

    manager->removeSucessfullyOpenedBookAssetIDs({ "OLD" });
    EXPECT_EQ(defaults->stringForKey("RDMainViewControllerLastBook"), "OLD") << "only the success flag goes";
    EXPECT_FALSE(RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID()) << "an unconfirmed book is not offered";
    EXPECT_EQ(defaults->stringForKey("RDMainViewControllerLastBook").value_or(""), "");

    manager->updateSuccessfullyOpenedBookForAssetID("NEW", true);
    manager->clearAllLastOpenBooks();
    EXPECT_EQ(defaults->stringForKey("RDMainViewControllerLastBook").value_or(""), "");
    EXPECT_TRUE(manager->lastKnownSuccessfullyOpenedBookForAssetID("NEW")) << "the mapping survives";
}

TEST(RDLastOpenBookManager, OpenBehaviourFollowsTimeAway)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    struct Case {
        double daysAway;
        bool confirmedBook;
        int64_t behaviour;
    };
    for (auto const& c : std::vector<Case> { { 0.5, true, 0 }, { 2, true, 3 }, { 2, false, 1 }, { 10, true, 2 }, { 10, false, 2 } }) {
        SCOPED_TRACE(testing::Message() << c.daysAway << " days, confirmed " << c.confirmedBook);
        RDLastOpenBookConfiguration config;
        config.dateSinceLastActiveOverride = OsDate::now().addingTimeInterval(-c.daysAway * 86400);
        config.openBookDefaultBehaviorOverride = 1;
        config.openBookOpenBehaviorOverride = 7;
        config.openBookClosedSpreadBehaviorOverride = 3;
        auto manager = RDLastOpenBookManager::create(config);
        manager->updateLastOpenBookByRemovingAssetID(std::nullopt, "B");
        manager->updateSuccessfullyOpenedBookForAssetID("B", c.confirmedBook);
        EXPECT_EQ(manager->currentBookOpenBehavior(), c.behaviour);
        defaults->removeObjectForKey("RDMainViewControllerLastBook");
    }
}

TEST(RDBookFlowController, OpenRunsStatesZeroToFourAndKeepsTheLastBookKeys)
{
    Stage stage;
    stage.library.add("A1", "Alpha");
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setObject("A1", "kLastCurrentBookKey");
    defaults->setBool(false, "kSuccessfullyOpenedCurrentBook");

    auto outcome = stage.open("A1");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return outcome->done; }));
    EXPECT_TRUE(outcome->success);
    auto presenter = stage.top();
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->assetPresenterAssetID(), "A1");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return presenter->successfullyOpened(); }));
    EXPECT_EQ(presenter->assetState(), RDAssetPresentingStateOpen);
    EXPECT_EQ(defaults->stringForKey("RDMainViewControllerLastBook"), "A1");
    EXPECT_TRUE(defaults->boolForKey("RDMainViewControllerSuccessfullyOpenedBook"));
    EXPECT_TRUE(defaults->boolForKey("kSuccessfullyOpenedCurrentBook")) << "the current book is confirmed";

    // Opening it again only moves to it.
    auto again = stage.open("A1");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return again->done; }));
    EXPECT_TRUE(again->success);
    EXPECT_EQ(stage.top(), presenter);

    auto reader = std::dynamic_pointer_cast<FakeReader>(std::dynamic_pointer_cast<OsViewController>(presenter->assetPresenterAssetViewController()));
    presenter->requestClose(false);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !stage.root->presentedViewController(); }));
    EXPECT_EQ(presenter->assetStateHistory(), (std::vector<int64_t> { 0, 1, 2, 3, 4 }));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->closes, 1);
    EXPECT_EQ(defaults->stringForKey("RDMainViewControllerLastBook").value_or(""), "") << "a closed book is not reopened";
    EXPECT_EQ(defaults->stringForKey("kLastCurrentBookKey"), "A1") << "the current book stays";
}

TEST(RDBookFlowController, FailedOpensShowTheOpenErrorAlert)
{
    Stage stage;
    stage.library.add("FLAT", "Flat Book", false);
    stage.library.add("BROKEN", "Broken");
    stage.library.plugin->helper->error = OsError("AssetEngineErrorDomain", 1004, std::string("declined"));
    struct Case {
        char const* assetID;
        char const* title;
    };
    for (auto const& c : std::vector<Case> { { "FLAT", "Cannot install \u201CFlat Book\u201D" }, { "BROKEN", "Cannot Open Document" },
             { "UNKNOWN", "Cannot Open Document" } }) {
        SCOPED_TRACE(c.assetID);
        auto outcome = stage.open(c.assetID);
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return outcome->done; }));
        EXPECT_FALSE(outcome->success);
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return stage.root->presentedViewController() != nullptr; }));
        auto alert = std::dynamic_pointer_cast<OsAlertController>(stage.root->presentedViewController());
        ASSERT_TRUE(alert) << "no book was presented in its place";
        EXPECT_EQ(alert->title(), c.title);
        bool dismissed = false;
        stage.root->dismissViewController(false, [&] { dismissed = true; });
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return dismissed; }));
    }
}

TEST(RDBookFlowController, RefusesExplicitBooksUnderRestrictions)
{
    Stage stage;
    stage.library.add("X", "Explicit");
    stage.library.assets["X"].isExplicit = true;
    stage.flow->setExplicitMaterialAllowed([] { return false; });
    auto outcome = stage.open("X");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->success);
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_FALSE(stage.root->presentedViewController());
}

TEST(RDBookFlowController, QueuedRequestsRunInOrderAndSkipGoneProviders)
{
    Stage stage;
    for (auto id : { "A", "B", "C" })
        stage.library.add(id, id);
    struct Provider : RDTransactionProviding {
        std::shared_ptr<HXTransaction> newShowAssetTransaction() override { return nullptr; }
    };
    auto provider = std::make_shared<Provider>();
    auto gone = std::make_shared<Provider>();
    std::vector<std::string> finished;
    for (auto id : { "A", "B" })
        stage.flow->enqueueShowAssetWithTransactionProvider(provider, id, {}, [&finished, id](bool, std::optional<OsError>, std::shared_ptr<GZAssertion>) {
            finished.push_back(id);
        });
    stage.flow->enqueueShowAssetWithTransactionProvider(gone, "GONE", {}, [&](bool, std::optional<OsError>, std::shared_ptr<GZAssertion>) {
        finished.push_back("GONE");
    });
    gone.reset();
    stage.flow->enqueueShowAssetWithTransactionProvider(provider, "C", {}, [&](bool, std::optional<OsError>, std::shared_ptr<GZAssertion>) {
        finished.push_back("C");
    });
    EXPECT_EQ(stage.flow->pendingShowAssetInvocationCount(), 3u) << "later requests wait for the running one";
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return finished.size() == 3; }));
    EXPECT_EQ(finished, (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_EQ(stage.flow->requestedAssetIDs(), (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_EQ(stage.top()->assetPresenterAssetID(), "C") << "each open closed the book before it";
}

TEST(RDBookFlowController, OnlyTheNewestRequestMadeDuringLaunchOpens)
{
    Stage stage(false);
    stage.library.add("A", "A");
    stage.library.add("B", "B");
    auto first = stage.open("A");
    auto second = stage.open("B");
    OsTestRunMainLoopUntil([] { return false; }, 0.1);
    EXPECT_FALSE(first->done) << "requests wait for launch";
    stage.coordinator->signalConditionSatisfied(RDAppLaunchConditionDataSourceFetchDidInitiate);
    stage.coordinator->signalConditionSatisfied(RDAppLaunchConditionPrepareForLaunchDismissal);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return first->done && second->done; }));
    EXPECT_FALSE(first->success);
    EXPECT_TRUE(second->success);
    EXPECT_EQ(stage.top()->assetPresenterAssetID(), "B");
}

TEST(RDBasePresentingViewController, BookLinksNeedAGestureAndAnAllowedScheme)
{
    Stage stage;
    stage.library.add("A1", "Alpha");
    auto outcome = stage.open("A1");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return outcome->done; }));
    auto presenter = stage.top();
    ASSERT_TRUE(presenter);
    std::vector<std::pair<std::string, bool>> opened;
    presenter->setURLOpener([&](OsURL const& url, bool userInitiated) { opened.emplace_back(url.absoluteString(), userInitiated); });
    auto reader = presenter->assetPresenterAssetViewController();
    EXPECT_TRUE(presenter->assetViewControllerOpenURL(*reader, *OsURL::parse("https://example.com/a"), true));
    EXPECT_FALSE(presenter->assetViewControllerOpenURL(*reader, *OsURL::parse("https://example.com/b"), false));
    EXPECT_FALSE(presenter->assetViewControllerOpenURL(*reader, *OsURL::parse("folira://assetid/123"), true));
    EXPECT_FALSE(presenter->assetViewControllerOpenURL(*reader, OsURL::fileURL("/etc/passwd"), true));
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>> { { "https://example.com/a", true } }));
}

TEST(RDBookFlowController, ReopensTheLastConfirmedBookOnce)
{
    Stage stage;
    stage.library.add("A1", "Alpha");
    stage.library.add("TEMP", "Ephemeral");
    stage.library.assets["TEMP"].isEphemeral = true;
    auto defaults = OsUserDefaults::standardUserDefaults();
    struct Case {
        char const* lastBook;
        bool confirmed;
        char const* opened;
    };
    for (auto const& c : std::vector<Case> { { "TEMP", true, "" }, { "A1", false, "" }, { "A1", true, "A1" } }) {
        SCOPED_TRACE(testing::Message() << c.lastBook << " confirmed " << c.confirmed);
        defaults->setObject(c.lastBook, "RDMainViewControllerLastBook");
        defaults->setBool(c.confirmed, "RDMainViewControllerSuccessfullyOpenedBook");
        stage.flow->requestOpenLastKnownBookWithTransaction(nullptr);
        OsTestRunMainLoopUntil([&] { return stage.top() != nullptr; }, std::string(c.opened).empty() ? 0.3 : 5);
        EXPECT_EQ(stage.top() ? stage.top()->assetPresenterAssetID() : std::string(), c.opened);
        EXPECT_FALSE(RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID()) << "the record is used up";
    }
}

TEST(RDBasePresentingViewController, MarkFinishedKeepsTheStateBeforeReportingIt)
{
    auto source = HeldBooks::create();
    RDLibraryAsset unread;
    unread.assetID = "READING";
    unread.state = 1;
    unread.contentType = 1;
    unread.storeID = "123";
    auto done = unread;
    done.assetID = "DONE";
    done.isFinished = true;
    source->hold({ unread, done });
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    auto history = OsUserDefaults::create("activity");
    auto activity = ReadingActivityService::create(nullptr, history);
    YTEventReporter::sharedInstance()->removeAllReportedEvents();

    using Result = RDBasePresentingViewController::MarkFinishedResult;
    struct Case {
        char const* assetID;
        bool withLibrary;
        Result result;
        bool reported;
    };
    for (auto const& c : std::vector<Case> { { "READING", true, Result::Marked, true }, { "READING", true, Result::AlreadyFinished, false },
             { "DONE", true, Result::AlreadyFinished, false }, { "NOPE", true, Result::NotFound, false },
             { "READING", false, Result::SaveFailed, false } }) {
        SCOPED_TRACE(std::string(c.assetID) + (c.withLibrary ? "" : " without a library"));
        auto presenter = RDAssetPresentingViewController::initWithAssetIdentifier(c.assetID, nullptr, nullptr, nullptr);
        presenter->setLibrary(c.withLibrary ? library : std::shared_ptr<RDLibrary>());
        presenter->setReadingActivityService(activity);
        auto before = YTEventReporter::sharedInstance()->reportedEvents().size();
        std::optional<Result> result;
        int calls = 0;
        presenter->setFinishedForAssetID(c.assetID, [&](Result r) {
            EXPECT_TRUE(OsDispatchQueue::main()->isCurrent());
            result = r;
            ++calls;
        });
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return result.has_value(); }));
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(*result, c.result);
        auto events = YTEventReporter::sharedInstance()->reportedEvents();
        EXPECT_EQ(events.size() - before, c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(events.back().name, "markAsFinished");
            EXPECT_EQ(events.back().contentIDs, std::vector<std::string> { c.assetID });
            EXPECT_EQ(events.back().contentAcquisitionType, 1) << "owned, with a store ID";
        }
    }
    auto kept = library->libraryAssetWithAssetID("READING");
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->isFinished);
    ASSERT_TRUE(kept->dateFinished);
    auto marks = history->dictionaryForKey(ReadingActivityService::finishedMarksKey).value_or(OsDictionary {});
    auto const* recorded = marks.find("READING");
    ASSERT_TRUE(recorded);
    EXPECT_TRUE((*recorded)["finished"].boolValue());
    EXPECT_EQ((*recorded)["date"].dateValue(), *kept->dateFinished);
    EXPECT_FALSE(marks.find("DONE"));
}

TEST(RDBookFlowController, BooksThatLeaveTheLibraryClose)
{
    auto entry = [](char const* id, char const* from, char const* to, int64_t oldState, int64_t newState) {
        return OsValue(OsDictionary { { RDLibraryOwnershipAssetIDKey, id }, { RDLibraryOwnershipOldDatasourceKey, from },
            { RDLibraryOwnershipNewDatasourceKey, to }, { RDLibraryOwnershipOldStateKey, oldState }, { RDLibraryOwnershipNewStateKey, newState } });
    };
    constexpr char const* untethered = "com.kestrane.folira.plist.untethered";
    constexpr char const* inPlace = "com.kestrane.folira.RDLibraryDataSourceOpenInPlace";
    constexpr char const* stashed = "com.kestrane.Folira.plist.sample.stashed";
    constexpr char const* ubiquity = "com.kestrane.folira.datasource.ubiquity";
    struct Case {
        OsValue change;
        bool removed;
    };
    std::optional<std::string> importInPlace;
    for (auto const& c : std::vector<Case> { { entry("MOVED", ubiquity, "other", 1, 1), true }, { entry("WASGONE", ubiquity, "other", 0, 1), false },
             { entry("INPLACE", inPlace, untethered, 1, 1), false }, { entry("INPLACE", untethered, ubiquity, 1, 1), false },
             { entry("SAMPLE", stashed, untethered, 1, 1), false }, { entry("DOWNLOADING", untethered, ubiquity, 1, 2), false },
             { entry("", ubiquity, "other", 1, 1), false } }) {
        auto removed = RDBookFlowController::removedAssetIDsForOwnershipChanges({ c.change }, true, importInPlace);
        auto id = c.change["RDLibraryOwnershipAssetIDKey"].stringValue();
        EXPECT_EQ(removed.contains(id), c.removed) << id;
    }
    EXPECT_FALSE(importInPlace) << "the in-place import's arrival in the cloud clears it";

    Stage stage;
    stage.library.add("GONE", "Gone Book");
    auto outcome = stage.open("GONE");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return outcome->done && stage.top() && stage.top()->assetState() == RDAssetPresentingStateOpen; }));
    OsNotificationCenter::defaultCenter()->postNotificationName(RDLibraryOwnershipDidChangeNotification, nullptr,
        OsDictionary { { RDLibraryOwnershipAssetsKey, OsArray { entry("OTHER", ubiquity, "other", 1, 1) } } });
    OsTestRunMainLoopUntil([] { return false; }, 0.1);
    EXPECT_TRUE(stage.top()) << "another book's change leaves this one open";
    OsNotificationCenter::defaultCenter()->postNotificationName(RDLibraryOwnershipDidChangeNotification, nullptr,
        OsDictionary { { RDLibraryOwnershipAssetsKey, OsArray { entry("GONE", ubiquity, "other", 1, 1) } } });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return !stage.root->presentedViewController(); }));
}

TEST(RDBookFlowController, OpenErrorAlertsOfferTheirActions)
{
    auto source = FlowRecordingBooks::create();
    RDLibraryAsset book;
    book.assetID = "B1";
    book.title = "Bravo";
    book.state = 1;
    book.path = "/books/bravo-file.epub";
    source->hold({ book });
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    auto flow = RDBookFlowController::initWithLibraryAssetProvider(library);
    auto scene = std::make_shared<FlowRecordingScene>();
    flow->setPresenterProvider([scene](std::shared_ptr<HXTransaction> const&) { return scene; });
    auto store = std::make_shared<FlowStorePage>();
    flow->setStorePresenter(store);
    std::vector<std::string> opened;
    flow->setSensitiveURLOpener([&](OsURL const& url) { opened.push_back(url.absoluteString()); });

    struct Case {
        OsError error;
        std::optional<std::string> title;
        std::vector<std::string> actions;
        char const* choose;
        std::vector<std::string> deleted;
        size_t storePages;
    };
    std::vector<Case> cases {
        { OsError("AssetEngineErrorDomain", 2002, std::string("quiet")), std::nullopt, {}, nullptr, {}, 0 },
        { OsError(RDAssetLookupErrorDomain, RDAssetLookupErrorCancelled, std::string("cancelled")), std::nullopt, {}, nullptr, {}, 0 },
        { OsError("AssetEngineErrorDomain", 2003, std::string("family")), "This book is no longer shared with you.",
            { "Cancel", "Delete Book", "View in Book Store" }, "View in Book Store", {}, 1 },
        { OsError("AssetEngineErrorDomain", 2003, std::string("family")), "This book is no longer shared with you.",
            { "Cancel", "Delete Book", "View in Book Store" }, "Delete Book", { "B1" }, 1 },
        { OsError("AnyDomain", 3001, std::string("memory")), "Cannot Open Document", { "OK" }, "OK", { "B1" }, 1 },
        { OsError(RDAssetLookupErrorDomain, RDAssetLookupErrorNotInstalled, std::string("storage")), "Cannot install \u201CBravo\u201D",
            { "OK", "Settings" }, "OK", { "B1", "B1" }, 1 },
        { OsError(RDAssetLookupErrorDomain, RDAssetLookupErrorNotInstalled, std::string("storage")), "Cannot install \u201CBravo\u201D",
            { "OK", "Settings" }, "Settings", { "B1", "B1", "B1" }, 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.error.description() + " " + (c.choose ? c.choose : "-"));
        scene->alerts.clear();
        flow->handleBookOpenErrorWithTransaction(nullptr, c.error, "B1");
        OsTestRunMainLoopUntil([&] { return !scene->alerts.empty(); }, c.title ? 5.0 : 0.1);
        if (!c.title) {
            EXPECT_TRUE(scene->alerts.empty());
            continue;
        }
        ASSERT_EQ(scene->alerts.size(), 1u);
        auto alert = scene->alerts.front();
        EXPECT_EQ(alert->title(), *c.title);
        std::vector<std::string> titles;
        std::shared_ptr<OsAlertAction> chosen;
        for (auto const& action : alert->actions()) {
            titles.push_back(action->title().value_or(""));
            if (action->title() == c.choose)
                chosen = action;
        }
        EXPECT_EQ(titles, c.actions);
        ASSERT_TRUE(chosen);
        if (chosen->handler())
            chosen->handler()(*chosen);
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
        EXPECT_EQ(source->deleted, c.deleted);
        EXPECT_EQ(store->shown.size(), c.storePages);
    }
    EXPECT_EQ(store->shown.front(), (std::pair<std::string, int64_t>("B1", 2)));
    EXPECT_EQ(opened, std::vector<std::string> { RDBookFlowController::storageSettingsURL });

    // The memory alert names the book's file.
    scene->alerts.clear();
    flow->handleBookOpenErrorWithTransaction(nullptr, OsError("AnyDomain", 3001, std::string("memory")), "B1");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !scene->alerts.empty(); }));
    EXPECT_EQ(scene->alerts.front()->message(), "Unable to Open \u201Cbravo-file\u201D");
    RDLibrary::resetDefaultLibrary();
}

TEST(RDBookFlowController, OfflinePreflightStopsOnlyBooksThatMustDownload)
{
    Stage stage;
    stage.library.add("LOCAL", "Local");
    stage.library.add("CLOUD", "Cloud");
    stage.library.assets["CLOUD"].isCloud = true;
    auto scene = std::make_shared<FlowRecordingScene>();
    stage.flow->setPresenterProvider([scene](std::shared_ptr<HXTransaction> const&) { return scene; });
    struct Case {
        char const* assetID;
        bool offline;
        bool answer;
    };
    for (auto const& c : std::vector<Case> { { "LOCAL", true, true }, { "CLOUD", false, true }, { "CLOUD", true, false } }) {
        SCOPED_TRACE(std::string(c.assetID) + (c.offline ? " offline" : " online"));
        scene->alerts.clear();
        stage.flow->setOffline([&] { return c.offline; });
        std::optional<bool> answer;
        stage.flow->preflightShowAssetWithTransaction(nullptr, c.assetID, [&](bool ok) { answer = ok; });
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.answer);
        EXPECT_EQ(scene->alerts.size(), c.answer ? 0u : 1u);
        if (!c.answer)
            EXPECT_EQ(scene->alerts.front()->title(), "This book can\u2019t be downloaded.");
    }
}

TEST(RDBookFlowController, PresentersCloseTopFirstOneAtATimeAndBeforeAPendingUpdate)
{
    auto source = FlowRecordingBooks::create();
    std::vector<RDLibraryAsset> books;
    for (auto id : { "BOTTOM", "MIDDLE", "TOP" }) {
        RDLibraryAsset book;
        book.assetID = id;
        book.state = 1;
        book.path = std::string("/books/") + id + ".epub";
        books.push_back(book);
    }
    source->hold(books);
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    auto flow = RDBookFlowController::initWithLibraryAssetProvider(library);
    auto scene = std::make_shared<FlowRecordingScene>();
    flow->setPresenterProvider([scene](std::shared_ptr<HXTransaction> const&) { return scene; });
    for (auto const& book : books)
        scene->presenters.push_back(RDAssetPresentingViewController::initWithAssetIdentifier(book.assetID, nullptr, nullptr, library.get()));

    // A pending update of a book that is not open applies at once; one of an
    // open book waits until its presenter has closed.
    auto post = [&](char const* id) {
        auto record = RDAsset::create();
        record->setAssetID(id);
        OsNotificationCenter::defaultCenter()->postNotificationName(RDLibraryPendingUpdateNotification, record, {});
    };
    post("ELSEWHERE");
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_TRUE(source->updated.empty()) << "a book the library does not hold has nothing to apply";
    post("MIDDLE");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !source->updated.empty(); }));
    EXPECT_EQ(scene->closed, std::vector<std::string> { "MIDDLE" });
    EXPECT_EQ(source->updated, std::vector<std::string> { "MIDDLE" });

    bool done = false;
    scene->closed.clear();
    flow->closePresenters(scene->presenters, true, [&] { done = true; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return done; }));
    EXPECT_EQ(scene->closed, (std::vector<std::string> { "TOP", "BOTTOM" }));
    EXPECT_FALSE(scene->overlapped) << "each close starts after the previous one finished";
    EXPECT_TRUE(scene->presenters.empty());
    RDLibrary::resetDefaultLibrary();
}

TEST(RDBookFlowController, RestartPromptAnswersTheChoice)
{
    Stage stage;
    for (auto const& [choice, expected] : std::vector<std::pair<std::string, bool>> { { "Cancel", false }, { "Start from Beginning", true } }) {
        std::optional<bool> answer;
        stage.flow->promptInVCToRestartReadingFromBeginning(stage.root, [&](bool restart) { answer = restart; });
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return stage.root->presentedViewController() != nullptr; }));
        auto alert = std::dynamic_pointer_cast<OsAlertController>(stage.root->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "You Are Reading This Book");
        for (auto const& action : alert->actions()) {
            if (action->title() == choice)
                EXPECT_TRUE(alert->chooseAction(action));
        }
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return answer.has_value() && !stage.root->presentedViewController(); }));
        EXPECT_EQ(*answer, expected) << choice;
    }
}

TEST(RDAssetPresentingViewControllerHoldAnimationAssertion, HoldsUntilInvalidatedOrReleased)
{
    std::vector<bool> released;
    {
        auto hold = RDAssetPresentingViewController::holdAnimationAssertion();
        hold->future()->get([&](std::optional<bool> const& value, std::optional<OsError> const&) { released.push_back(value.value_or(false)); });
        EXPECT_TRUE(released.empty()) << "the animation waits";
        hold->invalidate();
        hold->invalidate();
        EXPECT_EQ(released, std::vector<bool> { true });
    }
    auto future = [] {
        auto dropped = RDAssetPresentingViewController::holdAnimationAssertion();
        return dropped->future();
    }();
    EXPECT_EQ(future->getNonBlocking(), true) << "a hold dropped without invalidating ends too";
}

TEST(RDAssetPresentingFilePresenter, DeletingTheOpenBooksFileDismissesIt)
{
    auto folder = OsTestMakeTemporaryFolder("presented");
    auto path = folder / "book.epub";
    std::ofstream(path) << "book";
    auto reader = FakeReader::create("FILE");
    reader->url = OsURL::fileURL(path.string());
    auto window = OsWindow::create(OsRect(0, 0, 400, 300));
    auto root = OsViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto presenter = RDAssetPresentingViewController::initWithAssetIdentifier("FILE", reader, nullptr, nullptr);
    root->presentViewController(presenter, false);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return presenter->filePresenter() != nullptr; }));
    auto filePresenter = presenter->filePresenter();
    EXPECT_TRUE(filePresenter->active());
    EXPECT_EQ(filePresenter->presentedItemURL()->path(), reader->url->path());
    filePresenter->activate();
    filePresenter->deactivate();
    EXPECT_FALSE(filePresenter->active());
    filePresenter->deactivate();
    filePresenter->activate();
    EXPECT_EQ(std::ranges::count(OsFileCoordinator::filePresenters(), std::static_pointer_cast<OsFilePresenter>(filePresenter)), 1);

    // Another program deletes the file: the book goes at once.
    std::atomic<bool> deleted { false };
    OsDispatchQueue::global()->async([&] {
        OsFileCoordinator::create()->coordinateWritingItemAtURL(*reader->url, OsFileCoordinatorWritingForDeleting, [&](OsURL const& url) {
            std::filesystem::remove(url.path());
        });
        deleted = true;
    });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return deleted.load() && !root->presentedViewController(); }));
    EXPECT_EQ(presenter->assetState(), RDAssetPresentingStateClosed);
    EXPECT_FALSE(presenter->filePresenter()) << "a closed book presents no file";
    EXPECT_EQ(std::ranges::count(OsFileCoordinator::filePresenters(), std::static_pointer_cast<OsFilePresenter>(filePresenter)), 0);
}

TEST(RDBookFlowController, AConfirmedOpenRunsAReadingSessionUntilTheBookCloses)
{
    Stage stage;
    stage.library.add("S1", "Session");
    auto minified = RDMinifiedFlowController::create();
    stage.flow->setMinifiedPresenter(minified);
    auto before = HXBookReadingTimeTracker::sharedInstance()->sessions().size();
    auto outcome = stage.open("S1");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return outcome->done && stage.top() && stage.top()->successfullyOpened(); }));
    auto presenter = stage.top();
    ASSERT_TRUE(presenter->sessionID());
    auto sessions = HXBookReadingTimeTracker::sharedInstance()->sessions();
    ASSERT_EQ(sessions.size(), before + 1);
    EXPECT_EQ(sessions.back().assetID, "S1");
    EXPECT_EQ(sessions.back().beginEventType, 0);
    EXPECT_FALSE(sessions.back().endEventType);
    presenter->beginReadingSessionForEventType(4);
    presenter->beginReadingSessionForEventType(1);
    EXPECT_EQ(HXBookReadingTimeTracker::sharedInstance()->sessions().size(), before + 1) << "one session at a time; only opens begin one";

    presenter->requestClose(false);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !stage.root->presentedViewController(); }));
    EXPECT_FALSE(presenter->sessionID());
    EXPECT_EQ(HXBookReadingTimeTracker::sharedInstance()->sessions().back().endEventType, 2);
}

TEST(RDBookFlowController, ACancelledRequestEndsTheOpen)
{
    Stage stage;
    stage.library.add("C1", "Cancelled");
    auto transaction = HXTransaction::create(HXTransactionNameShowAsset, {}, nullptr, nullptr, std::nullopt);
    bool cancelledTwice = false;
    int cancellations = 0;
    transaction->whenCancelled([&] { ++cancellations; });
    auto outcome = std::make_shared<Stage::Outcome>();
    stage.flow->showAssetWithTransactionAssetIdentifier(transaction, "C1", nullptr, {},
        [outcome](bool success, std::optional<OsError> error, std::shared_ptr<GZAssertion>) {
            EXPECT_FALSE(outcome->done);
            outcome->done = true;
            outcome->success = success;
            outcome->error = error;
        });
    transaction->cancel();
    transaction->cancel();
    cancelledTwice = cancellations == 1;
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->success);
    EXPECT_TRUE(cancelledTwice) << "cancelling twice runs the handlers once";
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_FALSE(stage.top()) << "nothing was presented for the abandoned request";
    bool ran = false;
    transaction->commit([&] { ran = true; });
    EXPECT_FALSE(ran) << "a cancelled transaction commits nothing";
}

TEST(RDBookFlowController, ReopeningWalksTheOpenBooksOneAfterAnother)
{
    Stage stage;
    stage.library.add("R1", "Reopened");
    auto outcome = stage.open("R1");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return outcome->done && stage.top(); }));
    auto before = stage.top();
    auto requests = stage.flow->requestedAssetIDs().size();
    stage.flow->requestReopenAssetIDs({ "NOTOPEN", "R1" }, std::nullopt);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return stage.top() && stage.top() != before && stage.top()->assetState() == RDAssetPresentingStateOpen; }));
    EXPECT_EQ(stage.top()->assetPresenterAssetID(), "R1");
    auto const& requested = stage.flow->requestedAssetIDs();
    EXPECT_EQ(std::vector<std::string>(requested.begin() + requests, requested.end()), std::vector<std::string> { "R1" })
        << "a book that is not open is passed over";
    EXPECT_EQ(before->assetState(), RDAssetPresentingStateClosed);
}
