// The minified flow controller: presenter roles, the set and its
// announcements, closing, full-screen opens and closes, and the hidden
// container of current-book readers.
#include "PLAssetViewController.h"
#include "RDAssetPresentingViewController.h"
#include "RDBookFlowController.h"
#include "RDLibrary.h"
#include "RDMinifiedFlowController.h"

#include "OsNotificationCenter.h"
#include "OsScopedNotificationObserver.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsViewController.h"

#include <gtest/gtest.h>

namespace RDMinifiedFlowControllerTestsDetail {

class MiniReader : public OsViewController, public PLAssetViewController {
public:
    static std::shared_ptr<MiniReader> create(std::string assetID) { return std::shared_ptr<MiniReader>(new MiniReader(std::move(assetID))); }
    std::shared_ptr<OsViewController> assetViewControllerViewController() override { return sharedAs<OsViewController>(); }
    std::string assetViewControllerAssetID() const override { return m_assetID; }
    std::string assetViewControllerDisplayTitle() const override { return m_assetID; }

private:
    explicit MiniReader(std::string assetID) : m_assetID(std::move(assetID)) { }
    std::string m_assetID;
};

// Records every message it receives, in order.
class MiniPresenter : public RDMinifiedAssetPresenting {
public:
    MiniPresenter(std::string assetID, bool audiobook, bool stays = false) : assetID(std::move(assetID)), audiobook(audiobook), stays(stays) { }
    void minifiedAssetPresenterWillOpenAssetMinified() override { log.push_back("willOpen"); }
    void minifiedAssetPresenterDidOpenAssetMinified() override { log.push_back("didOpen"); }
    void minifiedAssetPresenterWillCloseAssetMinified() override { log.push_back("willClose"); }
    void minifiedAssetPresenterDidCloseAssetMinified() override { log.push_back("didClose"); }
    void minifiedAssetPresenterDidOpenAssetFully() override { log.push_back("openFully"); }
    void minifiedAssetPresenterDidCloseAssetFully() override { log.push_back("closeFully"); }
    void minifiedAssetPresenterPausePlayback() override { log.push_back("pause"); }
    bool respondsToMinifiedAssetPresenterTogglePlayback() const override { return true; }
    void minifiedAssetPresenterTogglePlayback() override { log.push_back("toggle"); }
    std::string minifiedAssetPresenterAssetID() const override { return assetID; }
    bool minifiedAssetPresenterIsAudiobook() const override { return audiobook; }
    bool minifiedAssetPresenterCanStayOpenInBackground() const override { return stays; }
    bool minifiedAssetPresenterIsStoreAssetPresenter() const override { return preview; }
    bool minifiedAssetPresenterShouldAnimateOpenClose() const override { return false; }
    void minifiedAssetPresenterAssetViewControllerFuture(std::function<void(std::shared_ptr<PLAssetViewController>)> completion) override
    {
        completion(reader);
    }
    std::string assetID;
    bool audiobook;
    bool stays;
    bool preview { false };
    std::shared_ptr<MiniReader> reader;
    std::vector<std::string> log;
};

std::vector<std::string> ids(std::optional<std::vector<RDMinifiedAssetPresenterRef>> const& presenters)
{
    std::vector<std::string> result;
    for (auto const& presenter : presenters.value_or(std::vector<RDMinifiedAssetPresenterRef> {}))
        result.push_back(presenter->minifiedAssetPresenterAssetID());
    std::sort(result.begin(), result.end());
    return result;
}

struct Counting {
    int changes { 0 };
    int posts { 0 };
    OsAnyCancellable subscription;
    std::shared_ptr<OsScopedNotificationObserver> observer;
    explicit Counting(std::shared_ptr<RDMinifiedFlowController> const& controller)
    {
        subscription = controller->minifiedAssetPresentersChanges()->sink([this](OsVoid const&) { ++changes; });
        auto center = OsNotificationCenter::defaultCenter();
        observer = std::make_shared<OsScopedNotificationObserver>(center,
            center->addObserverForName(RDMnifiedPresentersUpdatedNotification, controller, nullptr, [this](OsNotification const&) { ++posts; }));
    }
};
}

