#include "ContentLoaderViewReusePool.h"

#include "BENavigationHandler.h"
#include "BEStyleManaging.h"
#include "BEWebViewContentState.h"
#include "BEWebViewFactory.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "BookContentLayoutProviding.h"
#include "DocumentEntityType.h"
#include "OsRunLoop.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "Paginating.h"
#include "StylesheetProvider.h"

#include <algorithm>
#include <sstream>

namespace {

OsLog const& reusePoolLog()
{
    static OsLog const log("com.kestrane.Folira.YQT", "ContentLoaderViewReusePool");
    return log;
}

std::string reusePoolSizeText(OsSize size)
{
    std::ostringstream text;
    text << "(" << size.width << ", " << size.height << ")";
    return text.str();
}

OsSize reusePoolContentSize(ContentLoaderView const& view)
{
    auto web = view.webView();
    return web ? web->contentSize() : OsSize {};
}

} // namespace

std::shared_ptr<ContentLoaderViewReusePool> ContentLoaderViewReusePool::create(BookType contentType,
    std::weak_ptr<Paginating> paginatingService, std::shared_ptr<BookContentLayoutProviding> layoutProvider,
    std::weak_ptr<StylesheetProvider> stylesheetProvider, BEContentBlockingRule contentBlockingRules, std::function<void()> reloadAction)
{
    auto pool = std::shared_ptr<ContentLoaderViewReusePool>(new ContentLoaderViewReusePool);
    pool->m_contentType = contentType;
    pool->m_paginatingService = std::move(paginatingService);
    pool->m_layoutProvider = std::move(layoutProvider);
    pool->m_stylesheetProvider = std::move(stylesheetProvider);
    pool->m_contentBlockingRules = contentBlockingRules;
    pool->m_reloadAction = std::move(reloadAction);
    pool->m_useReusePool = OsUserDefaults::standardUserDefaults()->boolForKey("YQT.UseWebViewReusePool");
    return pool;
}

WebViewConfiguration ContentLoaderViewReusePool::configuration(ContentLoadingDocument const& document) const
{
    WebViewConfiguration configuration;
    auto service = m_paginatingService.lock();
    if (m_layoutProvider) {
        configuration.size = m_layoutProvider->contentSize();
        if (service) {
            configuration.paginationOptions = service->paginationJSOptions(*m_layoutProvider, document.bookType(), document.pageProgressDirection());
            configuration.cleanupOptions = service->cleanupJSOptions(*m_layoutProvider, document.bookType());
        }
    }
    if (service)
        configuration.cfiOptions = service->cfiUtilityJSOptions(document.assetID(), document.spineIndexInPackage(), document.documentEntity());
    if (auto provider = m_stylesheetProvider.lock()) {
        configuration.stylesheetSet = provider->stylesheetSet();
        configuration.styleManager = provider->styleManager();
    }
    return configuration;
}

std::shared_ptr<ContentViewHost> ContentLoaderViewReusePool::requestContentViewHost(std::shared_ptr<ContentLoadingDocument const> document,
    ContentViewHost::ViewCallback updatePlaceholder, ContentViewHost::ViewCallback updateContentView)
{
    auto host = ContentViewHost::create(document, std::move(updatePlaceholder), std::move(updateContentView), m_layoutProvider,
        m_stylesheetProvider, m_reloadAction);

    auto available = std::find_if(m_contentViews.begin(), m_contentViews.end(), [](auto const& view) { return view->availableForReuse(); });
    if (available != m_contentViews.end()) {
        auto view = *available;
        m_contentViews.erase(available);
        if (auto web = view->webView()) {
            if (be_contentViewState(*web) != BEWebViewContentViewState::AvailableForReuse)
                reusePoolLog().error("Invalid state for webView {} when dequeuing from pool.", OsPublic(view->identifier()));
            if (be_requiresReload(*web))
                if (auto handler = be_navigationHandler(*web))
                    handler->attemptReload();
        }
        if (auto v = view->view(); v && m_layoutProvider)
            v->setFrame(OsRect { v->frame().origin, m_layoutProvider->contentSize() });
        reusePoolLog().debug("De-queue #reuse contentView:{} size:{} PoolCount: {}", OsPublic(view->shortDescription()),
            OsPublic(reusePoolSizeText(reusePoolContentSize(*view))), m_poolCount);
        handOver(view, host);
        return host;
    }

    host->contentViewDeferred();
    if (m_poolCount > waitingThreshold) {
        host->willWaitForContentView();
        m_waitingContentViewHosts.push_back(host);
        return host;
    }
    host->registeringFontWithContentView();
    std::weak_ptr<ContentLoaderViewReusePool> weakSelf = shared_from_this();
    std::weak_ptr<ContentViewHost> weakHost = host;
    auto buildWatch = OsRunLoop::main().performAfterDelay(OsSeconds(buildWatchSeconds), [weakSelf, weakHost] {
        if (!weakSelf.lock())
            return;
        auto host = weakHost.lock();
        reusePoolLog().fault("#viewHostState: Timeout creating contentView for contentViewHost:{}",
            OsPublic(host ? host->hostID().uuidString() : std::string()));
    });
    auto self = shared_from_this();
    buildContentView(document, [self, document, weakHost, buildWatch](OsResult<std::shared_ptr<ContentLoaderView>> built) {
        self->afterBuilding(std::move(built), document, weakHost, buildWatch);
    });
    reusePoolLog().debug("RequestContentView PoolCount: {} document: {} use: {}", m_poolCount, OsPublic(document->shortDescription()),
        OsPublic("content"));
    return host;
}

