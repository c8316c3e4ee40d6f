#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

// A set of characters for percent-encoding: which 7-bit ASCII characters are
// allowed to stay as they are. Characters outside 7-bit ASCII are always
// encoded as the percent-escapes of their UTF-8 bytes.
class BECharacterSet {
public:
    // Every ASCII character except those listed.
    static BECharacterSet allASCIIExcept(std::string_view excluded);

    bool contains(char32_t) const;

private:
    std::bitset<128> m_allowed;
};

// The characters that document hrefs keep unescaped in book URLs: everything
// except the twenty of "=,!$&'()*+;@?\n\"<>\t :". Slash, number sign and
// percent sign stay, so an href that is already escaped keeps its escapes.
// Built on the first call and shared.
BECharacterSet const& be_allowedURLPathCharacterSet();

// Percent-encodes every byte of a character outside the allowed set. Empty
// optional when the text is not valid UTF-8.
std::optional<std::string> be_addingPercentEncoding(std::string_view, BECharacterSet const& allowed);
