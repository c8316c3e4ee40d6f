#pragma once

#include "Location.h"
#include "OsPublisher.h"
#include "SpreadPaginationEntity.h"

#include <cstdint>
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
    // The page offsets of the pages shown now: those of the current spread's
    // pages in column order, or the current location's page alone when
    // there is no spread.
    virtual std::vector<int64_t> visiblePageOffsets() const
    {
        std::vector<int64_t> offsets;
        if (auto spread = currentSpread()) {
            for (auto const& column : spread->columns)
                if (auto location = column.location())
                    offsets.push_back(location->pageOffset);
            return offsets;
        }
        return { currentLocation().pageLocation().pageOffset };
    }
};