// A scene with no book open.
class EmptyScene : public RDBookFlowAssetPresenting {
public:
    std::vector<std::shared_ptr<RDBasePresentingViewController>> presenterAssetPresenters() override { return {}; }
    void presenterPresentViewController(std::shared_ptr<RDBasePresentingViewController> const&, bool, std::function<void()> completion) override
    {
        completion();
    }
    void presenterClosePresenter(std::shared_ptr<RDBasePresentingViewController> const&, bool, std::function<void()> completion) override
    {
        completion();
    }
    void presenterPopToPresenter(std::shared_ptr<RDBasePresentingViewController> const&, std::function<void()> completion) override { completion(); }
    void presenterShowAlertController(std::shared_ptr<OsAlertController> const&, bool) override { }
};

using namespace RDMinifiedFlowControllerTestsDetail;

TEST(RDMinifiedFlowController, RolesAndTheSetFollowAddsAndCloses)
{
    auto controller = RDMinifiedFlowController::create();
    controller->setMultiWindowEnabled([] { return false; });
    Counting counting(controller);
    EXPECT_TRUE(controller->shouldIgnoreCurrentBookNotifications()) << "a new controller ignores current-book news";
    EXPECT_FALSE(controller->minifiedAssetPresenters()) << "nothing, not an empty set";

    auto book = std::make_shared<MiniPresenter>("BOOK", false);
    controller->minifiedPresenterAddPresenter(book);
    EXPECT_EQ(controller->currentBookAssetPresenter(), book);
    EXPECT_EQ(ids(controller->minifiedAssetPresenters()), std::vector<std::string> { "BOOK" });
    EXPECT_EQ(book->log, (std::vector<std::string> { "willOpen", "didOpen" }));
    EXPECT_EQ(counting.changes, 1);
    EXPECT_EQ(counting.posts, 1);

    // The same book again changes nothing and announces nothing.
    controller->minifiedPresenterAddPresenter(std::make_shared<MiniPresenter>("BOOK", false));
    EXPECT_EQ(controller->currentBookAssetPresenter(), book);
    EXPECT_EQ(counting.changes, 1);
    EXPECT_EQ(counting.posts, 1);

    // An audiobook becomes both roles; the book that cannot stay leaves.
    auto first = std::make_shared<MiniPresenter>("AUDIO1", true);
    controller->minifiedPresenterAddPresenter(first);
    EXPECT_EQ(controller->audioBookAssetPresenter(), first);
    EXPECT_EQ(controller->currentBookAssetPresenter(), first);
    EXPECT_EQ(ids(controller->minifiedAssetPresenters()), std::vector<std::string> { "AUDIO1" });
    EXPECT_EQ(book->log, (std::vector<std::string> { "willOpen", "didOpen", "willClose", "didClose" }));
    EXPECT_EQ(counting.changes, 2) << "one change for several edits";

    // A second audiobook replaces the first.
    auto second = std::make_shared<MiniPresenter>("AUDIO2", true);
    controller->minifiedPresenterAddPresenter(second);
    EXPECT_EQ(controller->audioBookAssetPresenter(), second);
    EXPECT_EQ(ids(controller->minifiedAssetPresenters()), std::vector<std::string> { "AUDIO2" });
    EXPECT_EQ(first->log, (std::vector<std::string> { "willOpen", "didOpen", "willClose", "didClose" }));

    // A book while the audiobook is the current book keeps the audiobook.
    auto other = std::make_shared<MiniPresenter>("OTHER", false);
    controller->minifiedPresenterAddPresenter(other);
    EXPECT_EQ(controller->audioBookAssetPresenter(), second);
    EXPECT_EQ(controller->currentBookAssetPresenter(), other);
    EXPECT_EQ(ids(controller->minifiedAssetPresenters()), (std::vector<std::string> { "AUDIO2", "OTHER" }));

    // Look-ups by identifier.
    EXPECT_EQ(controller->minifiedPresenterAssetCurrentPresenterForAssetID("AUDIO2"), second);
    EXPECT_EQ(controller->minifiedPresenterAssetCurrentPresenterForAssetID("OTHER"), other);
    EXPECT_FALSE(controller->minifiedPresenterAssetCurrentPresenterForAssetID("BOOK"));
    EXPECT_EQ(controller->minifiedPresenterAssetCurrentPresentersForAssetIDs({ "OTHER", "NONE" }).size(), 1u);

    // Pausing reaches the audiobook, whichever presenter asked.
    controller->minifiedPresenterPause(other);
    EXPECT_EQ(second->log.back(), "pause");

    // Closing both leaves nothing.
    bool closed = false;
    controller->minifiedPresenterClose(other, [&] { closed = true; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return closed; }));
    EXPECT_FALSE(controller->currentBookAssetPresenter());
    closed = false;
    controller->minifiedPresenterClose(second, [&] { closed = true; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return closed; }));
    EXPECT_FALSE(controller->audioBookAssetPresenter());
    EXPECT_FALSE(controller->minifiedAssetPresenters()) << "the last presenter removed leaves nothing";
    EXPECT_EQ(second->log.back(), "didClose");
}

