#pragma once

#include "OsDeclCore.h"

#include <optional>

// A frame-rate limit handed down a subtree (frames per second); absent
// unless an ancestor sets it.
inline OsDeclEnvironmentKey<std::optional<double>> const FrameRateLimit { "FrameRateLimit", std::nullopt };
