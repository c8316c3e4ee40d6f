#include "CFI.h"

#include <charconv>
#include <unicode/uchar.h>
#include <vector>

namespace CFIDetail {

constexpr std::string_view prefix = "epubcfi(";

// Decodes one UTF-8 character at text[i]; advances i. Invalid bytes decode
// as U+FFFD one byte at a time.
char32_t decode(std::string_view text, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return c;
}

bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (c == 0xFFFD)
        return false;
    if (c == 0x200C || c == 0x200D)
        return true;
    if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC))
        return true;
    switch (u_charType(UChar32(c))) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
        return true;
    default:
        return false;
    }
}

std::vector<std::string_view> pathPieces(std::string_view cfi)
{
    std::string_view inner = cfi.substr(prefix.size(), cfi.size() - prefix.size() - 1);
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= inner.size()) {
        size_t slash = inner.find('/', start);
        if (slash == std::string_view::npos)
            slash = inner.size();
        if (slash > start)
            pieces.push_back(inner.substr(start, slash - start));
        start = slash + 1;
    }
    return pieces;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace CFIDetail

bool isCFI(std::string_view s)
{
    return s.size() > CFIDetail::prefix.size() && s.starts_with(CFIDetail::prefix) && s.ends_with(')');
}

bool isUnknownLocation(std::string_view s)
{
    return s == CFIUnknownLocation;
}

std::string redactedCFI(std::string_view s)
{
    if (!isCFI(s))
        return std::string(s);
    std::string result;
    result.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '[') {
            result += s[i++];
            continue;
        }
        // Try to match "[" word+ "]" here; on failure copy the bracket and go on,
        // so that a later bracket inside this one can still match.
        size_t j = i + 1;
        size_t words = 0;
        while (j < s.size() && s[j] != ']') {
            size_t next = j;
            if (!CFIDetail::isWordCharacter(CFIDetail::decode(s, next)))
                break;
            j = next;
            ++words;
        }
        if (words > 0 && j < s.size() && s[j] == ']') {
            result += "[redacted]";
            i = j + 1;
        } else {
            result += s[i++];
        }
    }
    return result;
}

std::optional<int64_t> cfiSpineIndex(std::string_view s)
{
    if (!isCFI(s))
        return std::nullopt;
    auto pieces = CFIDetail::pathPieces(s);
    if (pieces.size() < 2)
        return std::nullopt;
    std::string_view piece = pieces[1];
    size_t i = 0;
    while (i < piece.size() && CFIDetail::isSpace(piece[i]))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) {
        negative = piece[i] == '-';
        ++i;
    }
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(piece.data() + i, piece.data() + piece.size(), magnitude);
    if (error != std::errc() || end == piece.data() + i)
        return std::nullopt;
    if (magnitude > (negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX)))
        return std::nullopt;
    int64_t step = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    if (step % 2 != 0)
        return std::nullopt;
    return step / 2 - 1;
}

std::optional<std::string> cfiManifestID(std::string_view s)
{
    if (!isCFI(s))
        return std::nullopt;
    auto pieces = CFIDetail::pathPieces(s);
    if (pieces.size() < 2)
        return std::nullopt;
    std::string_view piece = pieces[1];
    if (piece.find(']') == std::string_view::npos)
        return std::nullopt;
    size_t open = piece.find('[');
    if (open == std::string_view::npos)
        return std::nullopt;
    size_t close = piece.find(']', open);
    std::string_view scanned = piece.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open);
    std::string result;
    for (char c : scanned) {
        if (c != '[')
            result += c;
    }
    if (result.empty())
        return std::nullopt;
    return result;
}

std::string redactedDescription(std::string_view s)
{
    return redactedCFI(s);
}

void appendRedactedCFI(std::string& out, std::string_view s)
{
    out += redactedCFI(s);
}
