#pragma once

#include "OsCodableTraits.h"

#include <optional>
#include <string_view>

// The layout a document was paginated for. Coded by its raw value.
enum class DocumentPaginationMode { scroll, paginated };

template<> struct OsEnumRawValues<DocumentPaginationMode> {
    static constexpr OsEnumCase<DocumentPaginationMode, char const*> cases[] = {
        { DocumentPaginationMode::scroll, "scroll" },
        { DocumentPaginationMode::paginated, "paginated" },
    };
};

// The raw value and the text form are both the case name.
std::string_view rawValueOf(DocumentPaginationMode);
std::string_view descriptionOf(DocumentPaginationMode);
// The case whose raw value equals the text exactly, else nothing.
std::optional<DocumentPaginationMode> DocumentPaginationModeFromRawValue(std::string_view);
