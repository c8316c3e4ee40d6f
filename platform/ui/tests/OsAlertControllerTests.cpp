#include "OsAlertController.h"
#include "OsButton.h"
#include "OsLabel.h"
#include "OsTestSupport.h"
#include "OsUITestHooks.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsAlertControllerTestsDetail {
struct AlertStage {
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 400, 600));
    std::shared_ptr<OsViewController> root = OsViewController::create();

    AlertStage()
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    void present(std::shared_ptr<OsViewController> const& vc)
    {
        bool shown = false;
        root->presentViewController(vc, true, [&] { shown = true; });
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return shown; }));
    }
};
} // namespace OsAlertControllerTestsDetail

using namespace OsAlertControllerTestsDetail;

TEST(OsAlertController, TappingAnActionDismissesTheAlertThenRunsItsHandlerOnce)
{
    AlertStage stage;
    auto alert = OsAlertController::create("Configuration Error", "Please restore.", OsAlertControllerStyle::Alert);
    int handled = 0;
    std::shared_ptr<OsViewController> presentedWhenHandled;
    alert->addAction(OsAlertAction::create("Quit", OsAlertActionStyle::Cancel, [&](OsAlertAction& action) {
        EXPECT_EQ(action.title(), "Quit");
        presentedWhenHandled = stage.root->presentedViewController();
        ++handled;
    }));
    stage.present(alert);

    ASSERT_TRUE(OsUITestHooks::tap("Quit"));
    EXPECT_EQ(handled, 0) << "the handler waits for the dismissal";
    EXPECT_FALSE(alert->chooseAction(alert->actions().front())) << "an alert takes one choice";
    ASSERT_EVENTUALLY(handled == 1);
    EXPECT_EQ(presentedWhenHandled, nullptr);
    EXPECT_EQ(OsUITestHooks::tap("Quit").error().code(), int64_t(OsPlatformError::NotFound)) << "the alert is gone";
    EXPECT_EQ(handled, 1);
}

TEST(OsAlertController, TapReportsWhatItCannotDo)
{
    AlertStage stage;
    auto alert = OsAlertController::create("Title", "A message", OsAlertControllerStyle::Alert);
    auto disabled = OsAlertAction::create("Later", OsAlertActionStyle::Default);
    alert->addAction(disabled);
    alert->addAction(OsAlertAction::create("Cancel", OsAlertActionStyle::Cancel));
    alert->addAction(OsAlertAction::create("Second cancel", OsAlertActionStyle::Cancel));
    EXPECT_EQ(alert->actions().size(), 2u) << "one cancel action per alert";
    stage.present(alert);
    disabled->setEnabled(false);

    struct Case {
        char const* target;
        OsPlatformError error;
    };
    for (auto row : { Case { "Nothing like this", OsPlatformError::NotFound }, Case { "Later", OsPlatformError::NotPermitted },
             Case { "A message", OsPlatformError::NotPermitted } }) {
        SCOPED_TRACE(row.target);
        auto result = OsUITestHooks::tap(row.target);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().is(row.error)) << result.error().description();
    }
    EXPECT_EQ(stage.root->presentedViewController(), alert);

    stage.window->setHidden(true);
    EXPECT_TRUE(OsUITestHooks::tap("Cancel").error().is(OsPlatformError::NotFound)) << "no key window";
}

TEST(OsUITestHooks, TapPrefersIdentifiersThenViewsThatActAndSkipsHiddenOnes)
{
    AlertStage stage;
    int identified = 0;
    int labelled = 0;
    int hiddenTaps = 0;
    auto byIdentifier = OsView::create(OsRect(0, 0, 10, 10));
    byIdentifier->setAccessibilityIdentifier("save");
    byIdentifier->addTapAction([&] { ++identified; });
    auto text = OsLabel::create("save", OsRect(0, 20, 50, 20));
    auto button = OsButton::create("save", OsRect(0, 40, 50, 44));
    button->addAction([&](OsButton&) { ++labelled; });
    auto hiddenButton = OsButton::create("hidden", OsRect(0, 90, 50, 44));
    hiddenButton->addAction([&](OsButton&) { ++hiddenTaps; });
    hiddenButton->setHidden(true);
    for (auto const& view : std::vector<std::shared_ptr<OsView>> { byIdentifier, button, text, hiddenButton })
        stage.root->view()->addSubview(view);

    ASSERT_TRUE(OsUITestHooks::tap("save"));
    EXPECT_EQ(identified, 1);
    byIdentifier->setAccessibilityIdentifier({});
    ASSERT_TRUE(OsUITestHooks::tap("save")) << "the button, not the label above it";
    EXPECT_EQ(labelled, 1);
    EXPECT_FALSE(OsUITestHooks::tap("hidden"));
    EXPECT_EQ(hiddenTaps, 0);
}
