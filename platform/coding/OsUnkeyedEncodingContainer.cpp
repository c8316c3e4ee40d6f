#include "OsUnkeyedEncodingContainer.h"

#include "OsEncodingNode.h"
#include "OsKeyedEncodingContainer.h"
#include "OsSingleValueEncodingContainer.h"

OsEncoder OsUnkeyedEncodingContainer::superEncoder()
{
    auto path = OsCodingPathAppending(m_encoder.codingPathRef(), OsCodingKey::index(int64_t(m_encoder.node().unkeyed.size())));
    return OsEncoder(m_encoder.node().appendChild(), m_encoder.context(), std::move(path));
}

void OsUnkeyedEncodingContainer::encodeNil()
{
    superEncoder().singleValueContainer().encodeNil();
}

OsKeyedEncodingContainer OsUnkeyedEncodingContainer::nestedContainer()
{
    return superEncoder().container();
}

OsUnkeyedEncodingContainer OsUnkeyedEncodingContainer::nestedUnkeyedContainer()
{
    return superEncoder().unkeyedContainer();
}

size_t OsUnkeyedEncodingContainer::count() const
{
    return m_encoder.node().unkeyed.size();
}
