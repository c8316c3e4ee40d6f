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
    return "reserved";
}
