#include "OsKeyedDecodingContainer.h"

#include "OsUnkeyedDecodingContainer.h"

OsValue const* OsKeyedDecodingContainer::find(std::string_view key) const
{
    return m_dictionary->find(key);
}

bool OsKeyedDecodingContainer::contains(std::string_view key) const
{
    return find(key) != nullptr;
}

std::vector<std::string> OsKeyedDecodingContainer::allKeys() const
{
    return m_dictionary->keys();
}

OsResult<OsDecoder> OsKeyedDecodingContainer::superDecoder(std::string_view key) const
{
    OsValue const* value = find(key);
    if (!value) {
        auto path = m_decoder.codingPath();
        path.push_back(OsCodingKey::key(key));
        return OsCodingMakeError(OsCodingError::keyNotFound, path, "no value for key \"" + std::string(key) + "\"");
    }
    return m_decoder.child(*value, OsCodingKey::key(key));
}

OsResult<bool> OsKeyedDecodingContainer::decodeNil(std::string_view key) const
{
    OsDecoder decoder = TRY(superDecoder(key));
    return decoder.value().isNull();
}

OsResult<OsKeyedDecodingContainer> OsKeyedDecodingContainer::nestedContainer(std::string_view key) const
{
    OsDecoder decoder = TRY(superDecoder(key));
    return decoder.container();
}

OsResult<OsUnkeyedDecodingContainer> OsKeyedDecodingContainer::nestedUnkeyedContainer(std::string_view key) const
{
    OsDecoder decoder = TRY(superDecoder(key));
    return decoder.unkeyedContainer();
}
