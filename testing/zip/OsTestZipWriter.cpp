#include "OsTestZipWriter.h"

#include <fstream>
#include <stdexcept>
#include <zlib.h>

namespace OsTestZipWriterDetail {

void put16(OsData& out, uint64_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(OsData& out, uint64_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void put64(OsData& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void append(OsData& out, std::string_view s)
{
    out.insert(out.end(), s.begin(), s.end());
}

void append(OsData& out, OsData const& d)
{
    out.insert(out.end(), d.begin(), d.end());
}

OsData bytes(std::string_view s)
{
    return OsData(s.begin(), s.end());
}

} // namespace OsTestZipWriterDetail

OsTestZipWriter& OsTestZipWriter::add(OsTestZipMember member)
{
    m_members.push_back(std::move(member));
    return *this;
}

OsTestZipWriter& OsTestZipWriter::addStored(std::string name, OsData data)
{
    OsTestZipMember member;
    member.name = std::move(name);
    member.data = std::move(data);
    member.method = OsTestZipMember::Method::Stored;
    return add(std::move(member));
}

OsTestZipWriter& OsTestZipWriter::addStored(std::string name, std::string_view data)
{
    return addStored(std::move(name), OsTestZipWriterDetail::bytes(data));
}

OsTestZipWriter& OsTestZipWriter::addDeflated(std::string name, OsData data)
{
    OsTestZipMember member;
    member.name = std::move(name);
    member.data = std::move(data);
    member.method = OsTestZipMember::Method::Deflated;
    return add(std::move(member));
}

OsTestZipWriter& OsTestZipWriter::addDeflated(std::string name, std::string_view data)
{
    return addDeflated(std::move(name), OsTestZipWriterDetail::bytes(data));
}

OsTestZipWriter& OsTestZipWriter::addDirectory(std::string name)
{
    if (name.empty() || name.back() != '/')
        name += '/';
    OsTestZipMember member;
    member.name = std::move(name);
    member.method = OsTestZipMember::Method::Stored;
    member.externalAttributes = (040755u << 16) | 0x10;
    return add(std::move(member));
}

OsTestZipWriter& OsTestZipWriter::addSymlink(std::string name, std::string target)
{
    OsTestZipMember member;
    member.name = std::move(name);
    member.data = OsTestZipWriterDetail::bytes(target);
    member.method = OsTestZipMember::Method::Stored;
    member.externalAttributes = 0120777u << 16;
    return add(std::move(member));
}

OsTestZipWriter& OsTestZipWriter::setZip64EndRecords(bool value)
{
    m_zip64End = value;
    return *this;
}

OsTestZipWriter& OsTestZipWriter::setComment(std::string comment)
{
    m_comment = std::move(comment);
    return *this;
}

OsTestZipWriter& OsTestZipWriter::setPrefix(OsData prefix)
{
    m_prefix = std::move(prefix);
    return *this;
}

uint32_t OsTestZipWriter::crc32(OsData const& data)
{
    return uint32_t(::crc32_z(::crc32(0, nullptr, 0), data.data(), data.size()));
}

OsData OsTestZipWriter::deflate(OsData const& data, int level)
{
    z_stream stream {};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    OsData out(deflateBound(&stream, uLong(data.size())) + 16);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    int result = ::deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

OsData OsTestZipWriter::data() const
{
    using namespace OsTestZipWriterDetail;
    OsData out = m_prefix;
    OsData directory;
    uint64_t base = m_prefix.size();

    for (auto const& m : m_members) {
        OsData payload = m.method == OsTestZipMember::Method::Deflated ? deflate(m.data, m.compressionLevel) : m.data;
        uint16_t method = m.methodCode.value_or(m.method == OsTestZipMember::Method::Deflated ? 8 : 0);
        uint32_t crc = m.crc.value_or(crc32(m.data));
        uint64_t uncompressed = m.uncompressedSize.value_or(m.data.size());
        uint64_t compressed = m.compressedSize.value_or(payload.size());
        uint16_t flags = uint16_t(m.extraFlags | (m.dataDescriptor ? 0x08 : 0));
        uint64_t offset = out.size() - base;

        OsData zip64Extra;
        if (m.zip64) {
            put16(zip64Extra, 0x0001);
            put16(zip64Extra, 24);
            put64(zip64Extra, uncompressed);
            put64(zip64Extra, compressed);
            put64(zip64Extra, offset);
        }
        OsData extra = zip64Extra;
        append(extra, m.extraField);

        // Local header.
        put32(out, 0x04034b50);
        put16(out, m.zip64 ? 45 : 20);
        put16(out, flags);
        put16(out, method);
        put16(out, m.dosTime);
        put16(out, m.dosDate);
        put32(out, m.dataDescriptor ? 0 : crc);
        put32(out, m.dataDescriptor ? 0 : (m.zip64 ? 0xFFFFFFFF : compressed));
        put32(out, m.dataDescriptor ? 0 : (m.zip64 ? 0xFFFFFFFF : uncompressed));
        put16(out, m.name.size());
        put16(out, extra.size());
        append(out, m.name);
        append(out, extra);
        append(out, payload);
        if (m.dataDescriptor) {
            put32(out, 0x08074b50);
            put32(out, crc);
            if (m.zip64) {
                put64(out, compressed);
                put64(out, uncompressed);
            } else {
                put32(out, compressed);
                put32(out, uncompressed);
            }
        }

        // Central directory record.
        put32(directory, 0x02014b50);
        put16(directory, m.versionMadeBy);
        put16(directory, m.zip64 ? 45 : 20);
        put16(directory, flags);
        put16(directory, method);
        put16(directory, m.dosTime);
        put16(directory, m.dosDate);
        put32(directory, crc);
        put32(directory, m.zip64 ? 0xFFFFFFFF : compressed);
        put32(directory, m.zip64 ? 0xFFFFFFFF : uncompressed);
        put16(directory, m.name.size());
        put16(directory, extra.size());
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, m.externalAttributes);
        put32(directory, m.zip64 ? 0xFFFFFFFF : offset);
        append(directory, m.name);
        append(directory, extra);
    }

    uint64_t directoryOffset = out.size() - base;
    append(out, directory);
    uint64_t count = m_members.size();
    if (m_zip64End) {
        uint64_t recordOffset = out.size() - base;
        put32(out, 0x06064b50);
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, directory.size());
        put64(out, directoryOffset);
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, recordOffset);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, m_zip64End ? 0xFFFF : count);
    put16(out, m_zip64End ? 0xFFFF : count);
    put32(out, m_zip64End ? 0xFFFFFFFF : directory.size());
    put32(out, m_zip64End ? 0xFFFFFFFF : directoryOffset);
    put16(out, m_comment.size());
    append(out, m_comment);
    return out;
}

OsData OsTestZipWriter::truncated(size_t keep) const
{
    OsData whole = data();
    whole.resize(std::min(keep, whole.size()));
    return whole;
}

bool OsTestZipWriter::writeToFile(std::filesystem::path const& path, std::optional<size_t> keep) const
{
    OsData bytes = keep ? truncated(*keep) : data();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}
