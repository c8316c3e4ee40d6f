#include "HXAnalyticsVisibility.h"
#include "YTEventReporter.h"
#include "YTTracker.h"
#include "YTViewControllerAnalytics.h"

#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace HXAnalyticsVisibilityTestsDetail {
using State = HXAnalyticsViewLifeCycleState;

// A tab-like container that counts only its selected child as seen, and
// records what the machinery tells it.
class VisTabs : public OsViewController, public HXAnalyticsVisibilityParticipant {
public:
    static std::shared_ptr<VisTabs> create() { return std::shared_ptr<VisTabs>(new VisTabs); }
    size_t selected { 0 };
    std::vector<std::string> calls;
    bool hx_analyticsVisibilityOfChild(OsViewController const& child) const override
    {
        auto const& children = childViewControllers();
        return selected < children.size() && children[selected].get() == &child;
    }
    void hx_analyticsVisibilityDidAppear() override { calls.push_back("appear"); }
    void hx_analyticsVisibilityWillDisappear() override { calls.push_back("disappear"); }
};

// A sheet that still hides its presenter, as a book opened over the shelf does.
class VisCoveringSheet : public OsViewController, public HXAnalyticsVisibilityParticipant {
public:
    static std::shared_ptr<VisCoveringSheet> create() { return std::shared_ptr<VisCoveringSheet>(new VisCoveringSheet); }
    bool hx_analyticsVisibilityIsObscuredWhenPresented() const override { return true; }
};

struct VisStage {
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 400, 300));
    std::shared_ptr<VisTabs> root = VisTabs::create();
    std::shared_ptr<OsViewController> first = OsViewController::create();
    std::shared_ptr<OsViewController> second = OsViewController::create();

    VisStage()
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        for (auto const& child : { first, second }) {
            root->addChildViewController(child);
            root->view()->addSubview(child->view());
            child->didMoveToParentViewController(root);
        }
    }
    void present(std::shared_ptr<OsViewController> const& presenter, std::shared_ptr<OsViewController> const& vc)
    {
        bool shown = false;
        presenter->presentViewController(vc, false, [&] { shown = true; });
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return shown; }));
    }
};
}

using namespace HXAnalyticsVisibilityTestsDetail;

TEST(HXAnalyticsVisibility, UpdateFollowsWhatIsOnScreen)
{
    VisStage stage;
    std::vector<State> seen;
    auto subscription = hx_lifeCycleStatePublisher(*stage.second).sink([&](State state) { seen.push_back(state); });
    EXPECT_EQ(seen, std::vector<State> { State::Unset }) << "the current state comes at once";

    hx_analyticsVisibilityUpdateSubtree(*stage.root);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.root), State::Appeared);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.first), State::Appeared);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.second), State::Unset) << "not the selected tab, never seen";
    EXPECT_EQ(stage.root->calls, std::vector<std::string> { "appear" });

    stage.root->selected = 1;
    hx_analyticsVisibilityUpdateSubtree(*stage.root);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.first), State::Disappeared);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.second), State::Appeared);
    hx_analyticsVisibilityUpdateSubtree(*stage.root);
    EXPECT_EQ(stage.root->calls, std::vector<std::string> { "appear" }) << "no change, no call";

    // A hidden view is not seen, whatever its parent says.
    stage.second->view()->setHidden(true);
    hx_analyticsVisibilityUpdateSubtree(*stage.root);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.second), State::Disappeared);
    EXPECT_EQ(seen, (std::vector<State> { State::Unset, State::Appeared, State::AboutToDisappear, State::Disappeared }));
}

