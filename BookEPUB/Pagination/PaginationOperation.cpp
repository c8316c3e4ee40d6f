#include "PaginationOperation.h"

#include "AnnotationProviding.h"
#include "BECFIUtilitiesJS.h"
#include "BECFIUtilitiesJSOptions.h"
#include "BEContentCleanupJS.h"
#include "BEContentCleanupJSOptions.h"
#include "BEContentLayoutInfo.h"
#include "BEContentSupportJS.h"
#include "BEEvaluateJavaScriptContext.h"
#include "BEJavascriptUtilities.h"
#include "BEStyleManaging.h"
#include "BEWKWebView.h"
#include "BEWebViewContentState.h"
#include "BookAnnotationEntity.h"
#include "BookEntityType.h"
#include "BookProviding.h"
#include "ChapterEntity.h"
#include "DocumentAnnotationsEntity.h"
#include "DocumentEntityType.h"
#include "OsDispatch.h"
#include "OsJSON.h"
#include "OsRunLoop.h"
#include "OsWebView.h"
#include "PaginationLogger.h"
#include "PaginationWebViewSupport.h"

#include <algorithm>
#include <sstream>

namespace {

OsLog const& poLog() { return PaginationLogger(); }

std::map<std::string, std::vector<OsRect>> poRectLists(std::optional<BEEvaluateJavaScriptResultValue> const& value)
{
    if (!value)
        return {};
    if (auto const* lists = std::get_if<std::map<std::string, std::vector<OsRect>>>(&*value))
        return *lists;
    return {};
}

std::map<std::string, OsRect> poFirstRects(std::map<std::string, std::vector<OsRect>> const& lists)
{
    std::map<std::string, OsRect> first;
    for (auto const& [name, rects] : lists)
        if (!rects.empty())
            first[name] = rects.front();
    return first;
}

// A dictionary result whose every value is text; nothing when one is not.
std::optional<std::map<std::string, std::string>> poTextMap(std::optional<OsDictionary> const& dictionary)
{
    if (!dictionary)
        return std::nullopt;
    std::map<std::string, std::string> map;
    for (auto const& [key, value] : *dictionary) {
        auto const* text = value.ifString();
        if (!text)
            return std::nullopt;
        map[key] = *text;
    }
    return map;
}

std::optional<std::map<std::string, int64_t>> poIntegerMap(std::optional<OsDictionary> const& dictionary)
{
    if (!dictionary)
        return std::nullopt;
    std::map<std::string, int64_t> map;
    for (auto const& [key, value] : *dictionary) {
        if (!value.isNumber())
            return std::nullopt;
        map[key] = int64_t(value.realValue());
    }
    return map;
}

OsDictionary poDictionaryOf(std::map<std::string, std::string> const& map)
{
    OsDictionary dictionary;
    for (auto const& [key, value] : map)
        dictionary.set(key, value);
    return dictionary;
}

} // namespace

// Everything read from the batch, kept until the result is built.
struct PaginationOperation::Measurements {
    std::map<std::string, std::vector<OsRect>> annotationFrames;
    std::map<std::string, std::vector<OsRect>> historyFrames;
    std::map<std::string, std::string> upgradeResults;
    std::optional<std::string> textContent;
    bool rightToLeft { false };
    bool vertical { false };
    OsSize scriptContentSize;
    std::map<std::string, std::vector<OsRect>> anchorFrames;
    std::map<std::string, std::vector<OsRect>> mediaFrames;
    std::map<std::string, std::vector<OsRect>> expandableFrames;
    std::map<std::string, OsValue> additional;
    std::optional<std::map<std::string, int64_t>> textNodeCharacterCounts;
    std::optional<std::map<std::string, std::string>> chapterNavigationInfo;
    int64_t ordinal { 0 };
    int64_t pageCount { 0 };
};

std::shared_ptr<PaginationOperation> PaginationOperation::create(Parameters parameters,
    std::shared_ptr<AnnotationProviding> const& annotationProviderService, std::shared_ptr<BookProviding> bookProviderService,
    OsOperationQueuePriority priority)
{
    auto operation = std::shared_ptr<PaginationOperation>(new PaginationOperation());
    operation->m_parameters = std::move(parameters);
    operation->m_annotationProviderService = annotationProviderService;
    operation->m_bookProviderService = std::move(bookProviderService);
    operation->m_operationID = OsUUID::random();
    operation->setQueuePriority(priority);
    operation->setName("PaginationOperation " + operation->m_operationID.uuidString());
    // A cancellation, from wherever it comes, ends the operation's interval.
    std::weak_ptr<PaginationOperation> weak = operation;
    operation->m_cancelObservation = operation->addStateObserver([weak](OsOperation&, std::string const& key) {
        if (key != "isCancelled")
            return;
        if (auto self = weak.lock())
            self->endInterval("FAILURE: #PaginationOperation Set to Cancel");
    });
    return operation;
}

