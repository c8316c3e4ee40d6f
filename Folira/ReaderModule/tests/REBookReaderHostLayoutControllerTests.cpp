#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsView.h"
#include "OsWindow.h"
#include "REBookReaderHostLayoutController.h"

#include <gtest/gtest.h>

namespace REBookReaderHostLayoutControllerTestsDetail {
void postHostLayoutNotification(char const* name, std::shared_ptr<OsObject> object = nullptr)
{
    OsNotificationCenter::defaultCenter()->postNotificationName(name, std::move(object));
}

class HostLayoutSnapshotDelegate : public PLAssetViewControllerDelegate, public BookSnapshotHostDelegate {
public:
    bool snapshotting { true };
    bool assetViewControllerWillHideAnimated(PLAssetViewController&, bool, bool, std::optional<OsError> const&) override { return true; }
    bool assetViewControllerOpenURL(PLAssetViewController&, OsURL const&, bool) override { return false; }
    bool isHostedForSnapshotting() const override { return snapshotting; }
};

class HostLayoutSnapshotHost : public BookSnapshotHosting {
public:
    std::weak_ptr<PLAssetViewControllerDelegate> delegate;
    std::shared_ptr<PLAssetViewControllerDelegate> snapshotHostAssetViewControllerDelegate() const override { return delegate.lock(); }
};
}

using namespace REBookReaderHostLayoutControllerTestsDetail;

TEST(REBookReaderHostLayoutController, SwallowsUpdatesDuringSystemSnapshots)
{
    auto view = OsView::create({ 0, 0, 768, 1024 });
    auto controller = REBookReaderHostLayoutController::initWithView(view);
    std::vector<OsRect> frames;
    std::vector<OsTraitCollection> traits;
    auto a = controller->framePublisher().sink([&](OsRect const& rect) { frames.push_back(rect); });
    auto b = controller->traitCollectionPublisher().sink([&](OsTraitCollection const& value) { traits.push_back(value); });
    ASSERT_EQ(frames, std::vector<OsRect> { OsRect(0, 0, 768, 1024) });

    // An equal value is published again.
    controller->setFrame({ 0, 0, 768, 1024 });
    EXPECT_EQ(frames.size(), 2u);

    OsLogStore::clear();
    postHostLayoutNotification(REBookReaderSceneWillBeginSnapshotSequenceNotification);
    controller->setFrame({ 0, 0, 1024, 768 });
    OsTraitCollection dark;
    dark.userInterfaceStyle = OsUserInterfaceStyle::Dark;
    controller->setTraitCollection(dark);
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_EQ(traits.size(), 1u);
    EXPECT_EQ(controller->frame(), OsRect(0, 0, 768, 1024));
    // The gate's message is written once per trait description for the life of the process.
    auto gate = OsLogStore::find("Performing system snapshotting -- not updated");
    ASSERT_EQ(gate.size(), 1u);

    postHostLayoutNotification(REBookReaderSceneDidCompleteSnapshotSequenceNotification);
    controller->setFrame({ 0, 0, 1024, 768 });
    EXPECT_EQ(frames.back(), OsRect(0, 0, 1024, 768));
}

TEST(REBookReaderHostLayoutController, HoldsBackSafeAreaInsetsInTheBackground)
{
    auto controller = REBookReaderHostLayoutController::initWithView(OsView::create({ 0, 0, 768, 1024 }));
    std::vector<OsEdgeInsets> published;
    auto sink = controller->safeAreaInsetsPublisher().sink([&](OsEdgeInsets const& insets) { published.push_back(insets); });
    published.clear();

    controller->didEnterBackground();
    controller->setSafeAreaInsets({ 20, 0, 0, 0 });
    EXPECT_TRUE(published.empty());
    // Captured during a snapshot in the background, replayed on return all the same.
    postHostLayoutNotification(REBookReaderSceneWillBeginSnapshotSequenceNotification);
    controller->setSafeAreaInsets({ 24, 0, 10, 0 });
    controller->willEnterForeground();
    postHostLayoutNotification(REBookReaderSceneDidCompleteSnapshotSequenceNotification);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], (OsEdgeInsets { 24, 0, 10, 0 }));
    // Equal to what is published: not again.
    controller->didEnterBackground();
    controller->willEnterForeground();
    EXPECT_EQ(published.size(), 1u);
}

TEST(REBookReaderHostLayoutController, WindowRotationSnapshotHostAndStatusBar)
{
    auto window = OsWindow::create({ 0, 0, 768, 1024 });
    auto view = OsView::create({ 0, 0, 768, 1024 });
    window->addSubview(view);
    auto controller = REBookReaderHostLayoutController::initWithView(view);

    auto other = OsWindow::create({ 0, 0, 500, 500 });
    postHostLayoutNotification(REBookReaderWindowDidRotateNotification, other);
    EXPECT_EQ(controller->frame(), OsRect(0, 0, 768, 1024));
    window->setFrame({ 0, 0, 1024, 768 });
    postHostLayoutNotification(REBookReaderWindowDidRotateNotification, window);
    EXPECT_EQ(controller->frame(), OsRect(0, 0, 1024, 768));

    // No scene: no status-bar height, with the error.
    OsLogStore::clear();
    EXPECT_EQ(controller->defaultStatusBarHeight(), 0);
    EXPECT_EQ(OsLogStore::find("Failed to get status bar height. statusBarManager is nil").size(), 1u);

    EXPECT_FALSE(controller->isHostedForSnapshotting());
    auto host = std::make_shared<HostLayoutSnapshotHost>();
    auto delegate = std::make_shared<HostLayoutSnapshotDelegate>();
    host->delegate = delegate;
    controller->setBookSnapshotHost(host);
    EXPECT_TRUE(controller->isHostedForSnapshotting());
    delegate.reset();
    EXPECT_FALSE(controller->isHostedForSnapshotting());

    auto description = controller->description();
    EXPECT_NE(description.find("\n    edgeInsets: "), std::string::npos);
    EXPECT_NE(description.find("\n    traitCollection: "), std::string::npos);
}
