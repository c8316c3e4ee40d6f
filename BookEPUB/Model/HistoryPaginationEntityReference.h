#pragma once

#include "ElementPaginationEntityReference.h"

class HistoryPaginationEntity;

// A page's reference to a history entity.
class HistoryPaginationEntityReference : public ElementPaginationEntityReference {
public:
    static std::shared_ptr<HistoryPaginationEntityReference> create(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
        std::shared_ptr<HistoryPaginationEntity> entity);

protected:
    using ElementPaginationEntityReference::ElementPaginationEntityReference;
};
