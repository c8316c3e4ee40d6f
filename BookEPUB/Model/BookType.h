#pragma once

#include <array>
#include <string_view>

// The kind of book. Hashing by the standard enum hash feeds the case's
// position (0 to 3).
enum class BookType { reflowable, fixedLayout, pdf, rmt };

inline constexpr std::array<BookType, 4> BookTypeAllCases { BookType::reflowable, BookType::fixedLayout, BookType::pdf,
    BookType::rmt };

// "reflowable", "fixed", "pdf", "rmt".
std::string_view descriptionOf(BookType);
