#include "NonPaginatingService.h"

#include "BECFIUtilitiesJSOptions.h"
#include "BEContentCleanupJSOptions.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "BookContentLayoutProviding.h"
#include "DocumentEntityType.h"
#include "DocumentPaginationEntity.h"
#include "OsDispatch.h"
#include "OsWebView.h"

void NonPaginatingService::paginate(std::vector<int64_t> const&, std::function<void()> completion)
{
    if (completion)
        completion();
}

void NonPaginatingService::paginate(std::shared_ptr<DocumentEntityType>, std::shared_ptr<OsWebView>,
    std::shared_ptr<BookContentLayoutProviding>, bool, int64_t, bool, std::function<void(DocumentConfigurationState)> completion)
{
    OsDispatchQueue::main()->async([completion = std::move(completion)] {
        if (completion)
            completion(DocumentConfigurationState::notConfigured);
    });
}

void NonPaginatingService::reevaluatePaginationData(std::shared_ptr<DocumentEntityType>, std::shared_ptr<OsWebView>,
    std::function<void(std::optional<PaginationError>)> completion)
{
    if (completion)
        OsDispatchQueue::main()->async([completion] { completion(PaginationError::failedToFindDocument); });
}

std::shared_ptr<BEWebViewFactoryPaginationOptions> NonPaginatingService::paginationJSOptions(BookContentLayoutProviding const& layout,
    BookType bookType, PageProgressDirection direction)
{
    auto options = BEWebViewFactoryPaginationOptions::create();
    options->setContentLayoutSize(layout.contentSize());
    options->setViewportWidth(layout.contentSize().width);
    if (bookType == BookType::fixedLayout) {
        options->configureForFixedSize(layout.fixedLayoutSize().value_or(layout.contentSize()));
        return options;
    }
    switch (layout.layout()) {
    case BEBookLayoutMode::verticalScroll:
        options->setMode(BEWebViewFactoryPaginationOptions::Unpaginated);
        break;
    case BEBookLayoutMode::horizontalScroll:
        options->setMode(BEWebViewFactoryPaginationOptions::Unpaginated);
        options->setIsHorizontalScroll(true);
        break;
    default:
        options->setMode(direction == PageProgressDirection::rightToLeft ? BEWebViewFactoryPaginationOptions::RightToLeft
                                                                         : BEWebViewFactoryPaginationOptions::LeftToRight);
        options->setPageLength(layout.pageLength());
        options->setGapBetweenPages(layout.gutterWidth());
        break;
    }
    return options;
}

std::shared_ptr<BEContentCleanupJSOptions> NonPaginatingService::cleanupJSOptions(BookContentLayoutProviding const& layout, BookType bookType)
{
    auto options = BEContentCleanupJSOptions::create();
    options->setMode(bookType == BookType::fixedLayout ? 3 : 2);
    // The page's reading mode scopes the theme's page background.
    options->setReadingMode(uint64_t(layout.layout()));
    options->setFontFamily(layout.fontFamily());
    options->setFontSize(layout.fontSize());
    return options;
}

std::shared_ptr<BECFIUtilitiesJSOptions> NonPaginatingService::cfiUtilityJSOptions(std::string const& assetID, uint64_t spineIndexInPackage,
    std::shared_ptr<DocumentEntityType> const& document)
{
    auto options = BECFIUtilitiesJSOptions::create();
    options->setAssetId(assetID);
    options->setSpineIndex(spineIndexInPackage);
    if (document) {
        options->setManifestId(document->manifestId());
        options->setChapterIndex(uint64_t(std::max<int64_t>(0, document->ordinal())));
    }
    return options;
}

DocumentRelativeRect NonPaginatingService::adjustToDocumentCoordinateSpace(OsRect rect, OsWebView&,
    DocumentPaginationEntity const& document) const
{
    return { document.id(), rect };
}

void NonPaginatingService::fontFamiliesFailedToRegister(std::vector<std::string> const& families, OsWebView& webView)
{
    m_failedFontFamilies[webView.identifier()] = std::set<std::string>(families.begin(), families.end());
}