PaginationOperation::~PaginationOperation()
{
    if (hasRegisteredObserver())
        poLog().fault("We have a leftover registration for PaginationOperation: {}", OsPublic(m_operationID.uuidString()));
}

std::shared_ptr<PaginationOperation> PaginationOperation::self()
{
    return std::static_pointer_cast<PaginationOperation>(shared_from_this());
}

std::optional<PaginationOperation::Result> PaginationOperation::result() const
{
    std::lock_guard guard(m_lock);
    return m_result;
}

void PaginationOperation::setResult(std::optional<Result> result)
{
    {
        std::lock_guard guard(m_lock);
        m_result = std::move(result);
    }
    finishKeepingWebView();
}

bool PaginationOperation::hasRegisteredObserver() const
{
    std::lock_guard guard(m_lock);
    return m_hasRegisteredObserver;
}

std::string PaginationOperation::description() const { return "<PaginationOperation> - " + m_operationID.uuidString(); }

std::string PaginationOperation::shortDescription() const { return "operationID: " + m_operationID.uuidString(); }

std::string PaginationOperation::Parameters::description() const
{
    std::ostringstream text;
    text << "<PaginationOperation.Parameters>\n    self.bookEntity = " << (bookEntity ? bookEntity->assetID() : std::string("nil"))
         << "\n    self.webView = " << (webView ? webView->identifier() : std::string("nil")) << "\n    self.layoutSize = "
         << layoutSize.width << "x" << layoutSize.height << "\n    self.document = " << (document ? document->href() : std::string("nil"))
         << "\n    self.configuration = " << configuration.description();
    return text.str();
}

std::string PaginationOperation::Result::description() const
{
    auto optionalText = [](std::optional<std::string> const& text) { return text ? "Optional(\"" + *text + "\")" : std::string("nil"); };
    auto rects = [](auto const& map) {
        std::ostringstream text;
        text << "[";
        bool first = true;
        for (auto const& entry : map) {
            text << (first ? "" : ", ") << "\"" << entry.first << "\"";
            first = false;
        }
        text << "]";
        return text.str();
    };
    std::ostringstream text;
    text << "<PaginationOperation.Result>\n    document: " << (document ? std::to_string(document->ordinal()) : std::string("nil"))
         << "\n    href: " << (document ? document->href() : std::string()) << "\n    pageCount: " << pageCount
         << "\n    pageTextDirectionIsRTL: " << (pageTextDirectionIsRTL ? "true" : "false")
         << "\n    isVerticalDocument: " << (isVerticalDocument ? "true" : "false") << "\n    tocIdCssRules: " << optionalText(tocIdCssRules)
         << "\n    textContent: " << optionalText(textContent) << "\n    anchorFrames: " << rects(anchorFrames)
         << "\n    mediaFrames: " << rects(mediaFrames) << "\n    expandableContentFrames: " << rects(expandableContentFrames)
         << "\n    annotationFramess: " << rects(annotationFrames);
    return text.str();
}

// --- events and finishing ----------------------------------------------------

void PaginationOperation::markEvent(std::string_view event)
{
    PaginationLogSignPostEvent(event);
    poLog().debug("#PaginationOperation: {} webViewID: {} Ordinal: {} mark Event:{}", OsPrivate(m_operationID.uuidString()),
        OsPrivate(m_parameters.webView ? m_parameters.webView->identifier() : std::string()),
        m_parameters.document ? m_parameters.document->ordinal() : -1, OsPublic(std::string(event)));
}

void PaginationOperation::endInterval(std::string_view message)
{
    PaginationLogSignPostEnd(message);
    poLog().info("#PaginationOperation: {} end event:{}", OsPrivate(m_operationID.uuidString()), OsPublic(std::string(message)));
}

void PaginationOperation::tellWebViewCancelled()
{
    if (m_parameters.webView)
        be_paginationOperationCanceled(*m_parameters.webView);
}

bool PaginationOperation::beginFinishing()
{
    std::lock_guard guard(m_lock);
    if (m_finishing)
        return false;
    m_finishing = true;
    return true;
}

void PaginationOperation::detachFromNavigationHandler()
{
    bool registered;
    {
        std::lock_guard guard(m_lock);
        registered = m_hasRegisteredObserver;
    }
    if (!registered)
        return;
    if (m_parameters.webView) {
        if (auto handler = be_navigationHandler(*m_parameters.webView))
            handler->removeObserver(std::static_pointer_cast<BENavigationHandlerDelegate>(self()));
    }
    std::lock_guard guard(m_lock);
    m_hasRegisteredObserver = false;
}

