#pragma once

#include "ZCEpubXmlParseHandler.h"

#include <optional>
#include <string>

// Reads "META-INF/encryption.xml": for every encrypted or compressed file,
// its path inside the container (escapes removed) → {"encryptionAlgorithm",
// "compressionAlgorithm"} (each only when declared).
class ZCEpubEncryptionParser : public ZCEpubXmlParseHandler {
public:
    static constexpr char const* IDPFFontObfuscation = "http://www.idpf.org/2008/embedding";
    static constexpr char const* AdobeFontObfuscation = "http://ns.adobe.com/pdf/enc#RC";

    void StartElement(std::string const& name, OsXMLAttributes const& attributes) override;
    void EndElement(std::string const& name) override;

    OsDictionary const& encryptionInfo() const { return m_info; }

private:
    bool m_inEncryptedData { false };
    std::optional<std::string> m_encryptionAlgorithm;
    std::optional<std::string> m_compressionAlgorithm;
    std::optional<std::string> m_uri;
    OsDictionary m_info;
};
