#pragma once

#include "OsDecoder.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OsUnkeyedDecodingContainer;

// A dictionary being read. A required key that is absent fails with
// keyNotFound; decodeIfPresent answers nothing for an absent key or null.
class OsKeyedDecodingContainer {
public:
    bool contains(std::string_view key) const;
    // The keys in stored order.
    std::vector<std::string> allKeys() const;

    template<class T> OsResult<T> decode(std::string_view key) const
    {
        OsDecoder decoder = TRY(superDecoder(key));
        return OsCodableTraits<T>::decode(decoder);
    }
    template<class T> OsResult<std::optional<T>> decodeIfPresent(std::string_view key) const
    {
        OsValue const* value = find(key);
        if (!value || value->isNull())
            return std::optional<T>();
        OsDecoder decoder = m_decoder.child(*value, OsCodingKey::key(key));
        auto result = OsCodableTraits<T>::decode(decoder);
        if (!result)
            return std::move(result).error();
        return std::optional<T>(std::move(*result));
    }
    // Whether the key holds null; keyNotFound when it is absent.
    OsResult<bool> decodeNil(std::string_view key) const;

    OsResult<OsKeyedDecodingContainer> nestedContainer(std::string_view key) const;
    OsResult<OsUnkeyedDecodingContainer> nestedUnkeyedContainer(std::string_view key) const;
    // A decoder of the value under the key; keyNotFound when it is absent.
    OsResult<OsDecoder> superDecoder(std::string_view key) const;

    OsCodingPath codingPath() const { return m_decoder.codingPath(); }

    // Made by OsDecoder::container() over a dictionary value.
    OsKeyedDecodingContainer(OsDecoder decoder, OsDictionary const& dictionary)
        : m_decoder(std::move(decoder))
        , m_dictionary(&dictionary)
    {
    }

private:
    OsValue const* find(std::string_view key) const;
    OsDecoder m_decoder;
    OsDictionary const* m_dictionary;
};
