#pragma once

#include "ZCEpubNavMapParser.h"
#include "ZCEpubPageListParser.h"
#include "ZCEpubXmlParseHandler.h"

#include <memory>
#include <optional>
#include <string>

class ZCEpubOpfParser;
class ZCNavPoint;

// Reads an EPUB 2 NCX file once and feeds every element to the nav-map and
// page-list sub-parsers.
class ZCEpubNcxParser : public ZCEpubXmlParseHandler {
public:
    explicit ZCEpubNcxParser(std::shared_ptr<ZCEpubOpfParser const> opf);
    ~ZCEpubNcxParser() override;

    void SetXmlPath(std::optional<std::string> path) override;
    void StartElement(std::string const& name, OsXMLAttributes const& attributes) override;
    void EndElement(std::string const& name) override;

    std::shared_ptr<ZCNavPoint> copyNavMap() const { return m_navMap.copyNavMap(); }
    std::optional<std::string> const& copyFirstChapterHref() const { return m_navMap.copyFirstChapterHref(); }
    std::optional<std::string> const& copyTocPageHref() const { return m_navMap.copyTocPageHref(); }
    std::shared_ptr<ZCNavPoint> copyPageLists() const { return m_pageList.copyPageLists(); }

private:
    std::shared_ptr<ZCEpubOpfParser const> m_opf;
    ZCEpubNavMapParser m_navMap;
    ZCEpubPageListParser m_pageList;
};
