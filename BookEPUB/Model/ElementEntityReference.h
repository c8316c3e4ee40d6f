#pragma once

#include "ElementEntity.h"

#include <memory>

// A page's reference to an element that lies on it: the part of the
// element's rectangles on that page, the page's offset and the element.
class ElementEntityReference {
public:
    virtual ~ElementEntityReference() = default;

    virtual std::vector<DocumentRelativeRect> const& rects() const = 0;
    virtual int64_t pageOffset() const = 0;
    virtual std::shared_ptr<ElementEntity> const& entity() const = 0;
    virtual DocumentRelativeRect boundingRect() const = 0;
    virtual ElementEntityType entityType() const = 0;
};
