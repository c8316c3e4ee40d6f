#include "DocumentEntityID.h"

#include "OsCodable.h"
#include "OsKeyedDecodingContainer.h"
#include "OsKeyedEncodingContainer.h"

std::string DocumentEntityID::description() const
{
    return "DocumentEntityID(" + std::to_string(value) + ")";
}

void DocumentEntityID::encode(OsEncoder& encoder) const
{
    auto container = encoder.container();
    container.encode(value, "value");
}

OsResult<DocumentEntityID> DocumentEntityID::decode(OsDecoder& decoder)
{
    auto container = TRY(decoder.container());
    return DocumentEntityID(TRY(container.decode<int64_t>("value")));
}
