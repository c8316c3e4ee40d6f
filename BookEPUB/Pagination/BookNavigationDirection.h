#pragma once

#include <optional>
#include <string_view>

// The page-progression direction of a paginated book.
enum class BookNavigationDirection { leftToRight, rightToLeft, topToBottom, bottomToTop };

// The raw value and the text form are both the case name.
std::string_view rawValueOf(BookNavigationDirection);
std::string_view descriptionOf(BookNavigationDirection);
// The case whose raw value equals the text exactly, else nothing.
std::optional<BookNavigationDirection> BookNavigationDirectionFromRawValue(std::string_view);
