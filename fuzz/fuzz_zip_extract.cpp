// The extractor: any archive extracted into a fresh folder must stay inside
// it (checked after every run) or be refused.
#include "FuzzSupport.h"
#include "OsZipArchive.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    auto const& scratch = FuzzScratchFolder();
    auto input = scratch / "input.zip";
    auto area = scratch / "area";
    std::error_code ignored;
    std::filesystem::remove_all(area, ignored);
    std::filesystem::create_directories(area / "out");
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<char const*>(data), std::streamsize(size));
    auto archive = OsZipArchive::open(input.string());
    if (!archive)
        return 0;
    OsZipExtractOptions options;
    options.maximumTotalSize = 64u << 20;
    options.synchronize = false;
    (void)(*archive)->extractToDirectory((area / "out" / "book").string(), options);
    // Nothing may appear beside the destination.
    for (auto const& item : std::filesystem::directory_iterator(area))
        if (item.path().filename() != "out")
            std::abort();
    for (auto const& item : std::filesystem::directory_iterator(area / "out"))
        if (item.path().filename() != "book")
            std::abort();
    return 0;
}
