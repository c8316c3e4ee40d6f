#include "OsApplication.h"
#include "OsButton.h"
#include "OsEventDriver.h"
#include "OsMenu.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsInputTestsDetail {
// Records the touches it sees; handles them when told to.
class RecordingView : public OsView {
public:
    static std::shared_ptr<RecordingView> create(OsRect frame, std::string name)
    {
        auto view = std::shared_ptr<RecordingView>(new RecordingView(frame));
        view->name = std::move(name);
        return view;
    }
    void touchesBegan(OsTouchSet const& touches, OsEvent const* event) override { note("began", touches, event, [&] { OsView::touchesBegan(touches, event); }); }
    void touchesMoved(OsTouchSet const& touches, OsEvent const* event) override { note("moved", touches, event, [&] { OsView::touchesMoved(touches, event); }); }
    void touchesEnded(OsTouchSet const& touches, OsEvent const* event) override { note("ended", touches, event, [&] { OsView::touchesEnded(touches, event); }); }
    bool pointInside(OsPoint point, OsEvent const* event) const override
    {
        return bounds().insetBy(-extraHitMargin, -extraHitMargin).contains(point);
    }
    std::vector<std::string>* log { nullptr };
    std::string name;
    bool handles { false };
    double extraHitMargin { 0 };

private:
    explicit RecordingView(OsRect frame) : OsView(frame) { }
    void note(char const* what, OsTouchSet const& touches, OsEvent const*, std::function<void()> const& forward)
    {
        if (log) {
            auto p = touches.front()->locationInView(this);
            log->push_back(name + ":" + what + "@" + OsView::dumpNumber(p.x) + "," + OsView::dumpNumber(p.y));
        }
        if (!handles)
            forward();
    }
};

class RecordingController : public OsViewController {
public:
    static std::shared_ptr<RecordingController> create() { return std::shared_ptr<RecordingController>(new RecordingController); }
    void touchesEnded(OsTouchSet const&, OsEvent const*) override { log.push_back("controller:ended"); }
    void pressesBegan(OsPressSet const& presses, OsEvent const*) override { log.push_back("controller:press " + presses.front()->key().characters); }
    std::vector<std::shared_ptr<OsKeyCommand>> keyCommands() const override { return commands; }
    void validateCommand(OsCommand& command) override
    {
        log.push_back("validate " + command.action());
        if (command.action() == "folira_pageBackward:" && !canGoBack)
            command.setAttributes(OsMenuElementAttributeDisabled);
    }
    std::vector<std::string> log;
    std::vector<std::shared_ptr<OsKeyCommand>> commands;
    bool canGoBack { false };

private:
    RecordingController() = default;
};

struct Scene {
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 400, 300));
    std::shared_ptr<RecordingController> controller = RecordingController::create();
    Scene()
    {
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
    }
};
} // namespace OsInputTestsDetail

using namespace OsInputTestsDetail;

