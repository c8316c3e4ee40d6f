#pragma once

#include "LocationMovement.h"
#include "SpreadPaginationEntity.h"

// Programmatic curls of the curl page-turn style.
class PageCurlControlling {
public:
    virtual ~PageCurlControlling() = default;
    virtual void curl(LocationMovement const&, bool animated) = 0;
    virtual void curl(SpreadPaginationEntity const& destination, bool animated) = 0;
};
