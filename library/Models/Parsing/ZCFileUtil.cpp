#include "ZCFileUtil.h"

#include "OsDigest.h"
#include "OsLog.h"
#include "ZCEpubParsingSupport.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZCFileUtilDetail {
bool statRegular(std::string const& path, uint64_t& size)
{
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    size = uint64_t(info.st_size);
    return true;
}
} // namespace ZCFileUtilDetail

ZCFileUtil::~ZCFileUtil()
{
    if (m_file)
        Close();
}

bool ZCFileUtil::IsFile(std::string const& path)
{
    uint64_t size = 0;
    return ZCFileUtilDetail::statRegular(path, size);
}

uint64_t ZCFileUtil::GetSize(std::string const& path)
{
    uint64_t size = 0;
    return ZCFileUtilDetail::statRegular(path, size) ? size : 0;
}

int32_t ZCFileUtil::OpenToRead(std::string const& path)
{
    if (m_file) {
        ZCEpubPackageParserLog().error("OpenToRead In Use: [{}] [{}]", path, errno);
        return -1;
    }
    m_path = path;
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        if (errno != ENOENT)
            ZCEpubPackageParserLog().error("OpenToRead fopen Failed: [{}] [{}]", path, errno);
        return -1;
    }
    return 0;
}

int32_t ZCFileUtil::Read(void* buffer, size_t length, size_t& count)
{
    if (!m_file) {
        ZCEpubPackageParserLog().error("Read not opened [{}]", m_path);
        count = 0;
        return -1;
    }
    count = std::fread(buffer, 1, length, m_file);
    if (std::ferror(m_file)) {
        count = 0;
        return -1;
    }
    return 0;
}

int64_t ZCFileUtil::SeekTo(uint64_t offset)
{
    if (!m_file) {
        ZCEpubPackageParserLog().error("SeekTo not opened: [{}] [{}]", offset, m_path);
        return -1;
    }
    if (::fseeko(m_file, off_t(offset), SEEK_SET) != 0) {
        ZCEpubPackageParserLog().error("SeekTo Failed: {} [{}]", errno, m_path);
        return -1;
    }
    return int64_t(::ftello(m_file));
}

int32_t ZCFileUtil::Close()
{
    if (!m_file) {
        ZCEpubPackageParserLog().error("Close not opened [{}]", m_path);
        return -1;
    }
    int result = std::fclose(m_file);
    m_file = nullptr;
    return result == 0 ? 0 : -1;
}

int32_t ZCFileUtil::slurp(std::string const& path, OsData& out)
{
    out.clear();
    if (path.empty()) {
        ZCEpubPackageParserLog().error("Illegal input: empty path");
        return -1;
    }
    // One open, one status and one read: packages are read file by file, and
    // a library is read package by package.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            ZCEpubPackageParserLog().error("ZCFileUtil Failure OpenToRead: [{}]", path);
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return -1;
    }
    auto size = size_t(info.st_size);
    try {
        out.resize(size);
    } catch (std::bad_alloc const&) {
        ZCEpubPackageParserLog().error("Mem error: {} [{}]", errno, path);
        ::close(fd);
        out.clear();
        return -1;
    }
    size_t didRead = 0;
    while (didRead < size) {
        auto got = ::read(fd, out.data() + didRead, size - didRead);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        didRead += size_t(got);
    }
    ::close(fd);
    if (didRead != size) {
        ZCEpubPackageParserLog().error("ZCFileUtil::slurp didread != file_size, assuming 0 file size");
        out.clear();
    }
    return 0;
}

bool ZCFileUtil::hasTrailingSlash(std::string_view text)
{
    return !text.empty() && text.back() == '/';
}

std::optional<std::string> ZCFileUtil::createMd5String(std::string const& path)
{
    uint64_t size = GetSize(path);
    ZCFileUtil file;
    if (size == 0 || file.OpenToRead(path) != 0) {
        ZCEpubPackageParserLog().error("createMd5String Failure: [{}]", path);
        return std::nullopt;
    }
    OsDigester digester(OsDigestAlgorithm::MD5);
    constexpr size_t chunk = 65536;
    std::vector<uint8_t> buffer(chunk);
    uint64_t remaining = size;
    while (remaining > 0) {
        size_t want = size_t(std::min<uint64_t>(remaining, chunk));
        size_t got = 0;
        if (file.Read(buffer.data(), want, got) != 0 || got != want)
            return std::nullopt;
        digester.update(buffer.data(), got);
        remaining -= got;
    }
    OsData digest = digester.finish();
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(digest.size() * 2);
    for (uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::optional<std::string> ZCFileUtil::createFastFileHash(std::string const& path)
{
    ZCFileUtil file;
    if (file.OpenToRead(path) != 0)
        return std::nullopt;
    uint64_t size = GetSize(path);
    if (size < 65536) {
        file.Close();
        auto md5 = createMd5String(path);
        if (!md5)
            return std::nullopt;
        return std::to_string(size) + "-" + *md5;
    }
    uint64_t offset = size <= 524288 ? 4096 : 32768;
    uint64_t hash = 0;
    for (int i = 0; i < 12 && offset < size; ++i, offset *= 2) {
        file.SeekTo(offset);
        uint8_t bytes[8] = {};
        size_t got = 0;
        file.Read(bytes, sizeof bytes, got);
        uint64_t word = 0;
        for (int b = 7; b >= 0; --b)
            word = (word << 8) | bytes[b];
        hash = word ^ ((hash << 8) | (hash >> 56));
    }
    return std::to_string(size) + "-" + std::to_string(hash);
}