TEST(OsInput, HitTestingSkipsViewsThatTakeNoTouchesAndHonoursOverrides)
{
    struct Case {
        char const* name;
        std::function<void(OsView& back, RecordingView& front)> change;
        OsPoint point;
        char const* expected;
    };
    Case const cases[] = {
        { "front view wins where they overlap", [](OsView&, RecordingView&) { }, { 60, 60 }, "front" },
        { "back view outside the front one", [](OsView&, RecordingView&) { }, { 10, 10 }, "back" },
        { "hidden front view", [](OsView&, RecordingView& front) { front.setHidden(true); }, { 60, 60 }, "back" },
        { "transparent front view", [](OsView&, RecordingView& front) { front.setAlpha(0.005); }, { 60, 60 }, "back" },
        { "front view without interaction", [](OsView&, RecordingView& front) { front.setUserInteractionEnabled(false); }, { 60, 60 }, "back" },
        { "enlarged hit area of the front view", [](OsView&, RecordingView& front) { front.extraHitMargin = 20; }, { 35, 35 }, "front" },
        { "a subtree without interaction is skipped whole", [](OsView& back, RecordingView&) { back.setUserInteractionEnabled(false); }, { 60, 60 }, "root" },
        // The front view lies partly outside the back one: its outer part is
        // not reachable, as the back view's bounds do not contain it.
        { "outside the superview's bounds", [](OsView&, RecordingView&) { }, { 115, 115 }, "root" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = RecordingView::create(OsRect(0, 0, 300, 300), "root");
        auto back = RecordingView::create(OsRect(0, 0, 100, 100), "back");
        auto front = RecordingView::create(OsRect(50, 50, 100, 100), "front");
        root->addSubview(back);
        back->addSubview(front);
        c.change(*back, *front);
        auto hit = root->hitTest(c.point, nullptr);
        ASSERT_TRUE(hit);
        EXPECT_EQ(std::static_pointer_cast<RecordingView>(hit)->name, c.expected);
    }
}

TEST(OsInput, ConversionCrossesSubtreesAndBoundsOrigins)
{
    auto root = OsView::create(OsRect(0, 0, 500, 500));
    auto left = OsView::create(OsRect(10, 20, 100, 100));
    auto scrolled = OsView::create(OsRect(200, 0, 200, 200));
    scrolled->setBounds(OsRect(0, 50, 200, 200)); // content moved up by 50
    auto inner = OsView::create(OsRect(5, 60, 10, 10));
    root->addSubview(left);
    root->addSubview(scrolled);
    scrolled->addSubview(inner);
    EXPECT_EQ(inner->convertPointToView({ 1, 1 }, left.get()), (OsPoint { 196, -9 }));
    EXPECT_EQ(left->convertPointToView({ 196, -9 }, inner.get()), (OsPoint { 1, 1 }));
    EXPECT_EQ(inner->convertRectToView(OsRect(0, 0, 10, 10), nullptr), OsRect(205, 10, 10, 10));
    EXPECT_EQ(root->convertPointFromView({ 0, 0 }, inner.get()), (OsPoint { 205, 10 }));
}

TEST(OsInput, TouchesStayWithTheirViewAndTravelUpTheResponderChain)
{
    Scene scene;
    std::vector<std::string> log;
    auto outer = RecordingView::create(OsRect(0, 0, 200, 200), "outer");
    auto inner = RecordingView::create(OsRect(50, 50, 50, 50), "inner");
    outer->log = inner->log = &log;
    scene.controller->view()->addSubview(outer);
    outer->addSubview(inner);

    OsEventDriver driver(scene.window);
    auto touch = driver.touchDown({ 60, 70 });
    EXPECT_EQ(touch->view(), inner);
    driver.touchMove(touch, { 300, 250 }); // far outside inner: still its touch
    driver.touchUp(touch);
    std::vector<std::string> expected {
        "inner:began@10,20", "outer:began@60,70",
        "inner:moved@250,200", "outer:moved@300,250",
        "inner:ended@250,200", "outer:ended@300,250",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(scene.controller->log, std::vector<std::string> { "controller:ended" });

    // A view that handles the touch stops it there.
    log.clear();
    scene.controller->log.clear();
    inner->handles = true;
    driver.tap({ 60, 70 });
    EXPECT_EQ(log, (std::vector<std::string> { "inner:began@10,20", "inner:ended@10,20" }));
    EXPECT_TRUE(scene.controller->log.empty());
}

TEST(OsInput, ButtonsFireOnTouchUpInsideOnly)
{
    Scene scene;
    auto button = OsButton::create("Go", OsRect(100, 100, 80, 40));
    scene.controller->view()->addSubview(button);
    int fired = 0;
    std::vector<OsControlEvents> events;
    button->addAction([&](OsButton&) { ++fired; });
    button->addActionForControlEvents([&](OsControl&, OsEvent const*) { events.push_back(OsControlEventTouchUpOutside); }, OsControlEventTouchUpOutside);

    OsEventDriver driver(scene.window);
    auto touch = driver.touchDown({ 120, 110 });
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(fired, 0) << "nothing fires on touch down";
    driver.touchUp(touch);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(button->isHighlighted());

    // Dragged well away before lifting: no action, touch up outside instead.
    driver.drag({ 120, 110 }, { 390, 290 });
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(events.size(), 1u);

    // Within the tracking slop still counts as inside.
    driver.drag({ 120, 110 }, { 200, 150 });
    EXPECT_EQ(fired, 2);

    // A disabled button takes the touch and does nothing; the controller
    // behind it does not get it either.
    button->setEnabled(false);
    driver.tap({ 120, 110 });
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(scene.controller->log.empty());
}

TEST(OsInput, KeyCommandValidatesAndFiresThroughTheResponderChain)
{
    Scene scene;
    auto& controller = *scene.controller;
    int forward = 0, backward = 0;
    controller.registerAction("folira_pageForward:", [&](std::shared_ptr<OsObject> const& sender) {
        ++forward;
        EXPECT_TRUE(std::dynamic_pointer_cast<OsKeyCommand>(sender));
    });
    controller.registerAction("folira_pageBackward:", [&](auto const&) { ++backward; });
    controller.commands = {
        OsKeyCommand::create(OsKeyInputRightArrow, OsKeyModifierNone, "folira_pageForward:", "Next Page"),
        OsKeyCommand::create(OsKeyInputLeftArrow, OsKeyModifierNone, "folira_pageBackward:", "Previous Page"),
        OsKeyCommand::create("f", OsKeyModifierCommand, "folira_find:", "Find"), // nobody handles it
    };
    // A first responder deeper in the tree: the commands of its chain's
    // controller still apply.
    auto field = RecordingView::create(OsRect(0, 0, 10, 10), "field");
    controller.view()->addSubview(field);

    OsEventDriver driver(scene.window);
    driver.pressKey(OsKey::forInput(OsKeyInputRightArrow));
    EXPECT_EQ(forward, 1);
    EXPECT_EQ(controller.log, (std::vector<std::string> { "validate folira_pageForward:" }));

    // Validation disables the backward command: the press goes on to the
    // responders instead.
    controller.log.clear();
    driver.pressKey(OsKey::forInput(OsKeyInputLeftArrow));
    EXPECT_EQ(backward, 0);
    EXPECT_EQ(controller.log, (std::vector<std::string> { "validate folira_pageBackward:", std::string("controller:press ") + OsKeyInputLeftArrow }));
    controller.canGoBack = true;
    driver.pressKey(OsKey::forInput(OsKeyInputLeftArrow));
    EXPECT_EQ(backward, 1);

    // Modifiers must match; a command without a target does not consume.
    controller.log.clear();
    driver.pressKey(OsKey::forInput(OsKeyInputRightArrow, OsKeyModifierShift));
    driver.pressKey(OsKey::forInput("F", OsKeyModifierCommand));
    EXPECT_EQ(forward, 1);
    EXPECT_EQ(controller.log, (std::vector<std::string> { std::string("controller:press ") + OsKeyInputRightArrow, "controller:press F" }));

    // Right to left: the arrows swap unless mirroring is off.
    scene.window->setRightToLeft(true);
    driver.pressKey(OsKey::forInput(OsKeyInputLeftArrow));
    EXPECT_EQ(forward, 2);
    controller.commands[0]->setAllowsAutomaticMirroring(false);
    driver.pressKey(OsKey::forInput(OsKeyInputRightArrow));
    EXPECT_EQ(forward, 3);
}

TEST(OsInput, ActionsGoToTheFirstResponderThatCanPerformThem)
{
    Scene scene;
    int copies = 0;
    scene.controller->registerAction("copy:", [&](auto const&) { ++copies; });
    EXPECT_TRUE(OsApplication::sharedApplication()->sendActionToTarget("copy:", nullptr, nullptr));
    EXPECT_FALSE(OsApplication::sharedApplication()->sendActionToTarget("paste:", nullptr, nullptr));
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(scene.controller->view()->targetForActionWithSender("copy:", nullptr), scene.controller);
}
