#include "OsAlertController.h"
#include "OsButton.h"
#include "OsDevice.h"
#include "OsDismissalView.h"
#include "OsEventDriver.h"
#include "OsPopoverPresentationController.h"
#include "OsSheetPresentationController.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsPresentationTestsDetail {
// The device profile for the scope of a test.
struct PresDeviceScope {
    explicit PresDeviceScope(OsDeviceProfile profile) { OsDevice::setProfileForTesting(profile); }
    ~PresDeviceScope() { OsDevice::setProfileForTesting(std::nullopt); }
};

struct PresStage {
    std::shared_ptr<OsWindow> window;
    std::shared_ptr<OsViewController> root = OsViewController::create();

    explicit PresStage(OsSize size)
    {
        window = OsWindow::create(OsRect({ 0, 0 }, size));
        window->setBackgroundColor(OsColor::whiteColor());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->setFrame(window->bounds());
    }
    void present(std::shared_ptr<OsViewController> const& vc)
    {
        bool shown = false;
        root->presentViewController(vc, false, [&] { shown = true; });
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return shown; }));
    }
    void waitUntilDismissed()
    {
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !root->presentedViewController(); }));
    }
};

std::shared_ptr<OsViewController> PresContent(OsSize preferred)
{
    auto vc = OsViewController::create();
    vc->view()->setBackgroundColor(OsColor::blueColor());
    vc->setPreferredContentSize(preferred);
    return vc;
}

struct PresPopoverJournal : OsPopoverPresentationControllerDelegate {
    std::vector<std::string> calls;
    bool allowDismissal { true };
    std::optional<OsModalPresentationStyle> adaptTo;
    std::function<void(OsPopoverPresentationController&)> prepare;
    void prepareForPopoverPresentation(OsPopoverPresentationController& popover) override
    {
        calls.push_back("prepare");
        if (prepare)
            prepare(popover);
    }
    bool popoverPresentationControllerShouldDismissPopover(OsPopoverPresentationController&) override
    {
        calls.push_back("should");
        return allowDismissal;
    }
    void popoverPresentationControllerDidDismissPopover(OsPopoverPresentationController&) override { calls.push_back("did"); }
    std::optional<OsModalPresentationStyle> adaptivePresentationStyleForPresentationController(OsPresentationController&) override { return adaptTo; }
};

struct PresSheetJournal : OsSheetPresentationControllerDelegate {
    std::vector<std::string> calls;
    std::weak_ptr<OsSheetPresentationController> sheet;
    void sheetPresentationControllerDidChangeSelectedDetentIdentifier(OsSheetPresentationController& s) override
    {
        calls.push_back("detent " + s.selectedDetentIdentifier().value_or("none"));
    }
    void presentationControllerDidDismiss(OsPresentationController&) override { calls.push_back("dismissed"); }
};
} // namespace OsPresentationTestsDetail

using namespace OsPresentationTestsDetail;

