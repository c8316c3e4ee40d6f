#include "DocumentPaginationDirection.h"

std::string_view rawValueOf(DocumentPaginationDirection value)
{
    switch (value) {
    case DocumentPaginationDirection::leftToRight:
        return "leftToRight";
    case DocumentPaginationDirection::rightToLeft:
        return "rightToLeft";
    case DocumentPaginationDirection::vertical:
        return "vertical";
    }
    return {};
}

std::string_view descriptionOf(DocumentPaginationDirection value)
{
    return rawValueOf(value);
}

std::optional<DocumentPaginationDirection> DocumentPaginationDirectionFromRawValue(std::string_view text)
{
    if (text == "leftToRight")
        return DocumentPaginationDirection::leftToRight;
    if (text == "rightToLeft")
        return DocumentPaginationDirection::rightToLeft;
    if (text == "vertical")
        return DocumentPaginationDirection::vertical;
    return std::nullopt;
}
