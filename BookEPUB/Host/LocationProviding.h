#pragma once

#include "CFIRange.h"
#include "Location.h"
#include "OsPublisher.h"
#include "SpreadPaginationEntity.h"

#include <optional>
#include <vector>

// The current reading location of an open book.
class LocationProviding {
public:
    virtual ~LocationProviding() = default;
    virtual Location currentLocation() const = 0;
    // Every new current location.
    virtual OsPublisher<Location> currentLocationPublisher() const = 0;
    // The current spread, for logs.
    virtual std::optional<SpreadPaginationEntity> currentSpread() const { return std::nullopt; }
    // True while a location is kept to resume at after a layout change.
    virtual bool hasConfigurationChangeResumeLocation() const { return false; }
    // The visible CFI range; an empty start stands for no range.
    virtual CFIRange currentVisibleCFIRange() const { return {}; }
    // The current range on subscription, then every change.
    virtual OsPublisher<CFIRange> currentVisibleCFIRangePublisher() const { return OsPublisher<CFIRange>().prepend(currentVisibleCFIRange()); }
    // The page offsets of the pages shown now, in column order.
    virtual std::vector<int64_t> visiblePageOffsets() const { return { currentLocation().pageOffset() }; }
};
