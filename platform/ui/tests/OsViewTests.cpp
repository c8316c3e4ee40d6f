#include "OsAlertController.h"
#include "OsButton.h"
#include "OsLabel.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsViewTestsDetail {
class CountingView : public OsView {
public:
    static std::shared_ptr<CountingView> create(OsRect frame) { return std::shared_ptr<CountingView>(new CountingView(frame)); }
    void layoutSubviews() override { ++layouts; }
    int layouts { 0 };

private:
    explicit CountingView(OsRect frame) : OsView(frame) { }
};

class LayoutViewController : public OsViewController {
public:
    static std::shared_ptr<LayoutViewController> create() { return std::shared_ptr<LayoutViewController>(new LayoutViewController); }
    void loadView() override { setView(CountingView::create(OsRect(0, 0, 100, 100))); }
    void viewWillLayoutSubviews() override { events.push_back("willLayout:" + std::to_string(counting().layouts)); }
    void viewDidLayoutSubviews() override { events.push_back("didLayout:" + std::to_string(counting().layouts)); }
    CountingView& counting() { return static_cast<CountingView&>(*view()); }
    std::vector<std::string> events;

private:
    LayoutViewController() = default;
};
} // namespace OsViewTestsDetail

using namespace OsViewTestsDetail;

TEST(OsView, AutoresizingSharesTheSuperviewsGrowthAmongTheFlexibleParts)
{
    struct Case {
        char const* name;
        OsViewAutoresizing mask;
        OsRect expected;
    };
    Case const cases[] = {
        { "fixed", OsViewAutoresizingNone, OsRect(10, 10, 20, 20) },
        { "flexible width", OsViewAutoresizingFlexibleWidth, OsRect(10, 10, 120, 20) },
        { "flexible left margin", OsViewAutoresizingFlexibleLeftMargin, OsRect(110, 10, 20, 20) },
        // Margins 10 and 70 share the 100 points of growth as 12.5 and 87.5.
        { "both side margins", OsViewAutoresizingFlexibleLeftMargin | OsViewAutoresizingFlexibleRightMargin,
            OsRect(22.5, 10, 20, 20) },
        // Top margin 10 and height 20 share 50 points.
        { "top margin and height", OsViewAutoresizingFlexibleTopMargin | OsViewAutoresizingFlexibleHeight,
            OsRect(10, 10 + 50.0 / 3, 20, 20 + 100.0 / 3) },
        { "width and height", OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight, OsRect(10, 10, 120, 70) },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto parent = OsView::create(OsRect(0, 0, 100, 100));
        auto child = OsView::create(OsRect(10, 10, 20, 20));
        child->setAutoresizingMask(row.mask);
        parent->addSubview(child);
        parent->setFrame(OsRect(0, 0, 200, 150));
        EXPECT_NEAR(child->frame().origin.x, row.expected.origin.x, 1e-9);
        EXPECT_NEAR(child->frame().origin.y, row.expected.origin.y, 1e-9);
        EXPECT_NEAR(child->frame().size.width, row.expected.size.width, 1e-9);
        EXPECT_NEAR(child->frame().size.height, row.expected.size.height, 1e-9);
    }
}

TEST(OsView, TreeEditsKeepOneSuperviewAndRefuseCycles)
{
    auto a = OsView::create();
    auto b = OsView::create();
    auto c = OsView::create();
    a->addSubview(b);
    a->addSubview(c);
    a->addSubview(b); // moves b to the front
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<OsView>> { c, b }));
    c->addSubview(b); // moves b under c
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<OsView>> { c }));
    EXPECT_EQ(b->superview(), c);
    b->addSubview(a); // a is an ancestor of b: refused
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_TRUE(b->subviews().empty());
    b->setTag(9);
    EXPECT_EQ(a->viewWithTag(9), b);
    b->removeFromSuperview();
    EXPECT_TRUE(c->subviews().empty());
    EXPECT_EQ(b->superview(), nullptr);
}

TEST(OsView, LayoutRunsOnceOnALaterTurnAroundTheViewControllerHooks)
{
    auto window = OsWindow::create(OsRect(0, 0, 300, 300));
    auto vc = LayoutViewController::create();
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    ASSERT_EVENTUALLY(vc->counting().layouts == 1);
    EXPECT_EQ(vc->events, (std::vector<std::string> { "willLayout:0", "didLayout:1" }));

    vc->events.clear();
    vc->view()->setNeedsLayout();
    vc->view()->setNeedsLayout();
    window->setFrame(OsRect(0, 0, 200, 300)); // the root view follows and is marked too
    EXPECT_EQ(vc->counting().layouts, 1) << "nothing runs before the layout pass";
    ASSERT_EVENTUALLY(vc->counting().layouts == 2);
    EXPECT_EQ(vc->view()->frame(), OsRect(0, 0, 200, 300));
    vc->view()->layoutIfNeeded();
    EXPECT_EQ(vc->counting().layouts, 2) << "several requests make one pass";
}

TEST(OsWindow, DumpShowsTheKeyWindowsTreeWithPresentedAlerts)
{
    auto window = OsWindow::create(OsRect(0, 0, 320, 480));
    auto root = OsViewController::create();
    root->setTitle("Home");
    window->setRootViewController(root);
    auto label = OsLabel::create("Hello", OsRect(10, 20, 100, 20));
    label->setAccessibilityIdentifier("greeting");
    root->view()->addSubview(label);
    auto hidden = OsView::create(OsRect(0, 0, 10.5, 10));
    hidden->setHidden(true);
    hidden->setAlpha(0.5);
    hidden->setTag(7);
    root->view()->addSubview(hidden);
    auto button = OsButton::create("Go", OsRect(0, 50, 60, 44));
    button->setEnabled(false);
    root->view()->addSubview(button);
    window->makeKeyAndVisible();

    auto alert = OsAlertController::create("Update Required", "Please \"update\".", OsAlertControllerStyle::Alert);
    alert->addAction(OsAlertAction::create("OK", OsAlertActionStyle::Cancel));
    bool shown = false;
    root->presentViewController(alert, false, [&] { shown = true; });
    ASSERT_EVENTUALLY(shown);

    EXPECT_EQ(window->dumpViewTree(),
        "OsWindow frame=(0, 0, 320, 480) key\n"
        "  OsView frame=(0, 0, 320, 480) vc=OsViewController title=\"Home\"\n"
        "    OsLabel frame=(10, 20, 100, 20) label=\"Hello\" id=\"greeting\"\n"
        "    OsView frame=(0, 0, 10.5, 10) hidden alpha=0.5 tag=7\n"
        "    OsButton frame=(0, 50, 60, 44) label=\"Go\" disabled\n"
        "  OsView frame=(25, 182, 270, 116) vc=OsAlertController title=\"Update Required\" presented-by=OsViewController "
        "style=4 alert message=\"Please \\\"update\\\".\"\n"
        "    OsLabel frame=(16, 16, 238, 20) label=\"Update Required\"\n"
        "    OsLabel frame=(16, 36, 238, 20) label=\"Please \\\"update\\\".\"\n"
        "    OsButton frame=(0, 56, 270, 44) label=\"OK\"\n");
}
