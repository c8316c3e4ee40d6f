#pragma once


#include <cstdint>
#include <optional>
#include <string_view>

// The engine's layout modes. The raw value is stored in the user defaults
// (shared with other readers), so a value outside the four cases can be met
// when reading: every operation below answers for it without stopping.
enum class BEBookLayoutMode : int64_t { reserved = 0, paged = 1, verticalScroll = 2, horizontalScroll = 3 };

// "reserved", "paged", "vertical", "horizontal"; "unknown-default" for any
// other raw value. The name used in logs and in the layout key.
std::string_view descriptionOf(BEBookLayoutMode);
// "reserved", "paged", "vertical-scroll", "horizontal-scroll"; "paged" for
// any other raw value. The spelled-out form of pagination configurations.
std::string_view stringOf(BEBookLayoutMode);
bool isScroll(BEBookLayoutMode);
// Reserved becomes paged; the others are unchanged.
BEBookLayoutMode sanitized(BEBookLayoutMode);
// Whether the raw value is one of the four cases.
bool isKnown(BEBookLayoutMode);

// The web view's pagination mode for a layout: 0 (not paginated) for the
// scroll modes, 2 (left to right) or 3 (right to left) for paged and
// reserved. A raw value outside the four cases reads as paged.
int64_t webViewPaginationMode(BEBookLayoutMode layout, bool isRightToLeft);