TEST(RDMinifiedFlowController, PreparingToOpenTogglesPausesOrClosesTheAudiobook)
{
    auto controller = RDMinifiedFlowController::create();
    auto playing = std::make_shared<MiniPresenter>("AUDIO", true);
    controller->minifiedPresenterAddPresenter(playing);

    // A store preview of the playing audiobook toggles it; of another pauses it.
    auto samePreview = std::make_shared<MiniPresenter>("AUDIO", true);
    samePreview->preview = true;
    bool done = false;
    controller->minifiedPresenterPrepareToOpen(samePreview, false, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(playing->log.back(), "toggle");
    auto otherPreview = std::make_shared<MiniPresenter>("PREVIEW", true);
    otherPreview->preview = true;
    controller->minifiedPresenterPrepareToOpen(otherPreview, false, {});
    EXPECT_EQ(playing->log.back(), "pause");
    EXPECT_EQ(controller->audioBookAssetPresenter(), playing);

    // Another audiobook from the library closes the playing one.
    done = false;
    controller->minifiedPresenterPrepareToOpen(std::make_shared<MiniPresenter>("AUDIO3", true), false, [&] { done = true; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return done; }));
    EXPECT_FALSE(controller->audioBookAssetPresenter());
}

TEST(RDMinifiedFlowController, FullScreenClosesKeepTheLastBookHiddenAndIgnoreWhileUnhosting)
{
    auto controller = RDMinifiedFlowController::create();
    controller->setMultiWindowEnabled([] { return false; });
    auto root = OsViewController::create();
    controller->setSnapshotContainerHost([root] { return root; });
    auto book = std::make_shared<MiniPresenter>("KEPT", false);
    book->reader = MiniReader::create("KEPT");
    controller->minifiedPresenterAddPresenter(book);

    // The book that opened last goes back into the hidden container.
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setObject("KEPT", RDAssetPresentingViewController::lastCurrentBookKey);
    defaults->setBool(true, RDAssetPresentingViewController::successfullyOpenedCurrentBookKey);
    controller->minifiedPresenterDidOpenAssetID("KEPT");
    controller->minifiedPresenterDidCloseAssetID("KEPT", false);
    EXPECT_EQ(book->log.back(), "closeFully");
    auto container = controller->snapshotContainerViewController();
    EXPECT_EQ(container->parentViewController(), root);
    EXPECT_TRUE(container->view()->isHidden());
    EXPECT_EQ(book->reader->parentViewController(), container);

    // Preparing to open it full screen takes its reader out again.
    bool done = false;
    controller->minifiedPresenterPrepareToOpen(book, false, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(book->reader->parentViewController());
    EXPECT_EQ(controller->currentBookAssetPresenter(), book) << "it stays the current book";

    // A book that is not the last one is dropped.
    defaults->setObject("ANOTHER", RDAssetPresentingViewController::lastCurrentBookKey);
    controller->minifiedPresenterDidCloseAssetID("KEPT", false);
    EXPECT_FALSE(controller->currentBookAssetPresenter());
    EXPECT_FALSE(controller->minifiedAssetPresenters());
}

TEST(RDMinifiedFlowController, OpenInPlaceFilesGetNoPresenterAndSupplementsOpenOnlyOverAudiobooks)
{
    auto controller = RDMinifiedFlowController::create();
    int built = 0;
    RDMinifiedAssetPresenterFactory factory;
    factory.presenterWithLibraryAsset = [&](RDLibraryAsset const& asset, OsDictionary const&, std::shared_ptr<RDMinifiedPresenting> const&,
                                            RDMinifiedPresenting::PresenterCompletion completion) {
        ++built;
        completion(std::make_shared<MiniPresenter>(asset.assetID, asset.isAudiobook()));
    };
    controller->setPresenterFactory(factory);
    struct Provider : RDLibraryAssetProvider {
        std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithAssetID(std::string const& id) const override
        {
            RDLibraryAsset asset;
            asset.assetID = id;
            asset.contentType = id == "LISTEN" ? 6 : 1;
            return asset;
        }
        std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithStoreID(std::string const&) const override { return std::nullopt; }
        std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithEpubID(std::string const&) const override { return std::nullopt; }
        std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithFileName(std::string const&) const override { return std::nullopt; }
    };
    controller->setLibraryAssetProvider(std::make_shared<Provider>());

    RDMinifiedAssetPresenterRef answer;
    controller->minifiedPresenterAssetPresenterForAssetIdentifier("READ", OsDictionary { { "RDBookPresentingOpenInPlace", true } },
        [&](RDMinifiedAssetPresenterRef presenter) { answer = presenter; });
    EXPECT_FALSE(answer);
    EXPECT_EQ(built, 0);
    controller->minifiedPresenterAssetPresenterForAssetIdentifier("READ", {}, [&](RDMinifiedAssetPresenterRef presenter) { answer = presenter; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(built, 1);
    controller->minifiedPresenterAddPresenter(answer);
    RDMinifiedAssetPresenterRef again;
    controller->minifiedPresenterAssetPresenterForAssetIdentifier("READ", {}, [&](RDMinifiedAssetPresenterRef presenter) { again = presenter; });
    EXPECT_EQ(again, answer) << "the current book's presenter is reused";
    EXPECT_EQ(built, 1);

    struct Open : RDAssetPresenting {
        std::string id;
        std::string assetPresenterAssetID() const override { return id; }
    };
    struct Supplement : MiniPresenter {
        Supplement() : MiniPresenter("EXTRA", false) { }
        bool minifiedAssetPresenterIsSupplementalContent() const override { return true; }
    };
    auto supplement = std::make_shared<Supplement>();
    Open listening;
    listening.id = "LISTEN";
    Open reading;
    reading.id = "READ";
    EXPECT_TRUE(controller->minifiedPresenterCanOpenPresenterOverCurrentPresenter(supplement, &listening));
    EXPECT_FALSE(controller->minifiedPresenterCanOpenPresenterOverCurrentPresenter(supplement, &reading));
    EXPECT_FALSE(controller->minifiedPresenterCanOpenPresenterOverCurrentPresenter(answer, &listening));
    EXPECT_FALSE(controller->minifiedPresenterCanOpenPresenterOverCurrentPresenter(supplement, nullptr));
}

TEST(RDMinifiedFlowController, OpeningABookClosesOnlyTheMinifiedPresentersOfItsKind)
{
    auto flow = RDBookFlowController::create();
    auto controller = RDMinifiedFlowController::create();
    flow->setMinifiedPresenter(controller);
    struct Case {
        char const* name;
        bool multiWindow;
        char const* exclude;
        bool isAudiobook;
        std::vector<std::string> left;
    };
    for (auto const& c : std::vector<Case> { { "a book closes the other book", false, "", false, { "AUDIO" } },
             { "an audiobook closes the other audiobook", false, "", true, { "BOOK" } },
             { "the book being opened stays", false, "BOOK", false, { "AUDIO", "BOOK" } },
             { "several windows keep everything", true, "", false, { "AUDIO", "BOOK" } } }) {
        SCOPED_TRACE(c.name);
        flow->setMultiWindowEnabled([&] { return c.multiWindow; });
        auto audio = std::make_shared<MiniPresenter>("AUDIO", true);
        auto book = std::make_shared<MiniPresenter>("BOOK", false, true);
        controller->minifiedPresenterAddPresenter(audio);
        controller->minifiedPresenterAddPresenter(book);
        bool done = false;
        flow->closeMinifiedPresenters({ audio, book }, c.exclude, c.isAudiobook, [&] { done = true; });
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return done; }));
        EXPECT_EQ(ids(controller->minifiedAssetPresenters()), c.left);
        for (auto const& presenter : std::vector<RDMinifiedAssetPresenterRef> { audio, book })
            controller->closeMinifiedPresenter(presenter, false, {});
        OsTestRunMainLoopUntil([] { return false; }, 0.02);
    }
}

