#pragma once

#include "ElementPaginationEntityReference.h"

class BookmarkPaginationEntity;

// A page's reference to a bookmark entity.
class BookmarkPaginationEntityReference : public ElementPaginationEntityReference {
public:
    static std::shared_ptr<BookmarkPaginationEntityReference> create(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
        std::shared_ptr<BookmarkPaginationEntity> entity);

    std::shared_ptr<BookmarkPaginationEntity> bookmarkEntity() const;

protected:
    using ElementPaginationEntityReference::ElementPaginationEntityReference;
};
