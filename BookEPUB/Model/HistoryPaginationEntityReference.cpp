#include "HistoryPaginationEntityReference.h"

#include "HistoryPaginationEntity.h"

std::shared_ptr<HistoryPaginationEntityReference> HistoryPaginationEntityReference::create(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
    std::shared_ptr<HistoryPaginationEntity> entity)
{
    return std::shared_ptr<HistoryPaginationEntityReference>(new HistoryPaginationEntityReference(std::move(rects), pageOffset, std::move(entity)));
}
