#pragma once

#include "OsValue.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One member of an archive that OsTestZipWriter writes. The optional fields
// make deliberately broken archives: what they hold is written in place of
// the true value.
struct OsTestZipMember {
    enum class Method { Stored, Deflated };

    std::string name;                        // bytes as written ("../x", "a\\b", "/abs" welcome)
    OsData data;
    Method method { Method::Deflated };
    int compressionLevel { 6 };

    std::optional<uint32_t> crc;             // declared CRC-32
    std::optional<uint64_t> uncompressedSize; // declared uncompressed size
    std::optional<uint64_t> compressedSize;  // declared compressed size (the data written stays whole)
    std::optional<uint16_t> methodCode;      // declared method number (99, 12 ...)
    uint16_t extraFlags { 0 };               // general-purpose bits added (1 encrypted, 1 << 11 UTF-8 names)
    uint16_t versionMadeBy { 0x031E };       // Unix, 3.0
    uint32_t externalAttributes { 0100644u << 16 }; // Unix mode in the high half
    bool dataDescriptor { false };           // CRC and sizes after the data, zero in the local header
    bool zip64 { false };                    // sizes and offset in a ZIP64 extra field
    uint16_t dosTime { 0x6000 };             // 12:00:00
    uint16_t dosDate { 0x5821 };             // 2024-01-01
    OsData extraField;                       // appended to both headers' extra fields
};

// Writes zip archives for tests and fixtures: stored and deflated members,
// folders and symbolic links, and broken variants (wrong CRC, lying sizes,
// unsupported methods, ZIP64 records, any member name, truncation).
class OsTestZipWriter {
public:
    OsTestZipWriter& add(OsTestZipMember member);
    OsTestZipWriter& addStored(std::string name, std::string_view data);
    OsTestZipWriter& addStored(std::string name, OsData data);
    OsTestZipWriter& addDeflated(std::string name, std::string_view data);
    OsTestZipWriter& addDeflated(std::string name, OsData data);
    OsTestZipWriter& addDirectory(std::string name);          // a "/" is appended when missing
    OsTestZipWriter& addSymlink(std::string name, std::string target);

    // End records in ZIP64 form (the classic record then holds all ones).
    OsTestZipWriter& setZip64EndRecords(bool);
    OsTestZipWriter& setComment(std::string);
    // Bytes written before the archive, as a self-extracting stub would be.
    OsTestZipWriter& setPrefix(OsData);

    std::vector<OsTestZipMember>& members() { return m_members; }

    // The whole archive.
    OsData data() const;
    // The archive cut after this many bytes.
    OsData truncated(size_t keep) const;
    // Writes the archive (or its first `keep` bytes); false on an I/O error.
    bool writeToFile(std::filesystem::path const&, std::optional<size_t> keep = std::nullopt) const;

    // Raw deflate of the bytes (no zlib header), as zip members carry them.
    static OsData deflate(OsData const&, int level = 6);
    static uint32_t crc32(OsData const&);

private:
    std::vector<OsTestZipMember> m_members;
    bool m_zip64End { false };
    std::string m_comment;
    OsData m_prefix;
};
