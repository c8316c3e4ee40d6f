#include "ContentLoader.h"
#include "ContentMessageMediator.h"

#include "BEWKWebView.h"
#include "BEWebViewContentState.h"
#include "BEWebViewFactoryStylesheetSet.h"
#include "BookContentLayoutProviding.h"
#include "ContentLoaderViewReusePool.h"
#include "ContentViewHost.h"
#include "DocumentEntityType.h"
#include "OsDispatch.h"
#include "OsView.h"
#include "OsWebView.h"
#include "Paginating.h"
#include "PaginationLogger.h"
#include "StylesheetProvider.h"
#include "WebViewConfiguration.h"

#include <sstream>

namespace {

void contentLoaderComplete(ContentLoadingCompletion const& completion, ContentLoadingOutcome outcome)
{
    if (completion)
        completion(outcome);
}

} // namespace

char const* ContentLoaderStateName(ContentLoaderState state)
{
    switch (state) {
    case ContentLoaderState::initial: return "initial";
    case ContentLoaderState::waitingForContentView: return "waitingForContentView";
    case ContentLoaderState::loading: return "loading";
    case ContentLoaderState::loaded: return "loaded";
    }
    return "unknown";
}

std::optional<ContentLoaderState> ContentLoaderStateFromName(std::string_view name)
{
    for (int i = 0; i <= 3; ++i)
        if (name == ContentLoaderStateName(ContentLoaderState(i)))
            return ContentLoaderState(i);
    return std::nullopt;
}

std::shared_ptr<ContentLoader> ContentLoader::create(std::shared_ptr<BookContentLayoutProviding> layoutProvider,
    std::weak_ptr<Paginating> paginatingService, std::weak_ptr<StylesheetProvider> stylesheetProvider,
    std::weak_ptr<ContentLoaderViewReusePool> pool)
{
    auto loader = std::shared_ptr<ContentLoader>(new ContentLoader);
    loader->initialize(std::move(layoutProvider), std::move(paginatingService), std::move(stylesheetProvider), std::move(pool));
    return loader;
}

void ContentLoader::initialize(std::shared_ptr<BookContentLayoutProviding> layoutProvider, std::weak_ptr<Paginating> paginatingService,
    std::weak_ptr<StylesheetProvider> stylesheetProvider, std::weak_ptr<ContentLoaderViewReusePool> pool)
{
    m_layoutProvider = std::move(layoutProvider);
    m_paginatingService = std::move(paginatingService);
    m_stylesheetProvider = std::move(stylesheetProvider);
    m_contentLoaderViewReusePool = std::move(pool);
    if (auto provider = m_stylesheetProvider.lock())
        m_theme = provider->currentTheme();
    m_contentLoadedSubject = OsCurrentValueSubject<bool>::create(false);
    log().info("ContentLoader {} Instantiated with: #contentConfig:{}", OsPublic(shortDescription()),
        OsPublic(m_layoutProvider ? m_layoutProvider->logKey() : std::string()));
}

ContentLoader::~ContentLoader()
{
    if (m_contentView)
        m_contentView->setDelegate(nullptr);
}

OsLog const& ContentLoader::log() const { return ContentLayoutControllerLogger(); }

std::optional<int64_t> ContentLoader::ordinal() const
{
    if (!m_document)
        return std::nullopt;
    return m_document->ordinal();
}

void ContentLoader::setLayoutProvider(std::shared_ptr<BookContentLayoutProviding> provider)
{
    if (!provider) {
        prepareForReuse();
        return;
    }
    m_layoutProvider = std::move(provider);
}

std::shared_ptr<OsView> const& ContentLoader::accessoryPageView()
{
    if (!m_accessoryPageView) {
        m_accessoryPageView = OsView::create();
        m_accessoryPageView->setUserInteractionEnabled(false);
    }
    return m_accessoryPageView;
}

std::shared_ptr<OsView> const& ContentLoader::accessoryScrollView()
{
    if (!m_accessoryScrollView) {
        m_accessoryScrollView = OsView::create();
        m_accessoryScrollView->setUserInteractionEnabled(false);
    }
    return m_accessoryScrollView;
}

std::shared_ptr<OsView> ContentLoader::peripheralAccessoryView()
{
    if (m_layoutProvider && BEBookLayoutModeIsScroll(m_layoutProvider->layout()))
        return accessoryScrollView();
    return accessoryPageView();
}

void ContentLoader::transition(ContentLoaderState state)
{
    log().notice("Transitioning loader:{} #loaderState {} to {} for webView:{}", OsPublic(shortDescription()),
        OsPublic(ContentLoaderStateName(m_loaderState)), OsPublic(ContentLoaderStateName(state)),
        OsPublic(m_contentView ? "Optional(" + m_contentView->identifier() + ")" : std::string("nil")));
    m_loaderState = state;
}

