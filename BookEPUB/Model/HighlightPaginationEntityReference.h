#pragma once

#include "ElementPaginationEntityReference.h"

class HighlightPaginationEntity;

// A page's reference to a highlight entity.
class HighlightPaginationEntityReference : public ElementPaginationEntityReference {
public:
    static std::shared_ptr<HighlightPaginationEntityReference> create(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
        std::shared_ptr<HighlightPaginationEntity> entity);

    std::shared_ptr<HighlightPaginationEntity> highlightPaginationEntity() const;
    // "    rects: [...] in highlightPaginationEntity:<identifier>".
    std::string debugDescription() const;

protected:
    using ElementPaginationEntityReference::ElementPaginationEntityReference;
};
