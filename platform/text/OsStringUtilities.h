#pragma once

#include <cstddef>
#include <string_view>

// Comparisons for the ASCII keywords of file formats (media types, property
// values, predicate operators). Not for user-visible text, which needs
// Unicode case folding.
inline bool OsEqualsIgnoringASCIICase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

inline bool OsStartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
inline bool OsEndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

// The value of one hexadecimal digit, or -1.
inline int OsHexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
