#include "ExpandableContentPaginationEntityReference.h"

#include "ExpandableContentPaginationEntity.h"

std::shared_ptr<ExpandableContentPaginationEntityReference> ExpandableContentPaginationEntityReference::create(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
    std::shared_ptr<ExpandableContentPaginationEntity> entity)
{
    return std::shared_ptr<ExpandableContentPaginationEntityReference>(new ExpandableContentPaginationEntityReference(std::move(rects), pageOffset, std::move(entity)));
}
