#include "PageLocation.h"

#include "OsCodable.h"

#include <ostream>

std::string PageLocation::stringValue() const
{
    return "{ ordinal: " + std::to_string(documentOrdinal) + ", pageOffset: " + std::to_string(pageOffset) + " }";
}

std::string PageLocation::description() const
{
    return "<" + std::to_string(documentOrdinal) + ":" + std::to_string(pageOffset) + ">";
}

void PageLocation::encode(OsEncoder& encoder) const
{
    auto container = encoder.container();
    container.encode(documentOrdinal, "documentOrdinal");
    container.encode(pageOffset, "pageOffset");
}

OsResult<PageLocation> PageLocation::decode(OsDecoder& decoder)
{
    auto container = TRY(decoder.container());
    int64_t ordinal = TRY(container.decode<int64_t>("documentOrdinal"));
    int64_t offset = TRY(container.decode<int64_t>("pageOffset"));
    return PageLocation(ordinal, offset);
}

std::ostream& operator<<(std::ostream& out, PageLocation const& location)
{
    return out << location.description();
}
