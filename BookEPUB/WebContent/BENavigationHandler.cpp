#include "BENavigationHandler.h"

#include "BEContentBlockingRules.h"
#include "BEDocumentExternalLoadApprovalCache.h"
#include "BEExternalIframeJS.h"
#include "BEJavascriptProvider.h"
#include "BEURLHandlerAssetInfo.h"
#include "BEWKWebView.h"
#include "BEWebViewContentState.h"
#include "BookEPUBLog.h"
#include "OsApplication.h"
#include "OsURL.h"
#include "OsWebView.h"

#include <algorithm>
#include <filesystem>

std::string BENavigationHandlerFailureReasonName(BENavigationHandlerFailureReason reason)
{
    switch (reason) {
    case BENavigationHandlerFailureReasonMemoryLimit: return "Memory Limit";
    case BENavigationHandlerFailureReasonCPULimit: return "CPU Limit";
    case BENavigationHandlerFailureReasonClientRequest: return "Client Request";
    case BENavigationHandlerFailureReasonCrash: return "Crash";
    case BENavigationHandlerFailureReasonInternalTimeout: return "Internal Timeout";
    case BENavigationHandlerFailureReasonReloadTimeout: return "Reload Timeout";
    }
    return "<Unhandled Case>";
}

std::function<bool()>& BENavigationHandler::applicationIsInBackground()
{
    static std::function<bool()> probe = [] {
        auto application = OsApplication::sharedApplication();
        return application && application->applicationState() == OsApplicationState::Background;
    };
    return probe;
}

std::shared_ptr<BENavigationHandler> BENavigationHandler::create(uint64_t mode)
{
    return std::shared_ptr<BENavigationHandler>(new BENavigationHandler(mode));
}

BENavigationHandler::BENavigationHandler(uint64_t mode)
    : m_mode(mode)
    , m_approvalCache(BEDocumentExternalLoadApprovalCache::sharedInstance())
{
}

BENavigationHandler::~BENavigationHandler()
{
    cancelTimeout();
    cancelReloadTimeout();
    cancelProvisionalLoadTimeout();
}

void BENavigationHandler::addObserver(std::shared_ptr<BENavigationHandlerDelegate> const& observer)
{
    if (!observer)
        return;
    std::lock_guard guard(m_accessLock);
    std::erase_if(m_observers, [](auto const& weak) { return weak.expired(); });
    for (auto const& existing : m_observers)
        if (existing.lock() == observer)
            return;
    if (m_observers.size() >= 2)
        BookEPUBLog().error("While we can support more observers, if we get more than two it is either a bug, or an architectural change.");
    m_observers.push_back(observer);
    m_observerCount = m_observers.size();
}

void BENavigationHandler::removeObserver(std::shared_ptr<BENavigationHandlerDelegate> const& observer)
{
    std::lock_guard guard(m_accessLock);
    std::erase_if(m_observers, [&](auto const& weak) { auto live = weak.lock(); return !live || live == observer; });
    m_observerCount = m_observers.size();
}

std::vector<std::shared_ptr<BENavigationHandlerDelegate>> BENavigationHandler::allObservers() const
{
    std::lock_guard guard(m_accessLock);
    std::vector<std::shared_ptr<BENavigationHandlerDelegate>> live;
    for (auto const& weak : m_observers)
        if (auto observer = weak.lock())
            live.push_back(std::move(observer));
    return live;
}

uint64_t BENavigationHandler::observerCount() const
{
    std::lock_guard guard(m_accessLock);
    return m_observerCount;
}

void BENavigationHandler::setDelegate(std::shared_ptr<BENavigationHandlerDelegate> const& delegate)
{
    if (delegate) {
        addObserver(delegate);
    } else if (auto current = m_delegate.lock()) {
        removeObserver(current);
    }
    m_delegate = delegate;
}

void BENavigationHandler::performAfterLoadCompleteOrFailure(WorkItem item)
{
    m_postLoadCompleteOrFailureWork.push_back(std::move(item));
}

