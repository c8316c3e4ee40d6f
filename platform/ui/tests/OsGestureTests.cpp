#include "OsEventDriver.h"
#include "OsLongPressGestureRecognizer.h"
#include "OsPanGestureRecognizer.h"
#include "OsPinchGestureRecognizer.h"
#include "OsRunLoop.h"
#include "OsSwipeGestureRecognizer.h"
#include "OsTapGestureRecognizer.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsGestureTestsDetail {
// Runs what the clock made due (timers fire on the next turn of the loop).
void settleGestures()
{
    ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; }));
}

char const* stateName(OsGestureRecognizerState state)
{
    static char const* const names[] = { "possible", "began", "changed", "ended", "cancelled", "failed" };
    return names[size_t(state)];
}

struct Recorder {
    std::vector<std::string> log;
    OsGestureRecognizer::Action action(std::string name)
    {
        return [this, name](OsGestureRecognizer& recognizer) { log.push_back(name + ":" + stateName(recognizer.state())); };
    }
};

class TouchLoggingView : public OsView {
public:
    static std::shared_ptr<TouchLoggingView> create(OsRect frame) { return std::shared_ptr<TouchLoggingView>(new TouchLoggingView(frame)); }
    void touchesBegan(OsTouchSet const&, OsEvent const*) override { log.push_back("view:began"); }
    void touchesEnded(OsTouchSet const&, OsEvent const*) override { log.push_back("view:ended"); }
    void touchesCancelled(OsTouchSet const&, OsEvent const*) override { log.push_back("view:cancelled"); }
    std::vector<std::string> log;

private:
    explicit TouchLoggingView(OsRect frame) : OsView(frame) { }
};

class Delegate : public OsGestureRecognizerDelegate {
public:
    std::optional<bool> gestureRecognizerShouldBegin(OsGestureRecognizer&) override { return shouldBegin; }
    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(OsGestureRecognizer&, OsGestureRecognizer&) override { return simultaneous; }
    std::optional<bool> gestureRecognizerShouldReceiveTouch(OsGestureRecognizer&, OsTouch& touch) override { return touch.type() != OsTouchType::Stylus; }
    bool shouldBegin { true };
    bool simultaneous { false };
};

struct GestureFixture {
    OsVirtualClockScope clock;
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 400, 400));
    std::shared_ptr<TouchLoggingView> view = TouchLoggingView::create(OsRect(0, 0, 400, 400));
    Recorder recorder;
    GestureFixture()
    {
        window->addSubview(view);
        window->makeKeyAndVisible();
    }
};
} // namespace OsGestureTestsDetail

using namespace OsGestureTestsDetail;

TEST(OsGesture, SingleTapWaitsForTheDoubleTapToFail)
{
    GestureFixture f;
    auto single = OsTapGestureRecognizer::create(f.recorder.action("single"));
    auto twice = OsTapGestureRecognizer::create(f.recorder.action("double"));
    twice->setNumberOfTapsRequired(2);
    single->requireGestureRecognizerToFail(twice);
    f.view->addGestureRecognizer(single);
    f.view->addGestureRecognizer(twice);
    OsEventDriver driver(f.window);

    driver.tap({ 100, 100 }, 2);
    EXPECT_EQ(f.recorder.log, std::vector<std::string> { "double:ended" });
    // The first tap was over before anything recognised; the second one's
    // touch was taken from the view by the double tap.
    EXPECT_EQ(f.view->log, (std::vector<std::string> { "view:began", "view:ended", "view:began", "view:cancelled" }));

    f.recorder.log.clear();
    driver.tap({ 100, 100 });
    EXPECT_TRUE(f.recorder.log.empty()) << "the single tap waits while a second tap may follow";
    f.clock.advance(OsTapGestureRecognizer::maximumTapInterval + 0.01);
    settleGestures();
    EXPECT_EQ(f.recorder.log, std::vector<std::string> { "single:ended" });
    EXPECT_EQ(single->state(), OsGestureRecognizerState::Possible) << "reset for the next gesture";
    EXPECT_EQ(twice->state(), OsGestureRecognizerState::Possible);

    // A touch that wanders is no tap.
    f.recorder.log.clear();
    driver.drag({ 100, 100 }, { 100, 140 });
    f.clock.advance(1);
    settleGestures();
    EXPECT_TRUE(f.recorder.log.empty());
}

