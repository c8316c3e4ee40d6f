#pragma once

#include "OsViewControllerTransitioning.h"

#include <functional>
#include <memory>

// An interactive transition driven by a fraction the caller reports (a
// finger's progress down the screen, say) and ended by finishing or
// cancelling it. The transition's animator still ends the transition
// through its context; whoever drives the transition learns the outcome
// here, once.
class OsPercentDrivenInteractiveTransition {
public:
    virtual ~OsPercentDrivenInteractiveTransition() = default;

    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds > 0 ? seconds : 0; }
    double percentComplete() const { return m_percentComplete; }
    double completionSpeed() const { return m_completionSpeed; }
    void setCompletionSpeed(double speed) { m_completionSpeed = speed > 0 ? speed : 1; }

    // Begins driving the context; a transition already driven is left alone.
    virtual void startInteractiveTransition(std::shared_ptr<OsViewControllerContextTransitioning> const&);
    bool isInteracting() const { return m_context != nullptr; }
    // Fractions outside 0…1 (and non-finite ones) are clamped.
    void updateInteractiveTransition(double percentComplete);
    void finishInteractiveTransition();
    void cancelInteractiveTransition();
    bool wasCancelled() const { return m_cancelled; }
    // Runs once when the driven transition is finished (true) or cancelled.
    void setInteractionEndHandler(std::function<void(bool finished)> handler) { m_endHandler = std::move(handler); }

private:
    void end(bool finished);

    double m_duration { 0 };
    double m_percentComplete { 0 };
    double m_completionSpeed { 1 };
    bool m_cancelled { false };
    std::shared_ptr<OsViewControllerContextTransitioning> m_context;
    std::function<void(bool)> m_endHandler;
};