void BENavigationHandler::requestCancelationOfCurrentNavigation()
{
    for (auto const& observer : allObservers())
        observer->navigationHandlerWillCancelCurrentNavigation(*this);
}

// Link policy.

bool BENavigationHandler::fileURLIsInsideBook(std::string const& url) const
{
    auto parsed = OsURL::parse(url);
    if (!parsed || !parsed->isFileURL() || !m_bookRootPath || m_bookRootPath->empty())
        return false;
    std::error_code ec;
    auto root = std::filesystem::weakly_canonical(*m_bookRootPath, ec);
    auto file = std::filesystem::weakly_canonical(parsed->filePath(), ec);
    if (ec)
        return false;
    auto rootText = root.string();
    auto fileText = file.string();
    if (!rootText.empty() && rootText.back() != '/')
        rootText += '/';
    return fileText.rfind(rootText, 0) == 0;
}

bool BENavigationHandler::navigationIsUserInitiatedAndNotYetApproved(OsWebNavigationAction const& action)
{
    return !m_approvalCache->didApproveLoadingExternalContentForBookID(m_bookID)
        && action.navigationType == OsWebNavigationType::LinkActivated && action.isUserGesture;
}

bool BENavigationHandler::decideLinkPolicy(OsWebView& webView, OsWebNavigationAction const& action, std::string const& url,
    bool& observeProvisionalTimeout)
{
    auto parsed = OsURL::parse(url);
    if (parsed && parsed->fragment() && parsed->fragment()->ends_with("__folira_ignore_load"))
        return false;
    if (BEURLHandlerURLIsApprovedToLoad(parsed))
        return true;

    bool newWindow = action.opensNewWindow;
    // When the engine cannot tell the frame, the stricter top-frame rules apply.
    bool topFrame = !newWindow && action.targetIsMainFrame.value_or(true);
    auto delegate = m_delegate.lock();

    if (BEURLHandlerSchemeIsOkForBookToLoad(parsed)) {
        // File URLs stay inside the book's own folder.
        if (parsed && parsed->isFileURL() && !fileURLIsInsideBook(url))
            return false;
        if (newWindow) {
            if (delegate)
                delegate->navigationHandlerHandleInternalLoadRequestForNewWindow(*this, url);
            return false;
        }
        if (topFrame) {
            bool allow = true;
            // The page the engine itself is loading into this view is never a
            // link to follow elsewhere, whoever the view's loader is showing.
            auto& state = be_state(webView);
            bool ownLoad = action.navigationType != OsWebNavigationType::LinkActivated
                && state.contentViewState == int32_t(BEWebViewContentViewState::ContentLoading) && state.attemptedLoadURL
                && be_isEquivalentToURL(url, *state.attemptedLoadURL, true);
            if (delegate && !ownLoad) {
                if (auto answer = delegate->navigationHandlerHandleInternalLoadRequest(*this, url))
                    allow = *answer;
                else if (auto expected = delegate->urlForNavigationHandler(*this))
                    allow = be_isEquivalentToURL(url, *expected, true);
            }
            observeProvisionalTimeout = allow;
            return allow;
        }
        return true;
    }

    if (newWindow || topFrame) {
        if (delegate)
            delegate->navigationHandlerHandleExternalLoadRequest(*this, url,
                action.navigationType == OsWebNavigationType::LinkActivated);
        return false;
    }

    auto authorization = m_externalIframeJS ? m_externalIframeJS->urlForExternalIframeAuthorization() : std::nullopt;
    bool isAuthorizationLink = authorization && be_isEquivalentToURL(url, authorization->absoluteString(), false);
    if (isAuthorizationLink || navigationIsUserInitiatedAndNotYetApproved(action)) {
        if (delegate) {
            std::weak_ptr<BENavigationHandler> weakSelf = sharedAs<BENavigationHandler>();
            std::weak_ptr<OsWebView> weakView = webView.sharedAs<OsWebView>();
            delegate->navigationHandlerHandleUserRequestForFrameToLoadExternalURL(*this, url, [weakSelf, weakView](bool approved) {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                self->m_approvalCache->cachedApproval(approved, self->m_bookID);
                auto view = weakView.lock();
                if (!approved || !view)
                    return;
                auto rule = self->m_approvalCache->contentBlockingRuleForBookID(self->m_bookID);
                if (be_state(*view).appliedContentBlockingRule == rule)
                    return;
                auto iframeJS = self->m_externalIframeJS;
                BEContentBlockingRules::sharedInstance()->applyContentBlockingRule(rule, *view,
                    [weakView, iframeJS](bool, std::optional<OsError> error) {
                        if (error)
                            BookEPUBLog().error("Error in refreshing without blocker: `{}`", OsPublic(error->description()));
                        auto view = weakView.lock();
                        if (!view || !iframeJS)
                            return;
                        view->evaluateJavaScript(iframeJS->postApprovalToLoadScript(), BEEngineContentWorld(), [](OsWebEvaluationResult result) {
                            if (!result)
                                BookEPUBLog().error("Error in refreshing without blocker: \"{}\"", OsPublic(result.error().description()));
                        });
                    });
            });
        }
        return false;
    }
    if (m_approvalCache->didApproveLoadingExternalContentForBookID(m_bookID))
        return true;
    if (m_externalIframeJS && parsed) {
        webView.evaluateJavaScript(m_externalIframeJS->preApprovalToLoadScriptForURL(*parsed), BEEngineContentWorld(), [url](OsWebEvaluationResult result) {
            if (!result)
                BookEPUBLog().error("Error in registering deny list url: \"{}\", with error: \"{}\"", OsHashed(url),
                    OsPublic(result.error().description()));
        });
    }
    return false;
}

