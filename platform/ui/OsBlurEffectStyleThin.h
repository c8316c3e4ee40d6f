#pragma once

#include "OsLayer.h"

// The thin materials fixed to one appearance, whatever the system's: a menu
// drawn over a book page follows the page's scheme, not the system's.
inline constexpr OsBlurEffectStyle OsBlurEffectStyleSystemThinMaterialLight = static_cast<OsBlurEffectStyle>(12);
inline constexpr OsBlurEffectStyle OsBlurEffectStyleSystemThinMaterialDark = static_cast<OsBlurEffectStyle>(17);
