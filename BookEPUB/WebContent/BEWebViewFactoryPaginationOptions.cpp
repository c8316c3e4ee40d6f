#include "BEWebViewFactoryPaginationOptions.h"

#include "OsJSON.h"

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
