#pragma once

#include "LandmarkPaginationEntity.h"

class MediaElementPaginationEntityReference;

// A media element of the document.
class MediaElementPaginationEntity : public LandmarkPaginationEntity {
public:
    using Reference = MediaElementPaginationEntityReference;

    // From a name and its rectangle, with no page offsets.
    static std::shared_ptr<MediaElementPaginationEntity> create(std::string name, DocumentRelativeRect rect);
    static std::shared_ptr<MediaElementPaginationEntity> create(std::string uniqueIdentifier, std::vector<DocumentRelativeRect> rects,
        std::set<int64_t> pageOffsets);
    static OsResult<std::shared_ptr<MediaElementPaginationEntity>> decode(OsDecoder&);

    ElementEntityType entityType() const override { return ElementEntityType::media; }

protected:
    using LandmarkPaginationEntity::LandmarkPaginationEntity;
};
