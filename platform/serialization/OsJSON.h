#pragma once

#include "OsResult.h"
#include "OsValue.h"

#include <string>
#include <string_view>

struct OsJSONWriteOptions {
    bool prettyPrinted { false };
    bool sortedKeys { false };   // otherwise insertion order
};

// JSON objects become dictionaries in document order; integers that fit stay
// integers, other numbers are reals. Invalid text gives
// OsPlatformError::Malformed with the byte offset.
OsResult<OsValue> OsJSONParse(std::string_view text);
// Data, dates and UIDs have no JSON form: data is written as base64 strings,
// dates as ISO 8601 strings, UIDs as {"CF$UID": n}. Non-finite reals are an
// error.
OsResult<std::string> OsJSONSerialize(OsValue const&, OsJSONWriteOptions = {});
