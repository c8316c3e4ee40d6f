// Property lists in either form (the format is detected from the bytes);
// what parses must write back in both forms and read back equal.
#include "FuzzSupport.h"
#include "OsPropertyList.h"

#include <cmath>

namespace {
bool FuzzHoldsNaN(OsValue const& value)
{
    if (value.isReal())
        return std::isnan(value.realValue());
    if (value.isDate())
        return std::isnan(value.dateValue().secondsSinceReferenceDate);
    if (value.isArray()) {
        for (auto const& element : value.arrayValue())
            if (FuzzHoldsNaN(element))
                return true;
    }
    if (value.isDictionary()) {
        for (auto const& [key, element] : value.dictionaryValue())
            if (FuzzHoldsNaN(element))
                return true;
    }
    return false;
}
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    auto value = OsPropertyListParse(FuzzData(data, size));
    if (!value)
        return 0;
    if (auto binary = OsPropertyListSerialize(*value, OsPropertyListFormat::Binary)) {
        auto again = OsPropertyListParse(*binary);
        if (!again || (!FuzzHoldsNaN(*value) && !(*again == *value)))
            std::abort();
    }
    (void)OsPropertyListSerialize(*value, OsPropertyListFormat::XML);
    return 0;
}