TEST(OsGesture, PanReportsTranslationAndVelocityAndBeatsALongPress)
{
    GestureFixture f;
    auto pan = OsPanGestureRecognizer::create(f.recorder.action("pan"));
    auto press = OsLongPressGestureRecognizer::create(f.recorder.action("press"));
    f.view->addGestureRecognizer(pan);
    f.view->addGestureRecognizer(press);
    OsPoint translation, velocity;
    pan->addTarget([&](OsGestureRecognizer& g) {
        auto& p = static_cast<OsPanGestureRecognizer&>(g);
        translation = p.translationInView(f.view.get());
        if (p.state() == OsGestureRecognizerState::Ended)
            velocity = p.velocityInView(f.view.get());
    });
    OsEventDriver driver(f.window);
    // 200 points to the right in 0.25 s: 800 points per second.
    driver.drag({ 50, 200 }, { 250, 200 }, 0.25, 10);
    ASSERT_GE(f.recorder.log.size(), 3u);
    EXPECT_EQ(f.recorder.log.front(), "pan:began");
    EXPECT_EQ(f.recorder.log.back(), "pan:ended");
    EXPECT_EQ(std::count(f.recorder.log.begin(), f.recorder.log.end(), "press:began"), 0);
    EXPECT_EQ(translation, (OsPoint { 200, 0 }));
    EXPECT_NEAR(velocity.x, 800, 1);
    EXPECT_NEAR(velocity.y, 0, 1e-9);
    f.clock.advance(1);
    settleGestures();
    EXPECT_EQ(std::count(f.recorder.log.begin(), f.recorder.log.end(), "press:began"), 0) << "the pan made the long press fail";
}

TEST(OsGesture, DelegateDecidesBeginningSimultaneityAndTouchTypes)
{
    GestureFixture f;
    auto delegate = std::make_shared<Delegate>();
    auto pan = OsPanGestureRecognizer::create(f.recorder.action("pan"));
    auto pinch = OsPinchGestureRecognizer::create(f.recorder.action("pinch"));
    pan->setDelegate(delegate);
    f.view->addGestureRecognizer(pan);
    f.view->addGestureRecognizer(pinch);
    double scale = 1;
    pinch->addTarget([&](OsGestureRecognizer&) { scale = pinch->scale(); });
    OsEventDriver driver(f.window);

    // Refused to begin: the pan fails and the view keeps its touches.
    delegate->shouldBegin = false;
    driver.drag({ 50, 50 }, { 150, 50 });
    EXPECT_TRUE(f.recorder.log.empty());
    EXPECT_EQ(f.view->log, (std::vector<std::string> { "view:began", "view:ended" }));

    // Two fingers spreading: without leave only one of pan and pinch runs.
    auto spread = [&] {
        f.recorder.log.clear();
        auto a = driver.touchDown({ 190, 200 });
        auto b = driver.touchDown({ 210, 200 });
        for (int i = 1; i <= 5; ++i)
            driver.touchesMove({ a, b }, { { 190.0 - 10 * i + 4 * i, 200 }, { 210.0 + 10 * i + 4 * i, 200 } });
        driver.touchUp(a);
        driver.touchUp(b);
    };
    delegate->shouldBegin = true;
    spread();
    bool panned = std::count(f.recorder.log.begin(), f.recorder.log.end(), "pan:began") == 1;
    bool pinched = std::count(f.recorder.log.begin(), f.recorder.log.end(), "pinch:began") == 1;
    EXPECT_NE(panned, pinched) << testing::PrintToString(f.recorder.log);
    delegate->simultaneous = true;
    spread();
    EXPECT_EQ(std::count(f.recorder.log.begin(), f.recorder.log.end(), "pan:began"), 1) << testing::PrintToString(f.recorder.log);
    EXPECT_EQ(std::count(f.recorder.log.begin(), f.recorder.log.end(), "pinch:began"), 1);
    EXPECT_GT(scale, 1.5);

    // The delegate turns away stylus touches.
    f.recorder.log.clear();
    OsEventDriver pen(f.window, OsTouchType::Stylus);
    pen.drag({ 50, 50 }, { 150, 50 });
    EXPECT_TRUE(f.recorder.log.empty());
}

TEST(OsGesture, SwipeNeedsItsDirectionAndAGestureEndsOnceWhenItsViewLeaves)
{
    GestureFixture f;
    auto swipe = OsSwipeGestureRecognizer::create(f.recorder.action("swipe"));
    swipe->setDirection(OsSwipeGestureRecognizerDirectionLeft);
    f.view->addGestureRecognizer(swipe);
    OsEventDriver driver(f.window);
    driver.drag({ 300, 100 }, { 350, 100 }, 0.1, 5); // rightwards
    driver.drag({ 300, 100 }, { 200, 110 }, 0.1, 5);
    EXPECT_EQ(f.recorder.log, std::vector<std::string> { "swipe:ended" });

    auto press = OsLongPressGestureRecognizer::create(f.recorder.action("press"));
    f.view->addGestureRecognizer(press);
    f.recorder.log.clear();
    auto touch = driver.touchDown({ 100, 100 });
    f.clock.advance(0.6);
    settleGestures();
    EXPECT_EQ(f.recorder.log, std::vector<std::string> { "press:began" });
    f.view->removeFromSuperview();
    driver.touchUp(touch);
    EXPECT_EQ(f.recorder.log, (std::vector<std::string> { "press:began", "press:cancelled" }));
}
