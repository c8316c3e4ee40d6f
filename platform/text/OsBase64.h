#pragma once

#include "OsValue.h"

#include <optional>
#include <string>
#include <string_view>

// Base64 with the standard alphabet and "=" padding (RFC 4648).
std::string OsBase64Encode(OsData const&);
std::string OsBase64Encode(std::string_view bytes);

enum class OsBase64DecodeOptions {
    Strict,            // only alphabet characters and padding
    IgnoreWhitespace,  // spaces, tabs and line breaks are skipped (property lists, MIME)
};
// Empty optional on a character outside the alphabet, misplaced padding or a
// length no encoder produces. Missing trailing padding is accepted.
std::optional<OsData> OsBase64Decode(std::string_view text, OsBase64DecodeOptions = OsBase64DecodeOptions::Strict);
