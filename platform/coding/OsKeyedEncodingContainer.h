#pragma once

#include "OsEncoder.h"

#include <optional>
#include <string_view>

class OsUnkeyedEncodingContainer;

// A dictionary being written. Keys keep the order of their first write;
// writing a key again replaces its value in place.
class OsKeyedEncodingContainer {
public:
    template<class T> void encode(T const& value, std::string_view key)
    {
        OsEncoder encoder = superEncoder(key);
        OsCodableTraits<T>::encode(value, encoder);
    }
    // Writes nothing when the value is absent.
    template<class T> void encodeIfPresent(std::optional<T> const& value, std::string_view key)
    {
        if (value)
            encode(*value, key);
    }
    template<class T> void encodeIfPresent(std::shared_ptr<T> const& value, std::string_view key)
    {
        if (value)
            encode(value, key);
    }
    void encodeNil(std::string_view key);

    OsKeyedEncodingContainer nestedContainer(std::string_view key);
    OsUnkeyedEncodingContainer nestedUnkeyedContainer(std::string_view key);
    // An encoder whose value is stored under the key.
    OsEncoder superEncoder(std::string_view key);

    OsCodingPath codingPath() const { return m_encoder.codingPath(); }

    explicit OsKeyedEncodingContainer(OsEncoder encoder) : m_encoder(std::move(encoder)) { }

private:
    OsEncoder m_encoder;
};
