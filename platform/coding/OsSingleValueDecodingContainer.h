#pragma once

#include "OsDecoder.h"

#include <string>

// One plain value being read. The typed readers are what the ready codings
// use: integers accept reals without a fraction, reals accept integers (JSON
// cannot tell 2.0 from 2), and nothing converts to or from booleans or text.
class OsSingleValueDecodingContainer {
public:
    bool decodeNil() const { return m_decoder.value().isNull(); }
    OsResult<bool> decodeBool() const;
    OsResult<int64_t> decodeInt64() const;
    OsResult<uint64_t> decodeUInt64() const;
    OsResult<double> decodeDouble() const;
    OsResult<std::string> decodeString() const;
    OsResult<OsData> decodeData() const;
    OsResult<OsDate> decodeDate() const;
    OsValue const& decodeValue() const { return m_decoder.value(); }

    template<class T> OsResult<T> decode() const
    {
        OsDecoder decoder = m_decoder;
        return OsCodableTraits<T>::decode(decoder);
    }

    OsCodingPath codingPath() const { return m_decoder.codingPath(); }
    OsError dataCorruptedError(std::string const& message) const { return m_decoder.dataCorruptedError(message); }

    explicit OsSingleValueDecodingContainer(OsDecoder decoder) : m_decoder(std::move(decoder)) { }

private:
    OsDecoder m_decoder;
};
