#include "OsArchiveValue.h"

#include "OsArchiveClassRegistry.h"
#include "OsCoding.h"
#include "OsError.h"

namespace OsArchiveValueDetail {
OsArchiveValue const& nilValue()
{
    static OsArchiveValue const* value = new OsArchiveValue();
    return *value;
}
std::shared_ptr<OsCoding> const& nullObject()
{
    static std::shared_ptr<OsCoding> const* value = new std::shared_ptr<OsCoding>();
    return *value;
}
} // namespace OsArchiveValueDetail

OsArchiveValue OsArchiveValue::null()
{
    OsArchiveValue value;
    value.m_v = NullObject {};
    return value;
}

OsArchiveValue::Kind OsArchiveValue::kind() const
{
    switch (m_v.index()) {
    case 0: return Kind::Nil;
    case 1: return Kind::Null;
    case 2:
        switch (std::get<OsValue>(m_v).kind()) {
        case OsValue::Kind::Bool: return Kind::Bool;
        case OsValue::Kind::Integer: return Kind::Integer;
        case OsValue::Kind::Real: return Kind::Real;
        case OsValue::Kind::String: return Kind::String;
        case OsValue::Kind::Data: return Kind::Data;
        case OsValue::Kind::Date: return Kind::Date;
        default: return Kind::Nil;
        }
    case 3: return Kind::URL;
    case 4: return Kind::Array;
    case 5: return Kind::Dictionary;
    case 6: return Kind::Object;
    }
    return Kind::Nil;
}

char const* OsArchiveValue::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Nil: return "nil";
    case Kind::Null: return "null object";
    case Kind::Bool: return "boolean";
    case Kind::Integer: return "integer";
    case Kind::Real: return "real";
    case Kind::String: return "string";
    case Kind::Data: return "data";
    case Kind::Date: return "date";
    case Kind::URL: return "URL";
    case Kind::Array: return "array";
    case Kind::Dictionary: return "dictionary";
    case Kind::Object: return "object";
    }
    return "?";
}

bool OsArchiveValue::isNumber() const
{
    auto k = kind();
    return k == Kind::Bool || k == Kind::Integer || k == Kind::Real;
}

std::string const* OsArchiveValue::ifString() const
{
    auto scalar = ifScalar();
    return scalar ? scalar->ifString() : nullptr;
}

OsData const* OsArchiveValue::ifData() const
{
    auto scalar = ifScalar();
    return scalar ? scalar->ifData() : nullptr;
}

OsDate const* OsArchiveValue::ifDate() const
{
    auto scalar = ifScalar();
    return scalar ? scalar->ifDate() : nullptr;
}

OsArchiveValue::Array const* OsArchiveValue::ifArray() const
{
    auto p = std::get_if<std::shared_ptr<Array const>>(&m_v);
    return p ? p->get() : nullptr;
}

OsArchiveValue::Dictionary const* OsArchiveValue::ifDictionary() const
{
    auto p = std::get_if<std::shared_ptr<Dictionary const>>(&m_v);
    return p ? p->get() : nullptr;
}

std::shared_ptr<OsCoding> const& OsArchiveValue::object() const
{
    auto p = std::get_if<std::shared_ptr<OsCoding>>(&m_v);
    return p ? *p : OsArchiveValueDetail::nullObject();
}

int64_t OsArchiveValue::integerValue(int64_t fallback) const
{
    auto scalar = ifScalar();
    return scalar && scalar->isNumber() ? scalar->integerValue(fallback) : fallback;
}

double OsArchiveValue::realValue(double fallback) const
{
    auto scalar = ifScalar();
    return scalar && scalar->isNumber() ? scalar->realValue(fallback) : fallback;
}

bool OsArchiveValue::boolValue(bool fallback) const
{
    auto scalar = ifScalar();
    return scalar && scalar->isNumber() ? scalar->boolValue(fallback) : fallback;
}

std::string OsArchiveValue::stringValue(std::string_view fallback) const
{
    auto text = ifString();
    return text ? *text : std::string(fallback);
}

OsArchiveValue const* OsArchiveValue::find(std::string_view key) const
{
    if (auto dictionary = ifDictionary()) {
        for (auto const& entry : *dictionary) {
            if (entry.first == key)
                return &entry.second;
        }
    }
    return nullptr;
}

OsArchiveValue const& OsArchiveValue::operator[](std::string_view key) const
{
    auto found = find(key);
    return found ? *found : OsArchiveValueDetail::nilValue();
}

OsArchiveValue const& OsArchiveValue::operator[](size_t index) const
{
    auto array = ifArray();
    return array && index < array->size() ? (*array)[index] : OsArchiveValueDetail::nilValue();
}

size_t OsArchiveValue::count() const
{
    if (auto array = ifArray())
        return array->size();
    if (auto dictionary = ifDictionary())
        return dictionary->size();
    return 0;
}

std::string OsArchiveValue::className() const
{
    switch (kind()) {
    case Kind::Nil: return {};
    case Kind::Null: return OsArchiveNullClassName;
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Real: return OsArchiveNumberClassName;
    case Kind::String: return OsArchiveStringClassName;
    case Kind::Data: return OsArchiveDataClassName;
    case Kind::Date: return OsArchiveDateClassName;
    case Kind::URL: return OsArchiveURLClassName;
    case Kind::Array: return OsArchiveArrayClassName;
    case Kind::Dictionary: return OsArchiveDictionaryClassName;
    case Kind::Object: return object()->codingClassName();
    }
    return {};
}

OsArchiveValue OsArchiveValue::fromValue(OsValue const& value)
{
    switch (value.kind()) {
    case OsValue::Kind::Null: return null();
    case OsValue::Kind::UID: return OsArchiveValue();
    case OsValue::Kind::Array: {
        Array array;
        array.reserve(value.count());
        for (auto const& element : value.arrayValue())
            array.push_back(fromValue(element));
        return array;
    }
    case OsValue::Kind::Dictionary: {
        Dictionary dictionary;
        dictionary.reserve(value.count());
        for (auto const& entry : value.dictionaryValue())
            dictionary.emplace_back(entry.first, fromValue(entry.second));
        return dictionary;
    }
    default: {
        OsArchiveValue scalar;
        scalar.m_v = value;
        return scalar;
    }
    }
}

OsResult<OsValue> OsArchiveValue::toValue() const
{
    switch (kind()) {
    case Kind::Nil:
    case Kind::Null: return OsValue();
    case Kind::URL:
    case Kind::Object:
        return OsError(OsPlatformError::WrongType, "a value of class " + className() + " has no plain form");
    case Kind::Array: {
        OsArray array;
        array.reserve(count());
        for (auto const& element : *ifArray())
            array.push_back(TRY(element.toValue()));
        return OsValue(std::move(array));
    }
    case Kind::Dictionary: {
        OsDictionary dictionary;
        for (auto const& entry : *ifDictionary())
            dictionary.set(entry.first, TRY(entry.second.toValue()));
        return OsValue(std::move(dictionary));
    }
    default: return *ifScalar();
    }
}

bool OsArchiveValue::operator==(OsArchiveValue const& other) const
{
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::Nil:
    case Kind::Null: return true;
    case Kind::URL: return *ifURL() == *other.ifURL();
    case Kind::Array: return *ifArray() == *other.ifArray();
    case Kind::Dictionary: return *ifDictionary() == *other.ifDictionary();
    case Kind::Object: return object() == other.object();
    default: return *ifScalar() == *other.ifScalar();
    }
}
