#include "ZCEpubEncryptionParser.h"

void ZCEpubEncryptionParser::StartElement(std::string const& name, OsXMLAttributes const& attributes)
{
    ZCEpubXmlParseHandler::StartElement(name, attributes);
    if (doesNodeMatch(name, "EncryptedData")) {
        m_inEncryptedData = true;
        m_encryptionAlgorithm.reset();
        m_compressionAlgorithm.reset();
        m_uri.reset();
        return;
    }
    if (!m_inEncryptedData)
        return;
    if (doesNodeMatch(name, "EncryptionMethod"))
        m_encryptionAlgorithm = attributes.value("Algorithm");
    else if (doesNodeMatch(name, "CipherReference"))
        m_uri = attributes.value("URI");
    else if (doesNodeMatch(name, "Compression"))
        m_compressionAlgorithm = attributes.value("Method");
}

void ZCEpubEncryptionParser::EndElement(std::string const& name)
{
    if (doesNodeMatch(name, "EncryptedData") && m_inEncryptedData) {
        m_inEncryptedData = false;
        if (m_uri && !m_uri->empty()) {
            OsDictionary entry;
            if (m_encryptionAlgorithm)
                entry.set("encryptionAlgorithm", *m_encryptionAlgorithm);
            if (m_compressionAlgorithm)
                entry.set("compressionAlgorithm", *m_compressionAlgorithm);
            m_info.set(copyHrefStrippingHash(*m_uri), std::move(entry));
        }
    }
    ZCEpubXmlParseHandler::EndElement(name);
}
