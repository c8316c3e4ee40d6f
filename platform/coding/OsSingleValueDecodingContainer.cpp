#include "OsSingleValueDecodingContainer.h"

#include "OsBase64.h"

#include <cmath>
#include <sstream>

namespace OsSingleValueDecodingContainerDetail {

std::string numberText(double value)
{
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}

} // namespace OsSingleValueDecodingContainerDetail

OsResult<bool> OsSingleValueDecodingContainer::decodeBool() const
{
    if (m_decoder.value().isBool())
        return m_decoder.value().boolValue();
    return m_decoder.typeMismatchError("boolean");
}

OsResult<int64_t> OsSingleValueDecodingContainer::decodeInt64() const
{
    OsValue const& value = m_decoder.value();
    if (value.isInteger()) {
        if (value.isUnsignedInteger())
            return dataCorruptedError("number " + std::to_string(value.unsignedValue()) + " does not fit in a signed 64-bit integer");
        return value.integerValue();
    }
    if (value.isReal()) {
        double d = value.realValue();
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return dataCorruptedError("number " + OsSingleValueDecodingContainerDetail::numberText(d) + " is not a 64-bit integer");
        return int64_t(d);
    }
    return m_decoder.typeMismatchError("integer");
}

OsResult<uint64_t> OsSingleValueDecodingContainer::decodeUInt64() const
{
    OsValue const& value = m_decoder.value();
    if (value.isInteger()) {
        if (!value.isUnsignedInteger() && value.integerValue() < 0)
            return dataCorruptedError("number " + std::to_string(value.integerValue()) + " does not fit in an unsigned 64-bit integer");
        return value.unsignedValue();
    }
    if (value.isReal()) {
        double d = value.realValue();
        if (!std::isfinite(d) || std::trunc(d) != d || d < 0 || d >= 18446744073709551616.0)
            return dataCorruptedError("number " + OsSingleValueDecodingContainerDetail::numberText(d) + " is not an unsigned 64-bit integer");
        return uint64_t(d);
    }
    return m_decoder.typeMismatchError("integer");
}

OsResult<double> OsSingleValueDecodingContainer::decodeDouble() const
{
    OsValue const& value = m_decoder.value();
    if (value.isReal() || value.isInteger())
        return value.realValue();
    return m_decoder.typeMismatchError("real");
}

OsResult<std::string> OsSingleValueDecodingContainer::decodeString() const
{
    if (auto text = m_decoder.value().ifString())
        return *text;
    return m_decoder.typeMismatchError("string");
}

OsResult<OsData> OsSingleValueDecodingContainer::decodeData() const
{
    OsValue const& value = m_decoder.value();
    if (auto data = value.ifData())
        return *data;
    if (m_decoder.representation() == OsCodingRepresentation::JSON) {
        if (auto text = value.ifString()) {
            if (auto data = OsBase64Decode(*text))
                return std::move(*data);
            return dataCorruptedError("text is not valid base64 data");
        }
    }
    return m_decoder.typeMismatchError("data");
}

OsResult<OsDate> OsSingleValueDecodingContainer::decodeDate() const
{
    OsValue const& value = m_decoder.value();
    if (auto date = value.ifDate())
        return *date;
    if (m_decoder.representation() == OsCodingRepresentation::JSON) {
        if (value.isInteger() || value.isReal()) {
            double seconds = value.realValue();
            if (!std::isfinite(seconds))
                return dataCorruptedError("date is not a finite number of seconds");
            return OsDate { seconds };
        }
        if (auto text = value.ifString()) {
            if (auto date = OsDate::fromISO8601(*text))
                return *date;
            return dataCorruptedError("text \"" + *text + "\" is not an ISO 8601 date");
        }
    }
    return m_decoder.typeMismatchError("date");
}
