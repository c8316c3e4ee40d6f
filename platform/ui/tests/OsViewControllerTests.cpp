#include "OsDispatch.h"
#include "OsNavigationController.h"
#include "OsPresentationController.h"
#include "OsTestSupport.h"
#include "OsUITestHooks.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsViewControllerTransitionCoordinator.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsViewControllerTestsDetail {
using Journal = std::vector<std::string>;

class RecordingViewController : public OsViewController {
public:
    static std::shared_ptr<RecordingViewController> create(std::string name, std::shared_ptr<Journal> journal)
    {
        std::shared_ptr<RecordingViewController> vc(new RecordingViewController);
        vc->m_name = std::move(name);
        vc->m_journal = std::move(journal);
        return vc;
    }
    void viewDidLoad() override { add("viewDidLoad"); }
    void viewWillAppear(bool) override { add("willAppear"); }
    void viewDidAppear(bool) override { add("didAppear"); }
    void viewWillDisappear(bool) override { add("willDisappear"); }
    void viewDidDisappear(bool) override { add("didDisappear"); }
    void add(std::string const& event) { m_journal->push_back(m_name + "." + event); }

private:
    RecordingViewController() = default;
    std::string m_name;
    std::shared_ptr<Journal> m_journal;
};

// Runs the main loop until every block queued so far has run.
void drainMainQueue()
{
    bool drained = false;
    OsDispatchQueue::main()->async([&] { drained = true; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return drained; }));
}

struct Stage {
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 400, 300));
    std::shared_ptr<RecordingViewController> root = RecordingViewController::create("root", journal);

    Stage()
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        journal->clear();
    }
};
} // namespace OsViewControllerTestsDetail

using namespace OsViewControllerTestsDetail;

TEST(OsViewController, AppearanceFollowsTheWindowAndContainment)
{
    auto journal = std::make_shared<Journal>();
    auto window = OsWindow::create(OsRect(0, 0, 400, 300));
    auto root = RecordingViewController::create("root", journal);
    window->setRootViewController(root);
    EXPECT_EQ(*journal, (Journal { "root.viewDidLoad" })) << "a hidden window shows nothing";
    EXPECT_EQ(root->view()->frame(), OsRect(0, 0, 400, 300));

    window->makeKeyAndVisible();
    auto child = RecordingViewController::create("child", journal);
    root->addChildViewController(child);
    root->view()->addSubview(child->view());
    child->didMoveToParentViewController(root);
    window->setHidden(true);
    window->setHidden(false);
    EXPECT_EQ(*journal,
        (Journal { "root.viewDidLoad", "root.willAppear", "root.didAppear", "child.viewDidLoad", "child.willAppear",
            "child.didAppear", "root.willDisappear", "child.willDisappear", "root.didDisappear", "child.didDisappear",
            "root.willAppear", "child.willAppear", "root.didAppear", "child.didAppear" }));

    journal->clear();
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(*journal, (Journal { "child.willDisappear", "child.didDisappear" }));
    EXPECT_TRUE(root->childViewControllers().empty());
    EXPECT_EQ(child->parentViewController(), nullptr);

    journal->clear();
    auto replacement = RecordingViewController::create("next", journal);
    window->setRootViewController(replacement);
    EXPECT_EQ(*journal, (Journal { "root.willDisappear", "root.didDisappear", "next.viewDidLoad", "next.willAppear", "next.didAppear" }));
}