void ContentLoader::setContentLoaded(bool loaded)
{
    m_contentLoaded = loaded;
    log().debug("loader: {} #contentLoaded: {}", OsPublic(shortDescription()), loaded);
    m_contentLoadedSubject->send(loaded);
}

void ContentLoader::setContentView(std::shared_ptr<ContentLoaderView> view)
{
    auto mediator = m_contentMediator.lock();
    if (m_contentView) {
        m_contentView->setDelegate(nullptr);
        m_contentView->removePeripheralView(accessoryScrollView());
        m_contentView->removePeripheralView(accessoryPageView());
        if (mediator)
            mediator->remove(m_contentView.get());
    }
    m_contentView = std::move(view);
    if (m_contentView) {
        if (mediator) {
            // The mediator names the document this loader shows at the time a message arrives.
            std::weak_ptr<ContentLoader> weakLoader = std::static_pointer_cast<ContentLoader>(shared_from_this());
            mediator->install(*m_contentView, [weakLoader]() -> std::optional<int64_t> {
                auto loader = weakLoader.lock();
                return loader ? loader->ordinal() : std::nullopt;
            });
        }
        m_contentView->setDelegate(shared_from_this());
        m_contentView->addPeripheralView(accessoryScrollView(), peripheralAccessoryLength);
        m_contentView->addPeripheralView(accessoryPageView(), peripheralAccessoryLength);
    }
}

bool ContentLoader::hostIsCurrent(OsUUID const& hostID) const
{
    return m_contentViewHost && m_contentViewHost->hostID() == hostID;
}

void ContentLoader::load(std::shared_ptr<ContentLoadingDocument const> document, std::shared_ptr<BookContentLayoutProviding> layoutProvider,
    std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheetSet, std::shared_ptr<BEStyleManaging>, ContentLoadingCompletion completion)
{
    log().notice("#loadingStatus Loader {} loading", OsPublic(shortDescription()));
    if (auto current = ordinal(); current && document && *current == document->ordinal()) {
        log().notice("Will not attempt to #loadingStatus load same ordinal {}", *current);
        contentLoaderComplete(completion, ContentLoadingError::staleResults);
        return;
    }
    if (m_loaderState == ContentLoaderState::initial)
        transition(ContentLoaderState::waitingForContentView);
    else
        prepareForReuse();
    m_document = document;
    m_pendingLayoutUpdates.push_back({ std::move(layoutProvider), std::move(completion) });
    auto provider = m_stylesheetProvider.lock();
    m_pendingStyleUpdate = StyleUpdate { std::move(stylesheetSet), provider ? provider->currentTheme() : nullptr };
    if (m_pendingStyleUpdate->theme && m_contentView)
        m_contentView->updateStyle(*m_pendingStyleUpdate->theme);
    log().info("Loader {} attempting setupContentView for: {}", OsPublic(shortDescription()),
        OsPublic(document ? document->shortDescription() : std::string()));

    auto pool = m_contentLoaderViewReusePool.lock();
    if (!pool) {
        // Without a pool no view will ever come: the request ends now.
        log().error("Loader {} has no reuse pool to request a content view from", OsPublic(shortDescription()));
        auto pending = std::move(m_pendingLayoutUpdates);
        m_pendingLayoutUpdates.clear();
        for (auto& update : pending)
            contentLoaderComplete(update.completion, ContentLoadingError::missingService);
        return;
    }
    auto box = std::make_shared<OsUUID>();
    std::weak_ptr<ContentLoader> weakSelf = shared_from_this();
    auto onPlaceholder = [weakSelf](std::shared_ptr<ContentLoaderView> placeholder) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (placeholder)
            self->setContentView(placeholder);
        else
            self->log().error("Loader {} error setup placeholder error:{}", OsPublic(self->shortDescription()), OsPublic("no placeholder"));
    };
    auto onContentView = [weakSelf, box](std::shared_ptr<ContentLoaderView> view) {
        OsDispatchQueue::main()->async([weakSelf, box, view] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (!self->hostIsCurrent(*box)) {
                self->log().info("Loader {} stale contentViewHost, discarding", OsPublic(self->shortDescription()));
                return;
            }
            if (view)
                self->setContentView(view);
            else
                self->log().error("Loader {} error setupContentView error:{}", OsPublic(self->shortDescription()), OsPublic("no content view"));
            self->flushPendingLayoutUpdates(false);
        });
    };
    m_contentViewHost = pool->requestContentViewHost(document, onPlaceholder, onContentView);
    *box = m_contentViewHost->hostID();
}

