#pragma once

#include "OsURL.h"
#include "OsValue.h"

#include <optional>
#include <string>

class BEURLHandlerAssetInfo;

// The algorithm identifiers of the two EPUB font obfuscations.
inline constexpr char const* BEFontObfuscationIDPFAlgorithm = "http://www.idpf.org/2008/embedding";
inline constexpr char const* BEFontObfuscationAdobeAlgorithm = "http://ns.adobe.com/pdf/enc#RC";

// Restores the plain bytes of an obfuscated embedded font. Both schemes XOR
// the file's first bytes with a key made from the publication's identifier,
// so the same step obfuscates and restores.
class BEFontUnmangler {
public:
    // A restored copy of data that starts at the file's first byte, or the
    // data unchanged when the asset names neither scheme or no key can be made.
    OsData unmangleFontWithAssetInfo(BEURLHandlerAssetInfo const&, OsData const& fileData, OsURL const& url) const;

    static std::optional<OsData> _idpfXORMaskWithEPubID(std::string const& identifier);
    static std::optional<OsData> _adobeXORMaskWithEPubID(std::string const& identifier);
};

bool BEFontUnmanglerIsObfuscationAlgorithm(std::string const& algorithm);
