#include "ZCEpubContainerParser.h"

void ZCEpubContainerParser::StartElement(std::string const& name, OsXMLAttributes const& attributes)
{
    ZCEpubXmlParseHandler::StartElement(name, attributes);
    if (!m_packagePath.empty() || !doesNodeMatch(name, "rootfile"))
        return;
    if (!doesAttributeMatch("media-type", "application/oebps-package+xml", attributes))
        return;
    if (auto const* fullPath = attributes.find("full-path"))
        m_packagePath = fullPath->value;
}
