#pragma once

#include "Location.h"
#include "OsPublisher.h"

// The current reading location of an open book.
class LocationProviding {
public:
    virtual ~LocationProviding() = default;
    virtual Location currentLocation() const = 0;
    // Every new current location.
    virtual OsPublisher<Location> currentLocationPublisher() const = 0;
};
