#include "PageProgressDirection.h"

std::string_view rawValueOf(PageProgressDirection value)
{
    switch (value) {
    case PageProgressDirection::leftToRight:
        return "leftToRight";
    case PageProgressDirection::rightToLeft:
        return "rightToLeft";
    }
    return {};
}

std::string_view descriptionOf(PageProgressDirection value)
{
    return rawValueOf(value);
}

std::optional<PageProgressDirection> PageProgressDirectionFromRawValue(std::string_view text)
{
    if (text == "leftToRight")
        return PageProgressDirection::leftToRight;
    if (text == "rightToLeft")
        return PageProgressDirection::rightToLeft;
    return std::nullopt;
}
