#pragma once

#include "ElementEntityType.h"
#include "OsEncoder.h"
#include "RelativeValue.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// An element of a paginated document (a highlight, bookmark, anchor, media
// element, expandable content or navigation-history point) with its
// rectangles in document coordinates and the offsets of the pages it lies on.
class ElementEntity {
public:
    virtual ~ElementEntity() = default;

    virtual std::string const& uniqueIdentifier() const = 0;
    virtual std::vector<DocumentRelativeRect> const& rects() const = 0;
    virtual DocumentRelativeRect boundingRect() const = 0;
    virtual ElementEntityType entityType() const = 0;
    virtual std::set<int64_t> const& pageOffsets() const = 0;

    virtual void encode(OsEncoder&) const = 0;
    virtual std::string description() const = 0;

    // The smallest page offset; nothing when there is none.
    std::optional<int64_t> startingPageOffset() const;
};
