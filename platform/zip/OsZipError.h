#pragma once

#include <cstdint>

// Errors of zip archives. User info carries the member's name under
// "OsZipEntryName" when one member is at fault.
inline constexpr char const* OsZipErrorDomain = "OsZipErrorDomain";
inline constexpr char const* OsZipEntryNameKey = "OsZipEntryName";
enum class OsZipError : int64_t {
    NotAZip = 1,            // no end-of-central-directory record: not a zip archive
    Truncated = 2,          // the archive or a member's data ends early
    BadCRC = 3,             // a member's bytes do not match its CRC-32
    UnsupportedMethod = 4,  // a compression method other than stored and deflated, encryption, spanning
    UnsafePath = 5,         // a member name or link that would leave the destination
    SizeMismatch = 6,       // a member inflates to more (or less) than it declares
    TooLarge = 7,           // the archive inflates past the size or ratio cap, or the free space
    IOError = 8,            // reading the archive or writing the destination failed (underlying error attached)
    Corrupt = 9,            // malformed directory records or compressed data
    Cancelled = 10,         // the progress handler asked to stop
    NotFound = 11,          // no member of that name
};
