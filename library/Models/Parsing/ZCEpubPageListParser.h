#pragma once

#include "ZCEpubXmlParseHandler.h"

#include <memory>
#include <string>

class ZCEpubOpfParser;
class ZCNavPoint;

// Builds the page-list tree from an NCX "pageList"; targets keep their "type"
// and "value"; a target without content is left out.
class ZCEpubPageListParser : public ZCEpubXmlParseHandler {
public:
    explicit ZCEpubPageListParser(std::shared_ptr<ZCEpubOpfParser const> opf);
    ~ZCEpubPageListParser() override;

    void StartNode(std::string const& name, OsXMLAttributes const& attributes);
    void EndNode(std::string const& name, std::string const& text);

    std::shared_ptr<ZCNavPoint> copyPageLists() const { return m_current; }

private:
    bool m_inPageList { false };
    int32_t m_depth { 0 };
    std::shared_ptr<ZCNavPoint> m_current;
    std::shared_ptr<ZCNavPoint> m_root; // keeps the tree alive: parents are weak
    std::shared_ptr<ZCEpubOpfParser const> m_opf;
};
