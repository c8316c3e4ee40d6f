#include "RDAssetPresenting.h"
#include "RDBookSceneControllerProvider.h"
#include "RDBookSceneMainViewController.h"
#include "RDSceneController.h"
#include "RDSceneControllerWrapper.h"
#include "SCAWindowManager.h"

#include "OsAlertController.h"
#include "OsClassRegistry.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewControllerTransitionCoordinator.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace BookSceneSupportTestsDetail {

class FakeBookSceneRequester : public OsObject, public RDBookSceneRequesting {
public:
    std::vector<std::string> requestedAssetIDs;
    std::shared_ptr<RDSceneController> answer;
    void requestBookSceneWithAssetID(std::string const& assetID, std::function<void(std::shared_ptr<RDSceneController>)> completion) override
    {
        requestedAssetIDs.push_back(assetID);
        completion(answer);
    }
};

class BookPresenterViewController : public OsViewController, public RDAssetPresenting {
public:
    static std::shared_ptr<BookPresenterViewController> create() { return std::shared_ptr<BookPresenterViewController>(new BookPresenterViewController); }
    std::string assetPresenterAssetID() const override { return "BOOK"; }

private:
    BookPresenterViewController() = default;
};

struct BookWindowStage {
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 600, 400));
    std::shared_ptr<RDBookSceneMainViewController> main = RDBookSceneMainViewController::create();
    BookWindowStage()
    {
        window->setRootViewController(main);
        window->makeKeyAndVisible();
    }
    void present(std::shared_ptr<OsViewController> const& modal)
    {
        bool shown = false;
        main->presentViewController(modal, false, [&] { shown = true; });
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return shown; }));
    }
};

} // namespace BookSceneSupportTestsDetail

using namespace BookSceneSupportTestsDetail;

TEST(BookSceneControllerProvider, AsksTheSceneManagerForTheBookWindowWithoutKeepingItAlive)
{
    auto requester = std::make_shared<FakeBookSceneRequester>();
    requester->answer = RDSceneController::create({}, RDSceneType::Book);
    auto provider = RDBookSceneControllerProvider::create(requester, "ASSET-1");
    EXPECT_FALSE(provider->sceneSupportsMinifiedPresenting());

    std::shared_ptr<RDSceneController> delivered;
    provider->provideSceneController([&](std::shared_ptr<RDSceneController> sceneController) { delivered = sceneController; });
    EXPECT_EQ(requester->requestedAssetIDs, std::vector<std::string> { "ASSET-1" });
    EXPECT_EQ(delivered, requester->answer);

    // Once the scene manager is gone the request still ends, with nothing.
    std::weak_ptr<FakeBookSceneRequester> weakRequester = requester;
    requester.reset();
    EXPECT_TRUE(weakRequester.expired());
    bool called = false;
    provider->provideSceneController([&](std::shared_ptr<RDSceneController> sceneController) {
        called = true;
        EXPECT_EQ(sceneController, nullptr);
    });
    EXPECT_TRUE(called);
}

TEST(BookSceneMainViewController, MakesOneFlowControllerThatPresentsFromTheRoot)
{
    auto container = OsViewController::create();
    auto main = RDBookSceneMainViewController::create();
    EXPECT_EQ(main->rootViewController(), main);
    container->addChildViewController(main);
    EXPECT_EQ(main->rootViewController(), container);

    auto flow = main->mainFlowController();
    EXPECT_EQ(main->mainFlowController(), flow);
    EXPECT_EQ(std::dynamic_pointer_cast<RDBookSceneMainViewController>(flow->delegate()), main);
    EXPECT_EQ(flow->presenterModalPresentingViewController(), container);

    OsClassRegistry::unregisterClass("RDBookSceneMainViewController");
    RDBookSceneMainViewController::registerClass();
    EXPECT_NE(OsClassRegistry::createInstanceAs<RDBookSceneMainViewController>("RDBookSceneMainViewController"), nullptr);
}

TEST(BookSceneMainViewController, ModalsGoOnTheOpenBookOnlyWhenTheTopIsABook)
{
    {
        BookWindowStage stage;
        auto alert = OsAlertController::create("t", "m", OsAlertControllerStyle::Alert);
        stage.present(alert);
        EXPECT_EQ(stage.main->modalPresentingViewController(), stage.main);
    }
    {
        BookWindowStage stage;
        auto book = BookPresenterViewController::create();
        stage.present(book);
        EXPECT_EQ(stage.main->modalPresentingViewController(), book);
        EXPECT_EQ(stage.main->flowControllerModalPresentingViewController(), book);
    }
}

TEST(BookSceneMainViewController, TellsTheWindowManagerAboutTheWindowOnlyWhenTheSizeChangeHasEnded)
{
    BookWindowStage stage;
    auto windowManager = SCAWindowManager::sharedInstance();
    auto before = windowManager->windowSizeUpdateCount();

    auto coordinator = OsViewControllerTransitionCoordinator::create(true, stage.main, stage.main);
    stage.main->viewWillTransitionToSizeWithTransitionCoordinator(OsSize { 600, 400 }, coordinator);
    EXPECT_EQ(windowManager->windowSizeUpdateCount(), before);

    coordinator->finish();
    EXPECT_EQ(windowManager->windowSizeUpdateCount(), before + 1);
    EXPECT_EQ(windowManager->windowSize(), (OsSize { 600, 400 }));
}

TEST(SceneControllerWrapper, RemembersTheSceneControllerWeakly)
{
    auto sceneController = RDSceneController::create({}, RDSceneType::Book);
    auto wrapper = RDSceneControllerWrapper::create(sceneController);
    EXPECT_EQ(wrapper->sceneController(), sceneController);
    sceneController.reset();
    EXPECT_EQ(wrapper->sceneController(), nullptr);
}