void ContentLoaderViewReusePool::handOver(std::shared_ptr<ContentLoaderView> const& view, std::shared_ptr<ContentViewHost> const& host)
{
    view->processingContentViewForHost();
    view->update(m_contentBlockingRules);
    auto provider = m_stylesheetProvider.lock();
    auto styleManager = provider ? provider->styleManager() : nullptr;
    std::optional<std::string> font;
    if (styleManager && !styleManager->font().empty())
        font = styleManager->font();
    if (view->fontRegistered(font)) {
        view->fontRegistrationCompleted(true);
        host->contentViewAvailable(view);
        return;
    }
    host->contentViewDeferred();
    host->registeringFontWithContentView();
    reusePoolLog().info("Attempting #reuse for contentView:{}", OsPublic(view->shortDescription()));

    // The time-out and the registration race: whichever comes first hands
    // the view over, and only once.
    struct HandOver {
        bool done { false };
        OsCancellableRef timer;
    };
    auto once = std::make_shared<HandOver>();
    auto self = shared_from_this();
    std::weak_ptr<ContentViewHost> weakHost = host;
    auto finish = [self, view, weakHost, once] {
        if (once->done)
            return;
        once->done = true;
        if (once->timer)
            once->timer->cancel();
        auto host = weakHost.lock();
        if (!host) {
            view->setAvailableForReuse(true);
            self->giveBack(view);
            return;
        }
        reusePoolLog().info("Attempted #reuse for contentView:{}", OsPublic(view->shortDescription()));
        host->contentViewAvailable(view);
    };
    once->timer = OsRunLoop::main().performAfterDelay(OsSeconds(fontRegistrationTimeoutSeconds), [weakHost, finish] {
        auto host = weakHost.lock();
        reusePoolLog().fault("#viewHostState: timeout in reuse pool for contentViewHost:{}",
            OsPublic(host ? host->hostID().uuidString() : std::string()));
        finish();
    });
    view->registerFont(styleManager, [finish](BEWKFontRegistrationResult) { finish(); });
}

