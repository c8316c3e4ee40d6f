#include "OsZipMemberReaderPrivate.h"

#include "OsError.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

OsError OsZipMakeError(OsZipError code, std::string const& description, std::string const& entryName)
{
    OsError error(OsZipErrorDomain, int64_t(code), entryName.empty() ? description : description + ": " + entryName);
    if (!entryName.empty())
        error.userInfo().set(OsZipEntryNameKey, entryName);
    return error;
}

OsStatus OsZipReadAt(int fd, void* buffer, size_t length, uint64_t offset, std::string const& what)
{
    auto bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(fd, bytes + done, length - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return OsZipMakeError(OsZipError::IOError, "cannot read " + what).withUnderlyingError(OsError::posix(errno, "pread"));
        if (n == 0)
            return OsZipMakeError(OsZipError::Truncated, "the archive ends inside " + what);
        done += size_t(n);
    }
    return {};
}

OsZipMemberReader::OsZipMemberReader(int fd, OsZipMemberLocation location)
    : m_fd(fd)
    , m_location(std::move(location))
    , m_crc(uint32_t(::crc32(0, nullptr, 0)))
{
}

OsZipMemberReader::~OsZipMemberReader()
{
    if (m_streamReady)
        inflateEnd(&m_stream);
}

OsResult<size_t> OsZipMemberReader::read(uint8_t* out, size_t capacity)
{
    if (m_verified || capacity == 0)
        return size_t(0);
    if (m_location.method == 0)
        return readStored(out, capacity);
    return readDeflated(out, capacity);
}

OsStatus OsZipMemberReader::finish()
{
    if (m_produced != m_location.uncompressedSize)
        return OsZipMakeError(OsZipError::SizeMismatch, "the member holds fewer bytes than it declares", m_location.name);
    if (m_crc != m_location.crc32)
        return OsZipMakeError(OsZipError::BadCRC, "the member's CRC-32 does not match its bytes", m_location.name);
    m_verified = true;
    return {};
}

OsResult<size_t> OsZipMemberReader::readStored(uint8_t* out, size_t capacity)
{
    if (m_location.compressedSize != m_location.uncompressedSize)
        return OsZipMakeError(OsZipError::SizeMismatch, "a stored member's sizes differ", m_location.name);
    uint64_t remaining = m_location.uncompressedSize - m_produced;
    if (remaining == 0) {
        TRY(finish());
        return size_t(0);
    }
    size_t n = size_t(std::min<uint64_t>(capacity, remaining));
    TRY(OsZipReadAt(m_fd, out, n, m_location.dataStart + m_produced, "member " + m_location.name));
    m_crc = uint32_t(::crc32_z(m_crc, out, n));
    m_produced += n;
    return n;
}

OsResult<size_t> OsZipMemberReader::readDeflated(uint8_t* out, size_t capacity)
{
    if (!m_streamReady) {
        if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
            return OsZipMakeError(OsZipError::IOError, "cannot start inflating", m_location.name);
        m_streamReady = true;
        m_input.resize(size_t(std::min<uint64_t>(std::max<uint64_t>(m_location.compressedSize, 1), 256 * 1024)));
    }
    if (m_streamEnded) {
        TRY(finish());
        return size_t(0);
    }
    // One byte of room beyond what the member may still produce, so that a
    // member inflating past its declared size is caught without handing out
    // the extra bytes.
    uint64_t remaining = m_location.uncompressedSize - m_produced;
    size_t room = size_t(std::min<uint64_t>(capacity, remaining + 1));
    m_stream.next_out = out;
    m_stream.avail_out = uInt(std::min<size_t>(room, UINT32_MAX));
    while (m_stream.avail_out > 0) {
        uint64_t left = m_location.compressedSize - m_consumed;
        if (m_stream.avail_in == 0 && left > 0) {
            size_t n = size_t(std::min<uint64_t>(left, m_input.size()));
            TRY(OsZipReadAt(m_fd, m_input.data(), n, m_location.dataStart + m_consumed, "member " + m_location.name));
            m_consumed += n;
            m_stream.next_in = m_input.data();
            m_stream.avail_in = uInt(n);
        }
        // With all input given, inflate may still hold output of its own
        // (the rest of a copy cut short by a full buffer): ask for it before
        // calling the data short.
        int result = inflate(&m_stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            m_streamEnded = true;
            break;
        }
        if (result == Z_BUF_ERROR && m_stream.avail_in == 0 && m_location.compressedSize == m_consumed)
            return OsZipMakeError(OsZipError::Truncated, "the member's compressed data ends early", m_location.name);
        if (result != Z_OK && result != Z_BUF_ERROR)
            return OsZipMakeError(OsZipError::Corrupt, "the member's compressed data is damaged", m_location.name);
    }
    size_t produced = room - m_stream.avail_out;
    if (produced > remaining)
        return OsZipMakeError(OsZipError::SizeMismatch, "the member inflates to more than it declares", m_location.name);
    m_crc = uint32_t(::crc32_z(m_crc, out, produced));
    m_produced += produced;
    if (m_streamEnded && produced == 0) {
        TRY(finish());
        return size_t(0);
    }
    return produced;
}
