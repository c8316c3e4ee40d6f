#pragma once

#include "OsValue.h"

#include <cstdint>
#include <string>

// One member of a zip archive, as its central directory describes it.
struct OsZipEntry {
    // UTF-8: as stored when the archive marks names as UTF-8 (or carries a
    // Unicode path field), else converted from code page 437 unless the bytes
    // already form multi-byte UTF-8. Separators are "/"; folders end in "/".
    std::string name;
    uint64_t compressedSize { 0 };
    uint64_t uncompressedSize { 0 };
    uint32_t crc32 { 0 };
    uint16_t method { 0 };              // 0 stored, 8 deflated
    uint16_t flags { 0 };               // general-purpose bits
    uint16_t versionMadeBy { 0 };       // high byte: host system (3 and 19 are Unix-like)
    uint32_t externalAttributes { 0 };  // high 16 bits: Unix mode when made on Unix
    uint64_t localHeaderOffset { 0 };
    OsDate modificationDate;
    size_t index { 0 };                 // position in the central directory

    static constexpr uint16_t methodStored = 0;
    static constexpr uint16_t methodDeflated = 8;

    bool isDirectory() const;
    bool isSymbolicLink() const;
    bool isEncrypted() const { return flags & 1; }
    // The Unix mode bits (file type and permissions) when the member was
    // made on a Unix-like host, else 0.
    uint32_t unixMode() const;

    bool operator==(OsZipEntry const&) const = default;
};