void PaginationOperation::finishReleasingWebView()
{
    // A time-out followed by a late load callback, or main and start both
    // finding the operation cancelled, must not finish it twice.
    if (!beginFinishing())
        return;
    if (m_timeoutTimer) {
        auto timer = m_timeoutTimer;
        OsDispatchQueue::main()->async([timer] { timer->invalidate(); });
    }
    setExecuting(false);
    detachFromNavigationHandler();
    auto web = m_parameters.webView;
    setFinished(true);
    if (web) {
        // Available for reuse: nothing is pending on the view any more.
        OsDispatchQueue::performOnMain([web] { be_setHasPendingOperations(*web, false); });
    }
}

void PaginationOperation::finishKeepingWebView()
{
    if (!beginFinishing())
        return;
    setExecuting(false);
    detachFromNavigationHandler();
    setFinished(true);
}

// --- start and main ---------------------------------------------------------

void PaginationOperation::start()
{
    if (!isCancelled())
        main();
    if (isCancelled()) {
        finishReleasingWebView();
        auto web = m_parameters.webView;
        if (web)
            OsDispatchQueue::main()->async([web] { be_paginationOperationCanceled(*web); });
        return;
    }
    if (auto web = m_parameters.webView) {
        auto me = self();
        OsDispatchQueue::performOnMain([web, me] {
            be_setHasPendingOperations(*web, true);
            if (auto handler = be_navigationHandler(*web)) {
                bool finished = me->isFinished();
                if (!finished)
                    handler->addObserver(std::static_pointer_cast<BENavigationHandlerDelegate>(me));
                std::lock_guard guard(me->m_lock);
                me->m_hasRegisteredObserver = !finished;
            }
        });
    }
}

void PaginationOperation::main()
{
    setExecuting(true);
    int64_t ordinal = m_parameters.document ? m_parameters.document->ordinal() : -1;
    poLog().info("Pagination OperationID {} Begin -- ordinal {} -- webView {}", OsPrivate(m_operationID.uuidString()), ordinal,
        OsPrivate(m_parameters.webView ? m_parameters.webView->identifier() : std::string()));
    PaginationLogSignPostBegin("Pagination Operation Begin");
    poLog().info("#PaginationOperation: {} start event:{}", OsPrivate(m_operationID.uuidString()), OsPublic("Pagination Operation Begin"));
    if (isCancelled()) {
        finishReleasingWebView();
        endInterval("FAILURE: #PaginationOperation Cancelled starting main");
        return; // start() tells the web view
    }
    std::optional<OsURL> url;
    if (m_parameters.bookEntity && m_parameters.document)
        url = m_parameters.bookEntity->urlForDocumentEntity(*m_parameters.document);
    if (!url || !m_parameters.webView) {
        poLog().error("Failed to get URL for operation: {} - {}", OsPrivate(description()), OsPrivate(m_parameters.description()));
        finishReleasingWebView();
        endInterval("FAILURE: #PaginationOperation End");
        return;
    }
    queueLoad(url->absoluteString());
}

void PaginationOperation::readAnnotations()
{
    // Read on the main thread, where the annotations are changed.
    auto provider = m_annotationProviderService.lock();
    if (!provider) {
        poLog().error("AnnotationProviderService was `nil`. Enqueuing load");
        return;
    }
    auto book = provider->bookAnnotationEntity();
    auto documents = book ? book->documentAnnotations() : BookAnnotationEntity::DocumentAnnotations {};
    auto found = documents.find(m_parameters.document->ordinal());
    if (found == documents.end() || !found->second)
        return;
    poLog().debug("#PaginationOperation: {} Updated ordinal: {} annotations", OsPrivate(m_operationID.uuidString()),
        m_parameters.document->ordinal());
    std::map<std::string, std::string> merged;
    for (auto const& [id, bookmark] : found->second->bookmarks())
        merged[id] = bookmark->location();
    for (auto const& [id, highlight] : found->second->highlights())
        merged.emplace(id, highlight->location());
    if (!merged.empty())
        m_parameters.annotations = std::move(merged);
    m_parameters.upgradeAnnotations = found->second->serializedUpgradeAnnotations();
}

void PaginationOperation::queueLoad(std::string const& url)
{
    markEvent("Queue up Load");
    auto me = self();
    if (m_parameters.skipDocumentLoad) {
        poLog().debug("Pagination OperationID {} Skipping load for ordinal {} webView {}", OsPrivate(m_operationID.uuidString()),
            m_parameters.document->ordinal(), OsPrivate(m_parameters.webView->identifier()));
        OsDispatchQueue::performOnMain([me, url] { me->skipLoad(url); });
        return;
    }
    OsDispatchQueue::main()->async([me, url] { me->registerFonts(url); });
}

