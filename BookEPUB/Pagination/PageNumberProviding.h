#pragma once

#include "Location.h"
#include "OsCurrentValueSubject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class BookContentLayoutProviding;
class DocumentEntityType;
class DocumentPaginationEntity;
class Paginating;

// Display page numbers and names of the open book: numbers per page or per
// spread, the print edition's page names, and the way back to page offsets.
class PageNumberProviding {
public:
    virtual ~PageNumberProviding() = default;
    virtual std::shared_ptr<Paginating> paginationProvider() const = 0;
    virtual std::shared_ptr<BookContentLayoutProviding> currentConfiguration() const = 0;
    virtual void setCurrentConfiguration(std::shared_ptr<BookContentLayoutProviding>) = 0;
    virtual bool useMultipleLabelsInTwoColumnLayout() const = 0;
    virtual std::shared_ptr<OsCurrentValueSubject<bool>> usePhysicalPages() const = 0;
    virtual int64_t pageNumber(Location const&) const = 0;
    virtual int64_t pageNumber(PageLocation const&) const = 0;
    virtual int64_t pageNumber(DocumentEntityType const&) const = 0;
    virtual int64_t pageNumber(DocumentPaginationEntity const&) const = 0;
    virtual int64_t maxPageNumber() const = 0;
    virtual std::string lastPageNumber() const = 0;
    virtual int64_t rawPageNumber(Location const&) const = 0;
    virtual std::string pageName(int64_t displayPageNumber) const = 0;
    virtual std::string pageNameForPageOffset(int64_t bookPageOffset) const = 0;
    virtual std::string pageName(Location const&) const = 0;
    virtual std::optional<int64_t> pageOffset(int64_t displayPageNumber) const = 0;
    virtual int64_t displayPageNumber(int64_t bookPageOffset) const = 0;
};