void ContentLoaderViewReusePool::buildContentView(std::shared_ptr<ContentLoadingDocument const> const& document,
    std::function<void(OsResult<std::shared_ptr<ContentLoaderView>>)> completion)
{
    if (m_useReusePool) {
        if (m_poolCount > maximumPoolCount) {
            reusePoolLog().error("Current #reuse poolCount:{} exceeded our maximum pool count {}.  Not building a new contentView",
                m_poolCount, maximumPoolCount);
            completion(ContentLoadingErrorMake(ContentLoadingError::preconditionFailure));
            return;
        }
        ++m_poolCount;
        reusePoolLog().debug("Building #reuse contentView.  PoolCount: {}", m_poolCount);
    }
    auto configuration = this->configuration(*document);
    std::weak_ptr<ContentLoaderViewReusePool> weakSelf = shared_from_this();
    auto wrap = [weakSelf, completion](OsResult<std::shared_ptr<OsWebView>> built) {
        if (!built) {
            if (auto self = weakSelf.lock(); self && self->m_useReusePool)
                --self->m_poolCount;
            completion(built.error());
            return;
        }
        completion(std::static_pointer_cast<ContentLoaderView>(ContentLoaderWebView::forWebView(*built)));
    };
    if (m_webViewBuilder) {
        m_webViewBuilder(configuration, document, wrap);
        return;
    }
    OsRect frame { { 0, 0 }, configuration.size };
    if (m_contentType == BookType::reflowable) {
        auto made = BEWebViewFactory::viewConfiguredAsyncForFolira(frame, document->protocolCacheItem(), configuration.paginationOptions,
            configuration.cleanupOptions, configuration.cfiOptions, configuration.stylesheetSet, configuration.styleManager,
            [wrap](std::shared_ptr<BEWKWebView> webView, BEWKFontRegistrationResult result) {
                reusePoolLog().debug("Built webView {} #fontRegSuccess: {}", OsPublic(webView->identifier()), result);
                wrap(std::static_pointer_cast<OsWebView>(webView));
            });
        if (!made) {
            wrap(made.error());
            return;
        }
        if (auto background = m_backgroundHostView.lock()) {
            (*made)->setAlpha(0);
            background->insertSubviewAtIndex(*made, 0);
        }
        return;
    }
    if (m_contentType == BookType::fixedLayout) {
        auto made = BEWebViewFactory::viewConfiguredForPictureBooks(frame, m_layoutProvider ? m_layoutProvider->contentSize() : configuration.size,
            document->protocolCacheItem(), configuration.paginationOptions, configuration.cleanupOptions, configuration.cfiOptions,
            configuration.stylesheetSet);
        if (!made) {
            wrap(made.error());
            return;
        }
        if (m_layoutProvider && m_layoutProvider->fixedLayoutSize()) {
            auto content = m_layoutProvider->contentSize();
            auto fixed = *m_layoutProvider->fixedLayoutSize();
            if (fixed.width > 0 && fixed.height > 0)
                (*made)->setPageZoom(std::min(content.width / fixed.width, content.height / fixed.height));
        }
        wrap(std::static_pointer_cast<OsWebView>(*made));
        return;
    }
    // A pool is made only for reflowable and fixed-layout books.
    wrap(OsError(ContentLoadingErrorDomain, int64_t(ContentLoadingError::preconditionFailure), "Unsupported content type"));
}

void ContentLoaderViewReusePool::afterBuilding(OsResult<std::shared_ptr<ContentLoaderView>> built,
    std::shared_ptr<ContentLoadingDocument const> const& document, std::weak_ptr<ContentViewHost> const& weakHost,
    OsCancellableRef const& buildWatch)
{
    if (buildWatch)
        buildWatch->cancel();
    if (!built) {
        reusePoolLog().fault("Failure building contentView {}", OsPublic(built.error().description()));
        reusePoolLog().fault("Unable to build content view for document ordinal:{}", document->ordinal());
        // The refusal reaches the loader as a missing view, so its request
        // completes instead of waiting for ever.
        if (auto host = weakHost.lock())
            host->contentViewAvailable(nullptr);
        return;
    }
    auto view = *built;
    reusePoolLog().debug("Built contentView:{} size:{}", OsPublic(view->shortDescription()),
        OsPublic(reusePoolSizeText(reusePoolContentSize(*view))));
    if (auto web = view->webView())
        startWatch(web, document);
    if (auto host = weakHost.lock()) {
        host->contentViewAvailable(view);
        return;
    }
    giveBack(view);
}

void ContentLoaderViewReusePool::doneWith(std::shared_ptr<ContentViewHost> const& host)
{
    if (!host)
        return;
    std::erase_if(m_waitingContentViewHosts, [&](auto const& waiting) { return waiting.get() == host.get(); });
    giveBack(host->contentView());
}