void ContentLoader::reloadDocument(std::shared_ptr<BookContentLayoutProviding> layoutProvider, ContentLoadingCompletion completion)
{
    std::string key = layoutProvider ? layoutProvider->key() : std::string();
    switch (m_loaderState) {
    case ContentLoaderState::waitingForContentView:
    case ContentLoaderState::loading:
        log().info("loaderID:{} requested reloadDocument for #contentConfig: {}, Capturing.", OsPublic(m_loaderID.uuidString()), OsPublic(key));
        m_pendingLayoutUpdates.push_back({ std::move(layoutProvider), std::move(completion) });
        return;
    case ContentLoaderState::loaded:
        log().info("loaderID:{} requested reloadDocument for #contentConfig: {}, Processing.", OsPublic(m_loaderID.uuidString()), OsPublic(key));
        m_pendingLayoutUpdates.push_back({ std::move(layoutProvider), std::move(completion) });
        flushPendingLayoutUpdates(true);
        return;
    case ContentLoaderState::initial:
        log().info("loaderID:{} requested reloadDocument for #contentConfig: {}, but we have no document.  Ignoring.",
            OsPublic(m_loaderID.uuidString()), OsPublic(key));
        // Nothing to reload; the caller still hears back.
        contentLoaderComplete(completion, ContentLoadingResult::skipped);
        return;
    }
}

void ContentLoader::apply(std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheetSet, std::shared_ptr<BookThemeEntity const> theme)
{
    m_pendingStyleUpdate = StyleUpdate { stylesheetSet, theme };
    if (theme && m_contentView)
        m_contentView->updateStyle(*theme);
    if (m_contentView && stylesheetSet)
        if (auto web = m_contentView->webView())
            stylesheetSet->applyVariableStylesheetsToWebView(*web);
}

void ContentLoader::prepareForReuse()
{
    log().notice("Preparing #loadingStatus loader {} for ordinal {} for reuse", OsPublic(shortDescription()), ordinal().value_or(-1));
    m_cancellables.clear();
    m_document.reset();
    auto web = m_contentView ? m_contentView->webView() : nullptr;
    if (web)
        if (auto service = m_paginatingService.lock())
            service->cancelOperationsForWebView(*web);
    if (m_contentView)
        if (auto v = m_contentView->view(); v && v->superview()) {
            log().info("Attempting to reuse #loadingStatus ContentLoader {} when its `contentView` is installed in a superview.",
                OsPublic(shortDescription()));
            v->removeFromSuperview();
        }
    if (m_contentViewHost)
        if (auto pool = m_contentLoaderViewReusePool.lock())
            pool->doneWith(m_contentViewHost);
    setContentView(nullptr);
    m_contentViewHost.reset();
    setContentLoaded(false);
    auto pending = std::move(m_pendingLayoutUpdates);
    m_pendingLayoutUpdates.clear();
    for (auto& update : pending)
        contentLoaderComplete(update.completion, ContentLoadingResult::skipped);
    transition(ContentLoaderState::waitingForContentView);
}

void ContentLoader::applicationForegroundStateDidChange(BookContentApplicationForegroundState state)
{
    log().notice("#loadingStatus state change to: {}", int64_t(state));
    if (state != BookContentApplicationForegroundState::foreground || !m_contentView)
        return;
    if (auto web = m_contentView->webView(); web && be_requiresReload(*web))
        if (auto handler = be_navigationHandler(*web))
            handler->attemptReload();
}

// Pipeline.

void ContentLoader::flushPendingLayoutUpdates(bool force)
{
    if (m_pendingLayoutUpdates.empty())
        return;
    auto taken = std::move(m_pendingLayoutUpdates);
    m_pendingLayoutUpdates.clear();
    auto newest = std::move(taken.back());
    taken.pop_back();
    applyLayoutUpdate(std::move(newest), force);
    for (auto& update : taken)
        contentLoaderComplete(update.completion, ContentLoadingResult::skipped);
}