TEST(HXAnalyticsVisibility, PresentationsHideWhatTheyCover)
{
    struct Row {
        char const* name;
        std::function<std::shared_ptr<OsViewController>()> make;
        State presenter;
    };
    std::vector<Row> rows {
        { "full screen", [] {
             auto vc = OsViewController::create();
             vc->setModalPresentationStyle(OsModalPresentationStyle::FullScreen);
             return vc;
         },
            State::Disappeared },
        { "form sheet", [] {
             auto vc = OsViewController::create();
             vc->setModalPresentationStyle(OsModalPresentationStyle::FormSheet);
             return vc;
         },
            State::Appeared },
        { "sheet that says it covers", [] {
             std::shared_ptr<OsViewController> vc = VisCoveringSheet::create();
             vc->setModalPresentationStyle(OsModalPresentationStyle::FormSheet);
             return vc;
         },
            State::Disappeared },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        VisStage stage;
        hx_analyticsVisibilityUpdateSubtree(*stage.root);
        auto presented = row.make();
        stage.present(stage.root, presented);
        hx_analyticsVisibilityUpdateSubtree(*stage.root);
        EXPECT_EQ(hx_currentLifeCycleState(*presented), State::Appeared);
        EXPECT_EQ(hx_currentLifeCycleState(*stage.root), row.presenter);
        EXPECT_EQ(hx_currentLifeCycleState(*stage.first), row.presenter);
    }
}

TEST(HXAnalyticsVisibility, LeavingTheForegroundAndForcedEnds)
{
    VisStage stage;
    hx_analyticsVisibilityUpdateSubtree(*stage.root);
    stage.root->calls.clear();

    hx_analyticsVisibilitySubtreeWillDisappear(*stage.root);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.root), State::AboutToDisappear);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.first), State::AboutToDisappear);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.second), State::Unset) << "what was never seen is left alone";
    hx_analyticsVisibilitySubtreeDidDisappear(*stage.root);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.root), State::Disappeared);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.first), State::Disappeared);
    EXPECT_EQ(stage.root->calls, std::vector<std::string> { "disappear" });

    hx_analyticsVisibilityUpdateSubtree(*stage.root);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.first), State::Appeared);
    stage.root->calls.clear();
    hx_analyticsSubtreeForceEndSession(*stage.root);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.root), State::Disappeared);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.first), State::Disappeared);
    EXPECT_TRUE(stage.root->calls.empty()) << "a forced end tells no participant";
    hx_analyticsVisibilityUpdateSubtree(*stage.root);
    EXPECT_EQ(hx_currentLifeCycleState(*stage.first), State::Appeared) << "the next update brings it back";
}

TEST(YTViewControllerAnalytics, EffectiveTrackersAndTheDeepestVisibleChild)
{
    VisStage stage;
    auto reporter = YTEventReporter::sharedInstance();
    auto windowTracker = YTTracker::create("window", reporter);
    auto shelfTracker = YTTracker::create("shelf", reporter);
    yt_setWindowTrackerProvider([&](OsWindow const& window) { return &window == stage.window.get() ? windowTracker : nullptr; });

    EXPECT_EQ(yt_effectiveAnalyticsTracker(*stage.first), windowTracker) << "the top of the tree reports to its window";
    yt_setAnalyticsTracker(*stage.root, shelfTracker);
    EXPECT_EQ(yt_effectiveAnalyticsTracker(*stage.first), shelfTracker);
    EXPECT_EQ(yt_analyticsTracker(*stage.first), nullptr);

    EXPECT_EQ(yt_deepestVisibleChildViewControllerIncludePresented(stage.root, true), stage.second) << "the topmost child on screen";
    stage.second->view()->setHidden(true);
    EXPECT_EQ(yt_deepestVisibleChildViewControllerIncludePresented(stage.root, true), stage.first);

    auto modal = OsViewController::create();
    modal->setModalPresentationStyle(OsModalPresentationStyle::FullScreen);
    stage.present(stage.first, modal);
    EXPECT_EQ(yt_deepestVisibleChildViewControllerIncludePresented(stage.root, true), modal);
    EXPECT_EQ(yt_deepestVisibleChildViewControllerIncludePresented(stage.root, false), stage.root) << "the full-screen modal took the tree off the screen";
    EXPECT_EQ(yt_effectiveAnalyticsTracker(*modal), shelfTracker) << "a presented view controller reports where its presenter does";
    yt_setWindowTrackerProvider(nullptr);
}
