#include "../../Launch/tests/RDAppLaunchHarness.h"

#include "RDAppSceneManager.h"
#include "RDAssetPresentingViewController.h"
#include "RDLastOpenBookManager.h"
#include "RDRootViewController.h"
#include "RDRootBarCoordinator.h"
#include "RDSceneFlowController.h"
#include "RDSceneInfo.h"
#include "RDSceneUtilities.h"

#include "OsApplication.h"
#include "OsApplicationManifest.h"
#include "OsLog.h"
#include "OsSceneSession.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsUserActivity.h"
#include "OsWindowScene.h"

#include <gtest/gtest.h>

namespace RDSceneFlowControllerTestsDetail {
struct Windows {
    RDAppLaunchHarness harness;
    std::shared_ptr<RDSceneFlowController> flow;

    void start(bool multiWindow = true)
    {
        harness.start();
        if (!multiWindow) {
            auto manifest = OsApplicationManifest::main();
            manifest.supportsMultipleScenes = false;
            OsApplicationManifest::setMain(manifest);
        }
        flow = harness.delegate->ownedSceneManager()->sceneFlowController();
        ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLaunched));
    }
    size_t sessions() const { return harness.application->openSessions().size(); }
    size_t scenes() const { return harness.application->connectedScenes().size(); }
};
}

using namespace RDSceneFlowControllerTestsDetail;

// The first window of a launch becomes the primary window; a tab-bar request
// made before it connected is answered with it.
TEST(RDSceneFlowController, FirstWindowIsPrimaryAndAnswersEarlierRequests)
{
    RDAppLaunchHarness harness;
    std::shared_ptr<RDSceneController> tabBar;
    harness.start([&](RDAppDelegate& delegate) {
        delegate.ownedSceneManager()->sceneFlowController()->requestTabBarSceneController(
            [&](std::shared_ptr<RDSceneController> controller) { tabBar = controller; });
    }, false);
    OsTestRunMainLoopUntil([] { return false; }, 0.1);
    EXPECT_FALSE(tabBar) << "waits for the first window";
    harness.connect();
    auto flow = harness.delegate->ownedSceneManager()->sceneFlowController();
    ASSERT_EVENTUALLY(tabBar);
    EXPECT_EQ(tabBar, flow->primarySceneController());
    EXPECT_EQ(tabBar->sceneType(), RDSceneType::Primary);
    ASSERT_TRUE(tabBar->scene());
    EXPECT_EQ(tabBar->scene()->sizeRestrictions().minimumSize, (OsSize { 1001, 530 }));
    EXPECT_TRUE(tabBar->rootBarCoordinator());
    EXPECT_TRUE(flow->bookSceneControllers().empty());
    EXPECT_EQ(flow->currentSceneController(), tabBar);
}

// Window requests of every kind: what the platform is asked for, which
// controller answers, in which order, and the size of each kind's window.
TEST(RDSceneFlowController, RequestsByKind)
{
    Windows windows;
    windows.start();
    auto& flow = windows.flow;
    auto primary = flow->primarySceneController();

    // Primary, already connected: answered at once, no new window.
    std::shared_ptr<RDSceneController> answered;
    flow->requestPrimaryScene([&](auto controller) { answered = controller; });
    EXPECT_EQ(answered, primary);

    // Two requests for one book before its window connects: one new window,
    // both answered with it, in request order, each after setting its request.
    auto before = windows.sessions();
    std::vector<std::string> order;
    std::vector<std::shared_ptr<RDSceneController>> books;
    for (auto name : { "first", "second" })
        flow->requestBookSceneWithAssetID("book-1", [&, name](auto controller) {
            order.push_back(name);
            books.push_back(controller);
            EXPECT_EQ(controller->requestAssetID(), std::optional<std::string>("book-1"));
        });
    ASSERT_EVENTUALLY(books.size() == 2);
    EXPECT_EQ(order, (std::vector<std::string> { "first", "second" }));
    EXPECT_EQ(windows.sessions(), before + 1);
    ASSERT_TRUE(books[0]);
    EXPECT_EQ(books[0], books[1]);
    EXPECT_EQ(books[0]->sceneType(), RDSceneType::Book);
    EXPECT_EQ(books[0]->scene()->sizeRestrictions().minimumSize, (OsSize { 801, 530 }));
    EXPECT_EQ(flow->bookSceneControllers(), (std::vector<std::shared_ptr<RDSceneController>> { books[0] }));
    EXPECT_TRUE(flow->pendingBookSceneRequestAssetIDs().empty());
    EXPECT_EQ(flow->sceneInfoPresentingAssetID("book-1")->sceneController(), books[0]);
    EXPECT_EQ(flow->sceneControllerForSceneTypeAssetID(RDSceneType::Book, "book-1"), books[0]);

    // The same book without bringing it forward: answered at once, nothing asked.
    before = windows.sessions();
    std::shared_ptr<RDSceneController> again;
    flow->requestBookSceneWithAssetID("book-1", false, [&](auto controller) { again = controller; });
    EXPECT_EQ(again, books[0]);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(windows.sessions(), before);

    // Account information: one window for two requests, its fixed size.
    std::vector<std::shared_ptr<RDSceneController>> accounts;
    flow->requestAccountScene([&](auto controller) { accounts.push_back(controller); });
    flow->requestAccountScene([&](auto controller) { accounts.push_back(controller); });
    ASSERT_EVENTUALLY(accounts.size() == 2);
    EXPECT_EQ(accounts[0], flow->accountSceneController());
    EXPECT_EQ(accounts[1], accounts[0]);
    EXPECT_EQ(accounts[0]->scene()->sizeRestrictions().maximumSize, (OsSize { 450, 450 }));

    // End of book: a request with other options drops the earlier one unanswered.
    std::vector<std::string> endOfBook;
    flow->requestEndOfBookSceneWithOptions(OsDictionary { { "book", "a" } }, [&](auto) { endOfBook.push_back("a"); });
    flow->requestEndOfBookSceneWithOptions(OsDictionary { { "book", "b" } }, [&](auto) { endOfBook.push_back("b"); });
    ASSERT_EVENTUALLY(!endOfBook.empty());
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(endOfBook, (std::vector<std::string> { "b" }));
    EXPECT_EQ(flow->endOfBookSceneController()->endOfBookUserInfo().find("feedOptions")->dictionaryValue().find("book")->stringValue(), "b");

    // Account and end-of-book windows are never enumerated.
    std::vector<RDSceneType> enumerated;
    flow->enumerateSceneController([&](auto const& controller, bool&) { enumerated.push_back(controller->sceneType()); }, true);
    EXPECT_EQ(enumerated, (std::vector<RDSceneType> { RDSceneType::Primary, RDSceneType::Book }));
}