TEST(OsPresentation, APopoverSitsBesideItsSourceOnAPermittedSide)
{
    struct Case {
        char const* name;
        OsRect source;
        std::optional<OsRect> sourceRect;
        OsPopoverArrowDirection permitted;
        OsRect frame;
        OsPopoverArrowDirection arrow;
    };
    Case const cases[] = {
        { "room below: arrow up", { 100, 100, 80, 40 }, std::nullopt, OsPopoverArrowDirectionAny, { 10, 153, 300, 200 }, OsPopoverArrowDirectionUp },
        { "no room below: above, arrow down", { 400, 600, 80, 40 }, std::nullopt, OsPopoverArrowDirectionAny, { 290, 387, 300, 200 }, OsPopoverArrowDirectionDown },
        { "arrow left only", { 400, 300, 80, 40 }, std::nullopt, OsPopoverArrowDirectionLeft, { 493, 220, 300, 200 }, OsPopoverArrowDirectionLeft },
        { "arrow right only", { 400, 300, 80, 40 }, std::nullopt, OsPopoverArrowDirectionRight, { 87, 220, 300, 200 }, OsPopoverArrowDirectionRight },
        { "a rect of the source", { 100, 100, 80, 40 }, OsRect(60, 0, 20, 10), OsPopoverArrowDirectionAny, { 20, 123, 300, 200 }, OsPopoverArrowDirectionUp },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PresStage stage({ 1000, 700 });
        auto button = OsButton::create("Source", c.source);
        stage.root->view()->addSubview(button);
        auto popover = PresContent({ 300, 200 });
        popover->setModalPresentationStyle(OsModalPresentationStyle::Popover);
        auto journal = std::make_shared<PresPopoverJournal>();
        // The source may be set as late as the preparation call.
        journal->prepare = [&](OsPopoverPresentationController& p) {
            p.setSourceView(button);
            p.setSourceRect(c.sourceRect);
            p.setPermittedArrowDirections(c.permitted);
        };
        popover->popoverPresentationController()->setDelegate(journal);
        stage.present(popover);
        EXPECT_EQ(popover->view()->frame(), c.frame);
        EXPECT_EQ(popover->popoverPresentationController()->arrowDirection(), c.arrow);
        // The arrow is drawn between the popover and the source.
        auto arrow = popover->popoverPresentationController()->arrowView();
        ASSERT_TRUE(arrow);
        OsRect between = c.frame.unionWith(button->convertRectToView(c.sourceRect.value_or(button->bounds()), nullptr));
        EXPECT_TRUE(between.contains(arrow->frame().origin)) << arrow->frame().minX() << "," << arrow->frame().minY();
        EXPECT_FALSE(arrow->frame().intersects(c.frame));
        EXPECT_EQ(journal->calls, (std::vector<std::string> { "prepare" }));
    }
}

TEST(OsPresentation, ATapOutsideAPopoverDismissesItButPassthroughViewsStillWork)
{
    PresStage stage({ 1000, 700 });
    auto source = OsButton::create("Source", { 100, 100, 80, 40 });
    auto passthrough = OsButton::create("Keep", { 800, 20, 100, 40 });
    int passthroughTaps = 0;
    passthrough->addAction([&](OsButton&) { ++passthroughTaps; });
    stage.root->view()->addSubview(source);
    stage.root->view()->addSubview(passthrough);
    auto popover = PresContent({ 300, 200 });
    popover->setModalPresentationStyle(OsModalPresentationStyle::Popover);
    auto controller = popover->popoverPresentationController();
    controller->setSourceView(source);
    controller->setPassthroughViews({ passthrough });
    auto journal = std::make_shared<PresPopoverJournal>();
    journal->allowDismissal = false;
    controller->setDelegate(journal);
    stage.present(popover);

    OsTestScreen::tap({ 150, 250 }); // on the popover itself
    OsTestScreen::tap({ 850, 40 });  // the passthrough button
    EXPECT_EQ(passthroughTaps, 1);
    OsTestScreen::tap({ 700, 600 }); // outside, refused by the delegate
    EXPECT_EQ(journal->calls, (std::vector<std::string> { "prepare", "should" }));
    EXPECT_TRUE(stage.root->presentedViewController());

    journal->allowDismissal = true;
    OsTestScreen::tap({ 700, 600 });
    stage.waitUntilDismissed();
    ASSERT_EVENTUALLY(journal->calls.size() == 4);
    EXPECT_EQ(journal->calls, (std::vector<std::string> { "prepare", "should", "should", "did" }));
    // The outside-tap catcher went with the popover: taps reach the screen.
    for (auto const& view : stage.window->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<OsDismissalView>(view));
    OsTestScreen::tap({ 850, 40 });
    EXPECT_EQ(passthroughTaps, 2);
}

