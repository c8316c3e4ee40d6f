#pragma once

#include "LandmarkPaginationEntity.h"

class AnchorPaginationEntityReference;

// A named anchor (the identifier a link's fragment names).
class AnchorPaginationEntity : public LandmarkPaginationEntity {
public:
    using Reference = AnchorPaginationEntityReference;

    // From a name and its rectangle, with no page offsets.
    static std::shared_ptr<AnchorPaginationEntity> create(std::string name, DocumentRelativeRect rect);
    static std::shared_ptr<AnchorPaginationEntity> create(std::string uniqueIdentifier, std::vector<DocumentRelativeRect> rects,
        std::set<int64_t> pageOffsets);
    static OsResult<std::shared_ptr<AnchorPaginationEntity>> decode(OsDecoder&);

    ElementEntityType entityType() const override { return ElementEntityType::anchor; }

protected:
    using LandmarkPaginationEntity::LandmarkPaginationEntity;
};
