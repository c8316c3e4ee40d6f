#pragma once

#include "OsGestureRecognizer.h"

#include <cfloat>
#include <map>
#include <memory>
#include <string>

// A swipe for the older book containers' page and chapter turns: the
// movement needed shrinks and the drift allowed grows with the time the
// finger has been down, so slow deliberate swipes and quick flicks both count.
class RDSwipeGestureRecognizer : public OsGestureRecognizer {
public:
    enum Direction : uint64_t { Right = 1, Left = 2, Up = 4, Down = 8 };
    enum class Check { Undecided, Recognized, Failed };

    static std::shared_ptr<RDSwipeGestureRecognizer> create(Action action = {});

    double maximumDuration { 0.5 };
    double minimumPrimaryMovement { 50 };
    double maximumPrimaryMovement { double(FLT_MAX) };
    double minimumSecondaryMovement { 0 };
    double maximumSecondaryMovement { 200 };
    double rateOfMinimumMovementDecay { 0.06 };
    double rateOfMaximumMovementDecay { 0.02 };
    uint64_t numberOfTouchesRequired { 1 };
    uint64_t direction { Right };

    OsPoint locationInView(OsView const*) const override;
    OsPoint startPoint() const { return locationInView(view().get()); }
    std::string description() const;

    // The decision for one touch's movement after `elapsed` seconds.
    Check checkMovement(double dx, double dy, double elapsed) const;

    void touchesBegan(OsTouchSet const&, OsEvent const&) override;
    void touchesMoved(OsTouchSet const&, OsEvent const&) override;
    void touchesEnded(OsTouchSet const&, OsEvent const&) override;
    void touchesCancelled(OsTouchSet const&, OsEvent const&) override;
    void reset() override;

private:
    RDSwipeGestureRecognizer() = default;
    void forget(OsTouchSet const&);
    struct Tracked {
        std::shared_ptr<OsTouch> touch;
        OsPoint start;
        double startTime { 0 };
    };
    std::vector<Tracked> m_tracked;
    OsPoint m_startLocation;
    bool m_failed { false };
};
