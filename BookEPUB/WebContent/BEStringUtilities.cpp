#include "BEStringUtilities.h"
#include "OsStringUtilities.h"

#include "BookEPUBLog.h"
#include "OsURL.h"

#include <cctype>
#include <charconv>
#include <regex>
#include <vector>

namespace BEStringUtilitiesDetail {
// Numeric comparison of digit runs, as a numeric string compare does:
// leading zeros do not count and longer numbers are greater.
int compareNumeric(std::string_view a, std::string_view b)
{
    auto strip = [](std::string_view s) {
        size_t i = 0;
        while (i + 1 < s.size() && s[i] == '0')
            ++i;
        return s.substr(i);
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}

int be_compareToJSVersionString(std::string_view version, std::string_view other)
{
    using namespace BEStringUtilitiesDetail;
    auto mine = OsSplit(version, '.');
    auto theirs = OsSplit(other, '.');
    for (size_t i = 0; i < std::min(mine.size(), theirs.size()); ++i) {
        if (int c = compareNumeric(mine[i], theirs[i]))
            return c;
    }
    if (mine.size() == theirs.size())
        return 0;
    return mine.size() < theirs.size() ? -1 : 1;
}

std::string be_sanitizedFontFamilyName(std::string_view family)
{
    std::string out(family);
    for (auto& c : out) {
        if (c == ' ' || c == '.')
            c = '_';
    }
    return out;
}

std::string be_stringByRemovingPercentEscapes(std::string_view text)
{
    auto decoded = OsPercentDecode(text);
    return decoded ? *decoded : std::string(text);
}

bool be_isWhitespace(std::string_view text)
{
    for (unsigned char c : text) {
        if (!std::isspace(c))
            return false;
    }
    return true;
}

std::string be_redactedCFIString(std::string_view text)
{
    if (text.substr(0, 8) != "epubcfi(")
        return std::string(text);
    try {
        static std::regex const pattern(R"(\[\w+\])", std::regex::ECMAScript | std::regex::icase);
        return std::regex_replace(std::string(text), pattern, "[redacted]");
    } catch (std::regex_error const& error) {
        BookEPUBLog().error("Failed to create redaction regular expression: {}", OsPublic(std::string(error.what())));
        return std::string(text);
    }
}

std::string be_escapedForScriptStringLiteral(std::string_view value, char quote)
{
    std::string out;
    out.reserve(value.size() + 8);
    for (size_t i = 0; i < value.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '\\' || c == static_cast<unsigned char>(quote) || c == '\'' || c == '"' || c == '`') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '<') {
            // Keeps "</script>" and "<!--" from ending a script block it may sit in.
            out += "\\x3C";
        } else if (c < 0x20 || c == 0x7f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        } else if (c == 0xE2 && i + 2 < value.size() && static_cast<unsigned char>(value[i + 1]) == 0x80
            && (static_cast<unsigned char>(value[i + 2]) == 0xA8 || static_cast<unsigned char>(value[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(value[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string be_scriptStringLiteral(std::string_view value)
{
    return "\"" + be_escapedForScriptStringLiteral(value, '"') + "\"";
}

namespace {

void beAppendCSSHexEscape(std::string& out, unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\%x ", value);
    out += buffer;
}

} // namespace

std::string be_cssIdentifier(std::string_view value)
{
    std::string out;
    out.reserve(value.size() + 8);
    for (size_t i = 0; i < value.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        bool digit = c >= '0' && c <= '9';
        if (c == 0) {
            out += "\xEF\xBF\xBD";
        } else if (c < 0x20 || c == 0x7f) {
            beAppendCSSHexEscape(out, c);
        } else if (digit && (i == 0 || (i == 1 && value[0] == '-'))) {
            // An identifier may not start with a digit (nor "-" and a digit).
            beAppendCSSHexEscape(out, c);
        } else if (c == '-' && i == 0 && value.size() == 1) {
            out += "\\-";
        } else if (c >= 0x80 || c == '-' || c == '_' || digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out += char(c);
        } else {
            out += '\\';
            out += char(c);
        }
    }
    return out;
}

std::string be_cssStringLiteral(std::string_view value, char quote)
{
    std::string out(1, quote);
    out.reserve(value.size() + 2);
    for (unsigned char c : value) {
        if (c == 0) {
            out += "\xEF\xBF\xBD";
        } else if (c < 0x20 || c == 0x7f || c == '<' || c == '>') {
            // Angle brackets too: a literal inside a style element must not
            // be able to close it.
            beAppendCSSHexEscape(out, c);
        } else if (c == '\\' || c == static_cast<unsigned char>(quote) || c == '\'' || c == '"') {
            out += '\\';
            out += char(c);
        } else {
            out += char(c);
        }
    }
    out += quote;
    return out;
}
