// JSON text; what parses must write back and read back equal.
#include "FuzzSupport.h"
#include "OsJSON.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    auto value = OsJSONParse(std::string_view(reinterpret_cast<char const*>(data), size));
    if (!value)
        return 0;
    auto text = OsJSONSerialize(*value);
    if (!text)
        return 0;
    auto again = OsJSONParse(*text);
    if (!again || !(*again == *value))
        std::abort();
    (void)OsJSONSerialize(*value, { .prettyPrinted = true, .sortedKeys = true });
    return 0;
}
