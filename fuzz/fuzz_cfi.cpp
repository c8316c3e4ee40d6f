// Canonical fragment identifiers: what parses must print as text that parses
// again to the same printed form.
#include "FuzzSupport.h"
#include "HXCFI.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string text(reinterpret_cast<char const*>(data), size);
    auto cfi = HXCFI::cfiWithString(text);
    if (!cfi)
        return 0;
    auto printed = (*cfi)->string();
    auto again = HXCFI::cfiWithString(printed);
    if (!again || (*again)->string() != printed)
        std::abort();
    (void)(*cfi)->redactedString();
    (void)(*cfi)->spineIndex();
    return 0;
}