void PaginationOperation::registerFonts(std::string const& url)
{
    if (isCancelled()) {
        finishReleasingWebView();
        endInterval("FAILURE: #PaginationOperation Cancelled Queuing up load");
        tellWebViewCancelled();
        return;
    }
    readAnnotations();
    auto web = m_parameters.webView;
    be_willFullyConfigure(*web);
    auto me = self();
    be_configureFontWithStyleManager(*web, m_parameters.styleManager, [me, url](BEWKFontRegistrationResult) { me->load(url); });
}

void PaginationOperation::configureWebView()
{
    auto& web = *m_parameters.webView;
    auto const& configuration = m_parameters.configuration;
    OsWebPaginationMode mode = OsWebPaginationMode::Unpaginated;
    switch (configuration.webViewPaginationMode) {
    case 0:
    case 1:
        mode = OsWebPaginationMode::Unpaginated;
        break;
    case 2:
        mode = OsWebPaginationMode::LeftToRight;
        break;
    case 3:
        mode = OsWebPaginationMode::RightToLeft;
        break;
    case 4:
        mode = OsWebPaginationMode::TopToBottom;
        break;
    default:
        OsFatalError(__FILE__, __LINE__, "Unhandled `BEWebViewFactoryPaginationMode`: " + std::to_string(configuration.webViewPaginationMode));
    }
    // The frame first: the pagination rules are written for its size.
    web.setFrame(OsRect { web.frame().origin, m_parameters.layoutSize });
    web.setPageLength(configuration.pageLength);
    web.setGapBetweenPages(configuration.gapBetweenPages);
    web.setPaginationMode(mode);
    be_state(web).isHorizontalScroll = configuration.isHorizontalScroll;
    poLog().debug("PaginationOperaton update current webView from #contentConfig:({}) -to- ({}) Ordinal: {}",
        OsPrivate(be_state(web).configurationKey.value_or("nil")), OsPrivate(configuration.key), m_parameters.document->ordinal());
    web.setTextZoomFactor(configuration.fontSize);
    be_state(web).configurationKey = configuration.key;
}

void PaginationOperation::load(std::string const& url)
{
    if (isCancelled()) {
        finishReleasingWebView();
        endInterval("FAILURE: Cancelled After font registration");
        tellWebViewCancelled();
        return;
    }
    auto web = m_parameters.webView;
    be_prepareForLoad(*web);
    std::string current = web->url();
    if (!current.empty() && !url.empty()) {
        bool equivalent = be_isEquivalentToURL(current, url, false);
        if (web->isLoading() && !equivalent)
            poLog().error("Operation: {} WebView is already loading a requests for {} but is about to be asked to load {} -- do we have "
                          "concurrent operations happening?",
                OsPrivate(m_operationID.uuidString()), OsPrivate(current), OsPrivate(url));
        if (!web->isLoading() && equivalent)
            poLog().notice("Operation: {} loading URL when URL is already loaded. {}", OsPrivate(m_operationID.uuidString()), OsPrivate(url));
    }
    markEvent("WebView Configuration Begin");
    configureWebView();
    markEvent("WebView Configuration End");
    markEvent("WebView Load Begin");
    std::weak_ptr<PaginationOperation> weak = self();
    m_timeoutTimer = OsTimer::scheduledTimer(OsSeconds(loadTimeoutSeconds), false, [weak, web](OsTimer&) {
        if (auto me = weak.lock())
            me->loadTimedOut();
    });
    if (m_parameters.testRequest) {
        be_willAttemptLoad(*web, url);
        web->loadData(m_parameters.testRequest->data, m_parameters.testRequest->mime, m_parameters.testRequest->encoding,
            m_parameters.testRequest->baseURL);
    } else {
        poLog().info("#PaginationOperation: {} loading {} webView: {}", OsPrivate(m_operationID.uuidString()), OsPrivate(url),
            OsPrivate(web->identifier()));
        be_willAttemptLoad(*web, url);
        web->loadURL(url);
    }
    if (auto handler = be_navigationHandler(*web)) {
        auto timer = m_timeoutTimer;
        handler->performAfterLoadCompleteOrFailure([weak, timer, url](std::optional<OsError> error, std::function<void()> continuation) {
            if (timer)
                timer->invalidate();
            auto me = weak.lock();
            if (!me) {
                continuation();
                return;
            }
            me->afterLoad(error, std::move(continuation), url);
        });
    }
}

void PaginationOperation::loadTimedOut()
{
    poLog().fault("#PaginationOperation: {} Ordinal: {} document:{}  #LOADTIMEOUT!", OsPublic(m_operationID.uuidString()),
        m_parameters.document->ordinal(), OsPrivate(m_parameters.document->href()));
    markEvent("WebView #LOADTIMEOUT");
    finishReleasingWebView();
    if (isCancelled())
        tellWebViewCancelled();
    else
        be_failedLoad(*m_parameters.webView);
}