TEST(RDMinifiedFlowController, ABookThatLeavesTheLibraryLeavesTheMiniPlayer)
{
    auto flow = RDBookFlowController::create();
    flow->setPresenterProvider([scene = std::make_shared<EmptyScene>()](std::shared_ptr<HXTransaction> const&) { return scene; });
    auto controller = RDMinifiedFlowController::create();
    flow->setMinifiedPresenter(controller);
    auto audio = std::make_shared<MiniPresenter>("GONE", true);
    controller->minifiedPresenterAddPresenter(audio);
    auto change = [](char const* id) {
        return OsValue(OsDictionary { { RDLibraryOwnershipAssetIDKey, id }, { RDLibraryOwnershipOldDatasourceKey, "com.kestrane.folira.datasource.ubiquity" },
            { RDLibraryOwnershipNewDatasourceKey, "other" }, { RDLibraryOwnershipOldStateKey, 1 }, { RDLibraryOwnershipNewStateKey, 1 } });
    };
    OsNotification other { RDLibraryOwnershipDidChangeNotification, nullptr, OsDictionary { { RDLibraryOwnershipAssetsKey, OsArray { change("OTHER") } } } };
    flow->libraryOwnershipNotification(other);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(controller->audioBookAssetPresenter(), audio);
    OsNotification gone { RDLibraryOwnershipDidChangeNotification, nullptr, OsDictionary { { RDLibraryOwnershipAssetsKey, OsArray { change("GONE") } } } };
    flow->libraryOwnershipNotification(gone);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !controller->audioBookAssetPresenter(); }));
    EXPECT_NE(std::ranges::find(audio->log, "pause"), audio->log.end()) << "paused before it closes";
    EXPECT_EQ(audio->log.back(), "didClose");
}