void ContentLoader::applyLayoutUpdate(LayoutUpdate update, bool force)
{
    if (!m_document) {
        log().error("We have no document -- nothing to reload to get contentView as WebView");
        contentLoaderComplete(update.completion, ContentLoadingError::missingService);
        return;
    }
    auto web = m_contentView ? m_contentView->webView() : nullptr;
    if (!web) {
        log().error("Failed to get contentView as WebView");
        contentLoaderComplete(update.completion, ContentLoadingError::missingService);
        return;
    }
    log().info("ContentLoader: {} reload with configuration:{}, current #contentConfig textZoomFactor:{}", OsPublic(shortDescription()),
        OsPublic(update.layout ? update.layout->key() : std::string()), web->textZoomFactor());
    if (m_pendingStyleUpdate && m_pendingStyleUpdate->stylesheet && m_pendingStyleUpdate->theme) {
        m_contentView->updateStyle(*m_pendingStyleUpdate->theme);
        m_pendingStyleUpdate->stylesheet->applyToWebView(*web);
    }
    if (m_loaderState < ContentLoaderState::loaded || force)
        transition(ContentLoaderState::loading);
    setContentLoaded(false);
    bool full = layoutRequiresFullConfiguration(m_layoutProvider.get(), *update.layout);
    m_layoutProvider = update.layout;
    auto hostID = m_contentViewHost ? m_contentViewHost->hostID() : OsUUID {};
    std::weak_ptr<ContentLoader> weakSelf = shared_from_this();
    auto layout = update.layout;
    auto document = m_document;
    auto completion = update.completion;
    applyLayout(layout, full, false, [weakSelf, hostID, layout, web, document, completion] {
        auto self = weakSelf.lock();
        if (!self) {
            contentLoaderComplete(completion, ContentLoadingError::missingService);
            return;
        }
        if (!self->hostIsCurrent(hostID)) {
            self->log().debug("Loader {} ignoring configuration for stale contentViewHost: {})", OsPublic(self->shortDescription()),
                OsPublic(hostID.uuidString()));
            contentLoaderComplete(completion, ContentLoadingError::staleResults);
            return;
        }
        self->performReloadDocument(layout, web, document, [weakSelf, hostID, web, completion](ContentLoadingOutcome outcome) {
            auto self = weakSelf.lock();
            if (!self) {
                contentLoaderComplete(completion, ContentLoadingError::missingService);
                return;
            }
            if (!self->hostIsCurrent(hostID)) {
                self->log().debug("Loader {} ignoring load results for stale contentViewHost: {}", OsPublic(self->shortDescription()),
                    OsPublic(hostID.uuidString()));
                contentLoaderComplete(completion, ContentLoadingError::staleResults);
                return;
            }
            if (self->m_loaderState == ContentLoaderState::loading) {
                if (std::holds_alternative<ContentLoadingError>(outcome))
                    contentLoaderComplete(completion, outcome);
                else
                    contentLoaderComplete(completion, ContentLoadingResult::loaded);
                self->transition(ContentLoaderState::loaded);
                self->flushPendingLayoutUpdates(true);
                return;
            }
            self->log().error("Loader {} Invalid #loaderState transition for webView:{}", OsPublic(self->shortDescription()),
                OsPublic(be_identifier(*web)));
            // The request was applied all the same; its caller hears so.
            contentLoaderComplete(completion, std::holds_alternative<ContentLoadingError>(outcome) ? outcome : ContentLoadingOutcome(ContentLoadingResult::loaded));
        });
    });
}

bool ContentLoader::layoutRequiresFullConfiguration(BookContentLayoutProviding const* from, BookContentLayoutProviding const& to) const
{
    if (!from)
        return true;
    return from->layout() != to.layout() || from->disableSpreadPages() != to.disableSpreadPages()
        || from->contentWantsSpreadPages() != to.contentWantsSpreadPages() || from->contentSize() != to.contentSize()
        || from->fontFamily() != to.fontFamily() || from->isFontBolded() != to.isFontBolded() || from->columnCount() != to.columnCount();
}

