#pragma once

#include "Location.h"
#include "OsValue.h"

// A value together with the time it was taken.
struct DatedLocation {
    Location location;
    OsDate date;

    DatedLocation(Location location, OsDate date)
        : location(std::move(location))
        , date(date)
    {
    }
};
