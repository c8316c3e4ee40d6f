#pragma once

#include "LandmarkPaginationEntity.h"

class ExpandableContentPaginationEntityReference;

// Expandable content of the document.
class ExpandableContentPaginationEntity : public LandmarkPaginationEntity {
public:
    using Reference = ExpandableContentPaginationEntityReference;

    // From a name and its rectangle, with no page offsets.
    static std::shared_ptr<ExpandableContentPaginationEntity> create(std::string name, DocumentRelativeRect rect);
    static std::shared_ptr<ExpandableContentPaginationEntity> create(std::string uniqueIdentifier, std::vector<DocumentRelativeRect> rects,
        std::set<int64_t> pageOffsets);
    static OsResult<std::shared_ptr<ExpandableContentPaginationEntity>> decode(OsDecoder&);

    ElementEntityType entityType() const override { return ElementEntityType::expandable; }

protected:
    using LandmarkPaginationEntity::LandmarkPaginationEntity;
};
