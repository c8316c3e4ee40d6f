#include "BookNavigationDirection.h"

std::string_view rawValueOf(BookNavigationDirection value)
{
    switch (value) {
    case BookNavigationDirection::leftToRight:
        return "leftToRight";
    case BookNavigationDirection::rightToLeft:
        return "rightToLeft";
    case BookNavigationDirection::topToBottom:
        return "topToBottom";
    case BookNavigationDirection::bottomToTop:
        return "bottomToTop";
    }
    return {};
}

std::string_view descriptionOf(BookNavigationDirection value)
{
    return rawValueOf(value);
}

std::optional<BookNavigationDirection> BookNavigationDirectionFromRawValue(std::string_view text)
{
    if (text == "leftToRight")
        return BookNavigationDirection::leftToRight;
    if (text == "rightToLeft")
        return BookNavigationDirection::rightToLeft;
    if (text == "topToBottom")
        return BookNavigationDirection::topToBottom;
    if (text == "bottomToTop")
        return BookNavigationDirection::bottomToTop;
    return std::nullopt;
}
