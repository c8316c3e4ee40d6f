#include "OsUnkeyedDecodingContainer.h"

#include "OsKeyedDecodingContainer.h"

OsResult<OsDecoder> OsUnkeyedDecodingContainer::currentDecoder() const
{
    if (isAtEnd()) {
        auto path = m_decoder.codingPath();
        path.push_back(OsCodingKey::index(int64_t(m_index)));
        return OsCodingMakeError(OsCodingError::valueNotFound, path,
            "the list ends after " + std::to_string(m_array->size()) + " elements");
    }
    return m_decoder.child((*m_array)[m_index], OsCodingKey::index(int64_t(m_index)));
}

OsResult<bool> OsUnkeyedDecodingContainer::decodeNil()
{
    OsDecoder decoder = TRY(currentDecoder());
    if (!decoder.value().isNull())
        return false;
    ++m_index;
    return true;
}

OsResult<OsKeyedDecodingContainer> OsUnkeyedDecodingContainer::nestedContainer()
{
    OsDecoder decoder = TRY(currentDecoder());
    auto container = TRY(decoder.container());
    ++m_index;
    return container;
}

OsResult<OsUnkeyedDecodingContainer> OsUnkeyedDecodingContainer::nestedUnkeyedContainer()
{
    OsDecoder decoder = TRY(currentDecoder());
    auto container = TRY(decoder.unkeyedContainer());
    ++m_index;
    return container;
}

OsResult<OsDecoder> OsUnkeyedDecodingContainer::superDecoder()
{
    OsDecoder decoder = TRY(currentDecoder());
    ++m_index;
    return decoder;
}
