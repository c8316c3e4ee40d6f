#include "ZCEpubXmlParseDelegate.h"

#include "OsLog.h"
#include "OsXMLParser.h"
#include "ZCEpubParsingSupport.h"
#include "ZCEpubXmlParseHandler.h"

void ZCEpubXmlParseDelegate::parserDidStartElement(OsXMLParser&, std::string const& elementName,
    std::string const& namespaceURI, std::string const&, OsXMLAttributes const& attributes)
{
    if (!m_handler)
        return;
    m_handler->SetCurrentNamespace(namespaceURI);
    m_handler->StartElement(elementName, attributes);
}

void ZCEpubXmlParseDelegate::parserDidEndElement(OsXMLParser&, std::string const& elementName,
    std::string const& namespaceURI, std::string const&)
{
    if (!m_handler)
        return;
    m_handler->SetCurrentNamespace(namespaceURI);
    m_handler->EndElement(elementName);
}

void ZCEpubXmlParseDelegate::parserFoundCharacters(OsXMLParser&, std::string_view characters)
{
    if (m_handler && !characters.empty())
        m_handler->FoundText(characters);
}

void ZCEpubXmlParseDelegate::parserFoundCDATA(OsXMLParser&, OsData const& block)
{
    ZCEpubPackageParserLog().info("CDATA {} ", std::string(block.begin(), block.end()));
}

int32_t ZCParseXMLWithPlatformParser(ZCEpubXmlParseHandler& handler, OsData const& bytes)
{
    auto delegate = std::make_shared<ZCEpubXmlParseDelegate>(&handler);
    auto parser = OsXMLParser::create(bytes);
    parser->setShouldProcessNamespaces(true);
    parser->setDelegate(delegate);
    bool ok = parser->parse();
    delegate->detach();
    parser->setDelegate({});
    if (ok)
        return 0;
    auto error = parser->parserError();
    int64_t code = error ? error->code() : 1;
    return code ? int32_t(code) : 1;
}
