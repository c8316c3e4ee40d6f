#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// The pieces between separators, empty ones included ("a..b" → a, "", b).
inline std::vector<std::string_view> OsSplit(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Text made safe for HTML or XML content and quoted attribute values.
inline std::string OsEscapedMarkupText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}
