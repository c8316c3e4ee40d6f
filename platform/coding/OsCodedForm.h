#pragma once

// Coded values to and from their stored forms: value trees, property lists
// (binary or XML) and JSON text.

#include "OsCodable.h"
#include "OsJSON.h"
#include "OsPropertyList.h"

#include <string>
#include <string_view>

// Property lists have no null: an absent value inside a list (an empty
// optional element, an explicit nil) is written as the marker string "$null"
// and read back as null.
inline constexpr char const* OsCodingPropertyListNullMarker = "$null";
OsValue OsCodingReplacingNulls(OsValue const&);
OsValue OsCodingRestoringNulls(OsValue const&);

template<class T> OsResult<OsValue> OsEncodeToValue(T const& value, OsCodingRepresentation representation = OsCodingRepresentation::Native)
{
    OsEncoder encoder(representation);
    encoder.encode(value);
    return encoder.encodedValue();
}

template<class T> OsResult<T> OsDecodeFromValue(OsValue value, OsCodingRepresentation representation = OsCodingRepresentation::Native)
{
    OsDecoder decoder(std::move(value), representation);
    return decoder.decode<T>();
}

template<class T> OsResult<OsData> OsEncodeToPropertyList(T const& value, OsPropertyListFormat format = OsPropertyListFormat::Binary)
{
    OsValue tree = TRY(OsEncodeToValue(value));
    return OsPropertyListSerialize(OsCodingReplacingNulls(tree), format);
}

template<class T> OsResult<T> OsDecodeFromPropertyList(OsData const& data)
{
    OsValue tree = TRY(OsPropertyListParse(data));
    return OsDecodeFromValue<T>(OsCodingRestoringNulls(tree));
}

template<class T> OsResult<std::string> OsEncodeToJSON(T const& value, OsJSONWriteOptions options = {})
{
    OsValue tree = TRY(OsEncodeToValue(value, OsCodingRepresentation::JSON));
    return OsJSONSerialize(tree, options);
}

template<class T> OsResult<T> OsDecodeFromJSON(std::string_view text)
{
    OsValue tree = TRY(OsJSONParse(text));
    return OsDecodeFromValue<T>(std::move(tree), OsCodingRepresentation::JSON);
}