void BENavigationHandler::decidePolicyForNavigationAction(OsWebView& webView, OsWebNavigationAction const& action,
    std::function<void(OsWebNavigationActionPolicy)> decisionHandler)
{
    std::string url = action.url;
    if (auto parsed = OsURL::parse(action.url))
        url = parsed->absoluteString();
    auto decide = [url, decisionHandler = std::move(decisionHandler)](BENavigationHandler& self, OsWebView& view,
                      OsWebNavigationAction const& action) {
        bool observeProvisionalTimeout = false;
        bool allow = self.decideLinkPolicy(view, action, url, observeProvisionalTimeout);
        decisionHandler(allow ? OsWebNavigationActionPolicy::Allow : OsWebNavigationActionPolicy::Cancel);
        if (observeProvisionalTimeout) {
            self.m_webView = view.sharedAs<OsWebView>();
            self.startProvisionalLoadTimeout();
        }
    };
    // The engine does not always say which frame navigates. While a page is
    // shown, a frame of that page whose address is the target tells: then
    // the frame rules apply; otherwise (or when the page cannot answer) the
    // stricter top-frame rules.
    std::string current = webView.url();
    bool pageShown = !current.empty() && current != "about:blank" && current != url;
    if (action.targetIsMainFrame || action.opensNewWindow || !pageShown) {
        decide(*this, webView, action);
        return;
    }
    std::weak_ptr<BENavigationHandler> weakSelf = sharedAs<BENavigationHandler>();
    std::weak_ptr<OsWebView> weakView = webView.sharedAs<OsWebView>();
    webView.callAsyncJavaScript(
        "return Array.from(document.querySelectorAll('iframe, frame')).some(f => f.src === url || f.getAttribute('src') === url);",
        OsDictionary { { "url", url } }, BEEngineContentWorld(),
        [weakSelf, weakView, action, decide = std::move(decide)](OsWebEvaluationResult result) mutable {
            auto self = weakSelf.lock();
            auto view = weakView.lock();
            OsWebNavigationAction resolved = action;
            resolved.targetIsMainFrame = !(result && result->isBool() && result->boolValue());
            if (!self || !view)
                return; // a dropped decision cancels the load
            decide(*self, *view, resolved);
        });
}

