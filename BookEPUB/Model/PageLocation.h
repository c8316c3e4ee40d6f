#pragma once

#include "OsDecoder.h"
#include "OsEncoder.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

// One page of the paginated book: a spine document's ordinal and the page's
// index within that document's pagination (0 is its first page). Ordered by
// ordinal, then page offset. Coded as "documentOrdinal", then "pageOffset".
struct PageLocation {
    int64_t documentOrdinal { 0 };
    int64_t pageOffset { 0 };

    PageLocation() = default;
    PageLocation(int64_t documentOrdinal, int64_t pageOffset = 0)
        : documentOrdinal(documentOrdinal)
        , pageOffset(pageOffset)
    {
    }

    bool operator==(PageLocation const&) const = default;
    std::strong_ordering operator<=>(PageLocation const&) const = default;

    // "{ ordinal: 3, pageOffset: 12 }".
    std::string stringValue() const;
    // "<3:12>", the form logs print.
    std::string description() const;

    void encode(OsEncoder&) const;
    static OsResult<PageLocation> decode(OsDecoder&);
};

std::ostream& operator<<(std::ostream&, PageLocation const&);

template<> struct std::hash<PageLocation> {
    size_t operator()(PageLocation const& p) const
    {
        size_t h = std::hash<int64_t> {}(p.documentOrdinal);
        return h ^ (std::hash<int64_t> {}(p.pageOffset) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
};
