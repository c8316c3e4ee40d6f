#include "BEWebViewFactoryPaginationOptions.h"

#include "OsJSON.h"
#include "OsWebView.h"
#include "PLBookInfoSnapshot.h"
#include "RDFlowingBookLayoutConfiguration.h"

std::shared_ptr<BEWebViewFactoryPaginationOptions> BEWebViewFactoryPaginationOptions::create()
{
    return std::shared_ptr<BEWebViewFactoryPaginationOptions>(new BEWebViewFactoryPaginationOptions());
}

void BEWebViewFactoryPaginationOptions::configureForFixedSize(OsSize size)
{
    m_mode = FixedSize;
    m_pageLength = 0;
    m_gapBetweenPages = 0;
    m_respectPageBreaks = false;
    m_fixedLayoutSize = size;
    m_viewportWidth = size.width;
}

std::shared_ptr<BEWebViewFactoryPaginationOptions> BEWebViewFactoryPaginationOptions::paginationOptionsForBookInfoSnapshot(
    PLBookInfoSnapshot const& snapshot, RDFlowingBookLayoutConfiguration const& configuration, OsSize contentLayoutSize)
{
    auto options = create();
    if (configuration.isScroll)
        options->setMode(Unpaginated);
    else
        options->setMode(snapshot.rdPageProgressionDirection() == 1 ? RightToLeft : LeftToRight);
    if (snapshot.isFixedLayout()) {
        options->configureForFixedSize(snapshot.fixedLayoutSize());
        return options;
    }
    options->setPageLength(contentLayoutSize.width);
    options->setGapBetweenPages(configuration.gutterWidth);
    options->setRespectPageBreaks(snapshot.obeyPageBreaks());
    options->setViewportWidth(contentLayoutSize.width);
    options->setUsePaginationLineGrid(configuration.usePaginationLineGrid);
    options->setDeveloperExtrasEnabled(snapshot.shouldAllowRemoteInspection());
    options->setIsHorizontalScroll(configuration.layout == RDFlowingBookLayoutConfiguration::HorizontalScrollLayout);
    options->setContentLayoutSize(contentLayoutSize);
    return options;
}

std::optional<std::string> BEWebViewFactoryPaginationOptions::jsonRepresentation() const
{
    auto json = OsJSONSerialize(OsValue(OsDictionary { { "pageLength", OsValue(m_pageLength) },
        { "gapBetweenPages", OsValue(m_gapBetweenPages) }, { "mode", OsValue(m_mode) } }));
    if (!json || json->empty())
        return std::nullopt;
    return *json;
}

int64_t BEWebViewFactoryPaginationOptions::wkPaginationMode() const
{
    return m_mode >= LeftToRight && m_mode <= TopToBottom ? int64_t(m_mode) - 1 : 0;
}

bool BEWebViewFactoryPaginationOptions::isPaginated() const
{
    return m_mode >= LeftToRight && m_mode <= TopToBottom;
}

OsFloat BEWebViewFactoryPaginationOptions::scrollPageLength() const
{
    if (m_mode != Unpaginated)
        return 0;
    return m_isHorizontalScroll ? m_contentLayoutSize.width : m_contentLayoutSize.height;
}

void BEWebViewFactoryPaginationOptions::applyToWebView(OsWebView& webView) const
{
    webView.setPaginationMode(OsWebPaginationMode(wkPaginationMode()));
    webView.setPageLength(m_pageLength);
    webView.setGapBetweenPages(m_gapBetweenPages);
    // Page breaks and the line grid have no engine switch here: pages are
    // columns, and the column layout honours the document's own break rules.
}

bool BEWebViewFactoryPaginationOptions::isEqual(BEWebViewFactoryPaginationOptions const& other) const
{
    if (this == &other)
        return true;
    return m_mode == other.m_mode && m_usePaginationLineGrid == other.m_usePaginationLineGrid
        && m_respectPageBreaks == other.m_respectPageBreaks && m_isHorizontalScroll == other.m_isHorizontalScroll
        && m_contentLayoutSize == other.m_contentLayoutSize && m_gapBetweenPages == other.m_gapBetweenPages
        && m_viewportWidth == other.m_viewportWidth && m_fixedLayoutSize == other.m_fixedLayoutSize && m_pageLength == other.m_pageLength;
}

OsDictionary BEWebViewFactoryPaginationOptions::dictionaryRepresentation() const
{
    return OsDictionary { { "pageLength", m_pageLength }, { "gapBetweenPages", m_gapBetweenPages }, { "mode", m_mode } };
}

