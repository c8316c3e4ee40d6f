#include "OsAttributeDescription.h"

#include <cmath>

char const* OsAttributeTypeName(OsAttributeType type)
{
    switch (type) {
    case OsAttributeType::Integer16: return "integer16";
    case OsAttributeType::Integer32: return "integer32";
    case OsAttributeType::Integer64: return "integer64";
    case OsAttributeType::Double: return "double";
    case OsAttributeType::Boolean: return "boolean";
    case OsAttributeType::String: return "string";
    case OsAttributeType::Date: return "date";
    case OsAttributeType::BinaryData: return "binaryData";
    case OsAttributeType::Transformable: return "transformable";
    }
    return "unknown";
}

OsAttributeDescription::OsAttributeDescription(std::string name, OsAttributeType type)
    : m_name(std::move(name))
    , m_type(type)
{
}

OsAttributeDescription& OsAttributeDescription::setDefaultValue(OsValue value)
{
    auto coerced = coerce(value);
    m_defaultValue = coerced ? std::move(*coerced) : OsValue();
    return *this;
}

bool OsAttributeDescription::isInteger() const
{
    return m_type == OsAttributeType::Integer16 || m_type == OsAttributeType::Integer32 || m_type == OsAttributeType::Integer64;
}

bool OsAttributeDescription::isNumeric() const
{
    return isInteger() || m_type == OsAttributeType::Double || m_type == OsAttributeType::Boolean;
}

std::optional<OsValue> OsAttributeDescription::coerce(OsValue value) const
{
    if (value.isNull())
        return OsValue();
    switch (m_type) {
    case OsAttributeType::Integer16:
    case OsAttributeType::Integer32:
    case OsAttributeType::Integer64:
        if (value.isInteger())
            return value;
        if (value.isBool())
            return OsValue(int64_t(value.boolValue() ? 1 : 0));
        if (value.isReal()) {
            double real = value.realValue();
            if (!std::isfinite(real))
                return std::nullopt;
            return OsValue(int64_t(std::trunc(real)));
        }
        return std::nullopt;
    case OsAttributeType::Double:
        if (value.isNumber())
            return OsValue(value.realValue());
        return std::nullopt;
    case OsAttributeType::Boolean:
        if (value.isNumber())
            return OsValue(value.boolValue());
        return std::nullopt;
    case OsAttributeType::String:
        if (value.isString())
            return value;
        return std::nullopt;
    case OsAttributeType::Date:
        if (value.isDate())
            return value;
        if (value.isNumber() && !value.isBool())
            return OsValue(OsDate { value.realValue() });
        return std::nullopt;
    case OsAttributeType::BinaryData:
        if (value.isData())
            return value;
        return std::nullopt;
    case OsAttributeType::Transformable:
        return value;
    }
    return std::nullopt;
}
