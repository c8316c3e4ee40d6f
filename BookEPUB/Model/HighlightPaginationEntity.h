#pragma once

#include "ElementPaginationEntity.h"

class HighlightPaginationEntityReference;

// A highlight of the document; its identifier is the annotation's UUID.
class HighlightPaginationEntity : public ElementPaginationEntity {
public:
    using Reference = HighlightPaginationEntityReference;

    static std::shared_ptr<HighlightPaginationEntity> create(std::string uniqueIdentifier, std::vector<DocumentRelativeRect> rects,
        std::set<int64_t> pageOffsets = {});
    static OsResult<std::shared_ptr<HighlightPaginationEntity>> decode(OsDecoder&);

    ElementEntityType entityType() const override { return ElementEntityType::highlight; }
    std::string const& annotationUUID() const { return uniqueIdentifier(); }
    // "    annotationUUID: ...\n    rects:[...]".
    std::string debugDescription() const;

protected:
    using ElementPaginationEntity::ElementPaginationEntity;
};
