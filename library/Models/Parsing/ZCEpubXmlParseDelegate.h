#pragma once

#include "OsXMLParserDelegate.h"

class ZCEpubXmlParseHandler;

// Forwards the platform parser's events to a package parser: the namespace of
// each element first, then the element itself; text chunk by chunk. CDATA
// blocks are only logged.
class ZCEpubXmlParseDelegate : public OsXMLParserDelegate {
public:
    explicit ZCEpubXmlParseDelegate(ZCEpubXmlParseHandler* handler) : m_handler(handler) { }
    void detach() { m_handler = nullptr; }

    void parserDidStartElement(OsXMLParser&, std::string const& elementName, std::string const& namespaceURI,
        std::string const& qualifiedName, OsXMLAttributes const& attributes) override;
    void parserDidEndElement(OsXMLParser&, std::string const& elementName, std::string const& namespaceURI,
        std::string const& qualifiedName) override;
    void parserFoundCharacters(OsXMLParser&, std::string_view characters) override;
    void parserFoundCDATA(OsXMLParser&, OsData const& block) override;

private:
    ZCEpubXmlParseHandler* m_handler;
};
