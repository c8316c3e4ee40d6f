#include "ZCEpubNcxParser.h"

#include "ZCEpubOpfParser.h"
#include "ZCNavPoint.h"

ZCEpubNcxParser::ZCEpubNcxParser(std::shared_ptr<ZCEpubOpfParser const> opf)
    : m_opf(opf)
    , m_navMap(opf)
    , m_pageList(opf)
{
}

ZCEpubNcxParser::~ZCEpubNcxParser() = default;

void ZCEpubNcxParser::SetXmlPath(std::optional<std::string> path)
{
    ZCEpubXmlParseHandler::SetXmlPath(path);
    m_navMap.SetXmlPath(path);
    m_pageList.SetXmlPath(std::move(path));
}

void ZCEpubNcxParser::StartElement(std::string const& name, OsXMLAttributes const& attributes)
{
    ZCEpubXmlParseHandler::StartElement(name, attributes);
    m_navMap.StartNode(name, attributes);
    m_pageList.StartNode(name, attributes);
}

void ZCEpubNcxParser::EndElement(std::string const& name)
{
    m_navMap.EndNode(name, foundText());
    m_pageList.EndNode(name, foundText());
    ZCEpubXmlParseHandler::EndElement(name);
}