void ContentLoaderViewReusePool::giveBack(std::shared_ptr<ContentLoaderView> const& view)
{
    if (!view || !view->webView())
        return;
    bool alreadyPooled = std::find(m_contentViews.begin(), m_contentViews.end(), view) != m_contentViews.end();
    bool alreadyResetting = std::find(m_preparingForReuseViews.begin(), m_preparingForReuseViews.end(), view) != m_preparingForReuseViews.end();
    reusePoolLog().debug("#reuse doneWith: {} contentSize:{}", OsPublic(view->shortDescription()),
        OsPublic(reusePoolSizeText(reusePoolContentSize(*view))));
    endWatch(*view->webView());
    if (!m_useReusePool) {
        accept(view);
        return;
    }
    if (alreadyPooled || alreadyResetting) {
        reusePoolLog().error("ContentView is already in the #reuse pool -- skipping reuse call");
        return;
    }
    m_preparingForReuseViews.push_back(view);
    view->preparingForReuse();
    std::weak_ptr<ContentLoaderViewReusePool> weakSelf = shared_from_this();
    view->prepareForReuse([weakSelf, view](bool ready) {
        if (auto self = weakSelf.lock())
            self->resetFinished(view, ready);
    });
}

void ContentLoaderViewReusePool::resetFinished(std::shared_ptr<ContentLoaderView> const& view, bool ready)
{
    reusePoolLog().debug("prepareFor#Reuse completion for: {} pending count:{}", OsPublic(view->shortDescription()),
        int64_t(m_preparingForReuseViews.size()));
    if (auto found = std::find(m_preparingForReuseViews.begin(), m_preparingForReuseViews.end(), view); found != m_preparingForReuseViews.end())
        m_preparingForReuseViews.erase(found);
    if (std::find(m_contentViews.begin(), m_contentViews.end(), view) != m_contentViews.end()) {
        reusePoolLog().error("ContentView is already in the #reuse pool -- skipping reuse call");
        return;
    }
    if (!ready) {
        // A view whose reset never finished is not lent again.
        discard(view);
        return;
    }
    accept(view);
}

void ContentLoaderViewReusePool::accept(std::shared_ptr<ContentLoaderView> const& view)
{
    if (m_waitingContentViewHosts.empty()) {
        if (m_poolCount <= keepLimit) {
            view->returningContentViewToPool();
            m_contentViews.push_back(view);
            reusePoolLog().debug("Appended returned #reuse contentView. Pool contentViews:{} pending:{} poolCount: {}",
                int64_t(m_contentViews.size()), int64_t(m_preparingForReuseViews.size()), m_poolCount);
        } else {
            discard(view);
        }
        return;
    }
    auto host = m_waitingContentViewHosts.front();
    m_waitingContentViewHosts.pop_front();
    reusePoolLog().debug("Processing returned #reuse contentView for waiting contentViewHost ordinal:{}",
        host->document() ? host->document()->ordinal() : -1);
    handOver(view, host);
}

void ContentLoaderViewReusePool::discard(std::shared_ptr<ContentLoaderView> const& view)
{
    if (m_useReusePool)
        --m_poolCount;
    reusePoolLog().info("Discarded returned #reuse contentView because contentViews:{} pending:{} poolCount: {}",
        int64_t(m_contentViews.size()), int64_t(m_preparingForReuseViews.size()), m_poolCount);
    view->discardingContentView();
    if (auto v = view->view())
        v->removeFromSuperview();
}

// The watch.

std::string ContentLoaderViewReusePool::DataEvent::description() const
{
    static char const* const names[] = { "change", "same", "bigger", "smaller" };
    std::ostringstream text;
    text << "DataEvent: " << names[int(event)] << " time: " << date;
    return text.str();
}

std::vector<ContentLoaderViewReusePool::DataEvent> ContentLoaderViewReusePool::dataGathering(OsWebView const& webView) const
{
    auto found = m_dataGathering.find(&webView);
    return found == m_dataGathering.end() ? std::vector<DataEvent> {} : found->second;
}

std::optional<OsSize> ContentLoaderViewReusePool::lastStableSize(OsWebView const& webView) const
{
    auto found = m_lastStableSizes.find(&webView);
    if (found == m_lastStableSizes.end())
        return std::nullopt;
    return found->second;
}

