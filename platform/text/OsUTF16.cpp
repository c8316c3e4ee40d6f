#include "OsUTF16.h"

#include <algorithm>
#include <cstdint>

namespace OsUTF16Detail {

inline size_t unitsOf(char32_t codePoint)
{
    return codePoint >= 0x10000 ? 2 : 1;
}

// Length of the leading run of ASCII bytes, which maps one to one.
inline size_t asciiPrefix(std::string_view s, size_t limit)
{
    size_t n = 0;
    limit = std::min(limit, s.size());
    while (n < limit && static_cast<unsigned char>(s[n]) < 0x80)
        ++n;
    return n;
}

} // namespace OsUTF16Detail

OsUTF8Character OsDecodeUTF8(std::string_view s, size_t i)
{
    auto const b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return { b0, 1, true };
    size_t need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0; // no overlong forms
        else if (b0 == 0xED)
            hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F; // nothing above U+10FFFF
    } else {
        return { 0xFFFD, 1, false };
    }
    size_t used = 1;
    for (size_t k = 0; k < need; ++k) {
        if (i + used >= s.size())
            return { 0xFFFD, used, false };
        auto const b = static_cast<unsigned char>(s[i + used]);
        if (b < lo || b > hi)
            return { 0xFFFD, used, false };
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        ++used;
    }
    return { cp, used, true };
}

void OsAppendUTF8(std::string& out, char32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::u16string OsUTF8ToUTF16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto c = OsDecodeUTF8(s, i);
        i += c.length;
        if (c.codePoint >= 0x10000) {
            char32_t v = c.codePoint - 0x10000;
            out += char16_t(0xD800 + (v >> 10));
            out += char16_t(0xDC00 + (v & 0x3FF));
        } else {
            out += char16_t(c.codePoint);
        }
    }
    return out;
}

std::string OsUTF16ToUTF8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        OsAppendUTF8(out, u); // a lone surrogate appends U+FFFD
    }
    return out;
}

size_t OsUTF16Length(std::string_view s)
{
    size_t i = OsUTF16Detail::asciiPrefix(s, s.size());
    size_t units = i;
    while (i < s.size()) {
        auto c = OsDecodeUTF8(s, i);
        i += c.length;
        units += OsUTF16Detail::unitsOf(c.codePoint);
    }
    return units;
}

size_t OsUTF16OffsetToByteOffset(std::string_view s, size_t utf16Offset)
{
    size_t i = OsUTF16Detail::asciiPrefix(s, utf16Offset);
    size_t units = i;
    while (i < s.size() && units < utf16Offset) {
        auto c = OsDecodeUTF8(s, i);
        auto n = OsUTF16Detail::unitsOf(c.codePoint);
        if (units + n > utf16Offset)
            break; // the offset splits a surrogate pair: stay at its start
        units += n;
        i += c.length;
    }
    return i;
}

size_t OsByteOffsetToUTF16Offset(std::string_view s, size_t byteOffset)
{
    size_t i = OsUTF16Detail::asciiPrefix(s, byteOffset);
    size_t units = i;
    while (i < s.size() && i < byteOffset) {
        auto c = OsDecodeUTF8(s, i);
        if (i + c.length > byteOffset)
            break; // inside this character: count up to its start
        units += OsUTF16Detail::unitsOf(c.codePoint);
        i += c.length;
    }
    return units;
}

OsByteRange OsUTF16RangeToByteRange(std::string_view s, size_t location, size_t length)
{
    size_t start = OsUTF16OffsetToByteOffset(s, location);
    size_t endUnits = length > SIZE_MAX - location ? SIZE_MAX : location + length;
    size_t end = OsUTF16OffsetToByteOffset(s, endUnits);
    return { start, end > start ? end - start : 0 };
}

bool OsIsValidUTF8(std::string_view s)
{
    for (size_t i = OsUTF16Detail::asciiPrefix(s, s.size()); i < s.size();) {
        auto c = OsDecodeUTF8(s, i);
        if (!c.valid)
            return false;
        i += c.length;
    }
    return true;
}

std::string OsUTF8Sanitized(std::string_view s)
{
    if (OsIsValidUTF8(s))
        return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        auto c = OsDecodeUTF8(s, i);
        if (c.valid)
            out.append(s.substr(i, c.length));
        else
            OsAppendUTF8(out, 0xFFFD);
        i += c.length;
    }
    return out;
}