TEST(RDSceneFlowController, CloseTypes)
{
    Windows windows;
    windows.start();
    auto& flow = windows.flow;
    EXPECT_EQ(flow->closeTypeForForegroundedScene(), RDSceneCloseType::ForegroundSingle);
    std::shared_ptr<RDSceneController> book;
    flow->requestBookSceneWithAssetID("book-1", [&](auto controller) { book = controller; });
    ASSERT_EVENTUALLY(book);
    EXPECT_EQ(flow->closeTypeForForegroundedScene(), RDSceneCloseType::ForegroundMultiple);
    EXPECT_EQ(flow->closeTypeForSceneController(flow->primarySceneController()), RDSceneCloseType::DismissInPlace);
    // The primary window is connected: the library has a window to return to.
    EXPECT_EQ(flow->closeTypeForSceneController(book), RDSceneCloseType::ReturnToPrimaryScene);

    // With the primary window disconnected but stored, still return to it.
    auto primary = flow->primarySceneController();
    auto primaryScene = primary->scene();
    auto primarySession = primaryScene->session();
    windows.harness.application->disconnectScene(primaryScene);
    EXPECT_EQ(flow->primarySceneController(), primary) << "the primary controller stays for the process";
    EXPECT_EQ(flow->closeTypeForSceneController(book), RDSceneCloseType::ReturnToPrimaryScene);

    // Once only book windows are known, closing adopts the root bar.
    OsApplication::sharedApplication()->requestSceneSessionDestruction(primarySession, {}, nullptr);
    ASSERT_EVENTUALLY(windows.sessions() == 1);
    EXPECT_EQ(flow->closeTypeForSceneController(book), RDSceneCloseType::AdoptRootBar);
    auto bar = primary->rootBarCoordinator();
    ASSERT_TRUE(bar);
    flow->handleCloseAssetForSceneControllerAssetPresentingViewController(book, nullptr, false);
    EXPECT_EQ(flow->primarySceneController(), book);
    EXPECT_EQ(book->rootBarCoordinator(), bar);
    EXPECT_FALSE(primary->rootBarCoordinator());
    EXPECT_EQ(bar->selectedIdentifier(), RDRootBarItemsProviderReadingNowIdentifier);
    EXPECT_EQ(book->closeTypeState(), RDSceneCloseType::DismissInPlace);
    EXPECT_EQ(book->sceneType(), RDSceneType::Book) << "the role moves, the kind stays";
}

TEST(RDSceneFlowController, DisconnectedBookWindowsAreForgotten)
{
    Windows windows;
    windows.start();
    std::shared_ptr<RDSceneController> book;
    windows.flow->requestBookSceneWithAssetID("book-1", [&](auto controller) { book = controller; });
    ASSERT_EVENTUALLY(book);
    windows.harness.application->disconnectScene(book->scene());
    EXPECT_TRUE(windows.flow->bookSceneControllers().empty());
    // The stored session still describes the book it showed.
    auto info = windows.flow->sceneInfoPresentingAssetID("book-1");
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->sceneController());
    EXPECT_TRUE(info->supportsOpeningToAuxiliaryScene());
    // Destroying the book's window asks the platform to discard its session.
    auto before = windows.sessions();
    windows.flow->destroySceneForAssetID("book-1");
    ASSERT_EVENTUALLY(windows.sessions() == before - 1);
    EXPECT_FALSE(OsLogStore::find("Running destroySceneWithSceneSession identifier=", "Scene").empty());
}

