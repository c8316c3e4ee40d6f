#pragma once

#include "OsPublisher.h"

// Whether the surroundings are dark enough for the reader to dim itself.
class LightLevelControlling {
public:
    virtual ~LightLevelControlling() = default;
    virtual bool isLowLight() const = 0;
    // The current state first, then every change.
    virtual OsPublisher<bool> isLowLightPublisher() const = 0;
};
