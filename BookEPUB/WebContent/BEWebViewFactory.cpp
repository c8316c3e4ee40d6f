#include "BEWebViewFactory.h"

#include "BECFIUtilitiesJS.h"
#include "BECFIUtilitiesJSOptions.h"
#include "BEContentBlockingRules.h"
#include "BEContentCleanupJS.h"
#include "BEContentCleanupJSOptions.h"
#include "BEContentLayoutInfo.h"
#include "BEContentLoadJS.h"
#include "BEContentSupportJS.h"
#include "BEDocumentExternalLoadApprovalCache.h"
#include "BEDocumentLoadExternalResourcesController.h"
#include "BEExternalIframeJS.h"
#include "BEFoliraObjectJS.h"
#include "BEJavascriptProvider.h"
#include "BENavigationHandler.h"
#include "BEReadAloudJS.h"
#include "BEReadingSystemJS.h"
#include "BEStyleManaging.h"
#include "BETextFieldDisablingJS.h"
#include "BETriggerJS.h"
#include "BEURLSchemeHandler.h"
#include "BEWebViewContentState.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "BEWebViewFactoryStylesheetSet.h"
#include "BEWebViewUtilities.h"
#include "BookEPUBLog.h"
#include "BEProtocolCacheItem.h"
#include "OsURL.h"
#include "OsUUID.h"
#include "OsUserContentController.h"
#include "OsUserDefaults.h"
#include "OsWebProcessPool.h"

#include <map>

namespace {

std::mutex& factoryPoolLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<std::string, std::weak_ptr<OsWebProcessPool>>& factoryPools()
{
    static auto* pools = new std::map<std::string, std::weak_ptr<OsWebProcessPool>>;
    return *pools;
}

// The external-frame script with its placeholder page and approval link.
std::shared_ptr<BEExternalIframeJS> makeExternalIframeJS()
{
    auto resources = BEDocumentLoadExternalResourcesController::create();
    return BEExternalIframeJS::create(resources->dataURLForPlaceholder(), OsURL::parse(resources->linkURLForAuthorization()));
}

std::string factoryBookID(std::shared_ptr<BEProtocolCacheItem> const& item)
{
    return item && item->bookID() ? *item->bookID() : std::string();
}

} // namespace

std::shared_ptr<OsWebProcessPool> BEWebViewFactory::standardProcessPoolForAssetID(std::string const& key, bool)
{
    std::lock_guard guard(factoryPoolLock());
    auto& pools = factoryPools();
    if (auto found = pools.find(key); found != pools.end())
        if (auto live = found->second.lock())
            return live;
    auto pool = OsWebProcessPool::create();
    pools[key] = pool;
    return pool;
}

OsWebPreferences BEWebViewFactory::standardWKPreferences(bool developerExtras)
{
    OsWebPreferences preferences;
    preferences.developerExtrasEnabled = developerExtras;
    preferences.javaScriptCanOpenWindowsAutomatically = false;
    preferences.javaScriptCanAccessClipboard = false;
    auto defaults = OsUserDefaults::standardUserDefaults();
    if (defaults->boolForKey("RDDisableAccleratedWebRendering"))
        preferences.hardwareAccelerationEnabled = false;
    preferences.drawCompositingIndicators = defaults->boolForKey("RDWebDrawBorders");
    return preferences;
}

uint64_t BEWebViewFactory::contentSupportModeForOptions(BEWebViewFactoryPaginationOptions const* options)
{
    if (!options)
        return 3;
    uint64_t mode = 0;
    switch (options->mode()) {
    case 0: mode = 3; break;
    case 1: mode = 4; break;
    case 2:
    case 3:
    case 4: mode = 1; break;
    default: mode = 0; break;
    }
    if (options->isHorizontalScroll())
        mode = 1;
    return mode;
}

void BEWebViewFactory::setupContentBlockingRules(BEWKWebView& webView, uint64_t rule)
{
    webView.be_suspendLoading();
    std::weak_ptr<BEWKWebView> weakView = webView.sharedAs<BEWKWebView>();
    BEContentBlockingRules::sharedInstance()->applyContentBlockingRule(rule, webView, [weakView](bool, std::optional<OsError>) {
        if (auto view = weakView.lock())
            view->be_resumeLoading();
    });
}

