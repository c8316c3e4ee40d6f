#include "AnchorPaginationEntityReference.h"

#include "AnchorPaginationEntity.h"

std::shared_ptr<AnchorPaginationEntityReference> AnchorPaginationEntityReference::create(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
    std::shared_ptr<AnchorPaginationEntity> entity)
{
    return std::shared_ptr<AnchorPaginationEntityReference>(new AnchorPaginationEntityReference(std::move(rects), pageOffset, std::move(entity)));
}
