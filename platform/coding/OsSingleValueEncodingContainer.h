#pragma once

#include "OsEncoder.h"

#include <string_view>

// One plain value being written. The typed writers are what the ready
// codings use; encode() goes through a type's coding.
class OsSingleValueEncodingContainer {
public:
    void encodeNil();
    void encodeBool(bool);
    void encodeInt64(int64_t);
    void encodeUInt64(uint64_t);
    void encodeDouble(double);
    void encodeString(std::string_view);
    void encodeData(OsData const&);
    void encodeDate(OsDate);
    // Stores a ready value tree as it is.
    void encodeValue(OsValue const&);

    template<class T> void encode(T const& value) { OsCodableTraits<T>::encode(value, m_encoder); }

    OsCodingPath codingPath() const { return m_encoder.codingPath(); }

    explicit OsSingleValueEncodingContainer(OsEncoder encoder) : m_encoder(std::move(encoder)) { }

private:
    OsEncoder m_encoder;
};
