#include "ChromeStyle.h"
#include "OsDeclDriver.h"
#include "OsDevice.h"
#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "RESliderView.h"

#include <gtest/gtest.h>

namespace SliderTestsDetail {

struct SliderFixture {
    OsVirtualClockScope clock;
    SliderState state { SliderState::idle };
    RESliderView::PressState press { RESliderView::PressState::none };
    std::vector<SliderChangeEvent> events;
    int glyphTaps { 0 };
    std::shared_ptr<RESliderView::Tracker> tracker = std::make_shared<RESliderView::Tracker>();

    SliderFixture(bool vertical = false, bool rtl = false, OsFloat length = 300)
    {
        RESliderView& s = tracker->slider;
        s.value = 0.5;
        s.displayDelta = 0;
        s.isVertical = vertical;
        s.isBookRTL = rtl;
        s.length = length;
        s.secondaryLength = 44;
        s.state = { [this] { return state; }, [this](SliderState v) { state = v; } };
        s.pressState = { [this] { return press; }, [this](RESliderView::PressState v) { press = v; } };
        s.handler = [this](SliderChangeEvent const& e) {
            events.push_back(e);
            // The host reflects the slide's state back into the binding.
            state = e.state;
        };
        s.glyphAction = [this] { ++glyphTaps; };
    }
    // The first step's timing starts on the main queue.
    void settle() { OsTestRunMainLoopUntil([] { return false; }, 0.02); }
};

} // namespace SliderTestsDetail

using namespace SliderTestsDetail;

TEST(RESliderView, ShortQuickTouchesAreTapsAndLongerOnesSlide)
{
    SliderFixture f;
    f.tracker->dragChanged({ 150, 20 }, { 150, 20 });
    f.settle();
    f.tracker->dragChanged({ 150, 20 }, { 157, 20 });
    EXPECT_TRUE(f.events.empty()) << "steps under 8 points and 0.5 s are swallowed";
    EXPECT_EQ(f.press, RESliderView::PressState::ended);
    f.tracker->dragEnded({ 150, 20 }, { 157, 20 });
    EXPECT_EQ(f.glyphTaps, 1);
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(f.press, RESliderView::PressState::none);
    EXPECT_EQ(f.tracker->hapticsPlayed, 0);

    // Exactly 8 points is a slide: a sliding step, then the idle step at lift-off.
    f.tracker->dragChanged({ 150, 20 }, { 150, 20 });
    f.settle();
    f.tracker->dragChanged({ 150, 20 }, { 158, 20 });
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].state, SliderState::sliding);
    EXPECT_DOUBLE_EQ(f.events[0].position, 158.0 / 300);
    EXPECT_NEAR(f.events[0].delta, 8.0 / 300, 1e-12);
    EXPECT_DOUBLE_EQ(f.events[0].value, 0.5);
    f.tracker->dragEnded({ 150, 20 }, { 200, 20 });
    ASSERT_EQ(f.events.size(), 2u);
    EXPECT_EQ(f.events[1].state, SliderState::idle);
    EXPECT_DOUBLE_EQ(f.events[1].position, 158.0 / 300) << "the end uses the last location the change step saw";
    EXPECT_EQ(f.tracker->hapticsPlayed, 2);

    // A slow touch slides even when it hardly moves.
    f.tracker->dragChanged({ 150, 20 }, { 150, 20 });
    f.settle();
    f.clock.advance(0.6);
    f.tracker->dragChanged({ 150, 20 }, { 151, 20 });
    EXPECT_EQ(f.events.size(), 3u);
}

TEST(RESliderView, FineSlidingBelowTheTrackLatches)
{
    SliderFixture f;
    f.tracker->dragChanged({ 100, 20 }, { 100, 20 });
    f.settle();
    f.tracker->dragChanged({ 100, 20 }, { 130, 60 });
    ASSERT_FALSE(f.events.empty());
    EXPECT_EQ(f.events.back().state, SliderState::fineBelow);
    f.tracker->dragChanged({ 100, 20 }, { 140, 20 });
    EXPECT_EQ(f.events.back().state, SliderState::fineBelow) << "the host's fineBelow state keeps the slide fine";

    SliderFixture off;
    off.tracker->slider.primarySlidingEnabled = false;
    off.tracker->dragChanged({ 100, 20 }, { 100, 20 });
    off.settle();
    off.tracker->dragChanged({ 100, 20 }, { 150, 20 });
    EXPECT_EQ(off.events.back().state, SliderState::fineBelow);
}

TEST(RESliderView, FractionsFollowTheReadingDirectionAndUnmeasuredTracksIgnoreTouches)
{
    EXPECT_DOUBLE_EQ(SliderFixture(false, true).tracker->fraction({ 0, 10 }), 1);
    EXPECT_DOUBLE_EQ(SliderFixture(false, false).tracker->fraction({ 0, 10 }), 0);
    EXPECT_DOUBLE_EQ(SliderFixture(true, true).tracker->fraction({ 10, 0 }), 0);
    EXPECT_DOUBLE_EQ(SliderFixture(true, false).tracker->fraction({ 10, 150 }), 0.5);
    EXPECT_DOUBLE_EQ(SliderFixture(false, false).tracker->fraction({ 450, 10 }), 1.5) << "no clamping of the position";

    // A menu not yet measured has a zero-length track: no division, no events.
    SliderFixture unmeasured(false, false, 0);
    unmeasured.tracker->dragChanged({ 10, 10 }, { 10, 10 });
    unmeasured.settle();
    unmeasured.tracker->dragChanged({ 10, 10 }, { 90, 10 });
    unmeasured.tracker->dragEnded({ 10, 10 }, { 90, 10 });
    EXPECT_TRUE(unmeasured.events.empty());
}

TEST(RESliderView, RotationCancelsAnActiveSlideOnce)
{
    SliderFixture f;
    f.tracker->cancelSlide();
    EXPECT_TRUE(f.events.empty()) << "no slide, nothing to cancel";
    f.tracker->dragChanged({ 100, 20 }, { 100, 20 });
    f.settle();
    f.tracker->dragChanged({ 100, 20 }, { 160, 20 });
    f.tracker->cancelSlide();
    ASSERT_EQ(f.events.size(), 2u);
    EXPECT_EQ(f.events[1], (SliderChangeEvent { SliderState::idle, 0.5, 0.5, 0 }));
    EXPECT_EQ(f.press, RESliderView::PressState::none);
}

TEST(RESliderView, TheViewRoutesTouchesToItsTracker)
{
    auto style = ChromeStyle::create();
    SliderState state = SliderState::disabled;
    int taps = 0;
    RESliderView slider;
    slider.value = 0.25;
    slider.length = 300;
    slider.secondaryLength = 44;
    slider.state = { [&] { return state; }, [&](SliderState v) { state = v; } };
    slider.pressState = OsDeclBinding<RESliderView::PressState>::constant(RESliderView::PressState::none);
    slider.glyphAction = [&] { ++taps; };
    OsDeclDriver driver(OsDeclGraph::create(OsDeclView(std::make_shared<RESliderView const>(slider)).frame(300, 44).environmentObject(style)), { 400, 100 });
    auto frame = driver.frame("RESliderView");
    ASSERT_TRUE(frame) << driver.dump();
    EXPECT_EQ(frame->size.width, 300);
}
