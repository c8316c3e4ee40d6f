#pragma once

#include "OsDecoder.h"

#include <cstddef>
#include <optional>

class OsKeyedDecodingContainer;

// An array being read from the front. A successful decode moves to the next
// element; a failed one stays. Reading past the end fails with valueNotFound.
class OsUnkeyedDecodingContainer {
public:
    size_t count() const { return m_array->size(); }
    bool isAtEnd() const { return m_index >= m_array->size(); }
    size_t currentIndex() const { return m_index; }

    template<class T> OsResult<T> decode()
    {
        OsDecoder decoder = TRY(currentDecoder());
        auto result = OsCodableTraits<T>::decode(decoder);
        if (result)
            ++m_index;
        return result;
    }
    // Null gives nothing (and moves on).
    template<class T> OsResult<std::optional<T>> decodeIfPresent()
    {
        OsDecoder decoder = TRY(currentDecoder());
        if (decoder.value().isNull()) {
            ++m_index;
            return std::optional<T>();
        }
        auto result = OsCodableTraits<T>::decode(decoder);
        if (!result)
            return std::move(result).error();
        ++m_index;
        return std::optional<T>(std::move(*result));
    }
    // True (and moves on) when the current element is null.
    OsResult<bool> decodeNil();

    OsResult<OsKeyedDecodingContainer> nestedContainer();
    OsResult<OsUnkeyedDecodingContainer> nestedUnkeyedContainer();
    // A decoder of the current element; moves on.
    OsResult<OsDecoder> superDecoder();

    OsCodingPath codingPath() const { return m_decoder.codingPath(); }

    // Made by OsDecoder::unkeyedContainer() over an array value.
    OsUnkeyedDecodingContainer(OsDecoder decoder, OsArray const& array)
        : m_decoder(std::move(decoder))
        , m_array(&array)
    {
    }

private:
    OsResult<OsDecoder> currentDecoder() const;
    OsDecoder m_decoder;
    OsArray const* m_array;
    size_t m_index { 0 };
};
