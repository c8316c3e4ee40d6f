#pragma once

#include "PageLocation.h"
#include "RelativeValue.h"

#include <concepts>
#include <iosfwd>
#include <optional>
#include <string>

// A request that the layout reveals a position: a location string and how
// much surrounding content (in content points, 0 for none) to keep visible.
template<class T> concept LocationRequest = requires(T const& request) {
    { request.location } -> std::convertible_to<std::string>;
    { request.surroundingContext } -> std::convertible_to<double>;
    T { std::string(), 0.0 };
};

// A page location, optionally with a content offset in the document and a
// pending request that the content layout must still fulfil (reveal an
// anchor, a CFI or a rectangle, or move to the page). Set once at construction.
class Location {
public:
    // Reveal the named anchor (a URL fragment / element id).
    struct AnchorRequest {
        std::string location;
        double surroundingContext { 0 };
        bool operator==(AnchorRequest const&) const = default;
        std::string description() const;
    };
    // Reveal the position a CFI names.
    struct CFIRequest {
        std::string location;
        double surroundingContext { 0 };
        bool operator==(CFIRequest const&) const = default;
        std::string description() const;
    };

    Location() = default;
    // Memberwise.
    Location(PageLocation pageLocation, std::optional<DocumentRelativePoint> locationOffset = std::nullopt,
        std::optional<AnchorRequest> requestedAnchor = std::nullopt, std::optional<CFIRequest> requestedCFI = std::nullopt,
        std::optional<DocumentRelativeRect> requestedLocationRect = std::nullopt, bool isRequestedPageChange = false);

    // From an optional anchor fragment and CFI sharing one surrounding context:
    // each given string becomes a request with that context.
    static Location withRequests(PageLocation, std::optional<DocumentRelativePoint> locationOffset,
        std::optional<std::string> requestedAnchorFragment, std::optional<std::string> requestedCFI,
        double requestedSurroundingContext = 0, std::optional<DocumentRelativeRect> requestedLocationRect = std::nullopt,
        bool isRequestedPageChange = false);
    // The same, with the page location made from an ordinal and page offset.
    static Location withOrdinal(int64_t documentOrdinal, int64_t pageOffset = 0,
        std::optional<DocumentRelativePoint> locationOffset = std::nullopt,
        std::optional<std::string> requestedAnchorFragment = std::nullopt,
        std::optional<std::string> requestedCFI = std::nullopt, double requestedSurroundingContext = 0,
        std::optional<DocumentRelativeRect> requestedLocationRect = std::nullopt, bool isRequestedPageChange = false);

    PageLocation const& pageLocation() const { return m_pageLocation; }
    std::optional<AnchorRequest> const& requestedAnchor() const { return m_requestedAnchor; }
    std::optional<CFIRequest> const& requestedCFI() const { return m_requestedCFI; }
    std::optional<DocumentRelativePoint> const& locationOffset() const { return m_locationOffset; }
    std::optional<DocumentRelativeRect> const& requestedLocationRect() const { return m_requestedLocationRect; }
    bool isRequestedPageChange() const { return m_isRequestedPageChange; }

    int64_t documentOrdinal() const { return m_pageLocation.documentOrdinal; }
    int64_t pageOffset() const { return m_pageLocation.pageOffset; }
    std::string stringValue() const { return m_pageLocation.stringValue(); }

    // An anchor or CFI request, or a requested page change. The offset and
    // the rectangle do not count.
    bool hasRequestedLocation() const;

    // Multi-line, for logs; CFIs appear redacted.
    std::string description() const;

    bool operator==(Location const&) const = default;

private:
    PageLocation m_pageLocation;
    std::optional<AnchorRequest> m_requestedAnchor;
    std::optional<CFIRequest> m_requestedCFI;
    std::optional<DocumentRelativePoint> m_locationOffset;
    std::optional<DocumentRelativeRect> m_requestedLocationRect;
    bool m_isRequestedPageChange { false };
};

static_assert(LocationRequest<Location::AnchorRequest> && LocationRequest<Location::CFIRequest>);

std::ostream& operator<<(std::ostream&, Location const&);

// "nil", or "Optional(" followed by the value's text form and ")".
template<class T, class Describe> std::string LocationOptionalText(std::optional<T> const& value, Describe describe)
{
    if (!value)
        return "nil";
    return "Optional(" + describe(*value) + ")";
}