void PaginationOperation::afterLoad(std::optional<OsError> const& error, std::function<void()> continuation, std::string const& url)
{
    // The time-out already ended the operation: only let the handler go on.
    if (isFinished()) {
        continuation();
        return;
    }
    markEvent("WebView afterLoadCompleteOrFailure");
    if (error) {
        poLog().error("#PaginationOperation: {} Ordinal: {} Failed to load {} - {}. Marking operation as finished",
            OsPrivate(m_operationID.uuidString()), m_parameters.document->ordinal(), OsPrivate(url), OsPrivate(error->description()));
        continuation();
        markEvent("WebView afterLoadComplete Failure");
        finishReleasingWebView();
        if (isCancelled())
            tellWebViewCancelled();
        else
            be_failedLoad(*m_parameters.webView);
        return;
    }
    markEvent("WebView Load End");
    if (isCancelled()) {
        continuation();
        finishReleasingWebView();
        endInterval("FAILURE: Cancelled After load complete");
        tellWebViewCancelled();
        return;
    }
    auto me = self();
    m_parameters.webView->doAfterNextPresentationUpdate([me, continuation](OsStatus) { me->webLoadComplete(continuation); });
}

void PaginationOperation::skipLoad(std::string const& url)
{
    if (isCancelled()) {
        finishReleasingWebView();
        endInterval("FAILURE: #PaginationOperation Cancelled while skipping document load.");
        tellWebViewCancelled();
        return;
    }
    readAnnotations();
    be_willSkipLoad(*m_parameters.webView);
    std::string current = m_parameters.webView->url();
    if (current.empty() || !be_isEquivalentToURL(current, url, false))
        poLog().error("#reevaluatePaginationData webView.url: {} != url {}", OsPrivate(current.empty() ? std::string("nil") : current),
            OsPrivate(url));
    webLoadComplete([] { });
}

void PaginationOperation::webLoadComplete(std::function<void()> continuation)
{
    markEvent("PostLoad Operations Begin");
    auto type = m_parameters.bookEntity->collectionType();
    bool computesFinalPageCount = type == BookType::reflowable || type == BookType::rmt;
    auto web = m_parameters.webView;
    poLog().debug("Finished load for ordinal: {} in pagination mode: {}", m_parameters.document->ordinal(), int64_t(web->paginationMode()));
    if (isCancelled()) {
        // The handler waits for this continuation to run its next work and
        // to clear the view's pending state.
        continuation();
        finishReleasingWebView();
        endInterval("FAILURE: #PaginationOperation Cancelled in webLoadComplete");
        tellWebViewCancelled();
        return;
    }
    auto context = BEEvaluateJavaScriptContext::create();
    addJSToEvaluate(*context);
    std::vector<std::pair<std::string, std::string>> named;
    for (auto const& key : context->scriptKeyOrdered())
        named.emplace_back(key, context->scripts().at(key));
    auto me = self();
    // Measure the laid-out page first, so that the page count and the
    // scroll size read after the batch belong to this document.
    auto evaluate = [me, web, context, named, computesFinalPageCount, continuation] {
        be_evaluateJavaScript(*web, named, false, [me, context, computesFinalPageCount, continuation](std::optional<OsDictionary> results) {
            std::shared_ptr<BEEvaluateJavaScriptResultContext> resultContext;
            if (results)
                resultContext = context->_transformResults(*results, std::nullopt);
            me->jsExecutionComplete(resultContext, computesFinalPageCount, continuation);
        });
    };
    if (web->paginationMode() != OsWebPaginationMode::Unpaginated)
        web->updatePageCount([evaluate](OsResult<int64_t>) { evaluate(); });
    else
        web->updateScrollGeometry([evaluate](OsStatus) { evaluate(); });
}

