#include "BEWebViewGeometry.h"

#include "BEJavascriptProvider.h"
#include "BEJavascriptUtilities.h"
#include "BEStringUtilities.h"
#include "BEWKWebView.h"
#include "BEWebViewContentState.h"
#include "BookEPUBLog.h"
#include "OsDispatch.h"
#include "OsRunLoop.h"
#include "OsURL.h"
#include "OsWebView.h"

#include <cmath>

namespace {

bool geometryIsHorizontalPagination(OsWebPaginationMode mode)
{
    return mode == OsWebPaginationMode::LeftToRight || mode == OsWebPaginationMode::RightToLeft;
}

OsRect geometrySpanning(OsPoint a, OsPoint b)
{
    return OsRect { a, OsSize { b.x - a.x, b.y - a.y } }.standardized();
}

// The reply rules of the script calls: a value, or the error, or the
// engine's script-exception error when neither came.
OsResult<OsValue> geometryReply(OsWebEvaluationResult result)
{
    if (result && !result->isNull())
        return *result;
    OsError error = result ? OsWebMakeError(OsWebError::JavaScriptExceptionOccurred, "the script gave no value") : result.error();
    BookEPUBLog().error("JS Execution failed - {}", OsPublic(error.description()));
    return error;
}

std::string geometryCFICall(char const* function, std::string const& cfi)
{
    return std::string("__folira_cfi_utilities.") + function + "('" + be_escapedForScriptStringLiteral(cfi) + "')";
}

std::string geometryURLPath(OsWebView& webView)
{
    auto url = OsURL::parse(webView.url());
    return url ? url->path() : std::string();
}

} // namespace

std::optional<OsSize> be_estimatedContentSize(OsWebView& webView)
{
    auto const& estimated = be_state(webView).estimatedContentSizeValue;
    if (!estimated)
        return std::nullopt;
    OsSize size = webView.contentSize();
    return OsSize { std::max(size.width, estimated->width), std::max(size.height, estimated->height) };
}

std::optional<OsPoint> be_desiredContentOffset(OsWebView& webView) { return be_state(webView).requestedContentOffset; }

void be_setDesiredContentOffset(OsWebView& webView, std::optional<OsPoint> offset) { be_state(webView).requestedContentOffset = offset; }

int64_t be_calculatedPageCount(OsWebView& webView)
{
    if (webView.paginationMode() != OsWebPaginationMode::Unpaginated)
        return std::max<int64_t>(0, webView.pageCount());
    OsSize size = be_estimatedContentSize(webView).value_or(webView.contentSize());
    double length = be_state(webView).isHorizontalScroll ? size.width : size.height;
    double pageLength = std::max(1.0, webView.pageLength());
    double pages = std::ceil(length / pageLength);
    int64_t count = std::isfinite(pages) && pages > 0 ? int64_t(pages) : 0;
    BookEPUBLog().debug("#ContentSize: [{}] Calculated #pageCount:{} from _pageLength: {} size: {{{}, {}}}", OsHashed(geometryURLPath(webView)),
        count, pageLength, size.width, size.height);
    return count;
}

double be_paginatedContentLength(OsWebView& webView)
{
    OsSize size = webView.contentSize();
    return geometryIsHorizontalPagination(webView.paginationMode()) ? size.width : size.height;
}

int64_t be_calcFinalPageCount(BEPageCountLayout const& layout, OsSize contentSize, int64_t pageCount)
{
    switch (layout.paginationMode) {
    case 0: {
        double length = layout.isHorizontalScroll ? contentSize.width : contentSize.height;
        double pages = layout.pageLength > 0 ? std::ceil(length / layout.pageLength) : NAN;
        if (!std::isfinite(pages)) {
            BookEPUBLog().error("Cannot check #pageCount: {} against a page length of {}", pageCount, layout.pageLength);
            return pageCount;
        }
        int64_t sized = int64_t(pages);
        if (sized == pageCount)
            return pageCount;
        BookEPUBLog().debug("Adopting #pageCount: {} result.pageCount: {}", sized, pageCount);
        return sized;
    }
    case 2:
    case 3: {
        double stride = layout.pageLength + layout.gutterWidth;
        double pages = layout.pageLength > 0 && stride > 0 ? std::ceil((contentSize.width + layout.gutterWidth) / stride) : NAN;
        if (!std::isfinite(pages)) {
            BookEPUBLog().error("Cannot check #pageCount: {} against a page length of {}", pageCount, layout.pageLength);
            return pageCount;
        }
        int64_t sized = int64_t(pages);
        if (sized != pageCount)
            BookEPUBLog().error("Paginated #pageCount vs. size mismatch sizePageCount: {} result.pageCount: {}", sized, pageCount);
        return pageCount;
    }
    default:
        BookEPUBLog().error("Paginated #pageCount vs. size -- unsupported pagination mode {}", layout.paginationMode);
        return pageCount;
    }
}

