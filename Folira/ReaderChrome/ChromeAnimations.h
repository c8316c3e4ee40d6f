#pragma once

#include "OsDeclCore.h"

// A spring given by mass, stiffness and damping, as the toolkit's response
// and damping fraction (its period and its share of critical damping).
OsDeclAnimation interpolatingSpring(double mass, double stiffness, double damping, double initialVelocity = 0);
// A timing curve by its two control points. The toolkit's curves are the
// standard ones, so the control points choose the nearest of them.
OsDeclAnimation timingCurve(double c1x, double c1y, double c2x, double c2y, double duration);