TEST(RDMinifiedFlowController, MinifiedOpensAddTheBookUnlessItMayNotReopen)
{
    auto controller = RDMinifiedFlowController::create();
    controller->setMultiWindowEnabled([] { return false; });
    struct Provider : RDLibraryAssetProvider {
        std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithAssetID(std::string const& id) const override
        {
            if (id == "MISSING")
                return std::nullopt;
            RDLibraryAsset asset;
            asset.assetID = id;
            asset.state = 1;
            asset.path = "/books/" + id + ".epub";
            asset.isEphemeral = id == "EPHEMERAL";
            return asset;
        }
        std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithStoreID(std::string const&) const override { return std::nullopt; }
        std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithEpubID(std::string const&) const override { return std::nullopt; }
        std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithFileName(std::string const&) const override { return std::nullopt; }
    };
    auto provider = std::make_shared<Provider>();
    controller->setLibraryAssetProvider(provider);
    RDMinifiedAssetPresenterFactory factory;
    factory.presenterWithLibraryAsset = [](RDLibraryAsset const& asset, OsDictionary const&, std::shared_ptr<RDMinifiedPresenting> const&,
                                           RDMinifiedPresenting::PresenterCompletion completion) {
        completion(std::make_shared<MiniPresenter>(asset.assetID, asset.isAudiobook()));
    };
    controller->setPresenterFactory(factory);
    auto flow = RDBookFlowController::initWithLibraryAssetProvider(provider);
    flow->setMinifiedPresenter(controller);
    RDAssetLookupEnvironment environment;
    environment.assetForLibraryAsset = [](std::optional<RDLibraryAsset> const& asset, RDAssetCompletion completion) {
        auto record = RDAsset::create();
        record->setAssetID(asset->assetID);
        completion(record, std::nullopt);
    };
    flow->setLookupEnvironment(environment);

    for (auto refused : { "EPHEMERAL", "MISSING", "" }) {
        flow->requestOpenBookMinified(refused, nullptr, false);
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
        EXPECT_FALSE(controller->minifiedAssetPresenters()) << refused;
    }
    flow->requestOpenBookMinified("KEEP", nullptr, true);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return controller->currentBookAssetPresenter() != nullptr; }));
    EXPECT_EQ(controller->currentBookAssetPresenter()->minifiedAssetPresenterAssetID(), "KEEP");
    EXPECT_FALSE(controller->shouldIgnoreCurrentBookNotifications()) << "the minified open ends the ignoring";
}