TEST(OsViewController, PresentAndDismissRunWillCallbacksAtOnceAndTheRestOnALaterTurn)
{
    struct Case {
        OsModalPresentationStyle style;
        bool presenterLeavesTheScreen;
    };
    for (auto row : { Case { OsModalPresentationStyle::FullScreen, true }, Case { OsModalPresentationStyle::FormSheet, false },
             Case { OsModalPresentationStyle::OverFullScreen, false }, Case { OsModalPresentationStyle::Automatic, false } }) {
        SCOPED_TRACE("style " + std::to_string(int64_t(row.style)));
        Stage stage;
        auto& journal = *stage.journal;
        auto modal = RecordingViewController::create("modal", stage.journal);
        modal->setModalPresentationStyle(row.style);

        bool presented = false;
        stage.root->presentViewController(modal, true, [&] {
            EXPECT_TRUE(OsDispatchQueue::isMainThread());
            journal.push_back("presented");
            presented = true;
        });
        EXPECT_FALSE(presented) << "the completion waits for a later turn of the main loop";
        EXPECT_EQ(stage.root->presentedViewController(), modal);
        EXPECT_EQ(modal->presentingViewController(), stage.root);
        EXPECT_TRUE(modal->isBeingPresented());
        ASSERT_TRUE(modal->transitionCoordinator());
        Journal expected { "modal.viewDidLoad", "modal.willAppear" };
        if (row.presenterLeavesTheScreen)
            expected.push_back("root.willDisappear");
        EXPECT_EQ(journal, expected);

        ASSERT_EVENTUALLY(presented);
        expected.push_back("modal.didAppear");
        if (row.presenterLeavesTheScreen)
            expected.push_back("root.didDisappear");
        expected.push_back("presented");
        EXPECT_EQ(journal, expected);
        EXPECT_FALSE(modal->isBeingPresented());
        EXPECT_EQ(modal->view()->window(), stage.window);
        EXPECT_EQ(stage.root->view()->window() != nullptr, !row.presenterLeavesTheScreen);

        journal.clear();
        bool dismissed = false;
        modal->dismissViewController(true, [&] {
            journal.push_back("dismissed");
            dismissed = true;
        });
        EXPECT_FALSE(dismissed);
        EXPECT_TRUE(modal->isBeingDismissed());
        expected = { "modal.willDisappear" };
        if (row.presenterLeavesTheScreen)
            expected.push_back("root.willAppear");
        EXPECT_EQ(journal, expected);
        ASSERT_EVENTUALLY(dismissed);
        expected.push_back("modal.didDisappear");
        if (row.presenterLeavesTheScreen)
            expected.push_back("root.didAppear");
        expected.push_back("dismissed");
        EXPECT_EQ(journal, expected);
        EXPECT_EQ(stage.root->presentedViewController(), nullptr);
        EXPECT_EQ(modal->presentingViewController(), nullptr);
        EXPECT_EQ(modal->view()->window(), nullptr);
        ASSERT_FALSE(stage.window->subviews().empty());
        EXPECT_EQ(stage.window->subviews().front(), stage.root->view()) << "the presenter's view is back in its place";
    }
}

TEST(OsViewController, RefusedPresentationsChangeNothingAndNeverComplete)
{
    Stage stage;
    int completions = 0;

    // A hierarchy that is in no window cannot present.
    auto loose = RecordingViewController::create("loose", stage.journal);
    loose->presentViewController(RecordingViewController::create("a", stage.journal), false, [&] { ++completions; });
    EXPECT_EQ(loose->presentedViewController(), nullptr);

    // A presenter that already presents, and a view controller that is already presented.
    auto first = RecordingViewController::create("first", stage.journal);
    stage.root->presentViewController(first, false, [&] { ++completions; });
    auto second = RecordingViewController::create("second", stage.journal);
    stage.root->presentViewController(second, false, [&] { ++completions; });
    first->presentViewController(first, false, [&] { ++completions; });
    drainMainQueue();
    drainMainQueue();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(stage.root->presentedViewController(), first);
    EXPECT_EQ(second->presentingViewController(), nullptr);
    EXPECT_EQ(first->presentedViewController(), nullptr);
}

TEST(OsViewController, RequestsMadeDuringATransitionRunAfterItInOrder)
{
    Stage stage;
    std::vector<std::string> order;
    auto a = RecordingViewController::create("a", stage.journal);
    auto b = RecordingViewController::create("b", stage.journal);
    stage.root->presentViewController(a, true, [&] { order.push_back("present a"); });
    stage.root->dismissViewController(true, [&] { order.push_back("dismiss a"); });
    stage.root->presentViewController(b, false, [&] { order.push_back("present b"); });
    ASSERT_EVENTUALLY(order.size() == 3);
    EXPECT_EQ(order, (std::vector<std::string> { "present a", "dismiss a", "present b" }));
    EXPECT_EQ(stage.root->presentedViewController(), b);
}