void ContentLoader::applyLayout(std::shared_ptr<BookContentLayoutProviding> const& layout, bool fullyConfigure, bool afterLoad,
    std::function<void()> completion)
{
    auto finish = [&completion] {
        if (completion)
            completion();
    };
    if (!m_contentView) {
        log().error("contentView not set -- no view to apply layout to!");
        return finish();
    }
    if (!m_document) {
        log().error("Cannot configure web content. Missing Document.");
        return finish();
    }
    if (auto fixed = layout->fixedLayoutSize(); fixed && fixed->width > 0 && fixed->height > 0) {
        auto content = layout->contentSize();
        m_contentView->setZoomScale(std::min(content.width / fixed->width, content.height / fixed->height));
    }
    auto web = m_contentView->webView();
    std::string url;
    if (web) {
        if (web->textZoomFactor() != layout->fontSize())
            log().notice("ContentLoader: apply layoutProvider setting #contentConfig:{} for ordinal {}", layout->fontSize(), ordinal().value_or(-1));
        else
            log().info("ContentLoader apply layoutProvider skipping setting #contentConfig:{} for ordinal {}", layout->fontSize(), ordinal().value_or(-1));
        web->setTextZoomFactor(layout->fontSize());
        url = web->url();
    }
    if (m_contentView->be_configurationKey() != layout->key()) {
        log().notice("ContentLoader setting #contentConfig:{} to {}.url:{} for ordinal {}", OsPublic(layout->logKey()),
            OsPublic(url.empty() ? "contentView" : "webView"), OsHashed(url), ordinal().value_or(-1));
        m_contentView->setBe_configurationKey(layout->key());
    }
    if (!fullyConfigure)
        return finish();
    if (!web) {
        log().error("Unable to fully configure contentView of type: {} currently only supported on Web Content",
            OsPublic(m_contentView->view() ? m_contentView->view()->className() : std::string("none")));
        return finish();
    }
    auto pool = m_contentLoaderViewReusePool.lock();
    if (!pool) {
        log().error("Failed to get #loadingStatus configuration for document from pool {}", OsPublic("nil"));
        return finish();
    }
    auto configuration = pool->configuration(*m_document);
    be_willFullyConfigure(*web);
    configuration.apply(*web, afterLoad, std::move(completion));
}

void ContentLoader::performReloadDocument(std::shared_ptr<BookContentLayoutProviding> const& layout, std::shared_ptr<OsWebView> const& web,
    std::shared_ptr<ContentLoadingDocument const> const& document, ContentLoadingCompletion completion)
{
    auto entity = document->documentEntity();
    if (!entity) {
        log().error("Loader: {} Failed to get documentEntity from document ({})!", OsPublic(shortDescription()), document->ordinal());
        return contentLoaderComplete(completion, ContentLoadingError::missingService);
    }
    auto service = m_paginatingService.lock();
    if (!service) {
        log().error("ContentLoader({}) for ordinal {} has no paginating service reference", OsPublic(shortDescription()), document->ordinal());
        return contentLoaderComplete(completion, ContentLoadingError::missingService);
    }
    if (m_contentView && !m_contentView->availableForReuse() && document->url() != m_contentView->url()) {
        log().error("We should not continue in {}({}) {} -- {}", OsPublic("ContentLoader"), OsPublic(shortDescription()),
            OsPublic("performReloadDocument(layoutProvider:webView:document:completion:)"),
            OsPublic("contentView not marked for reuse, reload operation attempting to load a differnt URL"));
        return contentLoaderComplete(completion, ContentLoadingError::preconditionFailure);
    }
    be_state(*web).requestedContentOffset.reset();
    log().info("Loader {} paginating #loadingStatus", OsPublic(shortDescription()));
    auto hostID = m_contentViewHost ? m_contentViewHost->hostID() : OsUUID {};
    std::weak_ptr<ContentLoader> weakSelf = shared_from_this();
    service->paginate(entity, web, layout, true, 8, true, [weakSelf, hostID, layout, web, document, completion](DocumentConfigurationState state) {
        auto self = weakSelf.lock();
        if (!self) {
            PaginationLogger().error("{} #loadingStatus failed to capture `self (ContentLoader)` when pagination finished!",
                OsPublic("performReloadDocument(layoutProvider:webView:document:completion:)"));
            contentLoaderComplete(completion, ContentLoadingError::missingService);
            return;
        }
        if (!self->hostIsCurrent(hostID)) {
            self->log().debug("Loader {} ignoring paginationResults due to stale contentViewHost: {}", OsPublic(self->shortDescription()),
                OsPublic(hostID.uuidString()));
            return contentLoaderComplete(completion, ContentLoadingError::staleResults);
        }
        if (self->m_contentView)
            self->m_contentView->setAvailableForReuse(true);
        PaginationLogger().notice("Loader {} completed pagination using WebView: {} #contentConfig", OsPublic(self->shortDescription()),
            OsPublic(be_identifier(*web)));
        if (!self->m_layoutProvider || self->m_layoutProvider->key() != layout->key()) {
            self->log().notice("Content Loader {} received stale pagination results for\n    #contentConfig: {},\n    removing placeholder view "
                               "#loadingStatus\n    current: {}",
                OsPublic(self->shortDescription()), OsPublic(layout->key()),
                OsPublic(self->m_layoutProvider ? self->m_layoutProvider->key() : std::string()));
            return contentLoaderComplete(completion, ContentLoadingError::staleResults);
        }
        if (state == DocumentConfigurationState::configured) {
            self->setContentLoaded(true);
            self->log().notice("ContentLoader {} reloadDocument: paginated document with #contentConfig:{}", OsPublic(self->shortDescription()),
                OsPublic(layout->key()));
            return contentLoaderComplete(completion, ContentLoadingResult::skipped);
        }
        self->log().info("ContentLoader({}) reloadDocument: found cached data applying #contentConfig:{}, currently:{}",
            OsPublic(self->shortDescription()), OsPublic(layout->key()), OsPublic(self->m_layoutProvider->key()));
        self->loadDocument(layout, web, document, completion);
    });
}