void BEWebViewFactory::configureNavigationForCoalescingLoadEvents(std::shared_ptr<BENavigationHandler> const& handler,
    OsUserContentController& controller)
{
    handler->setShouldWaitForJavascriptLoadComplete(true);
    BEInstallJavascriptProviders(controller, { BEContentLoadJS::create() });
    // The load script posts from the engine's world, where book scripts
    // cannot reach the handler.
    auto world = BEEngineContentWorld();
    controller.removeScriptMessageHandler(BENavigationHandler::loadCompleteMessageName, world);
    (void)be_addScriptMessageHandler(controller, handler, BENavigationHandler::loadCompleteMessageName, world);
}

std::vector<std::shared_ptr<BEJavascriptProvider>> BEWebViewFactory::javascriptProvidersWithPaginationOptions(
    std::shared_ptr<BEWebViewFactoryPaginationOptions> const& options, std::shared_ptr<BECFIUtilitiesJSOptions> const& cfiOptions,
    std::shared_ptr<BEContentCleanupJSOptions> const& cleanupOptions, std::shared_ptr<BEWebViewFactoryStylesheetSet> const& stylesheetSet,
    std::shared_ptr<BEExternalIframeJS> externalIframeJS, bool forDisplay)
{
    auto defaults = options ? options : BEWebViewFactoryPaginationOptions::create();
    if (!externalIframeJS)
        externalIframeJS = makeExternalIframeJS();
    return {
        BEFoliraObjectJS::create(),
        BEContentLayoutInfo::create(defaults),
        BEReadingSystemJS::create(defaults->mode()),
        BECFIUtilitiesJS::create(cfiOptions, defaults->gapBetweenPages(), defaults->mode() == 4),
        BEContentSupportJS::create(contentSupportModeForOptions(defaults.get()), forDisplay,
            stylesheetSet ? stylesheetSet->documentAttributes() : OsDictionary {}),
        BEContentCleanupJS::create(cleanupOptions, defaults->pageLength(), defaults->gapBetweenPages()),
        externalIframeJS,
    };
}

