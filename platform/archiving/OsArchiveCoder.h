#pragma once

#include "OsArchiveValue.h"

#include <optional>
#include <string_view>

// The writing side of keyed archives, as an archivable object sees it in
// encodeWithCoder. Numbers and booleans are stored in the object itself;
// everything else is an object of the archive, stored once and referenced
// (a string written twice, a shared object, a cycle).
class OsArchiveCoder {
public:
    virtual ~OsArchiveCoder() = default;

    virtual void encodeInt64(int64_t, std::string_view key) = 0;
    virtual void encodeDouble(double, std::string_view key) = 0;
    virtual void encodeBool(bool, std::string_view key) = 0;
    // Any archive value; nil is recorded as present but empty.
    virtual void encodeObject(OsArchiveValue const&, std::string_view key) = 0;

    // Objects of the built-in classes; an absent string is nil.
    void encodeString(std::optional<std::string_view> value, std::string_view key)
    {
        encodeObject(value ? OsArchiveValue(*value) : OsArchiveValue(), key);
    }
    void encodeData(OsData const& value, std::string_view key) { encodeObject(OsArchiveValue(value), key); }
    void encodeDate(OsDate value, std::string_view key) { encodeObject(OsArchiveValue(value), key); }
    void encodeURL(OsURL const& value, std::string_view key) { encodeObject(OsArchiveValue(value), key); }
    void encodeArray(OsArchiveValue::Array value, std::string_view key) { encodeObject(OsArchiveValue(std::move(value)), key); }
    void encodeDictionary(OsArchiveValue::Dictionary value, std::string_view key)
    {
        encodeObject(OsArchiveValue(std::move(value)), key);
    }

    // Archives are always written for secure reading.
    bool requiresSecureCoding() const { return true; }
};
