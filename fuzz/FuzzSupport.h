#pragma once

// What the fuzz targets share: the input as the platform's byte type, and a
// private scratch folder for parsers that read files.
#include "OsValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline OsData FuzzData(uint8_t const* data, size_t size)
{
    return OsData(data, data + size);
}

// One folder per fuzzing process, made once and emptied by the caller.
inline std::filesystem::path const& FuzzScratchFolder()
{
    static std::filesystem::path const folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "folira-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}