void PaginationOperation::addJSToEvaluate(BEEvaluateJavaScriptContext& context)
{
    markEvent("Add JS to evaluate Begin");
    auto const& configuration = m_parameters.configuration;
    auto cfiOptions = m_parameters.cfiUtilityOptions ? m_parameters.cfiUtilityOptions : BECFIUtilitiesJSOptions::create();
    context.addScriptToEvaluate(
        BECFIUtilitiesJS::updateScriptWithOptions(*cfiOptions, configuration.gapBetweenPages, configuration.webViewPaginationMode == 4),
        "_cfiUpdate");
    context.addScriptToEvaluate(BEContentSupportJS::javascriptForUpdatedDisplaySetting(m_parameters.forDisplay), "_contentSupportUpdate");
    auto cleanup = BEContentCleanupJSOptions::create();
    cleanup->setReadingMode(uint64_t(configuration.layoutMode));
    cleanup->setJustification(configuration.justification);
    cleanup->setFontWeight(configuration.fontWeight);
    cleanup->setFontFamily(configuration.fontFamily);
    context.addScriptToEvaluate(BEContentCleanupJS::updateScriptWithOptions(*cleanup, configuration.pageLength, configuration.gutterWidth),
        "_contentCleanupUpdate");
    std::weak_ptr<PaginationOperation> weak = self();
    for (auto const& [key, script] : BEContentLayoutInfo::scriptsForContentOptions(m_parameters.contentInfo)) {
        BEEvaluateJavaScriptContext::Transform transform;
        if (key == BEContentLayoutInfoContentSizeKey) {
            transform = [](OsValue const& raw, std::optional<OsError> const&) -> BEEvaluateJavaScriptResultValue {
                auto const* map = raw.ifDictionary();
                if (!map) {
                    poLog().error("Failed to get results as needed type ([String: Double]) result: {} -- error: {}", OsPrivate(raw.debugDescription()),
                        OsPrivate("nil"));
                    return OsValue();
                }
                auto width = map->find("width");
                auto height = map->find("height");
                if (!width || !height || !width->isNumber() || !height->isNumber()) {
                    poLog().error("Content Size result did not have `width` & `height` key! {}", OsPrivate(raw.debugDescription()));
                    return OsValue();
                }
                return OsSize { width->realValue(), height->realValue() };
            };
        } else if (key == BEContentLayoutInfoAnchorFramesKey || key == BEContentLayoutInfoMediaFramesKey
            || key == BEContentLayoutInfoExpandableContentFramesKey) {
            transform = [](OsValue const& raw, std::optional<OsError> const&) -> BEEvaluateJavaScriptResultValue {
                if (!raw.ifDictionary()) {
                    poLog().error("Failed to get results as needed type ([String : [String : OsNumber]]) result: {} -- error: {}",
                        OsPrivate(raw.debugDescription()), OsPrivate("nil"));
                    return OsValue();
                }
                return BEJavascriptUtilities::keyedRectsFromKeyedDOMRects(raw);
            };
        }
        context.addScriptToEvaluate(script, key, transform);
    }
    context.addScriptToEvaluate(BEContentSupportJS::performAfterLoad(), "performAfterLoad");
    for (auto const& [key, script] : m_parameters.additionalJS)
        context.addScriptToEvaluate(script, key);

    auto clientRectsTransform = [weak](OsValue const& raw, std::optional<OsError> const& error) -> BEEvaluateJavaScriptResultValue {
        if (!weak.lock())
            return OsValue();
        if (!raw.ifDictionary()) {
            poLog().error("Failed to convert clientRects result to required type ([String: [[String: OsNumber]]]) result: {} - error: {}",
                OsPrivate(raw.debugDescription()), OsPrivate(error ? error->description() : std::string("nil")));
            return OsValue();
        }
        return BEJavascriptUtilities::keyedRectsFromKeyedDOMRects(raw);
    };
    if (m_parameters.upgradeAnnotations && !m_parameters.upgradeAnnotations->empty()) {
        OsDictionary ranges;
        for (auto const& [key, value] : *m_parameters.upgradeAnnotations)
            ranges.set(key, value);
        context.addScriptToEvaluate(BECFIUtilitiesJS::upgradeAnnotationsScript(ranges), "upgradedAnnotations",
            [weak](OsValue const& raw, std::optional<OsError> const& error) -> BEEvaluateJavaScriptResultValue {
                if (!weak.lock())
                    return OsValue();
                auto const* map = raw.ifDictionary();
                if (!map) {
                    poLog().error("Failed to convert upgradeAnnotations result to required type ([String: [String: Any]]) result: {} - error: {}",
                        OsPrivate(raw.debugDescription()), OsPrivate(error ? error->description() : std::string("nil")));
                    return OsValue();
                }
                OsDictionary converted;
                for (auto const& [key, value] : *map) {
                    auto const* entry = value.ifDictionary();
                    auto const* cfi = entry ? entry->find("cfi") : nullptr;
                    auto const* rects = entry ? entry->find("rects") : nullptr;
                    if (!cfi || !cfi->ifString() || !rects || !rects->ifArray())
                        continue;
                    OsArray list;
                    for (auto const& rect : BEJavascriptUtilities::keyedRectsFromKeyedDOMRects(OsDictionary { { "rects", *rects } })["rects"])
                        list.push_back(OsDictionary { { "left", rect.origin.x }, { "top", rect.origin.y }, { "width", rect.size.width },
                            { "height", rect.size.height } });
                    converted.set(key, OsDictionary { { "cfi", *cfi->ifString() }, { "rects", list } });
                }
                return OsValue(converted);
            });
    }
    if (m_parameters.annotations && !m_parameters.annotations->empty())
        context.addScriptToEvaluate(BECFIUtilitiesJS::clientRectsForAnnotationCFIs(poDictionaryOf(*m_parameters.annotations)),
            "annotationFrames", clientRectsTransform);
    if (m_parameters.histories && !m_parameters.histories->empty())
        context.addScriptToEvaluate(BECFIUtilitiesJS::clientRectsForAnnotationCFIs(poDictionaryOf(*m_parameters.histories)), "historyFrames",
            clientRectsTransform);
    context.addScriptToEvaluate(BECFIUtilitiesJS::textNodeCharacterCountsScriptForSpineIndex(m_parameters.bookEntity->spineIndexInPackage(),
                                    m_parameters.document->ordinal()),
        "textNodeCharacterCountsScript");
    if (m_parameters.shouldGetChapterCFIs) {
        auto const& byHref = m_parameters.bookEntity->chaptersByHref();
        auto found = byHref.find(m_parameters.document->href());
        if (found != byHref.end()) {
            std::vector<std::string> hrefs;
            for (auto const& chapter : found->second)
                hrefs.push_back(chapter->href());
            context.addScriptToEvaluate(BECFIUtilitiesJS::cfisForHrefsScript(hrefs).value_or(std::string()), "cfisForHrefsScript");
        }
    }
    markEvent("Add JS to evaluate End");
}

