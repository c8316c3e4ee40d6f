#include "BECharacterSet.h"

namespace BECharacterSetDetail {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is invalid
// (bad lead byte, truncated, overlong, surrogate or beyond U+10FFFF).
size_t validSequenceLength(std::string_view text, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length;
    char32_t c;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else
        return 0;
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t minimum[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (c < minimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

} // namespace BECharacterSetDetail

BECharacterSet BECharacterSet::allASCIIExcept(std::string_view excluded)
{
    BECharacterSet set;
    set.m_allowed.set();
    for (char c : excluded)
        set.m_allowed.reset(static_cast<unsigned char>(c) & 0x7F);
    return set;
}

bool BECharacterSet::contains(char32_t c) const
{
    return c < 128 && m_allowed.test(c);
}

BECharacterSet const& be_allowedURLPathCharacterSet()
{
    static BECharacterSet const set = BECharacterSet::allASCIIExcept("=,!$&'()*+;@?\n\"<>\t :");
    return set;
}

std::optional<std::string> be_addingPercentEncoding(std::string_view text, BECharacterSet const& allowed)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t length = BECharacterSetDetail::validSequenceLength(text, i);
        if (!length)
            return std::nullopt;
        unsigned char lead = static_cast<unsigned char>(text[i]);
        if (length == 1 && allowed.contains(lead)) {
            result += static_cast<char>(lead);
        } else {
            for (size_t k = 0; k < length; ++k) {
                unsigned char b = static_cast<unsigned char>(text[i + k]);
                result += '%';
                result += hex[b >> 4];
                result += hex[b & 0xF];
            }
        }
        i += length;
    }
    return result;
}
