#include "BEFontUnmangler.h"

#include "BEURLHandlerAssetInfo.h"
#include "OsDigest.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace BEFontUnmanglerDetail {
bool equalsIgnoringCase(std::string const& a, char const* b)
{
    return !a.empty() && ::strcasecmp(a.c_str(), b) == 0;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

OsData xorPrefix(OsData const& data, OsData const& key, size_t prefixLength)
{
    OsData out = data;
    size_t count = std::min(prefixLength, out.size());
    for (size_t i = 0; i < count; ++i)
        out[i] ^= key[i % key.size()];
    return out;
}
}

bool BEFontUnmanglerIsObfuscationAlgorithm(std::string const& algorithm)
{
    using namespace BEFontUnmanglerDetail;
    return equalsIgnoringCase(algorithm, BEFontObfuscationIDPFAlgorithm) || equalsIgnoringCase(algorithm, BEFontObfuscationAdobeAlgorithm);
}

std::optional<OsData> BEFontUnmangler::_idpfXORMaskWithEPubID(std::string const& identifier)
{
    if (identifier.empty())
        return std::nullopt;
    return OsDigest(OsDigestAlgorithm::SHA1, std::string_view(identifier));
}

std::optional<OsData> BEFontUnmangler::_adobeXORMaskWithEPubID(std::string const& identifier)
{
    using namespace BEFontUnmanglerDetail;
    if (identifier.empty())
        return std::nullopt;
    std::string rest = identifier;
    if (auto prefix = rest.find("urn:uuid:"); prefix != std::string::npos)
        rest = rest.substr(prefix + 9);
    std::erase_if(rest, [](char c) { return c == '-' || c == ':'; });
    // Characters that are no hexadecimal digits are passed over, and an odd
    // last digit is dropped: a UUID has neither.
    OsData key;
    int high = -1;
    for (char c : rest) {
        int value = hexValue(c);
        if (value < 0)
            continue;
        if (high < 0) {
            high = value;
        } else {
            key.push_back(uint8_t(high * 16 + value));
            high = -1;
        }
    }
    if (key.empty())
        return std::nullopt;
    return key;
}

OsData BEFontUnmangler::unmangleFontWithAssetInfo(BEURLHandlerAssetInfo const& info, OsData const& fileData, OsURL const&) const
{
    using namespace BEFontUnmanglerDetail;
    if (equalsIgnoringCase(info.encryptionAlgorithm, BEFontObfuscationIDPFAlgorithm)) {
        auto key = _idpfXORMaskWithEPubID(info.bookEpubId);
        return key ? xorPrefix(fileData, *key, 1040) : fileData;
    }
    if (equalsIgnoringCase(info.encryptionAlgorithm, BEFontObfuscationAdobeAlgorithm)) {
        auto key = _adobeXORMaskWithEPubID(info.bookEpubIdWithUUIDScheme);
        return key ? xorPrefix(fileData, *key, 1024) : fileData;
    }
    return fileData;
}
