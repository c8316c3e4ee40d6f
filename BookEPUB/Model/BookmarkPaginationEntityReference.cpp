#include "BookmarkPaginationEntityReference.h"

#include "BookmarkPaginationEntity.h"

std::shared_ptr<BookmarkPaginationEntityReference> BookmarkPaginationEntityReference::create(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
    std::shared_ptr<BookmarkPaginationEntity> entity)
{
    return std::shared_ptr<BookmarkPaginationEntityReference>(new BookmarkPaginationEntityReference(std::move(rects), pageOffset, std::move(entity)));
}

std::shared_ptr<BookmarkPaginationEntity> BookmarkPaginationEntityReference::bookmarkEntity() const
{
    // The factory only accepts a bookmark entity.
    return std::static_pointer_cast<BookmarkPaginationEntity>(entity());
}
