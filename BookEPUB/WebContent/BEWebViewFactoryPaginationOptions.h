#pragma once

#include "OsGeometry.h"
#include "OsObject.h"
#include "OsValue.h"

#include <optional>
#include <string>

#include <cstdint>
#include <memory>

class OsWebView;
class PLBookInfoSnapshot;
struct RDFlowingBookLayoutConfiguration;

// How a web view paginates one document. Modes: 0 unpaginated, 1 fixed size,
// 2 paginated left to right, 3 paginated right to left, 4 top to bottom.
class BEWebViewFactoryPaginationOptions : public OsObject {
public:
    enum Mode : uint64_t { Unpaginated = 0, FixedSize = 1, LeftToRight = 2, RightToLeft = 3, TopToBottom = 4 };

    static std::shared_ptr<BEWebViewFactoryPaginationOptions> create();
    // The options of a plug-in reader's document: a fixed-layout book keeps
    // its fixed page size whatever the configuration; a reflowable one is
    // paged in the book's direction or scrolled.
    static std::shared_ptr<BEWebViewFactoryPaginationOptions> paginationOptionsForBookInfoSnapshot(
        PLBookInfoSnapshot const&, RDFlowingBookLayoutConfiguration const&, OsSize contentLayoutSize);

    uint64_t mode() const { return m_mode; }
    void setMode(uint64_t value) { m_mode = value; }
    OsFloat pageLength() const { return m_pageLength; }
    void setPageLength(OsFloat value) { m_pageLength = value; }
    OsFloat gapBetweenPages() const { return m_gapBetweenPages; }
    void setGapBetweenPages(OsFloat value) { m_gapBetweenPages = value; }
    OsFloat viewportWidth() const { return m_viewportWidth; }
    void setViewportWidth(OsFloat value) { m_viewportWidth = value; }
    bool respectPageBreaks() const { return m_respectPageBreaks; }
    void setRespectPageBreaks(bool value) { m_respectPageBreaks = value; }
    bool usePaginationLineGrid() const { return m_usePaginationLineGrid; }
    void setUsePaginationLineGrid(bool value) { m_usePaginationLineGrid = value; }
    bool developerExtrasEnabled() const { return m_developerExtrasEnabled; }
    void setDeveloperExtrasEnabled(bool value) { m_developerExtrasEnabled = value; }
    bool isHorizontalScroll() const { return m_isHorizontalScroll; }
    void setIsHorizontalScroll(bool value) { m_isHorizontalScroll = value; }
    OsSize contentLayoutSize() const { return m_contentLayoutSize; }
    void setContentLayoutSize(OsSize value) { m_contentLayoutSize = value; }
    OsSize fixedLayoutSize() const { return m_fixedLayoutSize; }

    // Fixed size: no pages or gap, page breaks ignored, the viewport as wide as the page.
    void configureForFixedSize(OsSize size);

    // {"pageLength", "gapBetweenPages", "mode"} as compact JSON, for the
    // page scripts; empty when serialising fails.
    // The engine's pagination mode (mode - 1 for the paginated modes, else 0).
    int64_t wkPaginationMode() const;
    bool isPaginated() const;
    // In scroll mode, the content length of one screen along the scroll axis.
    OsFloat scrollPageLength() const;
    // Mode, page length, gap and page-break behaviour onto a web view.
    void applyToWebView(OsWebView&) const;
    // Equal in everything but developerExtrasEnabled.
    bool isEqual(BEWebViewFactoryPaginationOptions const&) const;
    OsDictionary dictionaryRepresentation() const;
    std::optional<std::string> jsonRepresentation() const;

private:
    BEWebViewFactoryPaginationOptions() = default;

    uint64_t m_mode { Unpaginated };
    OsFloat m_pageLength { 0 };
    OsFloat m_gapBetweenPages { 0 };
    OsFloat m_viewportWidth { 0 };
    bool m_respectPageBreaks { false };
    bool m_usePaginationLineGrid { false };
    bool m_developerExtrasEnabled { false };
    bool m_isHorizontalScroll { false };
    OsSize m_contentLayoutSize;
    OsSize m_fixedLayoutSize;
};
