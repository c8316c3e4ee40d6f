#pragma once

#include "Location.h"
#include "OsPublisher.h"
#include "SpreadPaginationEntity.h"

#include <optional>

// The current reading location of an open book.
class LocationProviding {
public:
    virtual ~LocationProviding() = default;
    virtual Location currentLocation() const = 0;
    // Every new current location.
    virtual OsPublisher<Location> currentLocationPublisher() const = 0;
    // The current spread, for logs.
    virtual std::optional<SpreadPaginationEntity> currentSpread() const { return std::nullopt; }
};
