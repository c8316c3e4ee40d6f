#pragma once

#include "PageLocation.h"
#include "RelativeValue.h"

#include <optional>
#include <vector>

class DocumentPaginationEntity;

// Where a document's content is placed for a spread: the origin of the page
// to show first among the locations in the document (a later origin wins
// when either coordinate is smaller); a document before the spread shows its
// last page, one after it its first page. None without pages or locations.
std::optional<DocumentRelativePoint> pageOrigin(std::vector<PageLocation> const& intersecting, DocumentPaginationEntity const& in);
