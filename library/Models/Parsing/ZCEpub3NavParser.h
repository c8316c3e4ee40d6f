#pragma once

#include "ZCEpubXmlParseHandler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZCNavPoint;

// Reads the XHTML navigation document of an EPUB 3 package: the toc,
// landmarks and page-list "nav" elements become three trees with plain and
// HTML labels; every label span gets a generated id and the CFI of the span.
class ZCEpub3NavParser : public ZCEpubXmlParseHandler {
public:
    enum NavType : int32_t { None = 0, Toc = 1, Landmarks = 2, PageList = 3 };

    ZCEpub3NavParser();
    ~ZCEpub3NavParser() override;

    void StartElement(std::string const& name, OsXMLAttributes const& attributes) override;
    void FoundText(std::string_view text) override;
    void EndElement(std::string const& name) override;

    std::shared_ptr<ZCNavPoint> copyTableOfContents() const { return m_head[Toc]; }
    std::shared_ptr<ZCNavPoint> copyLandmarks() const { return m_head[Landmarks]; }
    std::shared_ptr<ZCNavPoint> copyPageLists() const { return m_head[PageList]; }
    std::optional<std::string> copyFirstChapterHref() const;
    std::optional<std::string> const& copyReaderStartPageHref() const { return m_readerStartPageHref; }
    int32_t firstChapterQuality() const;
    std::optional<std::string> const& copyTocTitle() const { return m_tocTitle; }
    // CFI string → generated element id (empty when no span was seen).
    OsDictionary copyTocCfiToIdMap() const { return m_cfiToId; }

    std::string copyTocCfi() const;
    std::string copyNewId();

private:
    void pushDownOneLevel(OsXMLAttributes const&);
    void popUpOneLevel();
    void resetHeadNavPoint();
    void movePendingText();
    void startInNav(std::string const& name, OsXMLAttributes const&);
    void endInNav(std::string const& name);

    std::shared_ptr<ZCNavPoint> m_head[4];
    std::shared_ptr<ZCNavPoint> m_root[4]; // keeps each tree alive: parents are weak
    std::optional<std::string> m_firstContentsHref;
    std::optional<std::string> m_firstChapterHref;
    std::optional<std::string> m_readerStartPageHref;
    std::optional<std::string> m_tocTitle;
    std::string m_accumulatedText;
    std::string m_accumulatedHTML;
    NavType m_navType { None };
    int32_t m_rubyDepth { 0 };
    bool m_labelHasMarkup { false };
    int32_t m_idCounter { 0 };
    std::vector<int32_t> m_steps;
    int32_t m_currentStep { 0 };
    OsDictionary m_cfiToId;
};