OsResult<std::shared_ptr<BEWKWebView>> BEWebViewFactory::buildReadingView(OsRect frame, OsSize fixedLayoutSize,
    std::shared_ptr<BEProtocolCacheItem> const& cacheItem, std::shared_ptr<BEWebViewFactoryPaginationOptions> const& givenOptions,
    std::shared_ptr<BEContentCleanupJSOptions> const& cleanupOptions, std::shared_ptr<BECFIUtilitiesJSOptions> const& cfiOptions,
    std::shared_ptr<BEWebViewFactoryStylesheetSet> const& stylesheetSet, std::shared_ptr<BEStyleManaging> const& styleManager,
    bool asynchronous, FontCompletion completion)
{
    auto options = givenOptions ? givenOptions : BEWebViewFactoryPaginationOptions::create();
    auto bookID = factoryBookID(cacheItem);
    uint64_t supportMode = contentSupportModeForOptions(options.get());

    OsWebViewConfiguration configuration;
    configuration.preferences = standardWKPreferences(options->developerExtrasEnabled());
    configuration.preferences.mediaPlaybackRequiresUserGesture = false;
    configuration.preferences.allowsInlineMediaPlayback = true;
    configuration.preferences.applicationNameForUserAgent = "Folira";
    if (options->mode() == 0)
        configuration.preferences.drawsBackground = false;
    configuration.processPool = standardProcessPoolForAssetID(bookID, false);
    if (cacheItem && cacheItem->rootPath() && !configuration.processPool->hasStartedWebProcess())
        (void)configuration.processPool->addReadOnlySandboxPath(*cacheItem->rootPath());
    auto schemeHandler = BEURLSchemeHandler::schemeHandlerForCacheItem(cacheItem);
    for (auto const& scheme : BEURLSchemeHandler::supportedSchemes())
        (void)configuration.setURLSchemeHandler(schemeHandler, scheme);
    auto controller = OsUserContentController::create();
    configuration.userContentController = controller;

    auto externalIframeJS = makeExternalIframeJS();
    std::vector<std::shared_ptr<BEJavascriptProvider>> providers {
        BEFoliraObjectJS::create(),
        BEContentLayoutInfo::create(options),
        BEReadingSystemJS::create(options->mode()),
        BETextFieldDisablingJS::create(),
        BECFIUtilitiesJS::create(cfiOptions, options->gapBetweenPages(), options->mode() == 4),
        BEContentSupportJS::create(supportMode, true, stylesheetSet ? stylesheetSet->documentAttributes() : OsDictionary {}),
        BEContentCleanupJS::create(cleanupOptions, options->pageLength(), options->gapBetweenPages()),
        externalIframeJS,
        BEReadAloudJS::create(),
        BETriggerJS::create(),
    };
    BEInstallJavascriptProviders(*controller, providers);
    if (stylesheetSet)
        stylesheetSet->applyToUserContentController(*controller);

    auto handler = BENavigationHandler::create(0);
    handler->setBookID(cfiOptions && cfiOptions->assetId() ? *cfiOptions->assetId() : bookID);
    handler->setExternalIframeJS(externalIframeJS);
    if (cacheItem)
        handler->setBookRootPath(cacheItem->rootPath());
    handler->setObservedRenderingProgressEvents(BENavigationHandler::renderingProgressFirstMeaningfulPaint);

    auto made = BEWKWebView::create(frame, configuration);
    if (!made)
        return made.error();
    auto webView = *made;
    auto lowered = OsUUID::random().uuidString();
    be_setIdentifier(*webView, lowered);
    be_setNavigationHandler(*webView, handler);
    webView->setNavigationDelegate(handler);

    auto finish = [handler, options, supportMode, fixedLayoutSize, cacheItem, bookID](BEWKWebView& view) {
        be_state(view).isHorizontalScroll = options->isHorizontalScroll();
        view.be_enableAX();
        options->applyToWebView(view);
        auto rule = BEDocumentExternalLoadApprovalCache::sharedInstance()->contentBlockingRuleForBookID(bookID);
        setupContentBlockingRules(view, rule);
        // Viewport overrides, mouse-as-touch and scroll-view behaviour have
        // no switches in this engine: book pages are laid out at scale 1 and
        // moved only by the program.
        (void)supportMode;
        (void)fixedLayoutSize;
        if (auto controller = view.userContentController())
            configureNavigationForCoalescingLoadEvents(handler, *controller);
    };

    if (!asynchronous) {
        if (styleManager)
            webView->be_configureFontWithStyleManager(styleManager, [](BEWKFontRegistrationResult) { });
        finish(*webView);
        return webView;
    }
    // The view is complete only once this completion has run, so the
    // completion keeps it until then.
    webView->be_configureFontWithStyleManager(styleManager, [view = webView, finish, completion](BEWKFontRegistrationResult result) {
        finish(*view);
        if (completion)
            completion(view, result);
    });
    return webView;
}

OsResult<std::shared_ptr<BEWKWebView>> BEWebViewFactory::viewConfiguredAsyncForFolira(OsRect frame,
    std::shared_ptr<BEProtocolCacheItem> const& cacheItem, std::shared_ptr<BEWebViewFactoryPaginationOptions> const& options,
    std::shared_ptr<BEContentCleanupJSOptions> const& cleanupOptions, std::shared_ptr<BECFIUtilitiesJSOptions> const& cfiOptions,
    std::shared_ptr<BEWebViewFactoryStylesheetSet> const& stylesheetSet, std::shared_ptr<BEStyleManaging> const& styleManager,
    FontCompletion completion)
{
    return buildReadingView(frame, OsSize {}, cacheItem, options, cleanupOptions, cfiOptions, stylesheetSet, styleManager, true,
        std::move(completion));
}

OsResult<std::shared_ptr<BEWKWebView>> BEWebViewFactory::viewConfiguredForFolira(OsRect frame, std::shared_ptr<BEProtocolCacheItem> const& cacheItem,
    std::shared_ptr<BEWebViewFactoryPaginationOptions> const& options, std::shared_ptr<BEContentCleanupJSOptions> const& cleanupOptions,
    std::shared_ptr<BECFIUtilitiesJSOptions> const& cfiOptions, std::shared_ptr<BEWebViewFactoryStylesheetSet> const& stylesheetSet,
    std::shared_ptr<BEStyleManaging> const& styleManager)
{
    return buildReadingView(frame, OsSize {}, cacheItem, options, cleanupOptions, cfiOptions, stylesheetSet, styleManager, false, nullptr);
}

