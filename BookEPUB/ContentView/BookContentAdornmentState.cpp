#include "BookContentAdornmentState.h"

#include "BookPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "PagePaginationEntity.h"

std::vector<std::shared_ptr<PagePaginationEntity>> BookContentAdornmentState::adornedPages(BookPaginationEntity const& book) const
{
    std::vector<std::shared_ptr<PagePaginationEntity>> pages;
    for (auto const& location : pageLocations) {
        auto document = book.documentFor(location.documentOrdinal);
        if (!document)
            continue;
        if (auto page = document->pageForPageOffset(location.pageOffset))
            pages.push_back(page);
    }
    return pages;
}

bool BookContentAdornmentState::operator==(BookContentAdornmentState const& other) const
{
    return currentLocation == other.currentLocation && pageLocations == other.pageLocations
        && selectionHighlights == other.selectionHighlights && peripheralLength == other.peripheralLength
        && contentView.lock() == other.contentView.lock() && peripheralView.lock() == other.peripheralView.lock();
}
