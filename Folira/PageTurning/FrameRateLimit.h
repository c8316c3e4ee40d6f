#pragma once

#include "OsDeclCore.h"

#include <functional>
#include <optional>

// A frame-rate limit handed down a subtree (frames per second); absent
// unless an ancestor sets it.
inline OsDeclEnvironmentKey<std::optional<double>> const FrameRateLimit { "FrameRateLimit", std::nullopt };

// The environment value over the key: read, written, or changed in place.
inline std::optional<double> frameRateLimit(OsDeclEnvironment const& environment) { return environment.get(FrameRateLimit); }
inline void setFrameRateLimit(OsDeclEnvironment& environment, std::optional<double> limit) { environment.set(FrameRateLimit, limit); }
inline void updateFrameRateLimit(OsDeclEnvironment& environment, std::function<void(std::optional<double>&)> const& change)
{
    auto limit = frameRateLimit(environment);
    change(limit);
    setFrameRateLimit(environment, limit);
}