void BENavigationHandler::decidePolicyForNavigationResponse(OsWebView&, OsWebNavigationResponse const& response,
    std::function<void(OsWebNavigationResponsePolicy)> decisionHandler)
{
    if (response.isForMainFrame)
        m_pendingMainFrameLoadURLResponse = response;
    decisionHandler(OsWebNavigationResponsePolicy::Allow);
}

// Loads.

void BENavigationHandler::didStartProvisionalNavigation(OsWebView& webView)
{
    m_mainFrameNavigationURL = webView.url();
    m_webViewLoadComplete = false;
    m_javascriptLoadComplete = false;
    m_webView = webView.sharedAs<OsWebView>();
    be_setHasPendingOperations(webView, true);
    be_setHasCompletedLoad(webView, false);
    cancelReloadTimeout();
    cancelProvisionalLoadTimeout();
    startContentLoadTimeout();
    auto url = m_mainFrameNavigationURL;
    for (auto const& observer : allObservers())
        observer->navigationHandlerDidStartLoadOfURL(*this, url);
}

void BENavigationHandler::didFinishNavigation(OsWebView& webView)
{
    m_retryCount = 0;
    m_webViewLoadComplete = true;
    if (auto* book = dynamic_cast<BEWKWebView*>(&webView))
        book->be_forceInitialContentOffset();
    if (m_observedRenderingProgressEvents) {
        std::weak_ptr<BENavigationHandler> weakSelf = sharedAs<BENavigationHandler>();
        webView.doAfterNextPresentationUpdate([weakSelf](OsStatus status) {
            if (auto self = weakSelf.lock(); self && status)
                self->renderingProgressDidChange(self->m_observedRenderingProgressEvents);
        });
    }
    notifyLoadCompleteIfNecessary();
    m_pendingMainFrameLoadURLResponse.reset();
}

void BENavigationHandler::userContentControllerDidReceiveScriptMessage(std::weak_ptr<OsWebView> webView,
    OsWebScriptMessage const& message)
{
    if (message.name != loadCompleteMessageName)
        return;
    // Only the signal of the view this handler loads, with the value the load
    // script sends, counts.
    auto view = webView.lock();
    if (!view || view != m_webView.lock() || !message.body.isBool() || !message.body.boolValue())
        return;
    m_javascriptLoadComplete = true;
    notifyLoadCompleteIfNecessary();
}

void BENavigationHandler::notifyLoadCompleteIfNecessary()
{
    cancelTimeout();
    if (!m_webViewLoadComplete)
        return;
    if (m_shouldWaitForJavascriptLoadComplete && m_pendingMainFrameLoadURLResponse) {
        auto const& mime = m_pendingMainFrameLoadURLResponse->mimeType;
        if ((mime == "application/xhtml+xml" || mime == "text/html") && !m_javascriptLoadComplete)
            return;
    }
    if (!m_postLoadCompleteOrFailureWork.empty()) {
        auto item = std::move(m_postLoadCompleteOrFailureWork.front());
        m_postLoadCompleteOrFailureWork.erase(m_postLoadCompleteOrFailureWork.begin());
        std::weak_ptr<BENavigationHandler> weakSelf = sharedAs<BENavigationHandler>();
        item(std::nullopt, [weakSelf] {
            if (auto self = weakSelf.lock())
                self->notifyLoadCompleteIfNecessary();
        });
        return;
    }
    auto url = std::exchange(m_mainFrameNavigationURL, std::string());
    if (auto view = m_webView.lock()) {
        be_setHasPendingOperations(*view, false);
        be_setHasCompletedLoad(*view, true);
        be_setRequiresReload(*view, false);
    }
    BookEPUBLog().info("Notifying delegate load of {} in <{}:{}> is complete & JS has been executed", OsHashed(url),
        OsPublic("BENavigationHandler"), OsPublic(static_cast<void const*>(this)));
    // The page may have finished before the script signalled (or the other way
    // round); once told, the next signal waits for the next load.
    m_webViewLoadComplete = false;
    m_javascriptLoadComplete = false;
    for (auto const& observer : allObservers())
        observer->navigationHandlerDidFinishLoadOfURL(*this, url);
}

