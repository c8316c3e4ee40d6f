#include "BookContentView.h"

#include "OsDeclHostingController.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace BookContentViewTestsDetail {
struct TurnDelegate : BookContentSnapshotDelegate {
    bool preparing { false };
    std::shared_ptr<ViewControllerProvider> provider;
    bool isPreparingPageTurn() const override { return preparing; }
    std::shared_ptr<ViewControllerProvider> contentViewControllerProvider() const override { return provider; }
    void setContentViewControllerProvider(std::shared_ptr<ViewControllerProvider> value) override { provider = std::move(value); }
};

struct ContentStage {
    std::shared_ptr<OsViewController> content = OsViewController::create();
    std::shared_ptr<PlatformViewProvider> proxy = std::make_shared<PlatformViewProvider>();
    std::shared_ptr<TurnDelegate> delegate = std::make_shared<TurnDelegate>();
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 400, 300));
    std::shared_ptr<OsDeclHostingController> host;

    ContentStage() { content->view()->setBackgroundColor(OsColor::blueColor()); }
    BookContentView view(OsUserInterfaceStyle style, bool withDelegate = true) const
    {
        return BookContentView(content, withDelegate ? std::weak_ptr<BookContentSnapshotDelegate>(delegate) : std::weak_ptr<BookContentSnapshotDelegate>(),
            style, proxy);
    }
    void show(BookContentView const& root)
    {
        host = OsDeclHostingController::create(root.body());
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        host->view()->setFrame(window->bounds());
        host->view()->layoutIfNeeded();
    }
    void reevaluate(BookContentView const& root)
    {
        host->setRootView(root.body());
        host->view()->layoutIfNeeded();
    }
};
}

using namespace BookContentViewTestsDetail;

TEST(BookContentView, HostsTheLiveContentAndKeepsTheProxyAndStyleCurrent)
{
    ContentStage stage;
    stage.show(stage.view(OsUserInterfaceStyle::Light, false));
    EXPECT_EQ(stage.content->parentViewController(), stage.host);
    EXPECT_EQ(stage.proxy->view.lock(), stage.content->view());
    EXPECT_EQ(stage.content->overrideUserInterfaceStyle(), OsUserInterfaceStyle::Light);
    stage.reevaluate(stage.view(OsUserInterfaceStyle::Dark, false));
    EXPECT_EQ(stage.content->overrideUserInterfaceStyle(), OsUserInterfaceStyle::Dark);
    EXPECT_EQ(stage.content->parentViewController(), stage.host) << "the same controller stays hosted";

    // The delegate's provider box is made once and then only re-pointed.
    ContentStage withDelegate;
    withDelegate.show(withDelegate.view(OsUserInterfaceStyle::Light));
    auto provider = withDelegate.delegate->provider;
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->viewController.lock(), withDelegate.content);
    auto other = withDelegate.view(OsUserInterfaceStyle::Light);
    EXPECT_EQ(other.makeViewController(), withDelegate.content);
    EXPECT_EQ(withDelegate.delegate->provider, provider);
}

TEST(BookContentView, APageTurnBeingPreparedShowsAStillPicture)
{
    ContentStage stage;
    stage.content->view()->setFrame(OsRect(0, 0, 120, 80));
    stage.delegate->preparing = true;
    auto root = stage.view(OsUserInterfaceStyle::Dark);
    auto made = root.makeViewController();
    auto snapshot = std::dynamic_pointer_cast<SnapshotViewController>(made);
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(stage.proxy->view.lock()) << "the proxy waits for the update";
    EXPECT_FALSE(stage.delegate->provider) << "the live controller is not handed out";
    root.updateViewController(*snapshot);
    EXPECT_EQ(stage.proxy->view.lock(), snapshot->view());
    EXPECT_EQ(snapshot->overrideUserInterfaceStyle(), OsUserInterfaceStyle::Dark);
    ASSERT_TRUE(snapshot->snapshotView());
    EXPECT_EQ(snapshot->snapshotView()->frame(), OsRect(0, 0, 120, 80));
    EXPECT_EQ(snapshot->snapshotView()->superview(), snapshot->view());

    // A content view of no size gives no picture.
    stage.content->view()->setFrame(OsRect(0, 0, 0, 0));
    auto empty = std::dynamic_pointer_cast<SnapshotViewController>(root.makeViewController());
    ASSERT_TRUE(empty);
    empty->loadViewIfNeeded();
    EXPECT_FALSE(empty->snapshotView());
    EXPECT_FALSE(OsLogStore::find("image render failed").empty());
    EXPECT_FALSE(OsLogStore::find("Snapshot failed").empty());
}

TEST(BookContentView, ContentThatHasGoneGivesAnEmptyController)
{
    auto proxy = std::make_shared<PlatformViewProvider>();
    std::weak_ptr<OsViewController> gone;
    {
        auto content = OsViewController::create();
        gone = content;
    }
    BookContentView root(gone, {}, OsUserInterfaceStyle::Dark, proxy);
    auto made = root.makeViewController();
    ASSERT_TRUE(made);
    EXPECT_FALSE(std::dynamic_pointer_cast<SnapshotViewController>(made));
    root.updateViewController(*made);
    EXPECT_EQ(made->overrideUserInterfaceStyle(), OsUserInterfaceStyle::Dark);
    EXPECT_EQ(proxy->view.lock(), made->view());
}
