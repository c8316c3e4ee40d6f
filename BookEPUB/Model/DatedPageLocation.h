#pragma once

#include "PageLocation.h"
#include "OsValue.h"

// A value together with the time it was taken.
struct DatedPageLocation {
    PageLocation location;
    OsDate date;

    DatedPageLocation(PageLocation location, OsDate date)
        : location(std::move(location))
        , date(date)
    {
    }
};