void BENavigationHandler::notifyLoadFailureError(OsError const& error, std::function<void()> completion)
{
    cancelTimeout();
    if (!m_postLoadCompleteOrFailureWork.empty()) {
        auto item = std::move(m_postLoadCompleteOrFailureWork.front());
        m_postLoadCompleteOrFailureWork.erase(m_postLoadCompleteOrFailureWork.begin());
        std::weak_ptr<BENavigationHandler> weakSelf = sharedAs<BENavigationHandler>();
        item(error, [weakSelf, error, completion] {
            if (auto self = weakSelf.lock())
                self->notifyLoadFailureError(error, completion);
        });
        return;
    }
    BookEPUBLog().error("Notifying delegate load Failure - {}", OsPublic(error.description()));
    if (completion)
        completion();
}

void BENavigationHandler::didFailProvisionalNavigation(OsWebView& webView, OsError const& error)
{
    cancelProvisionalLoadTimeout();
    std::string url = m_mainFrameNavigationURL.empty() ? webView.url() : m_mainFrameNavigationURL;
    std::weak_ptr<BENavigationHandler> weakSelf = sharedAs<BENavigationHandler>();
    notifyLoadFailureError(error, [weakSelf, url, error] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        for (auto const& observer : self->allObservers())
            observer->navigationHandlerFailedToLoadURL(*self, url, error);
    });
}

void BENavigationHandler::didFailNavigation(OsWebView& webView, OsError const& error)
{
    BookEPUBLog().error("<{} {}> didFailNavigation url:{} error: {}", OsPublic(webView.className()),
        OsPublic(be_identifier(webView)), OsHashed(webView.url()), OsPublic(error.description()));
    std::string url = webView.url();
    std::weak_ptr<BENavigationHandler> weakSelf = sharedAs<BENavigationHandler>();
    notifyLoadFailureError(error, [weakSelf, url, error] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        for (auto const& observer : self->allObservers())
            observer->navigationHandlerFailedToLoadURL(*self, url, error);
        self->m_pendingMainFrameLoadURLResponse.reset();
    });
}

void BENavigationHandler::renderingProgressDidChange(uint64_t events)
{
    if (events & renderingProgressFirstMeaningfulPaint) {
        for (auto const& observer : allObservers())
            observer->navigationHandlerFirstSignificantPaintCompleted(*this);
    } else if (events & renderingProgressFirstPaint) {
        for (auto const& observer : allObservers())
            observer->navigationHandlerFirstPaintCompleted(*this);
    }
}

// Failures, time-outs and reloads.

void BENavigationHandler::webContentProcessDidTerminate(OsWebView& webView, OsWebProcessTerminationReason reason)
{
    BookEPUBLog().error("webView {} url: {} - webContentProcessDidTerminateWithReason: {}", OsPublic(be_identifier(webView)),
        OsHashed(webView.url()), int64_t(reason));
    BENavigationHandlerFailureReason code = BENavigationHandlerFailureReasonMemoryLimit;
    switch (reason) {
    case OsWebProcessTerminationReason::ExceededCPULimit: code = BENavigationHandlerFailureReasonCPULimit; break;
    case OsWebProcessTerminationReason::RequestedByClient: code = BENavigationHandlerFailureReasonClientRequest; break;
    case OsWebProcessTerminationReason::Crash: code = BENavigationHandlerFailureReasonCrash; break;
    default: break;
    }
    m_webView = webView.sharedAs<OsWebView>();
    webViewContentFailedToLoadWithReason(&webView, code);
}