TEST(OsPresentation, APopoverInACompactWidthBecomesASheetUnlessTheDelegateSaysNone)
{
    PresDeviceScope phone(OsDeviceProfile::phone());
    for (bool keepPopover : { false, true }) {
        SCOPED_TRACE(keepPopover ? "kept as a popover" : "adapted");
        PresStage stage({ 390, 844 });
        auto source = OsButton::create("Source", { 20, 100, 80, 40 });
        stage.root->view()->addSubview(source);
        auto popover = PresContent({ 300, 200 });
        popover->setModalPresentationStyle(OsModalPresentationStyle::Popover);
        auto controller = popover->popoverPresentationController();
        controller->setSourceView(source);
        auto journal = std::make_shared<PresPopoverJournal>();
        if (keepPopover)
            journal->adaptTo = OsModalPresentationStyle::None;
        controller->setDelegate(journal);
        stage.present(popover);
        if (keepPopover) {
            EXPECT_EQ(controller->presentationStyle(), OsModalPresentationStyle::Popover);
            EXPECT_EQ(popover->view()->frame(), OsRect(10, 153, 300, 200));
            continue;
        }
        EXPECT_EQ(controller->presentationStyle(), OsModalPresentationStyle::PageSheet);
        EXPECT_EQ(controller->arrowDirection(), OsPopoverArrowDirectionUnknown);
        ASSERT_TRUE(popover->sheetPresentationController());
        EXPECT_EQ(popover->view()->frame(), OsRect(0, 10, 390, 834));
        // The adapted sheet is swiped away like any sheet.
        OsEventDriver(stage.window).drag({ 195, 200 }, { 195, 800 }, 0.3);
        stage.waitUntilDismissed();
    }
}

TEST(OsPresentation, ASheetRestsAtItsDetentsAndIsDraggedBetweenThem)
{
    PresDeviceScope phone(OsDeviceProfile::phone());
    PresStage stage({ 390, 844 });
    int presenterTaps = 0;
    auto behind = OsButton::create("Behind", { 20, 100, 100, 40 });
    behind->addAction([&](OsButton&) { ++presenterTaps; });
    stage.root->view()->addSubview(behind);
    auto sheetVC = PresContent({});
    auto sheet = sheetVC->sheetPresentationController();
    ASSERT_TRUE(sheet);
    sheet->setDetents({ OsSheetPresentationControllerDetent::mediumDetent(), OsSheetPresentationControllerDetent::largeDetent() });
    sheet->setPrefersGrabberVisible(true);
    sheet->setLargestUndimmedDetentIdentifier(OsSheetPresentationControllerDetentIdentifierMedium);
    auto journal = std::make_shared<PresSheetJournal>();
    sheet->setDelegate(journal);
    stage.present(sheetVC);

    // No selection: the smallest detent, half of 834.
    EXPECT_EQ(sheetVC->view()->frame(), OsRect(0, 427, 390, 417));
    ASSERT_TRUE(sheet->grabberView());
    EXPECT_FALSE(sheet->grabberView()->isHidden());
    EXPECT_EQ(sheet->grabberView()->frame(), OsRect(177, 432, 36, 5));
    // Undimmed up to medium: the presenter still takes taps.
    OsTestScreen::tap({ 70, 120 });
    EXPECT_EQ(presenterTaps, 1);

    // A quick drag up lands on the large detent.
    OsEventDriver(stage.window).drag({ 195, 600 }, { 195, 300 }, 0.3);
    EXPECT_EQ(sheet->selectedDetentIdentifier(), OsSheetPresentationControllerDetentIdentifierLarge);
    EXPECT_EQ(sheetVC->view()->frame(), OsRect(0, 10, 390, 834));
    EXPECT_EQ(journal->calls, (std::vector<std::string> { std::string("detent ") + OsSheetPresentationControllerDetentIdentifierLarge }));
    // Dimmed above medium: a tap on the dimming dismisses (as the user may).
    EXPECT_EQ(sheet->dimmingView()->alpha(), 1);

    // A slow short drag down settles back on large; the delegate hears
    // nothing.
    OsEventDriver(stage.window).drag({ 195, 300 }, { 195, 380 }, 1.0);
    EXPECT_EQ(sheetVC->view()->frame(), OsRect(0, 10, 390, 834));
    EXPECT_EQ(journal->calls.size(), 1u);

    // Chosen in code, inside animateChanges.
    sheet->animateChanges([&] { sheet->setSelectedDetentIdentifier(OsSheetPresentationControllerDetentIdentifierMedium); });
    EXPECT_EQ(sheetVC->view()->frame(), OsRect(0, 427, 390, 417));
    EXPECT_EQ(journal->calls.size(), 1u);

    // A custom detent, asked again after invalidation.
    double height = 200;
    sheet->setDetents({ OsSheetPresentationControllerDetent::customDetentWithIdentifier("Folira.Test", [&](auto const&) { return std::optional<double>(height); }) });
    EXPECT_EQ(sheetVC->view()->frame(), OsRect(0, 644, 390, 200));
    height = 250;
    sheet->invalidateDetents();
    EXPECT_EQ(sheetVC->view()->frame(), OsRect(0, 594, 390, 250));

    // Dragged well below its only detent: dismissed.
    OsEventDriver(stage.window).drag({ 195, 620 }, { 195, 840 }, 0.2);
    stage.waitUntilDismissed();
    ASSERT_EVENTUALLY(journal->calls.back() == "dismissed");
    EXPECT_FALSE(sheet->grabberView());
}