// Without multi-window support a book request asks the platform for
// nothing; the next window that connects becomes that book's window.
TEST(RDSceneFlowController, SingleWindowBookRequestWaitsForTheNextWindow)
{
    Windows windows;
    windows.start(false);
    EXPECT_FALSE(RDSceneUtilities::hasMultiWindowEnabled());
    auto before = windows.sessions();
    std::shared_ptr<RDSceneController> book;
    windows.flow->requestBookSceneWithAssetID("book-2", [&](auto controller) { book = controller; });
    OsTestRunMainLoopUntil([] { return false; }, 0.1);
    EXPECT_FALSE(book);
    EXPECT_EQ(windows.sessions(), before);
    EXPECT_EQ(windows.flow->pendingBookSceneRequestAssetIDs(), (std::vector<std::string> { "book-2" }));
    windows.harness.application->connectScene(nullptr, {});
    ASSERT_EVENTUALLY(book);
    EXPECT_EQ(book->sceneType(), RDSceneType::Book);
    EXPECT_EQ(book->requestAssetID(), std::optional<std::string>("book-2"));
}

// A connection that carries an activity is routed by it: the account
// activity makes the account window.
TEST(RDSceneFlowController, RoutingByConnectionActivity)
{
    Windows windows;
    windows.start();
    OsSceneConnectionOptions options;
    options.userActivities.push_back(OsUserActivity::create(RDAccountInfoSceneActivityType));
    EXPECT_TRUE(RDSceneUtilities::connectionOptionsHasActivityType(options, RDAccountInfoSceneActivityType));
    EXPECT_FALSE(RDSceneUtilities::connectionOptionsHasActivityType(options, "rdaccountinfosceneactivitytype"));
    EXPECT_FALSE(RDSceneUtilities::connectionOptionsHasActivityType({}, RDAccountInfoSceneActivityType));
    windows.harness.application->connectScene(nullptr, options);
    ASSERT_TRUE(windows.flow->accountSceneController()->scene());
    EXPECT_TRUE(windows.flow->bookSceneControllers().empty());
    // The account window never counts as the current one.
    EXPECT_NE(windows.flow->currentSceneController(), windows.flow->accountSceneController());
}

// Discarded windows take the success marks of their books with them, except
// the book that was open last, which can still be reopened next launch.
TEST(RDSceneFlowController, DiscardedSessionsForgetTheirBooksButTheLastOne)
{
    Windows windows;
    windows.start();
    auto& flow = windows.flow;
    auto books = RDLastOpenBookManager::sharedInstance();
    std::map<std::string, std::shared_ptr<RDSceneController>> controllers;
    for (std::string assetID : { "book-1", "book-2", "book-3" }) {
        flow->requestBookSceneWithAssetID(assetID, [&, assetID](auto controller) { controllers[assetID] = controller; });
        ASSERT_EVENTUALLY(controllers.count(assetID));
        controllers[assetID]->setOpenBookAssetID(assetID);
        books->updateLastOpenBookByRemovingAssetID(std::nullopt, assetID);
        books->updateSuccessfullyOpenedBookForAssetID(assetID, assetID != "book-3");
    }
    // The newest confirmed book is the one to reopen.
    EXPECT_EQ(RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID(), std::optional<std::string>("book-2"));
    windows.harness.application->enterBackground();
    windows.harness.application->enterForeground();

    auto sessions = windows.sessions();
    for (auto const* assetID : { "book-1", "book-2" })
        OsApplication::sharedApplication()->requestSceneSessionDestruction(controllers[assetID]->session(), {}, nullptr);
    ASSERT_EVENTUALLY(windows.sessions() == sessions - 2);
    EXPECT_FALSE(books->lastKnownSuccessfullyOpenedBookForAssetID("book-1"));
    EXPECT_TRUE(books->lastKnownSuccessfullyOpenedBookForAssetID("book-2")) << "the last open book keeps its mark";
    EXPECT_EQ(RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID(), std::optional<std::string>("book-2"));

    // Removing the saved last book drops its success flag, and with it the
    // last-book entry the next time it is asked for.
    books->removeSucessfullyOpenedBookAssetIDs({ "book-2" });
    EXPECT_FALSE(RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID());
    EXPECT_TRUE(OsUserDefaults::standardUserDefaults()->objectForKey(RDLastOpenBookManager::lastBookKey).isNull());
}

// The view controllers of every window that conform to a protocol, hidden
// windows included.
TEST(RDSceneFlowController, ViewControllersConformingToAProtocol)
{
    Windows windows;
    windows.start();
    auto& flow = windows.flow;
    std::shared_ptr<RDSceneController> book;
    flow->requestBookSceneWithAssetID("book-1", [&](auto controller) { book = controller; });
    ASSERT_EVENTUALLY(book);
    auto found = flow->sceneHostingAllViewControllersConformingToProtocol<RDRootViewController>();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], flow->primarySceneController()->rootViewController());
    EXPECT_EQ(found[1], book->rootViewController());
    auto named = flow->sceneHostingAllViewControllersConformingToProtocol(
        [&](OsViewController const& controller) { return &controller == book->rootViewController().get(); });
    ASSERT_EQ(named.size(), 1u);
}
