#include "MediaElementPaginationEntityReference.h"

#include "MediaElementPaginationEntity.h"

std::shared_ptr<MediaElementPaginationEntityReference> MediaElementPaginationEntityReference::create(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
    std::shared_ptr<MediaElementPaginationEntity> entity)
{
    return std::shared_ptr<MediaElementPaginationEntityReference>(new MediaElementPaginationEntityReference(std::move(rects), pageOffset, std::move(entity)));
}
