#include "OsZipArchive.h"

#include "OsZipMemberReaderPrivate.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace OsZipArchiveDetail {

constexpr uint32_t localHeaderSignature = 0x04034b50;
constexpr uint32_t centralHeaderSignature = 0x02014b50;
constexpr uint32_t endSignature = 0x06054b50;
constexpr uint32_t zip64EndSignature = 0x06064b50;
constexpr uint32_t zip64LocatorSignature = 0x07064b50;
constexpr size_t endRecordSize = 22;
constexpr size_t zip64LocatorSize = 20;
constexpr size_t zip64EndRecordSize = 56;
constexpr size_t centralHeaderSize = 46;
constexpr size_t localHeaderSize = 30;
constexpr size_t rangeCursorCount = 4;

uint16_t le16(uint8_t const* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t le32(uint8_t const* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t le64(uint8_t const* p)
{
    return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32);
}

// Code page 437, the bytes 0x80 to 0xFF, as Unicode.
constexpr uint16_t cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void appendUTF8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Whether the bytes are valid UTF-8 and whether they hold any multi-byte
// sequence.
std::pair<bool, bool> utf8Shape(std::string_view s)
{
    bool multiByte = false;
    for (size_t i = 0; i < s.size();) {
        auto c = uint8_t(s[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > s.size())
            return { false, multiByte };
        for (size_t k = 1; k < length; ++k) {
            if ((uint8_t(s[i + k]) & 0xC0) != 0x80)
                return { false, multiByte };
        }
        if (length == 2 && c < 0xC2)
            return { false, multiByte }; // overlong
        multiByte |= length > 1;
        i += length;
    }
    return { true, multiByte };
}

std::string decodeName(std::string_view raw, uint16_t flags, std::optional<std::string> const& unicodePath)
{
    if (flags & (1 << 11))
        return std::string(raw);
    if (unicodePath)
        return *unicodePath;
    auto [valid, multiByte] = utf8Shape(raw);
    // Names without the UTF-8 flag are code page 437 by the format's rules,
    // but many tools write UTF-8 without setting it; bytes that form
    // multi-byte UTF-8 are almost never meant as CP437 box drawing.
    if (valid && multiByte)
        return std::string(raw);
    std::string out;
    out.reserve(raw.size());
    for (char ch : raw) {
        auto c = uint8_t(ch);
        if (c < 0x80)
            out += char(c);
        else
            appendUTF8(out, cp437High[c - 0x80]);
    }
    return out;
}

OsDate dosDate(uint16_t time, uint16_t date)
{
    if (date == 0)
        return OsDate::fromTimeIntervalSince1970(0);
    std::tm tm {};
    tm.tm_year = ((date >> 9) & 0x7F) + 80;
    tm.tm_mon = std::max(0, ((date >> 5) & 0x0F) - 1);
    tm.tm_mday = std::max(1, date & 0x1F);
    tm.tm_hour = (time >> 11) & 0x1F;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    tm.tm_isdst = -1;
    // MS-DOS times are local times. Converting one costs a look at the
    // time-zone file, and the entries of one archive nearly always share a
    // few stamps, so the last answer is kept per thread.
    thread_local uint32_t lastKey = 0;
    thread_local double lastSeconds = 0;
    uint32_t key = uint32_t(date) << 16 | time;
    if (key != lastKey) {
        lastSeconds = double(std::mktime(&tm));
        lastKey = key;
    }
    return OsDate::fromTimeIntervalSince1970(lastSeconds);
}

struct EndRecord {
    uint64_t entryCount { 0 };
    uint64_t directorySize { 0 };
    uint64_t directoryOffset { 0 };
    uint64_t recordPosition { 0 }; // where the (ZIP64) end record starts
};

bool startsWithLocalHeader(int fd)
{
    uint8_t head[4];
    return OsZipReadAt(fd, head, 4, 0, "the archive") && le32(head) == localHeaderSignature;
}

OsResult<EndRecord> readEndRecord(int fd, uint64_t fileSize)
{
    auto noEnd = [&]() -> OsError {
        if (startsWithLocalHeader(fd))
            return OsZipMakeError(OsZipError::Truncated, "the archive's end (its central directory) is missing");
        return OsZipMakeError(OsZipError::NotAZip, "the file is not a zip archive");
    };
    if (fileSize < endRecordSize)
        return noEnd();
    // The end record is the last thing in the file but for a comment of at
    // most 65,535 bytes.
    uint64_t tailSize = std::min<uint64_t>(fileSize, endRecordSize + 0xFFFF);
    std::vector<uint8_t> tail(tailSize);
    TRY(OsZipReadAt(fd, tail.data(), tail.size(), fileSize - tailSize, "the end of the archive"));
    for (size_t i = tail.size() - endRecordSize + 1; i-- > 0;) {
        uint8_t const* p = tail.data() + i;
        if (le32(p) != endSignature)
            continue;
        uint16_t commentLength = le16(p + 20);
        if (i + endRecordSize + commentLength > tail.size())
            continue; // a signature inside a comment, or a damaged record
        EndRecord record;
        uint16_t disk = le16(p + 4), directoryDisk = le16(p + 6);
        record.entryCount = le16(p + 10);
        record.directorySize = le32(p + 12);
        record.directoryOffset = le32(p + 16);
        record.recordPosition = fileSize - tailSize + i;

        bool zip64 = false;
        if (record.recordPosition >= zip64LocatorSize) {
            uint8_t locator[zip64LocatorSize];
            TRY(OsZipReadAt(fd, locator, sizeof locator, record.recordPosition - zip64LocatorSize, "the ZIP64 locator"));
            if (le32(locator) == zip64LocatorSignature) {
                uint64_t zip64Position = le64(locator + 8);
                if (le32(locator + 16) > 1)
                    return OsZipMakeError(OsZipError::UnsupportedMethod, "archives spanning several disks are not supported");
                // Prepended bytes move the ZIP64 record too; it sits right
                // before the locator.
                uint64_t expected = record.recordPosition - zip64LocatorSize - zip64EndRecordSize;
                if (zip64Position + zip64EndRecordSize > fileSize)
                    zip64Position = expected;
                uint8_t end64[zip64EndRecordSize];
                TRY(OsZipReadAt(fd, end64, sizeof end64, zip64Position, "the ZIP64 end record"));
                if (le32(end64) != zip64EndSignature && zip64Position != expected) {
                    zip64Position = expected;
                    TRY(OsZipReadAt(fd, end64, sizeof end64, zip64Position, "the ZIP64 end record"));
                }
                if (le32(end64) != zip64EndSignature)
                    return OsZipMakeError(OsZipError::Corrupt, "the ZIP64 end record is damaged");
                if (le32(end64 + 16) != 0 || le32(end64 + 20) != 0)
                    return OsZipMakeError(OsZipError::UnsupportedMethod, "archives spanning several disks are not supported");
                record.entryCount = le64(end64 + 32);
                record.directorySize = le64(end64 + 40);
                record.directoryOffset = le64(end64 + 48);
                record.recordPosition = zip64Position;
                zip64 = true;
            }
        }
        if (!zip64 && (disk != 0 || directoryDisk != 0))
            return OsZipMakeError(OsZipError::UnsupportedMethod, "archives spanning several disks are not supported");
        return record;
    }
    return noEnd();
}

} // namespace OsZipArchiveDetail

struct OsZipArchive::Location : OsZipMemberLocation { };

// A deflated member's reader kept after a range read, for the next one.
struct OsZipArchiveRangeCursor {
    size_t entryIndex;
    std::unique_ptr<OsZipMemberReader> reader;
};

struct OsZipArchive::Impl {
    std::unordered_map<std::string, size_t> indexByName;
    std::mutex cursorLock;
    std::list<OsZipArchiveRangeCursor> cursors; // most recent first
};

OsZipArchive::OsZipArchive()
    : m_impl(std::make_unique<Impl>())
{
}

OsZipArchive::~OsZipArchive()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool OsZipArchive::isZipArchiveAtPath(std::string const& path)
{
    return OsZipArchive::open(path).hasValue();
}

OsResult<std::shared_ptr<OsZipArchive>> OsZipArchive::open(std::string const& path)
{
    using namespace OsZipArchiveDetail;
    auto archive = std::shared_ptr<OsZipArchive>(new OsZipArchive);
    archive->m_path = path;
    archive->m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (archive->m_fd < 0)
        return OsZipMakeError(OsZipError::IOError, "cannot open the archive").withUnderlyingError(OsError::posix(errno, "open", path));
    struct stat info;
    if (fstat(archive->m_fd, &info) != 0)
        return OsZipMakeError(OsZipError::IOError, "cannot open the archive").withUnderlyingError(OsError::posix(errno, "fstat", path));
    if (!S_ISREG(info.st_mode))
        return OsZipMakeError(OsZipError::NotAZip, "the path is not a regular file: " + path);
    archive->m_fileSize = uint64_t(info.st_size);
    int fd = archive->m_fd;
    uint64_t fileSize = archive->m_fileSize;

    auto end = TRY(readEndRecord(fd, fileSize));
    if (end.directoryOffset > end.recordPosition || end.directorySize > end.recordPosition - end.directoryOffset)
        return OsZipMakeError(OsZipError::Corrupt, "the central directory lies outside the archive");

    // Bytes prepended to the archive (a self-extracting stub) shift every
    // offset; the directory then ends right before the end record instead
    // of where its offset says.
    uint64_t adjustment = 0;
    uint64_t directoryEnd = end.directoryOffset + end.directorySize;
    if (directoryEnd < end.recordPosition && end.directorySize >= 4) {
        uint8_t signature[4];
        TRY(OsZipReadAt(fd, signature, 4, end.directoryOffset, "the central directory"));
        if (le32(signature) != centralHeaderSignature)
            adjustment = end.recordPosition - directoryEnd;
    }
    uint64_t directoryStart = end.directoryOffset + adjustment;
    archive->m_centralDirectoryOffset = directoryStart;
    archive->m_offsetAdjustment = adjustment;

    std::vector<uint8_t> directory(size_t(end.directorySize));
    TRY(OsZipReadAt(fd, directory.data(), directory.size(), directoryStart, "the central directory"));

    size_t position = 0;
    while (position < directory.size()) {
        if (directory.size() - position < centralHeaderSize || le32(&directory[position]) != centralHeaderSignature)
            return OsZipMakeError(OsZipError::Corrupt, "the central directory is damaged");
        uint8_t const* h = &directory[position];
        OsZipEntry entry;
        entry.versionMadeBy = le16(h + 4);
        entry.flags = le16(h + 8);
        entry.method = le16(h + 10);
        uint16_t dosTime = le16(h + 12), dosDay = le16(h + 14);
        entry.crc32 = le32(h + 16);
        entry.compressedSize = le32(h + 20);
        entry.uncompressedSize = le32(h + 24);
        uint16_t nameLength = le16(h + 28), extraLength = le16(h + 30), commentLength = le16(h + 32);
        uint32_t startDisk = le16(h + 34);
        entry.externalAttributes = le32(h + 38);
        entry.localHeaderOffset = le32(h + 42);
        size_t recordLength = centralHeaderSize + nameLength + extraLength + commentLength;
        if (directory.size() - position < recordLength)
            return OsZipMakeError(OsZipError::Corrupt, "the central directory is damaged");
        std::string_view rawName(reinterpret_cast<char const*>(h + centralHeaderSize), nameLength);

        std::optional<std::string> unicodePath;
        std::optional<double> unixModificationTime;
        uint8_t const* extra = h + centralHeaderSize + nameLength;
        for (size_t e = 0; e + 4 <= extraLength;) {
            uint16_t tag = le16(extra + e), size = le16(extra + e + 2);
            if (e + 4 + size > extraLength)
                break;
            uint8_t const* field = extra + e + 4;
            if (tag == 0x0001) {
                // ZIP64: the fields whose classic value is all ones, in order.
                size_t at = 0;
                auto take = [&](uint64_t& value) {
                    if (at + 8 <= size) {
                        value = le64(field + at);
                        at += 8;
                    }
                };
                if (entry.uncompressedSize == 0xFFFFFFFF)
                    take(entry.uncompressedSize);
                if (entry.compressedSize == 0xFFFFFFFF)
                    take(entry.compressedSize);
                if (entry.localHeaderOffset == 0xFFFFFFFF)
                    take(entry.localHeaderOffset);
                if (startDisk == 0xFFFF && at + 4 <= size)
                    startDisk = le32(field + at);
            } else if (tag == 0x7075 && size >= 5 && field[0] == 1) {
                // Unicode path: valid only while it matches the name it stands for.
                uint32_t nameCRC = uint32_t(::crc32(0, reinterpret_cast<Bytef const*>(rawName.data()), uInt(rawName.size())));
                std::string_view utf8(reinterpret_cast<char const*>(field + 5), size - 5);
                if (le32(field + 1) == nameCRC && utf8Shape(utf8).first)
                    unicodePath = std::string(utf8);
            } else if (tag == 0x5455 && size >= 5 && (field[0] & 1)) {
                unixModificationTime = double(int32_t(le32(field + 1)));
            }
            e += 4 + size;
        }
        if (startDisk != 0)
            return OsZipMakeError(OsZipError::UnsupportedMethod, "archives spanning several disks are not supported");
        entry.name = decodeName(rawName, entry.flags, unicodePath);
        entry.modificationDate = unixModificationTime ? OsDate::fromTimeIntervalSince1970(*unixModificationTime)
                                                      : dosDate(dosTime, dosDay);
        entry.index = archive->m_entries.size();
        archive->m_impl->indexByName[entry.name] = entry.index;
        archive->m_entries.push_back(std::move(entry));
        position += recordLength;
    }
    return archive;
}

OsZipEntry const* OsZipArchive::entryNamed(std::string_view name) const
{
    auto it = m_impl->indexByName.find(std::string(name));
    return it == m_impl->indexByName.end() ? nullptr : &m_entries[it->second];
}

OsResult<OsZipArchive::Location> OsZipArchive::locate(OsZipEntry const& entry) const
{
    using namespace OsZipArchiveDetail;
    if (entry.index >= m_entries.size() || m_entries[entry.index].localHeaderOffset != entry.localHeaderOffset)
        return OsZipMakeError(OsZipError::NotFound, "the member is not part of this archive", entry.name);
    if (entry.isEncrypted())
        return OsZipMakeError(OsZipError::UnsupportedMethod, "encrypted members are not supported", entry.name);
    if (entry.method != OsZipEntry::methodStored && entry.method != OsZipEntry::methodDeflated)
        return OsZipMakeError(OsZipError::UnsupportedMethod, "compression method " + std::to_string(entry.method) + " is not supported", entry.name);
    uint64_t headerOffset = entry.localHeaderOffset + m_offsetAdjustment;
    if (headerOffset > m_centralDirectoryOffset || m_centralDirectoryOffset - headerOffset < localHeaderSize)
        return OsZipMakeError(OsZipError::Truncated, "the member's header lies past the end of the members", entry.name);
    uint8_t header[localHeaderSize];
    TRY(OsZipReadAt(m_fd, header, sizeof header, headerOffset, "the header of " + entry.name));
    if (le32(header) != localHeaderSignature)
        return OsZipMakeError(OsZipError::Corrupt, "the member's local header is damaged", entry.name);
    Location location;
    location.name = entry.name;
    location.dataStart = headerOffset + localHeaderSize + le16(header + 26) + le16(header + 28);
    location.compressedSize = entry.compressedSize;
    location.uncompressedSize = entry.uncompressedSize;
    location.method = entry.method;
    location.crc32 = entry.crc32;
    if (location.dataStart > m_centralDirectoryOffset || m_centralDirectoryOffset - location.dataStart < entry.compressedSize)
        return OsZipMakeError(OsZipError::Truncated, "the member's data runs past the end of the members", entry.name);
    return location;
}

OsStatus OsZipArchive::readEntry(OsZipEntry const& entry, std::function<bool(uint8_t const*, size_t)> const& sink) const
{
    auto location = TRY(locate(entry));
    OsZipMemberReader reader(m_fd, std::move(location));
    std::vector<uint8_t> buffer(size_t(std::min<uint64_t>(std::max<uint64_t>(entry.uncompressedSize, 1) + 1, 256 * 1024)));
    while (true) {
        size_t n = TRY(reader.read(buffer.data(), buffer.size()));
        if (n == 0)
            return {};
        if (!sink(buffer.data(), n))
            return OsZipMakeError(OsZipError::Cancelled, "reading the member was cancelled", entry.name);
    }
}

OsResult<OsData> OsZipArchive::dataForEntry(OsZipEntry const& entry, uint64_t maximumSize) const
{
    if (entry.uncompressedSize > maximumSize)
        return OsZipMakeError(OsZipError::TooLarge, "the member declares " + std::to_string(entry.uncompressedSize)
                + " bytes, more than the " + std::to_string(maximumSize) + " it may hold", entry.name);
    if (entry.uncompressedSize > SIZE_MAX / 2)
        return OsZipMakeError(OsZipError::TooLarge, "the member is too large to read into memory", entry.name);
    auto location = TRY(locate(entry));
    OsZipMemberReader reader(m_fd, std::move(location));
    // The declared size is only a claim: the buffer grows with what really
    // inflates, up to the declared size plus the one spare byte that lets
    // the reader notice a member larger than it declares.
    size_t const limit = size_t(entry.uncompressedSize) + 1;
    OsData data(std::min<size_t>(limit, 64 * 1024));
    size_t filled = 0;
    while (true) {
        if (filled == data.size()) {
            if (data.size() == limit)
                return OsZipMakeError(OsZipError::SizeMismatch, "the member holds more bytes than it declares", entry.name);
            data.resize(std::min(limit, data.size() * 2));
        }
        size_t n = TRY(reader.read(data.data() + filled, data.size() - filled));
        if (n == 0)
            break;
        filled += n;
    }
    data.resize(filled);
    data.shrink_to_fit();
    return data;
}

OsResult<OsData> OsZipArchive::dataForEntryNamed(std::string_view name, uint64_t maximumSize) const
{
    auto entry = entryNamed(name);
    if (!entry)
        return OsZipMakeError(OsZipError::NotFound, "no such member", std::string(name));
    return dataForEntry(*entry, maximumSize);
}

OsResult<OsData> OsZipArchive::readRange(OsZipEntry const& entry, uint64_t offset, uint64_t length) const
{
    if (offset > entry.uncompressedSize)
        return OsError(OsPlatformError::InvalidArgument, "the range starts past the end of member " + entry.name);
    length = std::min(length, entry.uncompressedSize - offset);
    if (length > SIZE_MAX / 2)
        return OsZipMakeError(OsZipError::TooLarge, "the range is too large to read into memory", entry.name);
    auto location = TRY(locate(entry));
    if (entry.method == OsZipEntry::methodStored) {
        if (entry.compressedSize != entry.uncompressedSize)
            return OsZipMakeError(OsZipError::SizeMismatch, "a stored member's sizes differ", entry.name);
        // locate() checked that the stored bytes lie within the file.
        OsData data(static_cast<size_t>(length));
        TRY(OsZipReadAt(m_fd, data.data(), data.size(), location.dataStart + offset, "member " + entry.name));
        return data;
    }
    // A deflated member's declared size is only a claim: the buffer grows
    // with the bytes that really inflate.
    OsData data(static_cast<size_t>(std::min<uint64_t>(length, 64 * 1024)));

    // The kept reader closest before the offset, if any, else a new one.
    std::unique_ptr<OsZipMemberReader> reader;
    {
        std::lock_guard guard(m_impl->cursorLock);
        auto best = m_impl->cursors.end();
        for (auto it = m_impl->cursors.begin(); it != m_impl->cursors.end(); ++it) {
            if (it->entryIndex == entry.index && it->reader->position() <= offset
                && (best == m_impl->cursors.end() || it->reader->position() > best->reader->position()))
                best = it;
        }
        if (best != m_impl->cursors.end()) {
            reader = std::move(best->reader);
            m_impl->cursors.erase(best);
        }
    }
    if (!reader)
        reader = std::make_unique<OsZipMemberReader>(m_fd, std::move(location));

    std::vector<uint8_t> scratch;
    while (reader->position() < offset) {
        scratch.resize(size_t(std::min<uint64_t>(offset - reader->position(), 256 * 1024)));
        size_t n = TRY(reader->read(scratch.data(), scratch.size()));
        if (n == 0)
            return OsZipMakeError(OsZipError::SizeMismatch, "the member holds fewer bytes than it declares", entry.name);
    }
    size_t filled = 0;
    while (filled < length) {
        if (filled == data.size())
            data.resize(size_t(std::min<uint64_t>(length, uint64_t(data.size()) * 2)));
        size_t n = TRY(reader->read(data.data() + filled, data.size() - filled));
        if (n == 0)
            return OsZipMakeError(OsZipError::SizeMismatch, "the member holds fewer bytes than it declares", entry.name);
        filled += n;
    }
    if (reader->position() == entry.uncompressedSize) {
        // At the end: make the reader check size and CRC now.
        uint8_t probe;
        TRY(reader->read(&probe, 1));
        return data;
    }
    std::lock_guard guard(m_impl->cursorLock);
    m_impl->cursors.push_front(OsZipArchiveRangeCursor { entry.index, std::move(reader) });
    if (m_impl->cursors.size() > OsZipArchiveDetail::rangeCursorCount)
        m_impl->cursors.pop_back();
    return data;
}

OsStatus OsZipArchive::extractEntryToFile(OsZipEntry const& entry, std::string const& path) const
{
    if (entry.isDirectory() || entry.isSymbolicLink())
        return OsZipMakeError(OsZipError::UnsafePath, "only regular members can be written to a file", entry.name);
    auto folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    std::string temporary = (folder / ".zip-member-XXXXXX").string();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return OsZipMakeError(OsZipError::IOError, "cannot write the member", entry.name).withUnderlyingError(OsError::posix(errno, "create", temporary));
    auto fail = [&](OsError error) -> OsStatus {
        ::close(fd);
        ::unlink(temporary.c_str());
        return error;
    };
    OsError writeError;
    bool writeFailed = false;
    auto status = readEntry(entry, [&](uint8_t const* bytes, size_t length) {
        while (length > 0) {
            ssize_t n = ::write(fd, bytes, length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                writeError = OsZipMakeError(OsZipError::IOError, "cannot write the member", entry.name).withUnderlyingError(OsError::posix(errno, "write", temporary));
                writeFailed = true;
                return false;
            }
            bytes += n;
            length -= size_t(n);
        }
        return true;
    });
    if (writeFailed)
        return fail(writeError);
    if (!status)
        return fail(status.error());
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0)
        return fail(OsZipMakeError(OsZipError::IOError, "cannot write the member", entry.name).withUnderlyingError(OsError::posix(errno, "fsync", temporary)));
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return OsZipMakeError(OsZipError::IOError, "cannot write the member", entry.name).withUnderlyingError(OsError::posix(error, "rename", path));
    }
    return {};
}
