// The zip reader: the central directory, whole members, streamed members and
// byte ranges of any archive.
#include "FuzzSupport.h"
#include "OsZipArchive.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    auto path = FuzzScratchFolder() / "input.zip";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<char const*>(data), std::streamsize(size));
    auto archive = OsZipArchive::open(path.string());
    if (!archive)
        return 0;
    for (auto const& entry : (*archive)->entries()) {
        (void)(*archive)->dataForEntry(entry, 1u << 20);
        (void)(*archive)->readEntry(entry, [](uint8_t const*, size_t) { return true; });
        (void)(*archive)->readRange(entry, entry.uncompressedSize / 2, 4096);
        (void)(*archive)->entryNamed(entry.name);
    }
    return 0;
}
