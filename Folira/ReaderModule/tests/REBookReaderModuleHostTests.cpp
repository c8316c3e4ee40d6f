#include "OsApplication.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "OsWindow.h"
#include "RDLocation.h"
#include "REBookReaderHostLayoutController.h"
#include "REBookReaderModuleHost.h"

#include <gtest/gtest.h>

namespace REBookReaderModuleHostTestsDetail {
// A module that writes down what reaches it.
class RecordingModule : public REBookReaderModuleViewController {
public:
    std::vector<std::string> calls;
    std::function<void(bool)> pendingPurchase;
    std::shared_ptr<PLAssetOpenAnimating> animator;

    std::shared_ptr<OsViewController> assetViewControllerViewController() override { return sharedAs<OsViewController>(); }
    std::string assetViewControllerAssetID() const override { return "book"; }
    std::string assetViewControllerDisplayTitle() const override { return "Book"; }
    void open(bool animated) override { calls.push_back(animated ? "open:1" : "open:0"); }
    void openToLocation(std::shared_ptr<RDLocation> const& location, bool) override
    {
        calls.push_back("openToLocation:" + std::to_string(location ? location->ordinal() : -1));
    }
    void jumpToBeginningAnimated(bool) override { calls.push_back("jumpToBeginning"); }
    void setAssetIsPreordered(std::optional<int64_t> value) override { calls.push_back("preordered:" + std::to_string(value.value_or(-1))); }
    void assetViewControllerWillOpen(bool) override { calls.push_back("willOpen"); }
    void assetViewControllerUpdateToolbars() override { calls.push_back("updateToolbars"); }
    void assetViewControllerUpdateCloseStateTypeIfNeeded() override { calls.push_back("updateCloseState"); }
    void assetViewControllerUpdateToolbarsForOpenAnimation() override { calls.push_back("toolbarsForOpen"); }
    void assetViewControllerUpdateToolbarsAfterOpenAnimation() override { calls.push_back("toolbarsAfterOpen"); }
    void saveStateClosingSuspending(bool, bool) override { calls.push_back("saveState"); }
    void requestClose(bool) override { calls.push_back("requestClose"); }
    void didPurchaseWithProductProfile(PLUserPublishingProductProfile const&, std::function<void(bool)> completion) override
    {
        pendingPurchase = std::move(completion);
    }
    void setUpSellData(std::optional<OsValue>) override { calls.push_back("setUpSellData"); }
    std::optional<OsValue> upSellData() const override { return std::nullopt; }
    void forceRepagination() override { calls.push_back("forceRepagination"); }
    void setContentOpenAnimator(std::shared_ptr<PLAssetOpenAnimating> value) override { animator = std::move(value); }
    std::optional<int64_t> pageCountIncludingUpsell() const override { return 240; }
};

class ModuleHostTestDelegate : public PLAssetViewControllerDelegate {
public:
    bool assetViewControllerWillHideAnimated(PLAssetViewController&, bool, bool, std::optional<OsError> const&) override { return true; }
    bool assetViewControllerOpenURL(PLAssetViewController&, OsURL const&, bool) override { return false; }
};

struct ModuleHostFixture {
    std::shared_ptr<RecordingModule> module { std::make_shared<RecordingModule>() };
    int builds { 0 };
    std::shared_ptr<REBookReaderModuleHost> host;

    ModuleHostFixture()
    {
        auto environment = REBookReaderHostLayoutController::initWithView(nullptr);
        host = REBookReaderModuleHost::create(environment, REBookDescription { "book", "Book", "Author" },
            [this](REBookReaderModuleHost&) -> std::shared_ptr<REBookReaderModuleViewController> {
                ++builds;
                return module;
            });
    }
};
}

using namespace REBookReaderModuleHostTestsDetail;

TEST(REBookReaderModuleHost, RecordsOpeningCallsAndReplaysThemOnceInOrder)
{
    ModuleHostFixture fixture;
    auto& host = *fixture.host;
    EXPECT_EQ(host.pageCountIncludingUpsell(), 1);
    host.open(true);
    host.open(false);
    host.openToLocation(RDLocation::create(4), true);
    host.jumpToBeginningAnimated(true);
    host.setAssetIsPreordered(1);
    host.assetViewControllerWillOpen(true);
    host.assetViewControllerUpdateToolbars();
    host.assetViewControllerUpdateCloseStateTypeIfNeeded();
    host.assetViewControllerUpdateToolbarsForOpenAnimation();
    host.assetViewControllerUpdateToolbarsAfterOpenAnimation();
    // Dropped before the module exists.
    OsLogStore::clear();
    host.saveStateClosingSuspending(true, false);
    host.requestClose(true);
    host.close();
    host.forceRepagination();
    EXPECT_EQ(OsLogStore::find("API called unexpectedly before Book Reader Module intialization").size(), 2u);
    EXPECT_EQ(host.methodCalls().size(), 10u);

    host.assetViewControllerWillAddView();
    host.assetViewControllerWillAddView();
    host.loadViewIfNeeded();
    host.viewWillAppear(false);
    EXPECT_EQ(fixture.builds, 1);
    EXPECT_TRUE(host.methodCalls().empty());
    host.open(true);
    std::vector<std::string> expected { "open:1", "open:0", "openToLocation:4", "jumpToBeginning", "preordered:1", "willOpen",
        "updateToolbars", "updateCloseState", "toolbarsForOpen", "toolbarsAfterOpen", "open:1" };
    EXPECT_EQ(fixture.module->calls, expected);
    EXPECT_EQ(fixture.module->parentViewController(), fixture.host);
    EXPECT_EQ(fixture.module->view()->superview(), host.view());
    EXPECT_EQ(host.pageCountIncludingUpsell(), 240);
}

