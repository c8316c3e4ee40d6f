#include "DocumentPaginationMode.h"

std::string_view rawValueOf(DocumentPaginationMode value)
{
    switch (value) {
    case DocumentPaginationMode::scroll:
        return "scroll";
    case DocumentPaginationMode::paginated:
        return "paginated";
    }
    return {};
}

std::string_view descriptionOf(DocumentPaginationMode value)
{
    return rawValueOf(value);
}

std::optional<DocumentPaginationMode> DocumentPaginationModeFromRawValue(std::string_view text)
{
    if (text == "scroll")
        return DocumentPaginationMode::scroll;
    if (text == "paginated")
        return DocumentPaginationMode::paginated;
    return std::nullopt;
}
