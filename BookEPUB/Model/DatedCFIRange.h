#pragma once

#include "CFIRange.h"
#include "OsValue.h"

// A value together with the time it was taken.
struct DatedCFIRange {
    CFIRange cfiRange;
    OsDate date;

    DatedCFIRange(CFIRange cfiRange, OsDate date)
        : cfiRange(std::move(cfiRange))
        , date(date)
    {
    }
};