BERelativePoint be_convertFromContent(OsWebView& webView, OsPoint point)
{
    return { webView.sharedAs<OsView>(), webView.convertPointFromContent(point) };
}

BERelativeRect be_convertFromContent(OsWebView& webView, OsRect rect)
{
    OsPoint origin = webView.convertPointFromContent(rect.origin);
    OsPoint far = webView.convertPointFromContent(OsPoint { rect.origin.x + rect.size.width, rect.origin.y + rect.size.height });
    return { webView.sharedAs<OsView>(), geometrySpanning(origin, far) };
}

OsPoint be_convertToContent(OsWebView& webView, BERelativePoint const& point)
{
    OsPoint local = point.base && point.base.get() != &webView ? point.base->convertPointToView(point.value, &webView) : point.value;
    return webView.convertPointToContent(local);
}

OsRect be_convertToContent(OsWebView& webView, BERelativeRect const& rect)
{
    OsPoint origin = be_convertToContent(webView, BERelativePoint { rect.base, rect.value.origin });
    OsPoint far = be_convertToContent(webView,
        BERelativePoint { rect.base, OsPoint { rect.value.origin.x + rect.value.size.width, rect.value.origin.y + rect.value.size.height } });
    return geometrySpanning(origin, far);
}

void be_evaluate(OsWebView& webView, std::string const& script, std::function<void(OsResult<OsValue>)> completion)
{
    webView.evaluateJavaScript(script, BEEngineContentWorld(),
        [completion = std::move(completion)](OsWebEvaluationResult result) { completion(geometryReply(std::move(result))); });
}

void be_rectsForCFI(OsWebView& webView, std::string const& cfi, std::function<void(OsResult<std::vector<OsRect>>)> completion)
{
    be_evaluate(webView, geometryCFICall("getClientRectsForCFI", cfi), [completion = std::move(completion)](OsResult<OsValue> result) {
        if (!result)
            return completion(result.error());
        bool shaped = result->isArray();
        if (shaped)
            for (auto const& entry : result->arrayValue())
                shaped = shaped && entry.isDictionary();
        if (!shaped)
            return completion(OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, "Failed to convert result to correct type!"));
        completion(BEJavascriptUtilities::rectsFromArray(*result, false));
    });
}

void be_firstRectForCFI(OsWebView& webView, std::string const& cfi, std::function<void(OsResult<OsRect>)> completion)
{
    be_rectsForCFI(webView, cfi, [completion = std::move(completion)](OsResult<std::vector<OsRect>> rects) {
        if (!rects)
            return completion(rects.error());
        completion(rects->empty() ? OsRect {} : rects->front());
    });
}

void be_selectRangeForCFI(OsWebView& webView, std::string const& cfi, std::function<void(bool)> completion)
{
    std::weak_ptr<OsWebView> weakView = webView.sharedAs<OsWebView>();
    be_evaluate(webView, geometryCFICall("setSelectedRange", cfi), [weakView, completion = std::move(completion)](OsResult<OsValue> result) {
        if (!result)
            return completion(false);
        // A view gone meanwhile selects nothing; the caller still hears so.
        auto view = weakView.lock();
        if (!view)
            return completion(false);
        bool selected = result->isBool() && result->boolValue();
        be_selectForWebView(*view, [completion, selected] { completion(selected); });
    });
}

void be_afterNextPresentation(OsWebView& webView, BEPresentationState, std::function<void()> perform)
{
    // The engine has one presentation-update signal (two chained frames):
    // stable and unpainted updates wait for the same one.
    webView.doAfterNextPresentationUpdate([perform = std::move(perform)](OsStatus) {
        if (perform)
            perform();
    });
}

