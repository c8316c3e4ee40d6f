#pragma once

#include "OsGeometry.h"

#include <optional>

// The size of the union of two rectangles at the origin (a negative width or
// height moves its rectangle's origin first); without the other size, the
// size itself.
OsSize sizeUnion(OsSize size, std::optional<OsSize> other);
// Narrower or shorter than the other; a NaN component counts as not smaller.
bool sizeIsLessThan(OsSize size, OsSize other);