TEST(OsViewController, DismissingFromTheBottomTakesDownTheWholeStackWithOneCompletion)
{
    Stage stage;
    auto a = RecordingViewController::create("a", stage.journal);
    auto b = RecordingViewController::create("b", stage.journal);
    bool shown = false;
    stage.root->presentViewController(a, false, [&] { a->presentViewController(b, false, [&] { shown = true; }); });
    ASSERT_EVENTUALLY(shown);
    EXPECT_EQ(b->presentingViewController(), a);

    int completions = 0;
    stage.root->dismissViewController(false, [&] { ++completions; });
    ASSERT_EVENTUALLY(completions == 1);
    drainMainQueue();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(stage.root->presentedViewController(), nullptr);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(a->view()->window(), nullptr);
    EXPECT_EQ(b->view()->window(), nullptr);

    // With nothing presented, the completion still runs, once, later.
    int idle = 0;
    stage.root->dismissViewController(false, [&] { ++idle; });
    EXPECT_EQ(idle, 0);
    ASSERT_EVENTUALLY(idle == 1);
}

TEST(OsViewController, TransitionCoordinatorCompletionsRunWhenThePresentationEnds)
{
    Stage stage;
    auto modal = RecordingViewController::create("modal", stage.journal);
    bool presented = false;
    bool alongsideDone = false;
    stage.root->presentViewController(modal, true, [&] {
        EXPECT_TRUE(alongsideDone);
        presented = true;
    });
    auto coordinator = stage.root->transitionCoordinator();
    ASSERT_TRUE(coordinator);
    EXPECT_TRUE(coordinator->isAnimated());
    coordinator->animateAlongsideTransition({}, [&](auto&) {
        EXPECT_EQ(modal->view()->window(), stage.window);
        alongsideDone = true;
    });
    EXPECT_FALSE(alongsideDone);
    ASSERT_EVENTUALLY(presented);
    EXPECT_EQ(stage.root->transitionCoordinator(), nullptr);
}

namespace OsViewControllerTestsDetail {
class SizeWatcher : public OsViewController {
public:
    static std::shared_ptr<SizeWatcher> create(std::shared_ptr<Journal> journal)
    {
        std::shared_ptr<SizeWatcher> vc(new SizeWatcher);
        vc->m_journal = std::move(journal);
        return vc;
    }
    void viewWillTransitionToSizeWithTransitionCoordinator(OsSize size,
        std::shared_ptr<OsViewControllerTransitionCoordinator> const& coordinator) override
    {
        auto width = [this] { return std::to_string(int(view()->bounds().width())); };
        m_journal->push_back("will " + std::to_string(int(size.width)) + " at " + width());
        coordinator->animateAlongsideTransition([this, width](auto&) { m_journal->push_back("alongside at " + width()); },
            [this, width](auto&) { m_journal->push_back("completion at " + width()); });
        OsViewController::viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    }

private:
    SizeWatcher() = default;
    std::shared_ptr<Journal> m_journal;
};
} // namespace OsViewControllerTestsDetail

TEST(OsViewController, AWindowResizeIsASizeTransitionThroughTheTree)
{
    using namespace OsViewControllerTestsDetail;
    auto journal = std::make_shared<Journal>();
    auto window = OsWindow::create({ 0, 0, 800, 600 });
    auto root = OsViewController::create();
    auto child = SizeWatcher::create(journal);
    root->addChildViewController(child);
    root->view()->addSubview(child->view());
    child->view()->setFrame(root->view()->bounds());
    child->view()->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
    child->didMoveToParentViewController(root);
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    window->transitionToSize({ 1000, 700 });
    EXPECT_EQ(*journal, (Journal { "will 1000 at 800", "alongside at 1000", "completion at 1000" }));
    EXPECT_EQ(root->view()->frame(), OsRect(0, 0, 1000, 700));
    // The same size again is no transition.
    window->transitionToSize({ 1000, 700 });
    EXPECT_EQ(journal->size(), 3u);
}

