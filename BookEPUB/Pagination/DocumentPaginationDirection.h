#pragma once

#include "OsCodableTraits.h"

#include <optional>
#include <string_view>

// The direction a document was paginated in. Coded by its raw value.
enum class DocumentPaginationDirection { leftToRight, rightToLeft, vertical };

template<> struct OsEnumRawValues<DocumentPaginationDirection> {
    static constexpr OsEnumCase<DocumentPaginationDirection, char const*> cases[] = {
        { DocumentPaginationDirection::leftToRight, "leftToRight" },
        { DocumentPaginationDirection::rightToLeft, "rightToLeft" },
        { DocumentPaginationDirection::vertical, "vertical" },
    };
};

// The raw value and the text form are both the case name.
std::string_view rawValueOf(DocumentPaginationDirection);
std::string_view descriptionOf(DocumentPaginationDirection);
// The case whose raw value equals the text exactly, else nothing.
std::optional<DocumentPaginationDirection> DocumentPaginationDirectionFromRawValue(std::string_view);