void ContentLoaderViewReusePool::startWatch(std::shared_ptr<OsWebView> const& webView, std::shared_ptr<ContentLoadingDocument const> const& document)
{
    std::weak_ptr<ContentLoaderViewReusePool> weakSelf = shared_from_this();
    std::weak_ptr<OsWebView> weakView = webView;
    // Pairs of (previous, new) size from the first change on: the current
    // size delivered on subscription only starts the pair.
    auto previous = std::make_shared<std::optional<OsSize>>();
    auto sizes = std::make_shared<OsAnyCancellable>(webView->contentSizes()->sink([weakSelf, weakView, document, previous](OsSize const& size) {
        auto before = std::exchange(*previous, size);
        if (!before)
            return;
        auto self = weakSelf.lock();
        if (!self) {
            reusePoolLog().error("Failed to get necessary values in subscription to `contentSize` for webView hash {}", int64_t(0));
            return;
        }
        self->contentSizeChanged(weakView.lock(), document, *before, size);
    }));
    auto fonts = std::make_shared<OsAnyCancellable>(be_state(*webView).fontFamiliesHavingFailedRegistration->sink(
        [weakSelf, weakView](std::vector<std::string> const& families) {
            auto self = weakSelf.lock();
            auto view = weakView.lock();
            if (!self || !view)
                return;
            if (auto service = self->m_paginatingService.lock())
                service->fontFamiliesFailedToRegister(families, *view);
        }));
    m_watchSubscriptions[webView.get()] = { sizes, fonts };
}

void ContentLoaderViewReusePool::endWatch(OsWebView const& webView)
{
    m_watchSubscriptions.erase(&webView);
    m_dataGathering.erase(&webView);
    m_lastStableSizes.erase(&webView);
}

void ContentLoaderViewReusePool::contentSizeChanged(std::shared_ptr<OsWebView> const& webView,
    std::shared_ptr<ContentLoadingDocument const> const& document, OsSize previous, OsSize current)
{
    if (!webView || !document) {
        reusePoolLog().error("Failed to get necessary values in subscription to `contentSize` for webView hash {}",
            int64_t(reinterpret_cast<intptr_t>(webView.get())));
        return;
    }
    auto currentURL = webView->url();
    auto documentURL = document->url().value_or("");
    if (currentURL != documentURL) {
        if (currentURL != "about:blank")
            reusePoolLog().info("currentURL & documentURL do not match. current {} != document.url {}", OsHashed(currentURL), OsHashed(documentURL));
        return;
    }
    if (!be_hasCompletedLoad(*webView))
        return;
    if (auto stable = lastStableSize(*webView); stable && *stable == current)
        return;
    auto& events = m_dataGathering[webView.get()];
    double now = OsDate::now().secondsSinceReferenceDate;
    if (previous != current) {
        events.push_back({ now, DataGathered::change });
        bool bigger = previous.width < current.width || previous.height < current.height;
        events.push_back({ now, bigger ? DataGathered::bigger : DataGathered::smaller });
    } else {
        events.push_back({ now, DataGathered::same });
    }
    if (events.size() < stabilityWindow
        || !std::all_of(events.end() - stabilityWindow, events.end(), [](DataEvent const& e) { return e.event == DataGathered::same; }))
        return;
    auto entity = document->documentEntity();
    if (!entity) {
        reusePoolLog().error("Failed to get document from loading document {}", OsPublic(document->shortDescription()));
        return;
    }
    reevaluate(webView, document);
    if (auto stable = lastStableSize(*webView))
        reusePoolLog().notice("Ordinal {} Stabilized on new value {} from size {}", entity->ordinal(), OsPublic(reusePoolSizeText(current)),
            OsPublic(reusePoolSizeText(*stable)));
    m_lastStableSizes[webView.get()] = current;
}

void ContentLoaderViewReusePool::reevaluate(std::shared_ptr<OsWebView> const& webView, std::shared_ptr<ContentLoadingDocument const> const& document)
{
    auto service = m_paginatingService.lock();
    if (!service)
        return;
    reusePoolLog().info("Attempting re-eval of pagination data for {}", OsPublic(be_identifier(*webView)));
    auto self = shared_from_this();
    auto entity = document->documentEntity();
    service->reevaluatePaginationData(entity, webView, [self, webView, entity](std::optional<PaginationError> error) {
        if (error) {
            reusePoolLog().error("Got error reevaluating data for document {} in webView {} -- error {}", entity->ordinal(),
                OsPublic(be_identifier(*webView)), int64_t(*error));
            if (*error == PaginationError::failedToFindDocument)
                return;
        } else {
            reusePoolLog().notice("Successfully reevaluated document {} in webView {} contentSize:{}", entity->ordinal(),
                OsPublic(be_identifier(*webView)), OsPublic(reusePoolSizeText(webView->contentSize())));
        }
        be_setHasPendingOperations(*webView, false);
    });
}
