#pragma once

#include "OsResult.h"
#include "OsValue.h"

#include <string>
#include <string_view>

struct OsJSONWriteOptions {
    bool prettyPrinted { false };
    bool sortedKeys { false };   // otherwise insertion order
};

// The user-info key of a parse error's zero-based byte offset (an integer).
inline constexpr char const* OsJSONErrorOffsetKey = "OsJSONErrorOffset";

// JSON objects become dictionaries in document order (a repeated key keeps
// its first position and its last value); integers that fit in 64 bits stay
// integers (above INT64_MAX as unsigned), other numbers are reals. Invalid
// text, a number out of range or nesting deeper than 512 levels gives
// OsPlatformError::Malformed with the byte offset, in the description and
// under OsJSONErrorOffsetKey.
OsResult<OsValue> OsJSONParse(std::string_view text);
// Data, dates and UIDs have no JSON form: data is written as base64 strings,
// dates as ISO 8601 strings, UIDs as {"$uid": n}. Reals always carry a
// fraction or exponent ("1.0"), so they read back as reals. Non-finite reals
// are an error (OsPlatformError::InvalidArgument).
OsResult<std::string> OsJSONSerialize(OsValue const&, OsJSONWriteOptions = {});