TEST(REBookReaderModuleHost, CollaboratorsAndPurchaseCompletions)
{
    ModuleHostFixture fixture;
    auto& host = *fixture.host;
    OsUserDefaults::standardUserDefaults()->removeObjectForKey("RDReaderShowStatusBar");
    EXPECT_TRUE(host.prefersStatusBarHiddenDuringTransition());

    // A purchase before the module exists cannot be taken in, but its completion still runs, once.
    int early = 0;
    bool earlyResult = true;
    host.didPurchaseWithProductProfile({}, [&](bool ok) {
        ++early;
        earlyResult = ok;
    });
    EXPECT_EQ(early, 1);
    EXPECT_FALSE(earlyResult);

    auto animator = std::make_shared<PLAssetOpenAnimating>();
    host.setContentOpenAnimator(animator);
    auto delegate = std::make_shared<ModuleHostTestDelegate>();
    host.setAssetViewControllerDelegate(delegate);
    host.assetViewControllerWillAddView();
    EXPECT_EQ(fixture.module->animator, animator);
    EXPECT_EQ(fixture.module->assetViewControllerDelegate(), delegate);
    host.setContentOpenAnimator(std::make_shared<PLAssetOpenAnimating>());
    EXPECT_EQ(fixture.module->animator, animator);
    auto second = std::make_shared<ModuleHostTestDelegate>();
    host.setAssetViewControllerDelegate(second);
    EXPECT_EQ(fixture.module->assetViewControllerDelegate(), second);

    int later = 0;
    host.didPurchaseWithProductProfile({}, [&](bool) { ++later; });
    EXPECT_EQ(later, 0);
    fixture.module->pendingPurchase(true);
    EXPECT_EQ(later, 1);
}

TEST(REBookReaderModuleHost, FreezesTheModuleInTheBackground)
{
    ModuleHostFixture fixture;
    auto& host = *fixture.host;
    auto center = OsNotificationCenter::defaultCenter();
    // Before the module exists only the empty constraint list is touched.
    center->postNotificationName(OsApplicationDidEnterBackgroundNotification);
    center->postNotificationName(OsApplicationWillEnterForegroundNotification);
    EXPECT_EQ(host.snapshotView(), nullptr);

    host.loadViewIfNeeded();
    host.view()->setFrame({ 0, 0, 800, 600 });
    host.assetViewControllerWillAddView();
    host.view()->layoutIfNeeded();
    auto moduleView = fixture.module->view();
    ASSERT_EQ(moduleView->frame().size, (OsSize { 800, 600 }));

    center->postNotificationName(OsApplicationDidEnterBackgroundNotification);
    ASSERT_NE(host.snapshotView(), nullptr);
    ASSERT_NE(host.blurView(), nullptr);
    EXPECT_EQ(host.snapshotView()->superview(), host.view());
    EXPECT_EQ(host.blurView()->superview(), nullptr);
    EXPECT_EQ(host.fixedSize(), (OsSize { 800, 600 }));
    EXPECT_FALSE(host.isModuleViewPinned());

    // The system asks for other sizes: the module keeps its size, blurred once.
    host.view()->setFrame({ 0, 0, 400, 600 });
    host.viewWillTransitionToSizeWithTransitionCoordinator({ 400, 600 }, nullptr);
    host.view()->layoutIfNeeded();
    EXPECT_EQ(moduleView->frame().size, (OsSize { 800, 600 }));
    EXPECT_EQ(host.blurView()->superview(), host.view());
    auto subviews = host.view()->subviews().size();
    host.viewWillTransitionToSizeWithTransitionCoordinator({ 300, 600 }, nullptr);
    EXPECT_EQ(host.view()->subviews().size(), subviews);
    host.viewWillTransitionToSizeWithTransitionCoordinator({ 800, 600 }, nullptr);
    EXPECT_EQ(host.blurView()->superview(), nullptr);

    auto snapshot = host.snapshotView();
    center->postNotificationName(OsApplicationWillEnterForegroundNotification);
    EXPECT_EQ(host.snapshotView(), nullptr);
    EXPECT_EQ(host.blurView(), nullptr);
    EXPECT_EQ(snapshot->superview(), nullptr);
    EXPECT_FALSE(host.fixedSize());
    EXPECT_TRUE(host.isModuleViewPinned());
    host.view()->setFrame({ 0, 0, 500, 700 });
    host.view()->layoutIfNeeded();
    EXPECT_EQ(moduleView->frame().size, (OsSize { 500, 700 }));
}
