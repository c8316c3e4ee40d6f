#include "OsSingleValueEncodingContainer.h"

#include "OsEncodingNode.h"

#include <cmath>

namespace OsSingleValueEncodingContainerDetail {
void store(OsEncoder& encoder, OsValue value)
{
    encoder.node().become(OsEncodingNode::Kind::Value, encoder.codingPathRef());
    encoder.node().value = std::move(value);
}
} // namespace OsSingleValueEncodingContainerDetail

void OsSingleValueEncodingContainer::encodeNil()
{
    OsSingleValueEncodingContainerDetail::store(m_encoder, OsValue());
}

void OsSingleValueEncodingContainer::encodeBool(bool value)
{
    OsSingleValueEncodingContainerDetail::store(m_encoder, value);
}

void OsSingleValueEncodingContainer::encodeInt64(int64_t value)
{
    OsSingleValueEncodingContainerDetail::store(m_encoder, OsValue(static_cast<long long>(value)));
}

void OsSingleValueEncodingContainer::encodeUInt64(uint64_t value)
{
    OsSingleValueEncodingContainerDetail::store(m_encoder, OsValue(static_cast<unsigned long long>(value)));
}

void OsSingleValueEncodingContainer::encodeDouble(double value)
{
    if (m_encoder.representation() == OsCodingRepresentation::JSON && !std::isfinite(value)) {
        m_encoder.fail(OsCodingMakeError(OsCodingError::invalidValue, m_encoder.codingPath(),
            "the number " + std::to_string(value) + " cannot be written as JSON"));
    }
    OsSingleValueEncodingContainerDetail::store(m_encoder, value);
}

void OsSingleValueEncodingContainer::encodeString(std::string_view value)
{
    OsSingleValueEncodingContainerDetail::store(m_encoder, value);
}

void OsSingleValueEncodingContainer::encodeData(OsData const& value)
{
    // The JSON writer turns data into base64 text itself.
    OsSingleValueEncodingContainerDetail::store(m_encoder, value);
}

void OsSingleValueEncodingContainer::encodeDate(OsDate value)
{
    if (m_encoder.representation() == OsCodingRepresentation::JSON)
        return encodeDouble(value.secondsSinceReferenceDate);
    OsSingleValueEncodingContainerDetail::store(m_encoder, value);
}

void OsSingleValueEncodingContainer::encodeValue(OsValue const& value)
{
    OsSingleValueEncodingContainerDetail::store(m_encoder, value);
}
