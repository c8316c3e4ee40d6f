#include "HalfSheet.h"
#include "OsBlurEffectStyleThin.h"
#include "OsDeclDriver.h"
#include "OsDeclHostingController.h"
#include "OsRunLoop.h"
#include "OsSheetPresentationController.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace HalfSheetTestsDetail {

// The owner of the flag: shows its page with the half sheet behind it.
struct SheetOwner : OsDeclComponentOf<SheetOwner> {
    std::shared_ptr<bool> presented;
    std::shared_ptr<OsFloat> height;
    std::shared_ptr<std::vector<std::string>> log;
    std::string dismissName;

    OsDeclView body(OsDeclContext& context) const override
    {
        auto flag = presented;
        auto h = height;
        auto events = log;
        HalfSheet sheet;
        sheet.isPresented = OsDeclBinding<bool>([flag] { return *flag; }, [flag](bool v) { *flag = v; });
        sheet.height = *h;
        sheet.backgroundColor = OsColor::systemGray6Color();
        auto name = dismissName;
        sheet.onDismiss = [events, name] { events->push_back(name); };
        sheet.content = [] { return OsDeclText("Themes & Settings"); };
        (void)context;
        return OsDeclColor(OsColor::whiteColor()).background(OsDeclView(std::make_shared<HalfSheet const>(std::move(sheet))));
    }
};

} // namespace HalfSheetTestsDetail

using namespace HalfSheetTestsDetail;

TEST(HalfSheet, PresentsAtItsHeightAndLeavesTheFlagToTheOwner)
{
    auto presented = std::make_shared<bool>(false);
    auto height = std::make_shared<OsFloat>(320);
    auto log = std::make_shared<std::vector<std::string>>();
    SheetOwner owner;
    owner.presented = presented;
    owner.height = height;
    owner.log = log;
    owner.dismissName = "first";
    auto controller = OsDeclHostingController::create(OsDeclView(std::make_shared<SheetOwner const>(owner)));
    auto window = OsWindow::create(OsRect(0, 0, 390, 844));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    auto settle = [&] {
        controller->view()->setNeedsLayout();
        controller->view()->layoutIfNeeded();
        (void)OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; });
    };
    settle();

    auto findPresenter = [&]() -> std::shared_ptr<OsViewController> {
        for (auto const& child : controller->childViewControllers())
            return child;
        return nullptr;
    };
    auto presenter = findPresenter();
    ASSERT_TRUE(presenter) << "the half sheet's empty presenter sits in the tree";
    EXPECT_FALSE(controller->presentedViewController());

    *presented = true;
    owner.dismissName = "second"; // a later half sheet: its onDismiss is not the one called
    controller->setRootView(OsDeclView(std::make_shared<SheetOwner const>(owner)));
    settle();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return controller->presentedViewController() && !controller->presentedViewController()->isBeingPresented(); }));
    auto sheetHost = controller->presentedViewController();
    ASSERT_TRUE(sheetHost);
    auto sheet = sheetHost->sheetPresentationController();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->detents().size(), 1u);
    EXPECT_EQ(sheet->detents().front()->identifier(), "Folira.HalfSheet");
    EXPECT_EQ(sheet->detents().front()->resolvedValueInContext({ {}, 1000 }), 320);
    EXPECT_TRUE(sheet->prefersEdgeAttachedInCompactHeight());

    // A new height reaches the detent at the next update.
    *height = 400;
    controller->setRootView(OsDeclView(std::make_shared<SheetOwner const>(owner)));
    settle();
    EXPECT_EQ(controller->presentedViewController(), sheetHost) << "the same sheet stays";
    EXPECT_EQ(sheet->detents().front()->resolvedValueInContext({ {}, 1000 }), 400);

    // The user's dismissal calls the first onDismiss and leaves the flag alone.
    auto delegate = sheet->delegate();
    ASSERT_TRUE(delegate);
    delegate->presentationControllerDidDismiss(*sheet);
    EXPECT_EQ(*log, std::vector<std::string> { "first" });
    EXPECT_TRUE(*presented);

    // Turned off: dismissed at the next update.
    *presented = false;
    controller->setRootView(OsDeclView(std::make_shared<SheetOwner const>(owner)));
    settle();
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return !controller->presentedViewController(); }));

    // Something else shown by the presenter keeps the sheet away, quietly.
    auto other = OsViewController::create();
    controller->presentViewController(other, false);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return controller->presentedViewController() == other; }));
    *presented = true;
    controller->setRootView(OsDeclView(std::make_shared<SheetOwner const>(owner)));
    settle();
    EXPECT_EQ(controller->presentedViewController(), other);
}

TEST(Blur, AChangedStyleReplacesTheEffectOnTheSameView)
{
    auto style = std::make_shared<OsBlurEffectStyle>(OsBlurEffectStyle::SystemThinMaterial);
    struct Blurred : OsDeclComponentOf<Blurred> {
        std::shared_ptr<OsBlurEffectStyle> style;
        OsDeclView body(OsDeclContext&) const override { return OsDeclMake<Blur>(*style).frame(100, 40).accessibilityIdentifier("blur"); }
    };
    Blurred root;
    root.style = style;
    auto host = OsDeclHostingView::create(OsDeclView(std::make_shared<Blurred const>(root)), OsRect(0, 0, 200, 100));
    host->layoutIfNeeded();
    auto findBlurView = [&]() -> std::shared_ptr<OsView> {
        std::shared_ptr<OsView> found;
        std::function<void(std::shared_ptr<OsView> const&)> walk = [&](std::shared_ptr<OsView> const& v) {
            if (!found && v->layer()->backdropMaterial())
                found = v;
            for (auto const& sub : v->subviews())
                walk(sub);
        };
        walk(host);
        return found;
    };
    auto first = findBlurView();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first->layer()->backdropMaterial(), OsMaterial::forStyle(OsBlurEffectStyle::SystemThinMaterial));

    *style = OsBlurEffectStyleSystemThinMaterialDark;
    host->setRootView(OsDeclView(std::make_shared<Blurred const>(root)));
    host->layoutIfNeeded();
    auto second = findBlurView();
    EXPECT_EQ(second, first);
    EXPECT_EQ(*second->layer()->backdropMaterial(), OsMaterial::forStyle(OsBlurEffectStyleSystemThinMaterialDark));
    EXPECT_NE(OsMaterial::forStyle(OsBlurEffectStyleSystemThinMaterialDark), OsMaterial::forStyle(OsBlurEffectStyleSystemThinMaterialLight));
}
