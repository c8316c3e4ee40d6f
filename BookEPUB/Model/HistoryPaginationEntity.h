#pragma once

#include "LandmarkPaginationEntity.h"

class HistoryPaginationEntityReference;

// A point of the navigation history.
class HistoryPaginationEntity : public LandmarkPaginationEntity {
public:
    using Reference = HistoryPaginationEntityReference;

    // From a name and its rectangle, with no page offsets.
    static std::shared_ptr<HistoryPaginationEntity> create(std::string name, DocumentRelativeRect rect);
    static std::shared_ptr<HistoryPaginationEntity> create(std::string uniqueIdentifier, std::vector<DocumentRelativeRect> rects,
        std::set<int64_t> pageOffsets);
    static OsResult<std::shared_ptr<HistoryPaginationEntity>> decode(OsDecoder&);

    ElementEntityType entityType() const override { return ElementEntityType::history; }

protected:
    using LandmarkPaginationEntity::LandmarkPaginationEntity;
};