void PaginationOperation::jsExecutionComplete(std::shared_ptr<BEEvaluateJavaScriptResultContext> const& results,
    bool computesFinalPageCount, std::function<void()> completion)
{
    markEvent("JS Execution Complete");
    auto web = m_parameters.webView;
    if (!results) {
        poLog().error("Unable to get context from JS completion!");
        be_failedLoad(*web);
        finishKeepingWebView();
        markEvent("FAILURE: PostLoad Operations End");
        endInterval("FAILURE: Pagination Operation End");
        completion();
        return;
    }
    if (isCancelled()) {
        be_paginationOperationCanceled(*web);
        finishReleasingWebView();
        endInterval("FAILURE: #PaginationOperation Cancelled in completion of evaluating js.");
        completion();
        return;
    }

    // Additional web-view operations, one after another.
    double timeout = 10;
    if (!m_parameters.additionalOperations.empty()) {
        double sum = 0;
        for (auto const& operation : m_parameters.additionalOperations)
            sum += operation.requestedExecutionTime;
        timeout = std::max(10.0, sum);
    }
    poLog().debug("Running an additional {} operations with total timeout {}s", m_parameters.additionalOperations.size(), timeout);
    for (auto const& operation : m_parameters.additionalOperations)
        if (operation.block)
            operation.block(*web);

    auto m = std::make_shared<Measurements>();
    std::optional<OsDictionary> upgraded = results->dictionaryResultForKey("upgradedAnnotations");
    m->annotationFrames = poRectLists(results->resultForKey("annotationFrames"));
    m->historyFrames = poRectLists(results->resultForKey("historyFrames"));
    if (upgraded) {
        for (auto const& [key, value] : *upgraded) {
            auto const* entry = value.ifDictionary();
            if (!entry)
                continue;
            if (auto const* cfi = entry->find("cfi"); cfi && cfi->ifString())
                m->upgradeResults[key] = *cfi->ifString();
            if (auto const* rects = entry->find("rects"); rects && rects->ifArray())
                m->annotationFrames[key] = BEJavascriptUtilities::keyedRectsFromKeyedDOMRects(OsDictionary { { "r", *rects } })["r"];
        }
    }
    m->textContent = results->stringResultForKey("textContent");
    m->rightToLeft = results->stringResultForKey("textDirection").value_or("") == "textDirectionRTL";
    m->vertical = results->stringResultForKey("writingMode").value_or("").starts_with("vertical-");
    if (auto size = results->resultForKey("contentSize"))
        if (auto const* value = std::get_if<OsSize>(&*size))
            m->scriptContentSize = *value;
    m->anchorFrames = poRectLists(results->resultForKey("anchorFrames"));
    m->mediaFrames = poRectLists(results->resultForKey("mediaFrames"));
    m->expandableFrames = poRectLists(results->resultForKey("expandableContentFrames"));
    for (auto const& [key, script] : m_parameters.additionalJS) {
        if (auto value = results->resultForKey(key))
            if (auto const* plain = std::get_if<OsValue>(&*value))
                m->additional[key] = *plain;
    }
    m->textNodeCharacterCounts = poIntegerMap(results->dictionaryResultForKey("textNodeCharacterCountsScript"));
    m->chapterNavigationInfo = poTextMap(results->dictionaryResultForKey("cfisForHrefsScript"));
    m->ordinal = m_parameters.document->ordinal();
    OsSize scroll = web->contentSize();
    OsSize estimated { std::max(m->scriptContentSize.width, scroll.width), std::max(m->scriptContentSize.height, scroll.height) };
    be_state(*web).estimatedContentSizeValue = estimated;

    if (computesFinalPageCount)
        m->pageCount = calcFinalPageCount(m_parameters.configuration, estimated, be_pageCount(*web));
    else
        m->pageCount = 1;
    int64_t viewCount = be_pageCount(*web);
    if (viewCount != m->pageCount)
        poLog().error("#pageCountMismatch: pageCount {} webView.be_pageCount: {} cancel:{}", m->pageCount, viewCount, isCancelled());

    generateTocIdCssRules(m, std::move(completion));
}