void BENavigationHandler::webViewContentFailedToLoadWithReason(OsWebView* webView, BENavigationHandlerFailureReason reason)
{
    if (!webView) {
        BookEPUBLog().error("Content failed to load but we did not capture an associated webView! This means we can't call "
                            "reload and we're stuck with a failed webview. We won't attempt to reload");
        return;
    }
    auto name = BENavigationHandlerFailureReasonName(reason);
    BookEPUBLog().fault("webView:{} url: {} - contentFailedToLoadWithReason: {}({})", OsPublic(be_identifier(*webView)),
        OsHashed(webView->url()), OsPublic(name), reason);
    if (!webView->url().empty() && m_retryCount < m_maxReloadAttempts) {
        if (applicationIsInBackground()()) {
            BookEPUBLog().notice("Application is in the background.  Marking reload required for webView:{}",
                OsPublic(be_identifier(*webView)));
            be_setRequiresReload(*webView, true);
        } else {
            attemptReload();
        }
    } else if (!webView->url().empty()) {
        be_setRequiresReload(*webView, true);
        OsError error(OsWebErrorDomain, int64_t(reason), name);
        BookEPUBLog().error("webView:{} Max reload attempts reached for url: {} reason: {}({}).", OsPublic(be_identifier(*webView)),
            OsHashed(webView->url()), OsPublic(name), reason);
        for (auto const& observer : allObservers())
            observer->navigationHandlerWebContentLoadFailed(*this, error);
        notifyLoadFailureError(error, [] { BookEPUBLog().info("Completed handling error"); });
    } else {
        for (auto const& observer : allObservers())
            observer->navigationHandlerWebContentProcessFailedWithNoURL(*this, *webView);
    }
    m_pendingMainFrameLoadURLResponse.reset();
}

void BENavigationHandler::attemptReload()
{
    auto view = m_webView.lock();
    if (!view)
        return;
    for (auto const& observer : allObservers())
        observer->navigationHandlerWebContentProcessAttemptingReload(*this);
    view->reloadFromOrigin();
    BookEPUBLog().info("webView: {} Attempting reload of url: {}", OsPublic(be_identifier(*view)), OsHashed(view->url()));
    if (view->url().empty()) {
        BookEPUBLog().error("Attempting reload, but we don't have {} {}", OsPublic("navigation"), OsPublic("url"));
        return;
    }
    ++m_retryCount;
    BookEPUBLog().info("Attempting reload of url: {} - {}/{}attempts", OsHashed(view->url()), m_retryCount, m_maxReloadAttempts);
    if (auto* book = dynamic_cast<BEWKWebView*>(view.get())) {
        book->be_updateAXCurrentReadingStateWithMessage("BEWebProcessPluginNeedsReloadParameterKey",
            OsDictionary { { "BEWebProcessPluginNeedsReloadParameterKey", true } });
        book->be_enableAX();
    }
    be_setRequiresReload(*view, false);
    startReloadTimeout();
}

void BENavigationHandler::startTimer(OsCancellableRef& timer, double seconds, void (BENavigationHandler::*fire)())
{
    cancelTimer(timer);
    std::weak_ptr<BENavigationHandler> weakSelf = sharedAs<BENavigationHandler>();
    timer = OsRunLoop::main().performAfterDelay(OsSeconds(seconds), [weakSelf, fire] {
        if (auto self = weakSelf.lock())
            ((*self).*fire)();
    });
}

void BENavigationHandler::cancelTimer(OsCancellableRef& timer)
{
    if (timer) {
        timer->cancel();
        timer.reset();
    }
}

void BENavigationHandler::startContentLoadTimeout() { startTimer(m_contentLoadTimer, m_loadTimeout, &BENavigationHandler::contentLoadTimeout); }

