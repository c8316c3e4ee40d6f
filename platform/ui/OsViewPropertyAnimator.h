#pragma once

#include "OsObject.h"
#include "OsViewAnimation.h"

#include <functional>
#include <memory>
#include <vector>

enum class OsViewAnimatingState : int64_t { Inactive = 0, Active = 1, Stopped = 2 };

// An animation that can be started, paused, scrubbed, reversed, stopped and
// finished at a position. Completions run once, with the position the
// animation ended at.
class OsViewPropertyAnimator : public OsObject {
public:
    static std::shared_ptr<OsViewPropertyAnimator> create(double duration, OsTimingParameters timing, std::function<void()> animations = {});
    static std::shared_ptr<OsViewPropertyAnimator> create(double duration, OsViewAnimationCurve curve, std::function<void()> animations = {});
    static std::shared_ptr<OsViewPropertyAnimator> create(double duration, double dampingRatio, std::function<void()> animations = {});
    // Made and started at once.
    static std::shared_ptr<OsViewPropertyAnimator> runningPropertyAnimatorWithDuration(double duration, double delay, uint64_t options,
        std::function<void()> animations, std::function<void(OsViewAnimatingPosition)> completion);
    ~OsViewPropertyAnimator() override;

    void addAnimations(std::function<void()>);
    void addCompletion(std::function<void(OsViewAnimatingPosition)>);

    OsViewAnimatingState state() const { return m_state; }
    bool isRunning() const;
    bool isReversed() const;
    void setReversed(bool);
    // Share of the way through (0…1). Settable while paused: scrubbing.
    double fractionComplete() const;
    void setFractionComplete(double);
    double duration() const { return m_duration; }
    bool pausesOnCompletion() const { return m_pausesOnCompletion; }
    void setPausesOnCompletion(bool);
    bool isInterruptible() const { return m_interruptible; }
    void setInterruptible(bool value) { m_interruptible = value; }
    bool scrubsLinearly() const { return m_scrubsLinearly; }
    void setScrubsLinearly(bool value) { m_scrubsLinearly = value; }

    void startAnimation();
    void startAnimationAfterDelay(double delay);
    void pauseAnimation();
    // Stops where it stands: the model takes the values on screen. Without
    // finishing, the animator goes back to inactive and no completion runs;
    // otherwise it waits stopped for finishAnimationAtPosition.
    void stopAnimation(bool withoutFinishing);
    void finishAnimationAtPosition(OsViewAnimatingPosition);
    // Goes on from where it stands with new timing, over a share of the
    // original duration.
    void continueAnimationWithTimingParameters(std::optional<OsTimingParameters> timing, double durationFactor);

private:
    OsViewPropertyAnimator() = default;
    void activate();
    void ended(OsViewAnimatingPosition);

    double m_duration { 0 };
    OsTimingParameters m_timing { OsCubicTimingParameters {} };
    std::vector<std::function<void()>> m_animations;
    std::vector<std::function<void(OsViewAnimatingPosition)>> m_completions;
    std::shared_ptr<OsViewAnimator::Group> m_group;
    OsViewAnimatingState m_state { OsViewAnimatingState::Inactive };
    bool m_pausesOnCompletion { false };
    bool m_interruptible { true };
    bool m_scrubsLinearly { true };
    bool m_reversed { false };
    double m_fraction { 0 };
};

// Calls its target once per frame of the screen, on the main run loop, with
// the time of this frame and of the next.
class OsDisplayLink : public OsObject {
public:
    static std::shared_ptr<OsDisplayLink> create(std::function<void(OsDisplayLink&)> target);
    ~OsDisplayLink() override;
    void addToRunLoop();
    void invalidate();
    bool isPaused() const { return m_paused; }
    void setPaused(bool);
    int64_t preferredFramesPerSecond() const { return m_fps; }
    void setPreferredFramesPerSecond(int64_t);
    double timestamp() const { return m_timestamp; }
    double targetTimestamp() const { return m_timestamp + duration(); }
    double duration() const { return 1.0 / double(m_fps > 0 ? m_fps : 60); }

private:
    OsDisplayLink() = default;
    void schedule();
    std::function<void(OsDisplayLink&)> m_target;
    std::shared_ptr<class OsTimer> m_timer;
    bool m_paused { false };
    bool m_added { false };
    int64_t m_fps { 60 };
    double m_timestamp { 0 };
};
