#include "PaginationWebViewSupport.h"

#include "BEWebViewContentState.h"
#include "OsWebView.h"
#include "PaginationLayoutConfiguration.h"
#include "PaginationLogger.h"

#include <cmath>

int64_t be_pageCount(OsWebView& webView)
{
    if (webView.paginationMode() != OsWebPaginationMode::Unpaginated)
        return webView.pageCount();
    auto& state = be_state(webView);
    OsSize size = webView.contentSize();
    if (state.estimatedContentSizeValue)
        size = { std::max(size.width, state.estimatedContentSizeValue->width), std::max(size.height, state.estimatedContentSizeValue->height) };
    double length = webView.pageLength();
    if (!(length > 0))
        length = state.isHorizontalScroll ? webView.frame().size.width : webView.frame().size.height;
    length = std::max(1.0, length);
    double content = state.isHorizontalScroll ? size.width : size.height;
    auto count = int64_t(std::ceil(content / length));
    PaginationLogger().debug("#ContentSize: [{}] Calculated #pageCount:{} from _pageLength: {} size: {}x{}", OsHashed(webView.identifier()),
        count, length, size.width, size.height);
    return count;
}

int64_t calcFinalPageCount(PaginationLayoutConfiguration const& configuration, OsSize contentSize, int64_t pageCount)
{
    auto mode = configuration.webViewPaginationMode;
    if (mode > 4) {
        PaginationLogger().error("Paginated #pageCount vs. size -- unsupported pagination mode {}", mode);
        return pageCount;
    }
    if (mode == 1 || mode == 4) {
        PaginationLogger().error("Paginated #pageCount vs. size -- unsupported pagination mode {}", mode);
        return pageCount;
    }
    double length = configuration.pageLength;
    double quotient = mode == 0 ? (configuration.isHorizontalScroll ? contentSize.width : contentSize.height) / length
                                : (configuration.gutterWidth + contentSize.width) / (length + configuration.gutterWidth);
    // No page length (or a size that is not a number) gives no count of its
    // own: the script's count stands.
    if (!(length > 0) || !std::isfinite(quotient)) {
        PaginationLogger().error("Paginated #pageCount vs. size -- unusable page length {} for mode {}", length, mode);
        return pageCount;
    }
    auto computed = int64_t(std::ceil(quotient));
    if (mode == 0) {
        if (computed != pageCount) {
            PaginationLogger().debug("Adopting #pageCount: {} result.pageCount: {}", computed, pageCount);
            return computed;
        }
        return pageCount;
    }
    if (computed != pageCount)
        PaginationLogger().error("Paginated #pageCount vs. size mismatch sizePageCount: {} result.pageCount: {}", computed, pageCount);
    return pageCount;
}
