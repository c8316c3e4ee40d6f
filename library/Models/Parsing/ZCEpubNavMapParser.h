#pragma once

#include "ZCEpubXmlParseHandler.h"

#include <memory>
#include <optional>
#include <string>

class ZCEpubOpfParser;
class ZCNavPoint;

// Builds the contents tree from an NCX "navMap", fed node by node by the NCX
// parser. Entries that point at the cover or at the contents page itself are
// left out (their children move up).
class ZCEpubNavMapParser : public ZCEpubXmlParseHandler {
public:
    explicit ZCEpubNavMapParser(std::shared_ptr<ZCEpubOpfParser const> opf);
    ~ZCEpubNavMapParser() override;

    void StartNode(std::string const& name, OsXMLAttributes const& attributes);
    void EndNode(std::string const& name, std::string const& text);

    std::shared_ptr<ZCNavPoint> copyNavMap() const { return m_current; }
    std::optional<std::string> const& copyFirstChapterHref() const { return m_firstChapterHref; }
    std::optional<std::string> const& copyTocPageHref() const { return m_tocPageHref; }

    bool isUndesirableTocElement(ZCNavPoint const& node, ZCNavPoint const* unused, ZCEpubOpfParser const* opf);

private:
    bool m_inNavMap { false };
    int32_t m_depth { 0 };
    std::shared_ptr<ZCNavPoint> m_current;
    std::shared_ptr<ZCNavPoint> m_root; // keeps the tree alive: parents are weak
    std::optional<std::string> m_firstChapterId;
    std::optional<std::string> m_firstChapterHref;
    std::optional<std::string> m_tocPageHref;
    std::shared_ptr<ZCEpubOpfParser const> m_opf;
};
