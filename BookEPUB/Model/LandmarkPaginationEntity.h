#pragma once

#include "ElementPaginationEntity.h"

// Base of the four kinds of named elements (anchors, media elements,
// expandable content, history points), each made from a name and one
// document-relative rectangle.
class LandmarkPaginationEntity : public ElementPaginationEntity {
public:
    // The unique identifier.
    std::string const& name() const { return uniqueIdentifier(); }
    // The bounding rectangle.
    DocumentRelativeRect rect() const { return boundingRect(); }

protected:
    using ElementPaginationEntity::ElementPaginationEntity;
};
