#pragma once

#include <memory>
#include <variant>

enum class OsViewAnimationCurve : int64_t { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

// A cubic Bézier timing curve from (0,0) to (1,1) through two control points.
struct OsCubicTimingParameters {
    double x1 { 0.42 }, y1 { 0 }, x2 { 0.58 }, y2 { 1 };
    bool operator==(OsCubicTimingParameters const&) const = default;

    static OsCubicTimingParameters forCurve(OsViewAnimationCurve);
    // Progress (0…1) at a fraction of the duration (0…1).
    double progressAt(double fraction) const;
};

// A damped spring moving a value from its start to its end. Parameters
// either physical (mass, stiffness, damping) or perceptual (damping ratio
// and response, the period of the undamped spring). The initial velocity is
// in units of the whole distance per second, towards the end.
struct OsSpringTimingParameters {
    double mass { 1 };
    double stiffness { 100 };
    double damping { 10 };
    double initialVelocity { 0 };
    bool operator==(OsSpringTimingParameters const&) const = default;

    static OsSpringTimingParameters withMass(double mass, double stiffness, double damping, double initialVelocity = 0);
    static OsSpringTimingParameters withDampingRatio(double dampingRatio, double response = 0.5, double initialVelocity = 0);

    double dampingRatio() const;
    // The time the spring takes to come to rest: from then on the value stays
    // within a thousandth of the distance from the end, and its speed within
    // a thousandth of the distance per radian of the spring's own period.
    double settlingDuration() const;
    // Progress (0 at the start, 1 at the end; may overshoot) and its rate
    // after the given seconds.
    double progressAt(double seconds) const;
    double velocityAt(double seconds) const;
};

// How an animation moves through its duration.
using OsTimingParameters = std::variant<OsCubicTimingParameters, OsSpringTimingParameters>;

// Progress at an elapsed time of an animation of the duration. Springs run
// on their own time scale, compressed or stretched so that they settle at
// the duration.
double OsTimingProgress(OsTimingParameters const&, double elapsed, double duration);

// The platform's spring animation of the animation layer: the parameters and
// their settling duration, for callers that schedule by it.
class OsSpringAnimation {
public:
    OsSpringAnimation(double mass, double stiffness, double damping, double initialVelocity = 0)
        : m_parameters(OsSpringTimingParameters::withMass(mass, stiffness, damping, initialVelocity))
    {
    }
    double mass() const { return m_parameters.mass; }
    double stiffness() const { return m_parameters.stiffness; }
    double damping() const { return m_parameters.damping; }
    double initialVelocity() const { return m_parameters.initialVelocity; }
    double settlingDuration() const { return m_parameters.settlingDuration(); }
    OsSpringTimingParameters const& parameters() const { return m_parameters; }

private:
    OsSpringTimingParameters m_parameters;
};
