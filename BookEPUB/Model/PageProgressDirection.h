#pragma once

#include <optional>
#include <string_view>

// The book's page progression. Not coded.
enum class PageProgressDirection { leftToRight, rightToLeft };

// The raw value and the text form are both the case name.
std::string_view rawValueOf(PageProgressDirection);
std::string_view descriptionOf(PageProgressDirection);
// The case whose raw value equals the text exactly, else nothing.
std::optional<PageProgressDirection> PageProgressDirectionFromRawValue(std::string_view);