void ContentLoader::loadDocument(std::shared_ptr<BookContentLayoutProviding> const& layout, std::shared_ptr<OsWebView> const& web,
    std::shared_ptr<ContentLoadingDocument const> const& document, ContentLoadingCompletion completion)
{
    auto url = document->url();
    if (!url) {
        log().error("Loader {} has no URL for document {}", OsPublic(shortDescription()), OsPublic(document->shortDescription()));
        return contentLoaderComplete(completion, ContentLoadingError::preconditionFailure);
    }
    auto hostID = m_contentViewHost ? m_contentViewHost->hostID() : OsUUID {};
    auto handler = be_navigationHandler(*web);
    if (!handler) {
        log().error("Loader {} web view {} has no navigation handler", OsPublic(shortDescription()), OsPublic(be_identifier(*web)));
        return contentLoaderComplete(completion, ContentLoadingError::missingService);
    }
    std::weak_ptr<ContentLoader> weakSelf = shared_from_this();
    handler->performAfterLoadCompleteOrFailure([weakSelf, hostID, layout, web, url, completion](std::optional<OsError> error,
                                                   std::function<void()> continuation) {
        auto self = weakSelf.lock();
        if (!self) {
            contentLoaderComplete(completion, ContentLoadingError::missingService);
            return continuation();
        }
        if (!self->hostIsCurrent(hostID)) {
            self->log().debug("Loader {} ignoring load complete due to stale contentViewHost: {}", OsPublic(self->shortDescription()),
                OsPublic(hostID.uuidString()));
            contentLoaderComplete(completion, ContentLoadingError::staleResults);
            return continuation();
        }
        if (error) {
            self->log().error("Loader {} Failed to load {} -- {}", OsPublic(self->shortDescription()), OsHashed(*url), OsPublic(error->description()));
            be_failedLoad(*web);
        } else {
            be_completedLoad(*web);
        }
        continuation();
        self->applyLayout(layout, true, true, [weakSelf, hostID, error, completion] {
            auto self = weakSelf.lock();
            if (!self)
                return contentLoaderComplete(completion, ContentLoadingError::missingService);
            if (!self->hostIsCurrent(hostID)) {
                self->log().debug("Loader {} ignoring post-load configuration due to stale contentViewHost: {}", OsPublic(self->shortDescription()),
                    OsPublic(hostID.uuidString()));
                return contentLoaderComplete(completion, ContentLoadingError::staleResults);
            }
            if (error)
                return contentLoaderComplete(completion, ContentLoadingError::loadFailed);
            self->setContentLoaded(true);
            contentLoaderComplete(completion, ContentLoadingResult::skipped);
        });
    });
    applyLayout(layout, true, false, [weakSelf, hostID, web, url] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!self->hostIsCurrent(hostID)) {
            self->log().debug("Loader {} ignoring pre-load configuration due to stale contentViewHost: {}", OsPublic(self->shortDescription()),
                OsPublic(hostID.uuidString()));
            return;
        }
        be_prepareForLoad(*web);
        be_willAttemptLoad(*web, *url);
        web->loadURL(*url);
    });
}

void ContentLoader::applyCurrentLayout(std::shared_ptr<OsWebView> const& web)
{
    if (!m_contentView || m_contentView->webView() != web) {
        log().error("Loader {} request to apply current layout to:{} \u2260 content view {}", OsPublic(shortDescription()),
            OsPublic(web ? be_identifier(*web) : std::string()), OsPublic(m_contentView ? m_contentView->shortDescription() : std::string()));
        return;
    }
    if (!m_layoutProvider || !m_document) {
        log().error("Loader does not have a layout provider or document, unable to reload.");
        return;
    }
    std::weak_ptr<ContentLoader> weakSelf = shared_from_this();
    loadDocument(m_layoutProvider, web, m_document, [weakSelf](ContentLoadingOutcome outcome) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (std::holds_alternative<ContentLoadingResult>(outcome))
            self->log().notice("Loader successful #loadingStatus loading:{}", OsPublic(self->shortDescription()));
        else
            self->log().error("Loader error #loadingStatus loading:{}", OsPublic(self->shortDescription()));
    });
}

// Locations.

