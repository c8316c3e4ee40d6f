#include "Location.h"

#include "CFI.h"
#include "OsGeometry.h"

#include <ostream>

namespace LocationDetail {

std::string requestText(char const* type, std::string const& location, double surroundingContext)
{
    return std::string(type) + "(location: \"" + redactedCFI(location)
        + "\", surroundingContext: " + OsStringFromFloat(surroundingContext) + ")";
}

} // namespace LocationDetail

std::string Location::AnchorRequest::description() const
{
    return LocationDetail::requestText("AnchorRequest", location, surroundingContext);
}

std::string Location::CFIRequest::description() const
{
    return LocationDetail::requestText("CFIRequest", location, surroundingContext);
}

Location::Location(PageLocation pageLocation, std::optional<DocumentRelativePoint> locationOffset,
    std::optional<AnchorRequest> requestedAnchor, std::optional<CFIRequest> requestedCFI,
    std::optional<DocumentRelativeRect> requestedLocationRect, bool isRequestedPageChange)
    : m_pageLocation(pageLocation)
    , m_requestedAnchor(std::move(requestedAnchor))
    , m_requestedCFI(std::move(requestedCFI))
    , m_locationOffset(std::move(locationOffset))
    , m_requestedLocationRect(std::move(requestedLocationRect))
    , m_isRequestedPageChange(isRequestedPageChange)
{
}

Location Location::withRequests(PageLocation pageLocation, std::optional<DocumentRelativePoint> locationOffset,
    std::optional<std::string> requestedAnchorFragment, std::optional<std::string> requestedCFI,
    double requestedSurroundingContext, std::optional<DocumentRelativeRect> requestedLocationRect,
    bool isRequestedPageChange)
{
    std::optional<AnchorRequest> anchor;
    if (requestedAnchorFragment)
        anchor = AnchorRequest { std::move(*requestedAnchorFragment), requestedSurroundingContext };
    std::optional<CFIRequest> cfi;
    if (requestedCFI)
        cfi = CFIRequest { std::move(*requestedCFI), requestedSurroundingContext };
    return Location(pageLocation, std::move(locationOffset), std::move(anchor), std::move(cfi),
        std::move(requestedLocationRect), isRequestedPageChange);
}

Location Location::withOrdinal(int64_t documentOrdinal, int64_t pageOffset,
    std::optional<DocumentRelativePoint> locationOffset, std::optional<std::string> requestedAnchorFragment,
    std::optional<std::string> requestedCFI, double requestedSurroundingContext,
    std::optional<DocumentRelativeRect> requestedLocationRect, bool isRequestedPageChange)
{
    return withRequests(PageLocation(documentOrdinal, pageOffset), std::move(locationOffset),
        std::move(requestedAnchorFragment), std::move(requestedCFI), requestedSurroundingContext,
        std::move(requestedLocationRect), isRequestedPageChange);
}

bool Location::hasRequestedLocation() const
{
    return m_requestedAnchor || m_requestedCFI || m_isRequestedPageChange;
}

std::string Location::description() const
{
    auto debugText = [](auto const& value) { return value.debugDescription(); };
    auto requestText = [](auto const& request) { return request.description(); };
    std::string text = "Location(\n    pageLocation: " + m_pageLocation.description();
    text += "\n    locationOffset: " + LocationOptionalText(m_locationOffset, debugText);
    text += "\n    requestedAnchorFragment: " + LocationOptionalText(m_requestedAnchor, requestText);
    text += "\n    requestedCFI: " + LocationOptionalText(m_requestedCFI, requestText);
    text += "\n                    requestedLocationRect: " + LocationOptionalText(m_requestedLocationRect, debugText);
    text += m_isRequestedPageChange ? "\n    isRequestedPageChange: true" : "\n    isRequestedPageChange: false";
    text += hasRequestedLocation() ? "\n    hasRequestedLocation: true" : "\n    hasRequestedLocation: false";
    text += "\n)";
    return text;
}

std::ostream& operator<<(std::ostream& out, Location const& location)
{
    return out << location.description();
}
