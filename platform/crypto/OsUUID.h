#pragma once

#include "OsValue.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A 128-bit universally unique identifier. New ones are random (version 4).
// The text form is upper-case, as the platform writes it:
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"; parsing accepts either case.
struct OsUUID {
    std::array<uint8_t, 16> bytes {};

    static OsUUID random();
    static std::optional<OsUUID> parse(std::string_view);

    std::string uuidString() const;
    bool isNil() const;

    auto operator<=>(OsUUID const&) const = default;
    bool operator==(OsUUID const&) const = default;
};

// Cryptographically strong random bytes.
OsData OsRandomBytes(size_t count);
void OsRandomFill(void* buffer, size_t count);
uint64_t OsRandomUInt64();