TEST(OsNavigationController, PushAndPopMoveAppearanceBetweenTheTopViewControllers)
{
    auto journal = std::make_shared<Journal>();
    auto window = OsWindow::create(OsRect(0, 0, 400, 300));
    auto first = RecordingViewController::create("first", journal);
    auto navigation = OsNavigationController::create(first);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    EXPECT_EQ(first->view()->frame(), OsRect(0, 50, 400, 250)) << "below the navigation bar";
    navigation->setNavigationBarHidden(true);
    EXPECT_EQ(first->view()->frame(), OsRect(0, 0, 400, 300));

    journal->clear();
    auto second = RecordingViewController::create("second", journal);
    navigation->pushViewController(second, true);
    EXPECT_EQ(navigation->topViewController(), second);
    EXPECT_EQ(second->navigationController(), navigation);
    EXPECT_EQ(*journal, (Journal { "first.willDisappear", "first.didDisappear", "second.viewDidLoad", "second.willAppear", "second.didAppear" }));

    journal->clear();
    EXPECT_EQ(navigation->popViewController(true), second);
    EXPECT_EQ(navigation->popViewController(true), nullptr) << "the root stays";
    EXPECT_EQ(*journal, (Journal { "second.willDisappear", "second.didDisappear", "first.willAppear", "first.didAppear" }));
    EXPECT_EQ(second->parentViewController(), nullptr);
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<OsViewController>> { first }));
}

namespace OsViewControllerTestsDetail {
class SheetGuard : public OsAdaptivePresentationControllerDelegate {
public:
    bool allow { false };
    std::vector<std::string> calls;
    bool presentationControllerShouldDismiss(OsPresentationController&) override
    {
        calls.push_back("should");
        return allow;
    }
    void presentationControllerDidAttemptToDismiss(OsPresentationController&) override { calls.push_back("attempted"); }
    void presentationControllerWillDismiss(OsPresentationController&) override { calls.push_back("will"); }
    void presentationControllerDidDismiss(OsPresentationController&) override { calls.push_back("did"); }
};
} // namespace OsViewControllerTestsDetail

TEST(OsViewController, SwipingASheetAwayAsksItsPresentationControllersDelegate)
{
    struct Case {
        char const* name;
        OsModalPresentationStyle style;
        bool modalInPresentation;
        bool allow;
        std::vector<std::string> calls;
        bool dismissed;
    };
    std::vector<Case> const cases = {
        { "refusing delegate", OsModalPresentationStyle::FormSheet, false, false, { "should", "attempted" }, false },
        { "agreeing delegate", OsModalPresentationStyle::FormSheet, false, true, { "should", "will", "did" }, true },
        { "modal in presentation", OsModalPresentationStyle::PageSheet, true, true, { "attempted" }, false },
        { "full screen", OsModalPresentationStyle::FullScreen, false, true, {}, false },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        Stage stage;
        auto sheet = RecordingViewController::create("sheet", stage.journal);
        sheet->setModalPresentationStyle(row.style);
        sheet->setModalInPresentation(row.modalInPresentation);
        auto guard = std::make_shared<SheetGuard>();
        guard->allow = row.allow;
        sheet->presentationController()->setDelegate(guard);
        bool shown = false;
        stage.root->presentViewController(sheet, false, [&] { shown = true; });
        ASSERT_EVENTUALLY(shown);

        auto swipe = OsUITestHooks::swipeToDismissPresentedViewController();
        EXPECT_EQ(swipe.hasValue(), row.dismissed);
        if (row.dismissed) {
            ASSERT_EVENTUALLY(guard->calls.size() == row.calls.size());
        }
        EXPECT_EQ(guard->calls, row.calls);
        EXPECT_EQ(stage.root->presentedViewController() == nullptr, row.dismissed);
    }
}