void be_updateAccessibilityValue(OsWebView& webView, std::string const& parameterKey, std::optional<OsValue> const& value)
{
    if (!value)
        return;
    auto* book = dynamic_cast<BEWKWebView*>(&webView);
    if (!book)
        return;
    book->be_updateAXCurrentReadingStateWithMessage(parameterKey,
        OsDictionary { { "BEWebProcessPluginIdentifierParameterKey", be_identifier(webView) }, { "BEWebProcessPluginMessageParameterKey", *value } });
}

// Selection.

namespace {

constexpr char const* geometrySelectionRectsScript = R"JS((() => {
    const selection = window.getSelection();
    if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return [];
    const rects = [];
    for (let i = 0; i < selection.rangeCount; ++i)
        for (const r of selection.getRangeAt(i).getClientRects())
            if (r.width > 0 || r.height > 0)
                rects.push({ left: r.left + window.scrollX, top: r.top + window.scrollY, width: r.width, height: r.height });
    return rects;
})())JS";

std::vector<OsRect> geometryRects(OsValue const& value)
{
    std::vector<OsRect> rects;
    if (!value.isArray())
        return rects;
    for (auto const& entry : value.arrayValue()) {
        double x = entry["left"].realValue(NAN), y = entry["top"].realValue(NAN), w = entry["width"].realValue(NAN), h = entry["height"].realValue(NAN);
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h))
            rects.push_back(OsRect { { x, y }, { w, h } });
    }
    return rects;
}

} // namespace

void be_webSelectionRects(OsWebView& webView, std::function<void(std::vector<OsRect>)> completion)
{
    webView.evaluateJavaScript(geometrySelectionRectsScript, BEEngineContentWorld(), [completion = std::move(completion)](OsWebEvaluationResult result) {
        completion(result ? geometryRects(*result) : std::vector<OsRect> {});
    });
}

void be_hasSelection(OsWebView& webView, std::function<void(bool)> completion)
{
    be_webSelectionRects(webView, [completion = std::move(completion)](std::vector<OsRect> rects) { completion(!rects.empty()); });
}

void be_selectedText(OsWebView& webView, std::function<void(std::optional<std::string>)> completion)
{
    webView.evaluateJavaScript("(() => { const s = window.getSelection(); return s && s.rangeCount && !s.isCollapsed ? s.toString() : null; })()",
        BEEngineContentWorld(), [completion = std::move(completion)](OsWebEvaluationResult result) {
            if (result && result->isString())
                return completion(result->stringValue());
            completion(std::nullopt);
        });
}

void be_clearSelection(OsWebView& webView)
{
    webView.evaluateJavaScript("(() => { const s = window.getSelection(); if (s) s.removeAllRanges(); return true; })()", BEEngineContentWorld(),
        [](OsWebEvaluationResult) { });
}

void be_selectionRects(OsWebView& webView, std::function<void(std::optional<std::vector<OsRect>>)> completion)
{
    be_webSelectionRects(webView, [completion = std::move(completion)](std::vector<OsRect> rects) {
        if (rects.empty())
            return completion(std::nullopt);
        completion(std::move(rects));
    });
}

void be_hasSelectablePositionAtPoint(OsWebView& webView, OsPoint point, std::function<void(bool)> completion)
{
    // The point is in the view; the page takes viewport coordinates.
    OsPoint content = webView.convertPointToContent(point);
    OsPoint offset = webView.contentOffset();
    webView.callAsyncJavaScript(R"JS(
        const range = document.caretRangeFromPoint ? document.caretRangeFromPoint(x, y) : null;
        if (!range) return false;
        const node = range.startContainer;
        const element = node.nodeType === 1 ? node : node.parentElement;
        if (!element) return false;
        return node.nodeType === 3 && getComputedStyle(element).userSelect !== 'none';
    )JS",
        OsDictionary { { "x", content.x - offset.x }, { "y", content.y - offset.y } }, BEEngineContentWorld(),
        [completion = std::move(completion)](OsWebEvaluationResult result) { completion(result && result->isBool() && result->boolValue()); });
}

void be_selectForWebView(OsWebView& webView, std::function<void()> completion)
{
    (void)webView;
    // The page shows its own selection; the commands follow after 0.2 s.
    if (!completion)
        return;
    OsDispatchQueue::main()->after(OsSeconds(0.2), std::move(completion));
}
