#include "OsTimingParameters.h"

#include <algorithm>
#include <cmath>

OsCubicTimingParameters OsCubicTimingParameters::forCurve(OsViewAnimationCurve curve)
{
    switch (curve) {
    case OsViewAnimationCurve::EaseIn:
        return { 0.42, 0, 1, 1 };
    case OsViewAnimationCurve::EaseOut:
        return { 0, 0, 0.58, 1 };
    case OsViewAnimationCurve::Linear:
        return { 0, 0, 1, 1 };
    case OsViewAnimationCurve::EaseInOut:
        break;
    }
    return { 0.42, 0, 0.58, 1 };
}

double OsCubicTimingParameters::progressAt(double fraction) const
{
    double x = std::clamp(fraction, 0.0, 1.0);
    if (x1 == y1 && x2 == y2)
        return x;
    auto bezier = [](double a, double b, double t) {
        double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    auto slope = [](double a, double b, double t) {
        double u = 1 - t;
        return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
    };
    // Solve bezierX(t) = x: Newton first, bisection when the slope is flat.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(x1, x2, t) - x;
        double d = slope(x1, x2, t);
        if (std::abs(error) < 1e-7)
            return bezier(y1, y2, t);
        if (std::abs(d) < 1e-6)
            break;
        t -= error / d;
    }
    double lo = 0, hi = 1;
    t = x;
    for (int i = 0; i < 50; ++i) {
        double value = bezier(x1, x2, t);
        if (std::abs(value - x) < 1e-7)
            break;
        (value < x ? lo : hi) = t;
        t = (lo + hi) / 2;
    }
    return bezier(y1, y2, t);
}

OsSpringTimingParameters OsSpringTimingParameters::withMass(double mass, double stiffness, double damping, double initialVelocity)
{
    OsSpringTimingParameters p;
    p.mass = mass > 0 ? mass : 1;
    p.stiffness = stiffness > 0 ? stiffness : 100;
    p.damping = std::max(0.0, damping);
    p.initialVelocity = initialVelocity;
    return p;
}

OsSpringTimingParameters OsSpringTimingParameters::withDampingRatio(double dampingRatio, double response, double initialVelocity)
{
    double omega = 2 * M_PI / std::max(response, 0.01);
    OsSpringTimingParameters p;
    p.mass = 1;
    p.stiffness = omega * omega;
    p.damping = 2 * std::clamp(dampingRatio, 0.0, 10.0) * omega;
    p.initialVelocity = initialVelocity;
    return p;
}

double OsSpringTimingParameters::dampingRatio() const
{
    return damping / (2 * std::sqrt(stiffness * mass));
}

namespace OsTimingDetail {
// Remaining displacement (1 at the start, 0 at rest) and its rate.
static void springState(OsSpringTimingParameters const& p, double t, double& x, double& v)
{
    double w0 = std::sqrt(p.stiffness / p.mass);
    double zeta = p.dampingRatio();
    double x0 = 1;
    double v0 = -p.initialVelocity;
    if (zeta < 1) {
        double wd = w0 * std::sqrt(1 - zeta * zeta);
        double a = x0;
        double b = (v0 + zeta * w0 * x0) / wd;
        double e = std::exp(-zeta * w0 * t);
        x = e * (a * std::cos(wd * t) + b * std::sin(wd * t));
        v = e * ((-zeta * w0) * (a * std::cos(wd * t) + b * std::sin(wd * t)) + (-a * wd * std::sin(wd * t) + b * wd * std::cos(wd * t)));
    } else if (zeta == 1) {
        double e = std::exp(-w0 * t);
        double b = v0 + w0 * x0;
        x = e * (x0 + b * t);
        v = e * (b - w0 * (x0 + b * t));
    } else {
        double root = std::sqrt(zeta * zeta - 1);
        double r1 = -w0 * (zeta - root);
        double r2 = -w0 * (zeta + root);
        double c1 = (v0 - r2 * x0) / (r1 - r2);
        double c2 = x0 - c1;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
        v = c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
    }
}
} // namespace OsTimingDetail

double OsSpringTimingParameters::settlingDuration() const
{
    // Animations ask again and again for the same few springs.
    thread_local OsSpringTimingParameters lastParameters { -1, -1, -1, -1 };
    thread_local double lastAnswer = 0;
    if (lastParameters == *this)
        return lastAnswer;
    // Walk the motion in millisecond steps and keep the last moment it was
    // still visibly away from rest; an undamped spring never rests, so the
    // walk stops at a minute.
    constexpr double epsilon = 0.001;
    constexpr double step = 0.001;
    constexpr double limit = 60;
    double w0 = std::sqrt(stiffness / mass);
    double lastMoving = 0;
    int quietSteps = 0;
    for (double t = 0; t <= limit; t += step) {
        double x, v;
        OsTimingDetail::springState(*this, t, x, v);
        if (std::abs(x) > epsilon || std::abs(v) / w0 > epsilon) {
            lastMoving = t;
            quietSteps = 0;
        } else if (++quietSteps > int(2 * M_PI / w0 / step) + 1) {
            // Quiet for a whole natural period: it has settled.
            break;
        }
    }
    lastParameters = *this;
    lastAnswer = std::round((lastMoving + step) * 1000) / 1000;
    return lastAnswer;
}

double OsSpringTimingParameters::progressAt(double seconds) const
{
    if (seconds <= 0)
        return 0;
    double x, v;
    OsTimingDetail::springState(*this, seconds, x, v);
    return 1 - x;
}

double OsSpringTimingParameters::velocityAt(double seconds) const
{
    double x, v;
    OsTimingDetail::springState(*this, std::max(0.0, seconds), x, v);
    return -v;
}

double OsTimingProgress(OsTimingParameters const& timing, double elapsed, double duration)
{
    if (elapsed <= 0)
        return 0;
    if (auto const* cubic = std::get_if<OsCubicTimingParameters>(&timing))
        return duration <= 0 || elapsed >= duration ? 1 : cubic->progressAt(elapsed / duration);
    auto const& spring = std::get<OsSpringTimingParameters>(timing);
    if (duration <= 0 || elapsed >= duration)
        return 1;
    double settling = spring.settlingDuration();
    double springTime = settling > 0 ? elapsed * settling / duration : elapsed;
    return spring.progressAt(springTime);
}
