#pragma once

#include "ElementPaginationEntityReference.h"

class AnchorPaginationEntity;

// A page's reference to a anchor entity.
class AnchorPaginationEntityReference : public ElementPaginationEntityReference {
public:
    static std::shared_ptr<AnchorPaginationEntityReference> create(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
        std::shared_ptr<AnchorPaginationEntity> entity);

protected:
    using ElementPaginationEntityReference::ElementPaginationEntityReference;
};