std::shared_ptr<OsView> ContentLoader::documentBase()
{
    if (!m_contentView) {
        log().error("ContentLoader.{}: Unable to determine 'document' coordinate system: missing content view", OsPublic("documentBase"));
        return nullptr;
    }
    return m_contentView->view();
}

std::optional<RelativeValue<std::shared_ptr<OsView>, OsPoint>> ContentLoader::convertToUI(RelativeValue<DocumentEntityID, OsPoint> const& point)
{
    auto base = documentBase();
    if (!base || !m_document) {
        log().error("{}.{}: Unable to convert {}: missing document base and/or document", OsPublic(shortDescription()),
            OsPublic("convertToUI(_:)"), OsPublic(point.description()));
        return std::nullopt;
    }
    if (point.base != m_document->documentEntityID()) {
        log().error("{}.{}: Refusing to convert {}: Does not match document ID: {}", OsPublic(shortDescription()), OsPublic("convertToUI(_:)"),
            OsPublic(point.description()), OsPublic(m_document->documentEntityID().description()));
        return std::nullopt;
    }
    return RelativeValue<std::shared_ptr<OsView>, OsPoint> { base, point.value };
}

std::optional<RelativeValue<DocumentEntityID, OsPoint>> ContentLoader::convertToDocument(RelativeValue<std::shared_ptr<OsView>, OsPoint> const& point)
{
    auto base = documentBase();
    if (!base || !m_document) {
        log().error("{}.{}: Unable to convert {}: missing document base and/or document", OsPublic(shortDescription()),
            OsPublic("convertToDocument(_:)"), OsPublic("point"));
        return std::nullopt;
    }
    OsPoint converted = point.base ? point.base->convertPointToView(point.value, base.get()) : point.value;
    return RelativeValue<DocumentEntityID, OsPoint> { m_document->documentEntityID(), converted };
}

void ContentLoader::move(RelativeValue<DocumentEntityID, OsPoint> to, std::function<void(bool)> completion)
{
    log().info("move(to: {} in loader: {}", OsPublic(to.description()), OsPublic(shortDescription()));
    if (!m_contentView) {
        log().error("Failed to get `contentView` from Loader `{}`! This is a fatal error in {}", OsPublic(description()), OsPublic("move(to:completion:)"));
        return completion(false);
    }
    auto web = m_contentView->webView();
    if (!web) {
        log().error("Failed to get `webView` from Loader `{}`", OsPublic(shortDescription()));
        return completion(false);
    }
    auto ui = convertToUI(to);
    if (!ui) {
        log().error("Failed to convert offset {} to UI in Loader `{}`", OsPublic(to.description()), OsPublic(shortDescription()));
        return completion(false);
    }
    OsPoint offset = ui->value;
    std::weak_ptr<ContentLoader> weakSelf = shared_from_this();
    std::weak_ptr<OsWebView> weakView = web;
    // The content size is measured in the page, then the offset is set.
    web->updateScrollGeometry([weakSelf, weakView, offset, completion](OsStatus) {
        auto self = weakSelf.lock();
        auto web = weakView.lock();
        if (!self || !web)
            return completion(false);
        OsSize size = web->contentSize();
        if (!(offset.x >= 0 && offset.y >= 0 && offset.x < size.width && offset.y < size.height))
            self->log().error("Requested content offset outside available content! offset: ({}, {}) contentSize: ({}, {})", offset.x, offset.y,
                size.width, size.height);
        auto setOffset = [weakView, offset, completion] {
            auto web = weakView.lock();
            if (!web)
                return completion(false);
            be_setContentOffset(*web, offset, true, [completion] { completion(true); });
        };
        if (!self->m_layoutProvider) {
            self->log().error("Unable to get pageLength from layoutProvider -- applyingOffset");
            return setOffset();
        }
        bool horizontal = web->paginationMode() == OsWebPaginationMode::LeftToRight || web->paginationMode() == OsWebPaginationMode::RightToLeft
            || be_state(*web).isHorizontalScroll;
        double contentLength = horizontal ? size.width : size.height;
        int64_t pages = std::max<int64_t>(1, web->pageCount());
        double perPage = contentLength / double(pages);
        double pageLength = self->m_layoutProvider->pageLength();
        if (perPage < 0.8 * pageLength) {
            self->log().info("contentLength is {} but a size more like {} seems more plausible. we compared {} against {}", contentLength,
                pageLength * double(pages), perPage, 0.8 * pageLength);
            return setOffset();
        }
        if (size.width == 0 && size.height == 0) {
            web->doAfterNextPresentationUpdate([setOffset](OsStatus) { setOffset(); });
            return;
        }
        setOffset();
    });
}

