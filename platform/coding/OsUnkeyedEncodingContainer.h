#pragma once

#include "OsEncoder.h"

#include <cstddef>

class OsKeyedEncodingContainer;

// An array being written, element by element.
class OsUnkeyedEncodingContainer {
public:
    template<class T> void encode(T const& value)
    {
        OsEncoder encoder = superEncoder();
        OsCodableTraits<T>::encode(value, encoder);
    }
    template<class Range> void encodeContentsOf(Range const& values)
    {
        for (auto const& value : values)
            encode(value);
    }
    void encodeNil();

    OsKeyedEncodingContainer nestedContainer();
    OsUnkeyedEncodingContainer nestedUnkeyedContainer();
    // An encoder whose value becomes the next element.
    OsEncoder superEncoder();

    size_t count() const;
    OsCodingPath codingPath() const { return m_encoder.codingPath(); }

    explicit OsUnkeyedEncodingContainer(OsEncoder encoder) : m_encoder(std::move(encoder)) { }

private:
    OsEncoder m_encoder;
};
