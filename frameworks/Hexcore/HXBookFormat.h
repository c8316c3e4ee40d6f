#pragma once

#include <cstdint>
#include <string_view>

// Book formats as the book core tells them apart: by file name extension, or
// for a folder by whether it holds an unpacked EPUB package.
enum : int32_t {
    HXBookFormatEPUB = 0,
    HXBookFormatUnknown = 1,
    HXBookFormatPDF = 2,
    HXBookFormatOtherPlugin = 3,
};

int32_t BookFormatByExtension(std::string_view extension);
int32_t BookFormatByFilePath(std::string_view path);
