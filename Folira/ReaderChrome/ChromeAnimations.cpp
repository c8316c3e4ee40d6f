#include "ChromeAnimations.h"

#include <cmath>
#include <numbers>

OsDeclAnimation interpolatingSpring(double mass, double stiffness, double damping, double)
{
    double angular = std::sqrt(stiffness / mass);
    double response = 2 * std::numbers::pi / angular;
    double fraction = damping / (2 * std::sqrt(stiffness * mass));
    return OsDeclAnimation::spring(response, fraction);
}

OsDeclAnimation timingCurve(double c1x, double c1y, double c2x, double c2y, double duration)
{
    bool easesIn = c1x > c1y + 1e-9;
    bool easesOut = c2y > c2x + 1e-9;
    if (easesIn && easesOut)
        return OsDeclAnimation::easeInOut(duration);
    if (easesIn)
        return OsDeclAnimation::easeIn(duration);
    if (easesOut)
        return OsDeclAnimation::easeOut(duration);
    return OsDeclAnimation::linear(duration);
}
