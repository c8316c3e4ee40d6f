#include "BEBookLayoutMode.h"

std::string_view descriptionOf(BEBookLayoutMode mode)
{
    switch (mode) {
    case BEBookLayoutMode::reserved:
        return "reserved";
    case BEBookLayoutMode::paged:
        return "paged";
    case BEBookLayoutMode::verticalScroll:
        return "vertical";
    case BEBookLayoutMode::horizontalScroll:
        return "horizontal";
    }
    return "unknown-default";
}

std::string_view stringOf(BEBookLayoutMode mode)
{
    switch (mode) {
    case BEBookLayoutMode::reserved:
        return "reserved";
    case BEBookLayoutMode::paged:
        return "paged";
    case BEBookLayoutMode::verticalScroll:
        return "vertical-scroll";
    case BEBookLayoutMode::horizontalScroll:
        return "horizontal-scroll";
    }
    return "paged";
}

bool isScroll(BEBookLayoutMode mode)
{
    return mode == BEBookLayoutMode::verticalScroll || mode == BEBookLayoutMode::horizontalScroll;
}

BEBookLayoutMode sanitized(BEBookLayoutMode mode)
{
    return mode == BEBookLayoutMode::reserved ? BEBookLayoutMode::paged : mode;
}

bool isKnown(BEBookLayoutMode mode)
{
    auto raw = static_cast<int64_t>(mode);
    return raw >= 0 && raw <= 3;
}

int64_t webViewPaginationMode(BEBookLayoutMode layout, bool isRightToLeft)
{
    if (isScroll(layout))
        return 0;
    return isRightToLeft ? 3 : 2;
}
