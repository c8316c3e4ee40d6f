#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Strings are UTF-8 in memory; offsets and lengths that cross the script
// boundary or are stored (character offsets, ranges) count UTF-16 code units,
// as the platform's strings do. These conversions bridge the two.
//
// Invalid UTF-8 never makes them fail: each maximal ill-formed subsequence
// counts as one U+FFFD (one UTF-16 unit), the same in every function here, so
// lengths and offsets computed by one agree with the others.

// UTF-8 to UTF-16 (native byte order); ill-formed input becomes U+FFFD.
std::u16string OsUTF8ToUTF16(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string OsUTF16ToUTF8(std::u16string_view utf16);

// The number of UTF-16 code units of a UTF-8 string.
size_t OsUTF16Length(std::string_view utf8);

// The byte offset in utf8 of a UTF-16 offset. An offset past the end clamps
// to the end; an offset that falls between the two halves of a surrogate pair
// gives the start of that character.
size_t OsUTF16OffsetToByteOffset(std::string_view utf8, size_t utf16Offset);
// The UTF-16 offset of a byte offset. An offset past the end clamps to the
// length; an offset inside a multi-byte character gives the start of it.
size_t OsByteOffsetToUTF16Offset(std::string_view utf8, size_t byteOffset);

// The byte range of a UTF-16 range (location, length), clamped as above.
struct OsByteRange {
    size_t location { 0 };
    size_t length { 0 };
    bool operator==(OsByteRange const&) const = default;
};
OsByteRange OsUTF16RangeToByteRange(std::string_view utf8, size_t utf16Location, size_t utf16Length);

bool OsIsValidUTF8(std::string_view);
// The text with every ill-formed subsequence replaced by U+FFFD.
std::string OsUTF8Sanitized(std::string_view);

// Appends the UTF-8 form of a code point (a surrogate or a value above
// U+10FFFF appends U+FFFD).
void OsAppendUTF8(std::string& out, char32_t codePoint);

// Decodes one character at utf8[offset] (offset < size). Answers the code
// point (U+FFFD for ill-formed input) and the bytes it used (at least one).
struct OsUTF8Character {
    char32_t codePoint;
    size_t length;
    bool valid;
};
OsUTF8Character OsDecodeUTF8(std::string_view utf8, size_t offset);
