#include "OsColorSpace.h"

#include <mutex>

OsColorSpaceRef OsColorSpaceGetSRGB()
{
    static OsColorSpaceRef space;
    static std::once_flag once;
    std::call_once(once, [] { space = std::make_shared<OsColorSpace const>(OsColorSpace { kOsColorSpaceSRGB, 3 }); });
    return space;
}

OsColorSpaceRef OsColorSpaceCreateWithName(std::string const& name)
{
    if (name == kOsColorSpaceSRGB || name == kOsColorSpaceExtendedSRGB)
        return std::make_shared<OsColorSpace const>(OsColorSpace { name, 3 });
    if (name == kOsColorSpaceGenericGray)
        return std::make_shared<OsColorSpace const>(OsColorSpace { name, 1 });
    return nullptr;
}