TEST(OsPresentation, ASheetThatIsModalInPresentationSnapsBackWhenDraggedDown)
{
    PresDeviceScope phone(OsDeviceProfile::phone());
    PresStage stage({ 390, 844 });
    auto sheetVC = PresContent({});
    sheetVC->setModalInPresentation(true);
    auto sheet = sheetVC->sheetPresentationController();
    sheet->setDetents({ OsSheetPresentationControllerDetent::mediumDetent() });
    stage.present(sheetVC);
    OsEventDriver(stage.window).drag({ 195, 500 }, { 195, 840 }, 0.2);
    EXPECT_EQ(sheetVC->view()->frame(), OsRect(0, 427, 390, 417));
    EXPECT_TRUE(stage.root->presentedViewController());
}

TEST(OsPresentation, ActionSheetsCancelFromOutsideOnce)
{
    struct Case {
        char const* name;
        OsDeviceProfile device;
        OsSize window;
        bool popover;
    };
    Case const cases[] = {
        { "phone: a sheet at the bottom", OsDeviceProfile::phone(), { 390, 844 }, false },
        { "tablet: a popover from its source", OsDeviceProfile::tablet(), { 1000, 700 }, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PresDeviceScope device(c.device);
        PresStage stage(c.window);
        auto source = OsButton::create("More", { 20, 100, 80, 40 });
        stage.root->view()->addSubview(source);
        std::vector<std::string> handled;
        auto sheet = OsAlertController::create(std::nullopt, std::nullopt, OsAlertControllerStyle::ActionSheet);
        sheet->addAction(OsAlertAction::create("Cancel", OsAlertActionStyle::Cancel, [&](OsAlertAction&) { handled.push_back("cancel"); }));
        sheet->addAction(OsAlertAction::create("Delete", OsAlertActionStyle::Destructive, [&](OsAlertAction&) { handled.push_back("delete"); }));
        sheet->addAction(OsAlertAction::create("Share", OsAlertActionStyle::Default, [&](OsAlertAction&) { handled.push_back("share"); }));
        if (auto popover = sheet->popoverPresentationController())
            popover->setSourceView(source);
        EXPECT_EQ(bool(sheet->popoverPresentationController()), c.popover);
        stage.present(sheet);
        EXPECT_EQ(sheet->isShownInPopover(), c.popover);

        // The buttons, top to bottom: the cancel action last and apart, or
        // left out in a popover.
        std::vector<std::string> titles;
        std::vector<double> tops;
        for (auto const& view : sheet->view()->subviews())
            if (auto button = std::dynamic_pointer_cast<OsButton>(view)) {
                titles.push_back(button->title());
                tops.push_back(button->frame().minY());
            }
        if (c.popover) {
            EXPECT_EQ(titles, (std::vector<std::string> { "Delete", "Share" }));
            EXPECT_EQ(sheet->view()->frame().minY(), 153);
        } else {
            EXPECT_EQ(titles, (std::vector<std::string> { "Delete", "Share", "Cancel" }));
            EXPECT_EQ(tops[2] - tops[1], 44 + 8);
            EXPECT_EQ(sheet->view()->frame().maxY(), 844);
        }
        OsTestScreen::tap({ c.window.width - 30, 30 });
        stage.waitUntilDismissed();
        ASSERT_EVENTUALLY(!handled.empty());
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
        EXPECT_EQ(handled, (std::vector<std::string> { "cancel" }));
    }
}