OsResult<std::shared_ptr<BEWKWebView>> BEWebViewFactory::viewConfiguredForPictureBooks(OsRect frame, OsSize fixedLayoutSize,
    std::shared_ptr<BEProtocolCacheItem> const& cacheItem, std::shared_ptr<BEWebViewFactoryPaginationOptions> const& options,
    std::shared_ptr<BEContentCleanupJSOptions> const& cleanupOptions, std::shared_ptr<BECFIUtilitiesJSOptions> const& cfiOptions,
    std::shared_ptr<BEWebViewFactoryStylesheetSet> const& stylesheetSet)
{
    return buildReadingView(frame, fixedLayoutSize, cacheItem, options, cleanupOptions, cfiOptions, stylesheetSet, nullptr, false, nullptr);
}

OsResult<std::shared_ptr<BEWKWebView>> BEWebViewFactory::viewConfiguredForPagination(OsRect frame,
    std::shared_ptr<BEProtocolCacheItem> const& cacheItem, std::shared_ptr<BEWebViewFactoryPaginationOptions> const& givenOptions,
    std::shared_ptr<BEContentCleanupJSOptions> const& cleanupOptions, std::shared_ptr<BECFIUtilitiesJSOptions> const& cfiOptions,
    std::shared_ptr<BEWebViewFactoryStylesheetSet> const& stylesheetSet, std::shared_ptr<BEStyleManaging> const& styleManager)
{
    auto options = givenOptions ? givenOptions : BEWebViewFactoryPaginationOptions::create();
    auto bookID = factoryBookID(cacheItem);
    OsWebViewConfiguration configuration;
    configuration.preferences = standardWKPreferences(options->developerExtrasEnabled());
    configuration.processPool = standardProcessPoolForAssetID(bookID + "_single_process", true);
    if (cacheItem && cacheItem->rootPath() && !configuration.processPool->hasStartedWebProcess())
        (void)configuration.processPool->addReadOnlySandboxPath(*cacheItem->rootPath());
    auto schemeHandler = BEURLSchemeHandler::schemeHandlerForCacheItem(cacheItem);
    for (auto const& scheme : BEURLSchemeHandler::supportedSchemes())
        (void)configuration.setURLSchemeHandler(schemeHandler, scheme);
    auto controller = OsUserContentController::create();
    configuration.userContentController = controller;
    if (stylesheetSet)
        stylesheetSet->applyToUserContentController(*controller);
    auto externalIframeJS = makeExternalIframeJS();
    BEInstallJavascriptProviders(*controller,
        javascriptProvidersWithPaginationOptions(options, cfiOptions, cleanupOptions, stylesheetSet, externalIframeJS, false));

    auto handler = BENavigationHandler::create(0);
    if (cfiOptions && cfiOptions->assetId())
        handler->setBookID(*cfiOptions->assetId());
    handler->setExternalIframeJS(externalIframeJS);
    if (cacheItem)
        handler->setBookRootPath(cacheItem->rootPath());
    auto made = BEWKWebView::create(frame, configuration);
    if (!made)
        return made.error();
    auto webView = *made;
    be_setIdentifier(*webView, OsUUID::random().uuidString());
    be_setNavigationHandler(*webView, handler);
    webView->setNavigationDelegate(handler);
    webView->setUserInteractionEnabled(false);
    if (styleManager)
        webView->be_configureFontWithStyleManager(styleManager, [](BEWKFontRegistrationResult) { });
    be_state(*webView).isHorizontalScroll = options->isHorizontalScroll();
    options->applyToWebView(*webView);
    setupContentBlockingRules(*webView, BEDocumentExternalLoadApprovalCache::sharedInstance()->contentBlockingRuleForBookID(bookID));
    configureNavigationForCoalescingLoadEvents(handler, *controller);
    return webView;
}
