#pragma once

#include "OsColor.h"

#include <cstdint>

// A colour packed as 0xRRGGBBAA in the low 32 bits (bits above are
// ignored), each component divided by 255, as the reading themes store them.
OsColor colorWithRGBAHex(int64_t rgbaHex);