void BENavigationHandler::cancelTimeout()
{
    cancelTimer(m_contentLoadTimer);
    if (m_reloadTimeoutActive) {
        BookEPUBLog().info("Reload timeout active when canceling our timeout.  Also canceling reload timeout.");
        cancelReloadTimeout();
    }
}

void BENavigationHandler::startReloadTimeout()
{
    m_reloadTimeoutActive = true;
    startTimer(m_reloadTimer, 3.0, &BENavigationHandler::reloadTimeout);
}

void BENavigationHandler::cancelReloadTimeout()
{
    m_reloadTimeoutActive = false;
    cancelTimer(m_reloadTimer);
}

void BENavigationHandler::startProvisionalLoadTimeout() { startTimer(m_provisionalTimer, 1.0, &BENavigationHandler::provisionalLoadTimeout); }

// Only the provisional call ends here: the reload flag says whether the
// reload call is still scheduled, and clearing it while that call runs on
// would let a later failure leave it to fire and report the load twice.
void BENavigationHandler::cancelProvisionalLoadTimeout() { cancelTimer(m_provisionalTimer); }

void BENavigationHandler::contentLoadTimeout()
{
    auto view = m_webView.lock();
    BookEPUBLog().error("webView: {} url: {} - _contentLoadTimeout", OsPublic(view ? be_identifier(*view) : std::string()),
        OsHashed(view ? view->url() : std::string()));
    webViewContentFailedToLoadWithReason(view.get(), BENavigationHandlerFailureReasonInternalTimeout);
}

void BENavigationHandler::provisionalLoadTimeout()
{
    auto view = m_webView.lock();
    BookEPUBLog().error("webView: {} url: {} - _provisionalLoadTimeout #LOADTIMEOUT!", OsPublic(view ? be_identifier(*view) : std::string()),
        OsHashed(view ? view->url() : std::string()));
    webViewContentFailedToLoadWithReason(view.get(), BENavigationHandlerFailureReasonInternalTimeout);
}

void BENavigationHandler::reloadTimeout()
{
    m_reloadTimeoutActive = false;
    auto view = m_webView.lock();
    if (!view) {
        BookEPUBLog().notice("Received reloadTimeout, but our webView is gone.  Ignoring.");
        return;
    }
    if (applicationIsInBackground()()) {
        be_setRequiresReload(*view, true);
        BookEPUBLog().notice("webView: {} Received reloadTimeout, but we are backgrounded.  Ignoring.", OsPublic(be_identifier(*view)));
        return;
    }
    if (view->url().empty()) {
        BookEPUBLog().notice("webView: {} Received reloadTimeout, but our webView has no url.  Ignoring.", OsPublic(be_identifier(*view)));
        return;
    }
    BookEPUBLog().error("webView: {} url: {} - _reloadTimeout", OsPublic(be_identifier(*view)), OsHashed(view->url()));
    webViewContentFailedToLoadWithReason(view.get(), BENavigationHandlerFailureReasonReloadTimeout);
}

// URL utilities.

std::string be_urlWithoutFragment(std::string const& url)
{
    auto hash = url.find('#');
    std::string stripped = hash == std::string::npos ? url : url.substr(0, hash);
    if (auto parsed = OsURL::parse(stripped))
        return parsed->absoluteString();
    return stripped;
}

bool be_isEquivalentToURL(std::string const& url, std::string const& other, bool ignoringFragment)
{
    auto a = ignoringFragment ? be_urlWithoutFragment(url) : url;
    auto b = ignoringFragment ? be_urlWithoutFragment(other) : other;
    auto pa = OsURL::parse(a);
    auto pb = OsURL::parse(b);
    if (!pa || !pb)
        return a == b;
    auto ia = BEURLHandlerFoliraImgUrlFromFoliraURL(*pa);
    auto ib = BEURLHandlerFoliraImgUrlFromFoliraURL(*pb);
    return (ia ? ia->absoluteString() : pa->absoluteString()) == (ib ? ib->absoluteString() : pb->absoluteString());
}
