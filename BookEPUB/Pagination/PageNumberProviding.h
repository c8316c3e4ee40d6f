#pragma once

#include "Location.h"
#include "OsCurrentValueSubject.h"

#include <cstdint>
#include <memory>
#include <string>

// Display page numbers and names of the open book.
class PageNumberProviding {
public:
    virtual ~PageNumberProviding() = default;
    virtual bool useMultipleLabelsInTwoColumnLayout() const = 0;
    // Whether physical page numbers are shown.
    virtual std::shared_ptr<OsCurrentValueSubject<bool>> usePhysicalPages() const = 0;
    virtual int64_t pageNumber(PageLocation const&) const = 0;
    virtual int64_t pageNumber(Location const&) const = 0;
    virtual std::string pageName(int64_t pageNumber) const = 0;
    virtual std::string lastPageNumber() const = 0;
};
