#pragma once

#include "ElementPaginationEntity.h"

class BookmarkPaginationEntityReference;

// A bookmark of the document; its identifier is the annotation's UUID.
class BookmarkPaginationEntity : public ElementPaginationEntity {
public:
    using Reference = BookmarkPaginationEntityReference;

    static std::shared_ptr<BookmarkPaginationEntity> create(std::string uniqueIdentifier, std::vector<DocumentRelativeRect> rects,
        std::set<int64_t> pageOffsets = {});
    static OsResult<std::shared_ptr<BookmarkPaginationEntity>> decode(OsDecoder&);

    ElementEntityType entityType() const override { return ElementEntityType::bookmark; }
    std::string const& annotationUUID() const { return uniqueIdentifier(); }
    // "    annotationUUID: ...\n    rect:(x, y)".
    std::string debugDescription() const;

protected:
    using ElementPaginationEntity::ElementPaginationEntity;
};
