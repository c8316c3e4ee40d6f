#pragma once

#include "ElementPaginationEntityReference.h"

class ExpandableContentPaginationEntity;

// A page's reference to a expandable entity.
class ExpandableContentPaginationEntityReference : public ElementPaginationEntityReference {
public:
    static std::shared_ptr<ExpandableContentPaginationEntityReference> create(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
        std::shared_ptr<ExpandableContentPaginationEntity> entity);

protected:
    using ElementPaginationEntityReference::ElementPaginationEntityReference;
};
