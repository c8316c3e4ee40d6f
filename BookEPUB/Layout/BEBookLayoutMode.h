#pragma once

#include <cstdint>
#include <string_view>

// The engine's layout modes.
enum class BEBookLayoutMode : int64_t { reserved = 0, paged = 1, verticalScroll = 2, horizontalScroll = 3 };

// "reserved", "paged", "vertical", "horizontal".
std::string_view descriptionOf(BEBookLayoutMode);
