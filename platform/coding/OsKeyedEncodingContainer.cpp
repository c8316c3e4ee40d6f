#include "OsKeyedEncodingContainer.h"

#include "OsEncodingNode.h"
#include "OsSingleValueEncodingContainer.h"
#include "OsUnkeyedEncodingContainer.h"

OsEncoder OsKeyedEncodingContainer::superEncoder(std::string_view key)
{
    return OsEncoder(m_encoder.node().replaceChild(key), m_encoder.context(),
        OsCodingPathAppending(m_encoder.codingPathRef(), OsCodingKey::key(key)));
}

void OsKeyedEncodingContainer::encodeNil(std::string_view key)
{
    superEncoder(key).singleValueContainer().encodeNil();
}

OsKeyedEncodingContainer OsKeyedEncodingContainer::nestedContainer(std::string_view key)
{
    return superEncoder(key).container();
}

OsUnkeyedEncodingContainer OsKeyedEncodingContainer::nestedUnkeyedContainer(std::string_view key)
{
    return superEncoder(key).unkeyedContainer();
}