void PaginationOperation::generateTocIdCssRules(std::shared_ptr<Measurements> m, std::function<void()> completion)
{
    std::optional<OsDictionary> map;
    if (m->vertical && m_bookProviderService)
        map = m_bookProviderService->cachedTocCfiIdMap();
    if (!m->vertical || !map || map->empty()) {
        completeWithResult(std::nullopt, m, completion);
        return;
    }
    OsJSONWriteOptions options;
    options.prettyPrinted = true;
    auto json = OsJSONSerialize(OsValue(*map), options);
    if (!json) {
        poLog().error("Error serializing TOC CFI Id map: {}. {}", OsPrivate(OsValue(*map).debugDescription()), OsPrivate(json.error().description()));
        completeWithResult(std::nullopt, m, completion);
        return;
    }
    // The map travels as an argument, never pasted into the script text.
    auto me = self();
    auto web = m_parameters.webView;
    std::string call = "return __folira_content_cleanup.tocIdCssRules(entries);";
    web->callAsyncJavaScript(call, OsDictionary { { "entries", *map } }, OsContentWorld::pageWorld(),
        [me, m, completion, call](OsWebEvaluationResult result) {
            std::optional<std::string> rules;
            if (!result) {
                poLog().error("Could not generate tocIdCssRules for ordinal: {}, from {}. {}", m->ordinal, OsPrivate(call),
                    OsPrivate(result.error().description()));
            } else if (auto const* text = result->ifString()) {
                poLog().info("Generated rules for TOC at ordinal: {}", m->ordinal);
                rules = *text;
            } else {
                poLog().error("tocIdCssRules did not return a string: {}, ordinal: {}", OsPrivate(result->debugDescription()), m->ordinal);
            }
            me->completeWithResult(rules, m, completion);
        });
}

void PaginationOperation::completeWithResult(std::optional<std::string> tocIdCssRules, std::shared_ptr<Measurements> const& m,
    std::function<void()> const& completion)
{
    Result result;
    result.document = m_parameters.document;
    result.configurationKey = m_parameters.configuration.key;
    result.pageCount = m->pageCount;
    result.pageTextDirectionIsRTL = m->rightToLeft;
    result.isVerticalDocument = m->vertical;
    result.tocIdCssRules = std::move(tocIdCssRules);
    result.contentSize = m->scriptContentSize;
    result.textContent = m->textContent;
    result.anchorFrames = poFirstRects(m->anchorFrames);
    result.mediaFrames = poFirstRects(m->mediaFrames);
    result.expandableContentFrames = poFirstRects(m->expandableFrames);
    result.historyFrames = poFirstRects(m->historyFrames);
    result.annotationFrames = m->annotationFrames;
    result.annotationUpgradeResults = m->upgradeResults;
    result.additionalJS = m->additional;
    result.textNodeCharacterCounts = m->textNodeCharacterCounts;
    result.chapterNavigationInfo = m->chapterNavigationInfo;
    setResult(std::move(result));
    completion();
    markEvent("PostLoad Operations End");
    endInterval("Pagination Operation End");
    poLog().debug("Pagination OperationID {} End -- ordinal {} -- webview {}", OsPrivate(m_operationID.uuidString()), m->ordinal,
        OsPrivate(m_parameters.webView->identifier()));
    be_completedLoad(*m_parameters.webView);
}

// --- navigation failures -----------------------------------------------------

void PaginationOperation::navigationHandlerFailedToLoadURL(BENavigationHandler&, std::string const& url, OsError const& error)
{
    markEvent("navigationHandler failedToLoad");
    poLog().error("#PaginationOperation: {} {} - url: {} {}", OsPrivate(m_operationID.uuidString()),
        OsPrivate("navigationHandler(_:failedToLoad:error:)"), OsPrivate(url.empty() ? std::string("empty url") : url),
        OsPrivate(error.description().empty() ? std::string("unknown reason") : error.description()));
    cancel();
}

void PaginationOperation::navigationHandlerWebContentLoadFailed(BENavigationHandler&, OsError const& reason)
{
    markEvent("navigationHandlerWebContentLoadFailed");
    poLog().error("#PaginationOperation: {} {} - {}", OsPrivate(m_operationID.uuidString()),
        OsPrivate("navigationHandlerWebContentLoadFailed(_:reason:)"),
        OsPrivate(reason.description().empty() ? std::string("unknown reason") : reason.description()));
    cancel();
}

void PaginationOperation::navigationHandlerWillCancelCurrentNavigation(BENavigationHandler&)
{
    markEvent("navigationHandlerWillCancelCurrentNavigation");
    cancel();
}
