#pragma once

// Used by the .cpp files of the zip area only.

#include "OsResult.h"
#include "OsZipError.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Where a member's bytes lie and what they must add up to.
struct OsZipMemberLocation {
    std::string name;
    uint64_t dataStart { 0 };
    uint64_t compressedSize { 0 };
    uint64_t uncompressedSize { 0 };
    uint16_t method { 0 };
    uint32_t crc32 { 0 };
};

OsError OsZipMakeError(OsZipError code, std::string const& description, std::string const& entryName = {});
// Reads exactly length bytes at offset; a short read is Truncated, a failed
// one IOError with the POSIX error attached.
OsStatus OsZipReadAt(int fd, void* buffer, size_t length, uint64_t offset, std::string const& what);

// Produces one member's uncompressed bytes in order. The declared size is a
// hard limit: a member that inflates to more stops with SizeMismatch before
// the extra bytes are handed out. At the end the size and CRC-32 are checked.
class OsZipMemberReader {
public:
    OsZipMemberReader(int fd, OsZipMemberLocation location);
    ~OsZipMemberReader();
    OsZipMemberReader(OsZipMemberReader const&) = delete;
    OsZipMemberReader& operator=(OsZipMemberReader const&) = delete;

    // Fills up to capacity bytes; answers 0 only at the end of the member,
    // once its size and CRC were checked.
    OsResult<size_t> read(uint8_t* out, size_t capacity);
    // Uncompressed bytes handed out so far.
    uint64_t position() const { return m_produced; }
    OsZipMemberLocation const& location() const { return m_location; }

private:
    OsStatus finish();
    OsResult<size_t> readStored(uint8_t* out, size_t capacity);
    OsResult<size_t> readDeflated(uint8_t* out, size_t capacity);

    int m_fd;
    OsZipMemberLocation m_location;
    z_stream m_stream {};
    bool m_streamReady { false };
    bool m_streamEnded { false };
    bool m_verified { false };
    std::vector<uint8_t> m_input;
    uint64_t m_consumed { 0 };
    uint64_t m_produced { 0 };
    uint32_t m_crc { 0 };
};
