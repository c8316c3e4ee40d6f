#include "ColorExtensions.h"

OsColor colorWithRGBAHex(int64_t rgbaHex)
{
    uint64_t bits = uint64_t(rgbaHex);
    auto component = [bits](int shift) { return double((bits >> shift) & 0xFF) / 255.0; };
    return OsColor::colorWithRGBA(component(24), component(16), component(8), component(0));
}
