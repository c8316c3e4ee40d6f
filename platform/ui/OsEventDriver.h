#pragma once

#include "OsEvent.h"

#include <memory>

class OsWindow;

// Builds input events and sends them to a window, for the GTK window, the
// command-line host and tests. Timestamps come from OsClock, moved on by the
// durations given, so velocities are the same under the real and the
// virtual clock; the driver never waits. Under the virtual clock it also
// advances the clock by those durations, so timers (long press) see them.
class OsEventDriver {
public:
    explicit OsEventDriver(std::shared_ptr<OsWindow> window, OsTouchType type = OsTouchType::Direct);

    // One touch at a time, or several (multi-finger gestures).
    std::shared_ptr<OsTouch> touchDown(OsPoint locationInWindow, int64_t tapCount = 1);
    void touchMove(std::shared_ptr<OsTouch> const&, OsPoint locationInWindow, double afterSeconds = 0.016);
    void touchUp(std::shared_ptr<OsTouch> const&, double afterSeconds = 0.016);
    void touchCancel(std::shared_ptr<OsTouch> const&);
    // Several touches moving together in one event (pinch, two-finger pan).
    void touchesMove(std::vector<std::shared_ptr<OsTouch>> const&, std::vector<OsPoint> const& locations, double afterSeconds = 0.016);

    // A tap of count quick touches at one point.
    void tap(OsPoint locationInWindow, int64_t count = 1);
    // A touch that moves from one point to another in steps over a duration
    // and lifts (or stays down when lift is false; the touch is returned).
    std::shared_ptr<OsTouch> drag(OsPoint from, OsPoint to, double duration = 0.25, int steps = 10, bool lift = true);
    // Holds a touch still for the duration, then lifts it.
    void longPress(OsPoint locationInWindow, double duration = 0.6);
    // A key pressed and released.
    void pressKey(OsKey const&);
    // The pointer moving over the window (hover), and a scroll-wheel step.
    void hover(OsPoint locationInWindow);
    void hoverExit();
    void scroll(OsPoint locationInWindow, OsPoint delta);

    std::shared_ptr<OsWindow> window() const { return m_window; }

private:
    OsTimePoint advance(double seconds);
    void send(std::vector<std::shared_ptr<OsTouch>> const&);

    std::shared_ptr<OsWindow> m_window;
    OsTouchType m_type;
    OsTimePoint m_now;
    std::shared_ptr<OsTouch> m_hoverPointer;
};
