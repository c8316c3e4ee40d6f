#pragma once

#include "ElementPaginationEntityReference.h"

class MediaElementPaginationEntity;

// A page's reference to a media entity.
class MediaElementPaginationEntityReference : public ElementPaginationEntityReference {
public:
    static std::shared_ptr<MediaElementPaginationEntityReference> create(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
        std::shared_ptr<MediaElementPaginationEntity> entity);

protected:
    using ElementPaginationEntityReference::ElementPaginationEntityReference;
};
