#include "ScrollModeOrientation.h"

std::string_view rawValueOf(ScrollModeOrientation value)
{
    switch (value) {
    case ScrollModeOrientation::horizontal:
        return "horizontal";
    case ScrollModeOrientation::vertical:
        return "vertical";
    }
    return {};
}

std::string_view descriptionOf(ScrollModeOrientation value)
{
    return rawValueOf(value);
}

std::optional<ScrollModeOrientation> ScrollModeOrientationFromRawValue(std::string_view text)
{
    if (text == "horizontal")
        return ScrollModeOrientation::horizontal;
    if (text == "vertical")
        return ScrollModeOrientation::vertical;
    return std::nullopt;
}
