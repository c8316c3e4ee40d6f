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
#include "BEFixedLayoutWKWebView.h"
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
#include "BEUIHandler.h"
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
#include "ThemePreviewWebView.h"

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

    OsResult<std::shared_ptr<BEWKWebView>> made = OsError("BEWebViewFactory", 0, "unbuilt");
    if (supportMode == 4) {
        auto fixed = BEFixedLayoutWKWebView::create(frame, configuration);
        made = fixed ? OsResult<std::shared_ptr<BEWKWebView>>(std::static_pointer_cast<BEWKWebView>(*fixed))
                     : OsResult<std::shared_ptr<BEWKWebView>>(fixed.error());
    } else {
        made = BEWKWebView::create(frame, configuration);
    }
    if (!made)
        return made.error();
    auto webView = *made;
    auto lowered = OsUUID::random().uuidString();
    be_setIdentifier(*webView, lowered);
    be_setNavigationHandler(*webView, handler);
    webView->setNavigationDelegate(handler);
    be_setUIHandler(*webView, BEUIHandler::create());

    auto finish = [handler, options, supportMode, fixedLayoutSize, cacheItem, bookID](BEWKWebView& view) {
        be_state(view).isHorizontalScroll = options->isHorizontalScroll();
        view.be_enableAX();
        options->applyToWebView(view);
        auto rule = BEDocumentExternalLoadApprovalCache::sharedInstance()->contentBlockingRuleForBookID(bookID);
        setupContentBlockingRules(view, rule);
        // A fixed-layout page is scaled to the view; reflowable pages keep
        // scale 1. Mouse-as-touch and scroll-view behaviour have no switches
        // in this engine: pages are moved only by the program.
        if (auto* fixed = dynamic_cast<BEFixedLayoutWKWebView*>(&view))
            fixed->be_applyMetaViewportOverridesForFixedLayoutSize(fixedLayoutSize);
        (void)supportMode;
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

// The other kinds.

namespace {

constexpr char const* factorySharedBooklessPoolKey = "BEWebViewFactoryBooklessSingleProcess";

OsWebViewConfiguration factoryStandardConfiguration(bool developerExtras, std::shared_ptr<BEProtocolCacheItem> const& cacheItem,
    std::string const& poolKey, bool singleProcess)
{
    OsWebViewConfiguration configuration;
    configuration.preferences = BEWebViewFactory::standardWKPreferences(developerExtras);
    configuration.preferences.applicationNameForUserAgent = "Folira";
    configuration.processPool = BEWebViewFactory::standardProcessPoolForAssetID(singleProcess ? poolKey + "_single_process" : poolKey, singleProcess);
    if (cacheItem && cacheItem->rootPath() && !configuration.processPool->hasStartedWebProcess())
        (void)configuration.processPool->addReadOnlySandboxPath(*cacheItem->rootPath());
    auto schemeHandler = BEURLSchemeHandler::schemeHandlerForCacheItem(cacheItem);
    for (auto const& scheme : BEURLSchemeHandler::supportedSchemes())
        (void)configuration.setURLSchemeHandler(schemeHandler, scheme);
    configuration.userContentController = OsUserContentController::create();
    return configuration;
}

// Creates the view with its identifier and handler (when there is one).
OsResult<std::shared_ptr<BEWKWebView>> factoryMakeView(OsRect frame, OsWebViewConfiguration const& configuration,
    std::shared_ptr<BENavigationHandler> const& handler)
{
    auto made = BEWKWebView::create(frame, configuration);
    if (!made)
        return made.error();
    auto webView = *made;
    be_setIdentifier(*webView, OsUUID::random().uuidString());
    if (handler) {
        be_setNavigationHandler(*webView, handler);
        webView->setNavigationDelegate(handler);
    }
    return webView;
}

std::shared_ptr<BENavigationHandler> factoryHandler(uint64_t mode, std::string const& bookID, std::shared_ptr<BEExternalIframeJS> const& iframe,
    std::shared_ptr<BEProtocolCacheItem> const& cacheItem)
{
    auto handler = BENavigationHandler::create(mode);
    handler->setBookID(bookID);
    handler->setExternalIframeJS(iframe);
    if (cacheItem)
        handler->setBookRootPath(cacheItem->rootPath());
    return handler;
}

} // namespace

void BEWebViewFactory::viewConfiguredForSearch(OsRect frame, std::shared_ptr<BEProtocolCacheItem> const& cacheItem,
    std::shared_ptr<BEWebViewFactoryPaginationOptions> const& givenOptions, std::shared_ptr<BEContentCleanupJSOptions> const& cleanupOptions,
    std::shared_ptr<BECFIUtilitiesJSOptions> const& cfiOptions, std::shared_ptr<BEWebViewFactoryStylesheetSet> const& stylesheetSet,
    std::shared_ptr<BEStyleManaging> const& styleManager, uint64_t contentSupportMode, SearchCompletion completion)
{
    auto options = givenOptions ? givenOptions : BEWebViewFactoryPaginationOptions::create();
    auto bookID = factoryBookID(cacheItem);
    auto configuration = factoryStandardConfiguration(false, cacheItem, bookID, true);
    auto& controller = *configuration.userContentController;
    auto iframe = makeExternalIframeJS();
    BEInstallJavascriptProviders(controller, {
        BEFoliraObjectJS::create(),
        BEContentLayoutInfo::create(options),
        BECFIUtilitiesJS::create(cfiOptions, options->gapBetweenPages(), options->mode() == 4),
        BEContentSupportJS::create(contentSupportMode, false, stylesheetSet ? stylesheetSet->documentAttributes() : OsDictionary {}),
        BEContentCleanupJS::create(cleanupOptions, options->pageLength(), options->gapBetweenPages()),
        iframe,
    });
    if (stylesheetSet)
        stylesheetSet->applyToUserContentController(controller);
    auto handler = factoryHandler(0, cfiOptions && cfiOptions->assetId() ? *cfiOptions->assetId() : bookID, iframe, cacheItem);
    auto made = factoryMakeView(frame, configuration, handler);
    if (!made) {
        if (completion)
            completion(made.error(), BEWKFontRegistrationResultFailed);
        return;
    }
    auto webView = *made;
    webView->setUserInteractionEnabled(false);
    webView->be_configureFontWithStyleManager(styleManager, [webView, options, handler, bookID, completion](BEWKFontRegistrationResult result) {
        be_state(*webView).isHorizontalScroll = options->isHorizontalScroll();
        options->applyToWebView(*webView);
        setupContentBlockingRules(*webView, BEDocumentExternalLoadApprovalCache::sharedInstance()->contentBlockingRuleForBookID(bookID));
        if (auto controller = webView->userContentController())
            configureNavigationForCoalescingLoadEvents(handler, *controller);
        if (completion)
            completion(webView, result);
    });
}

OsResult<std::shared_ptr<BEWKWebView>> BEWebViewFactory::viewConfiguredForCoverContent(OsRect frame, std::string const& bookID,
    std::shared_ptr<BEProtocolCacheItem> const& cacheItem, std::shared_ptr<BEWebViewFactoryPaginationOptions> const& givenOptions,
    std::shared_ptr<BECFIUtilitiesJSOptions> const& cfiOptions)
{
    auto options = givenOptions ? givenOptions : BEWebViewFactoryPaginationOptions::create();
    auto configuration = factoryStandardConfiguration(options->developerExtrasEnabled(), cacheItem, factoryBookID(cacheItem), true);
    auto& controller = *configuration.userContentController;
    BEInstallJavascriptProviders(controller, {
        BEFoliraObjectJS::create(),
        BEContentLayoutInfo::create(options),
        BEReadingSystemJS::create(options->mode()),
        BETextFieldDisablingJS::create(),
        BECFIUtilitiesJS::create(cfiOptions, options->gapBetweenPages(), options->mode() == 4),
        BEContentSupportJS::create(contentSupportModeForOptions(options.get()), true, OsDictionary {}),
    });
    auto handler = factoryHandler(3, bookID, nullptr, cacheItem);
    auto made = factoryMakeView(frame, configuration, handler);
    if (!made)
        return made.error();
    auto webView = *made;
    webView->setUserInteractionEnabled(false);
    webView->be_enableAX();
    setupContentBlockingRules(*webView, BEDocumentExternalLoadApprovalCache::sharedInstance()->contentBlockingRuleForBookID(factoryBookID(cacheItem)));
    configureNavigationForCoalescingLoadEvents(handler, controller);
    return webView;
}

OsResult<std::shared_ptr<BEWKWebView>> BEWebViewFactory::viewConfiguredForPreview(OsRect frame, bool enableDeveloperExtras, std::string const& bookID,
    std::shared_ptr<BEProtocolCacheItem> const& cacheItem, std::shared_ptr<BEContentCleanupJSOptions> const& cleanupOptions,
    std::shared_ptr<BEWebViewFactoryStylesheetSet> const& stylesheetSet)
{
    auto configuration = factoryStandardConfiguration(enableDeveloperExtras, cacheItem, factoryBookID(cacheItem), false);
    auto& controller = *configuration.userContentController;
    auto iframe = makeExternalIframeJS();
    BEInstallJavascriptProviders(controller, {
        BEFoliraObjectJS::create(),
        BEContentLayoutInfo::create(BEWebViewFactoryPaginationOptions::create()),
        BEReadingSystemJS::create(0),
        BETextFieldDisablingJS::create(),
        BEContentCleanupJS::create(cleanupOptions, 0, 0),
        iframe,
        BETriggerJS::create(),
    });
    if (stylesheetSet)
        stylesheetSet->applyToUserContentController(controller);
    auto handler = factoryHandler(3, bookID, iframe, cacheItem);
    handler->setObservedRenderingProgressEvents(BENavigationHandler::renderingProgressFirstPaint);
    auto made = factoryMakeView(frame, configuration, handler);
    if (!made)
        return made.error();
    auto webView = *made;
    be_setUIHandler(*webView, BEUIHandler::create());
    webView->be_enableAX();
    setupContentBlockingRules(*webView, BEDocumentExternalLoadApprovalCache::sharedInstance()->contentBlockingRuleForBookID(factoryBookID(cacheItem)));
    configureNavigationForCoalescingLoadEvents(handler, controller);
    return webView;
}

OsResult<std::shared_ptr<BEWKWebView>> BEWebViewFactory::viewConfiguredForWebTOC(OsRect frame)
{
    auto configuration = factoryStandardConfiguration(false, nullptr, factorySharedBooklessPoolKey, true);
    auto made = factoryMakeView(frame, configuration, nullptr);
    if (!made)
        return made.error();
    auto webView = *made;
    webView->be_enableAX();
    setupContentBlockingRules(*webView, BEContentBlockingRuleRemoteContentBlocked);
    return webView;
}

OsResult<std::shared_ptr<BEWKWebView>> BEWebViewFactory::viewConfiguredForTocParse(OsRect frame, std::string const& assetID,
    std::shared_ptr<BEContentCleanupJSOptions> const& cleanupOptions)
{
    auto configuration = factoryStandardConfiguration(false, nullptr, factorySharedBooklessPoolKey, true);
    configuration.preferences.autoLoadImages = false;
    auto& controller = *configuration.userContentController;
    auto iframe = makeExternalIframeJS();
    BEInstallJavascriptProviders(controller, {
        BEFoliraObjectJS::create(),
        BEContentLayoutInfo::create(BEWebViewFactoryPaginationOptions::create()),
        BECFIUtilitiesJS::create(BECFIUtilitiesJSOptions::create(), 0, false),
        BEContentCleanupJS::create(cleanupOptions, 0, 0),
        iframe,
    });
    auto handler = factoryHandler(0, assetID, iframe, nullptr);
    auto made = factoryMakeView(frame, configuration, handler);
    if (!made)
        return made.error();
    auto webView = *made;
    webView->setUserInteractionEnabled(false);
    setupContentBlockingRules(*webView, BEContentBlockingRuleRemoteContentBlocked);
    configureNavigationForCoalescingLoadEvents(handler, controller);
    return webView;
}

OsResult<std::shared_ptr<ThemePreviewWebView>> BEWebViewFactory::viewConfiguredForThemePreview()
{
    return ThemePreviewWebView::create(OsRect {});
}

void BEWebViewFactory::updateFixedLayoutWebView(OsWebView& webView, OsSize size)
{
    auto* fixed = dynamic_cast<BEFixedLayoutWKWebView*>(&webView);
    if (!fixed || (fixed->be_fixedLayoutSize().width == size.width && fixed->be_fixedLayoutSize().height == size.height))
        return;
    BookEPUBLog().notice("{{QXJRenderingCache}} Updating webView fixed layout size to {{{}, {}}}", size.width, size.height);
    fixed->be_applyMetaViewportOverridesForFixedLayoutSize(size);
}