void ContentLoader::takeSnapshot(std::function<void(OsResult<OsImage>)> completion)
{
    if (!m_contentView)
        return completion(OsError("BookContent.SnapshotError", 0, "missingContent"));
    auto web = m_contentView->webView();
    if (!web)
        return completion(OsError("BookContent.SnapshotError", 1, "unsupportedContent"));
    be_takeSnapshotWithDefaultConfiguration(*web, [completion](OsResult<OsImage> image) { completion(std::move(image)); });
}

void ContentLoader::clearSelection()
{
    if (m_contentView)
        if (auto web = m_contentView->webView())
            web->evaluateJavaScript("window.getSelection().removeAllRanges(); true", [](OsWebEvaluationResult) { });
}

std::string ContentLoader::shortDescription() const
{
    std::ostringstream text;
    text << "<ContentLoader: " << static_cast<void const*>(this) << ">: loaderID: " << m_loaderID.uuidString()
         << " document ordinal: " << ordinal().value_or(-1);
    return text.str();
}

std::string ContentLoader::description() const
{
    std::ostringstream text;
    text << "<ContentLoader: " << static_cast<void const*>(this) << ">\n<\n    contentLoaded: " << (m_contentLoaded ? "true" : "false")
         << "\n    state: " << ContentLoaderStateName(m_loaderState) << "\n    document: "
         << (m_document ? m_document->shortDescription() : std::string("-")) << "\n    contentView: "
         << (m_contentView ? "Optional(" + m_contentView->shortDescription() + ")" : std::string("nil")) << "\n>";
    return text.str();
}

// Navigation-handler delegate.

std::optional<bool> ContentLoader::navigationHandlerHandleInternalLoadRequest(BENavigationHandler&, std::string const& url)
{
    if (!m_document)
        return false;
    if (auto own = m_document->url(); own && be_isEquivalentToURL(url, *own, true))
        return true;
    // Other book links are the reader's to follow (a move, a footnote): they
    // never load in this view.
    auto mediator = m_contentMediator.lock();
    auto parsed = OsURL::parse(url);
    if (!mediator || !parsed)
        return false;
    return mediator->handleInternalLoadRequest(*parsed);
}

void ContentLoader::navigationHandlerHandleInternalLoadRequestForNewWindow(BENavigationHandler&, std::string const& url)
{
    auto mediator = m_contentMediator.lock();
    if (auto parsed = OsURL::parse(url); mediator && parsed)
        mediator->handleInternalLoadRequestForNewWindow(*parsed);
}

void ContentLoader::navigationHandlerFailedToLoadURL(BENavigationHandler&, std::string const& url, OsError const& error)
{
    auto slash = url.rfind('/');
    log().error("Loader: {} failedToLoad:{} error:{}", OsPublic(m_loaderID.uuidString()),
        OsPublic(slash == std::string::npos ? url : url.substr(slash + 1)), OsPublic(error.description()));
}

void ContentLoader::navigationHandlerWebContentProcessFailedWithNoURL(BENavigationHandler&, OsWebView& webView)
{
    applyCurrentLayout(webView.sharedAs<OsWebView>());
}

void ContentLoader::navigationHandlerWebContentLoadFailed(BENavigationHandler&, OsError const& reason)
{
    log().error("Loader {} content failed to load: {}", OsPublic(shortDescription()), OsPublic(reason.description()));
}

// Snapshot loader.

std::shared_ptr<SnapshotContentLoader> SnapshotContentLoader::create(std::shared_ptr<BookContentLayoutProviding> layoutProvider,
    std::weak_ptr<Paginating> paginatingService, std::weak_ptr<StylesheetProvider> stylesheetProvider,
    std::weak_ptr<ContentLoaderViewReusePool> pool)
{
    auto loader = std::shared_ptr<SnapshotContentLoader>(new SnapshotContentLoader);
    loader->initialize(std::move(layoutProvider), std::move(paginatingService), std::move(stylesheetProvider), std::move(pool));
    return loader;
}

void SnapshotContentLoader::performReloadDocument(std::shared_ptr<BookContentLayoutProviding> const& layout, std::shared_ptr<OsWebView> const& web,
    std::shared_ptr<ContentLoadingDocument const> const& document, ContentLoadingCompletion completion)
{
    log().debug("SnapshotContentLoader reloadDocument for ordinal:{} applying #contentConfig:{}, currently:{}", document->ordinal(),
        OsPublic(layout->key()), OsPublic(m_layoutProvider ? m_layoutProvider->key() : std::string("nil")));
    loadDocument(layout, web, document, std::move(completion));
}
