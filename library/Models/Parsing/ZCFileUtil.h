#pragma once

#include "OsValue.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// Small file helper of the package parsers: whole-file reads, an MD5 string
// and a fast change-detecting hash. Failures are logged and answered with −1
// or nothing; nothing throws.
class ZCFileUtil {
public:
    ZCFileUtil() = default;
    ~ZCFileUtil();
    ZCFileUtil(ZCFileUtil const&) = delete;
    ZCFileUtil& operator=(ZCFileUtil const&) = delete;

    static bool IsFile(std::string const& path);
    // 0 for an empty path, a missing file or a folder.
    static uint64_t GetSize(std::string const& path);

    int32_t OpenToRead(std::string const& path);
    int32_t Read(void* buffer, size_t length, size_t& count);
    int64_t SeekTo(uint64_t offset);
    int32_t Close();
    bool isOpen() const { return m_file != nullptr; }

    // The whole file; 0 or −1. A file that shrank while read gives length 0.
    static int32_t slurp(std::string const& path, OsData& out);

    static bool hasTrailingSlash(std::string_view);
    // 32 upper-case hexadecimal digits, or nothing.
    static std::optional<std::string> createMd5String(std::string const& path);
    // "<size>-<md5>" for small files, "<size>-<sampled hash>" for large ones.
    static std::optional<std::string> createFastFileHash(std::string const& path);

private:
    FILE* m_file { nullptr };
    std::string m_path;
};
