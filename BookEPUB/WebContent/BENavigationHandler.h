#pragma once

#include "OsError.h"
#include "OsObject.h"
#include "OsRunLoop.h"
#include "OsUserContentController.h"
#include "OsWebNavigation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class BEDocumentExternalLoadApprovalCache;
class BEExternalIframeJS;
class BENavigationHandler;
class OsWebView;

// Observers hear about loads; the delegate (also an observer) answers the
// routing questions. Every operation is optional: a question whose answer is
// empty counts as not answered.
class BENavigationHandlerDelegate {
public:
    virtual ~BENavigationHandlerDelegate() = default;
    virtual void navigationHandlerDidStartLoadOfURL(BENavigationHandler&, std::string const& url) { }
    virtual void navigationHandlerDidFinishLoadOfURL(BENavigationHandler&, std::string const& url) { }
    virtual void navigationHandlerFailedToLoadURL(BENavigationHandler&, std::string const& url, OsError const&) { }
    virtual void navigationHandlerWillCancelCurrentNavigation(BENavigationHandler&) { }
    virtual void navigationHandlerWebContentProcessAttemptingReload(BENavigationHandler&) { }
    virtual void navigationHandlerWebContentLoadFailed(BENavigationHandler&, OsError const& reason) { }
    virtual void navigationHandlerWebContentProcessFailedWithNoURL(BENavigationHandler&, OsWebView&) { }
    virtual void navigationHandlerFirstPaintCompleted(BENavigationHandler&) { }
    virtual void navigationHandlerFirstSignificantPaintCompleted(BENavigationHandler&) { }

    virtual std::optional<bool> navigationHandlerHandleInternalLoadRequest(BENavigationHandler&, std::string const& url)
    {
        return std::nullopt;
    }
    virtual std::optional<std::string> urlForNavigationHandler(BENavigationHandler&) { return std::nullopt; }
    virtual void navigationHandlerHandleInternalLoadRequestForNewWindow(BENavigationHandler&, std::string const& url) { }
    virtual void navigationHandlerHandleExternalLoadRequest(BENavigationHandler&, std::string const& url, bool likelyUserInitiated) { }
    // The completion takes the user's answer; the default refuses at once.
    virtual void navigationHandlerHandleUserRequestForFrameToLoadExternalURL(BENavigationHandler&, std::string const& url,
        std::function<void(bool)> completion)
    {
        completion(false);
    }
};

// Content-failure reasons (the engine's termination reasons, then ours).
using BENavigationHandlerFailureReason = uint64_t;
inline constexpr BENavigationHandlerFailureReason BENavigationHandlerFailureReasonMemoryLimit = 0;
inline constexpr BENavigationHandlerFailureReason BENavigationHandlerFailureReasonCPULimit = 1;
inline constexpr BENavigationHandlerFailureReason BENavigationHandlerFailureReasonClientRequest = 2;
inline constexpr BENavigationHandlerFailureReason BENavigationHandlerFailureReasonCrash = 3;
inline constexpr BENavigationHandlerFailureReason BENavigationHandlerFailureReasonInternalTimeout = 32;
inline constexpr BENavigationHandlerFailureReason BENavigationHandlerFailureReasonReloadTimeout = 64;
std::string BENavigationHandlerFailureReasonName(BENavigationHandlerFailureReason);

// The navigation delegate of every book web view: decides which navigations a
// book page may make, completes a load once the engine and (for pages) the
// page's load script both reported it, runs work queued for the end of the
// load, and reloads after crashes and time-outs a bounded number of times.
class BENavigationHandler : public OsObject, public OsWebNavigationDelegate, public OsScriptMessageHandler {
public:
    static constexpr char const* loadCompleteMessageName = "BENavigationHandlerJSLoadComplete";
    // Rendering-progress events the handler can report.
    static constexpr uint64_t renderingProgressFirstPaint = 64;
    static constexpr uint64_t renderingProgressFirstMeaningfulPaint = 256;

    // A work item gets the error of a failed load (none on success) and a
    // continuation that it must call for the handler to go on.
    using WorkItem = std::function<void(std::optional<OsError>, std::function<void()> continuation)>;

    static std::shared_ptr<BENavigationHandler> create(uint64_t mode);
    ~BENavigationHandler() override;

    uint64_t mode() const { return m_mode; }
    std::string const& bookID() const { return m_bookID; }
    void setBookID(std::string value) { m_bookID = std::move(value); }
    std::shared_ptr<BEExternalIframeJS> externalIframeJS() const { return m_externalIframeJS; }
    void setExternalIframeJS(std::shared_ptr<BEExternalIframeJS> value) { m_externalIframeJS = std::move(value); }
    // The book's folder: file URLs load only from inside it.
    std::optional<std::string> const& bookRootPath() const { return m_bookRootPath; }
    void setBookRootPath(std::optional<std::string> value) { m_bookRootPath = std::move(value); }

    uint64_t maxReloadAttempts() const { return m_maxReloadAttempts; }
    void setMaxReloadAttempts(uint64_t value) { m_maxReloadAttempts = value; }
    double loadTimeout() const { return m_loadTimeout; }
    void setLoadTimeout(double value) { m_loadTimeout = value; }
    uint64_t retryCount() const { return m_retryCount; }
    bool shouldWaitForJavascriptLoadComplete() const { return m_shouldWaitForJavascriptLoadComplete; }
    void setShouldWaitForJavascriptLoadComplete(bool value) { m_shouldWaitForJavascriptLoadComplete = value; }
    uint64_t observedRenderingProgressEvents() const { return m_observedRenderingProgressEvents; }
    void setObservedRenderingProgressEvents(uint64_t value) { m_observedRenderingProgressEvents = value; }

    std::shared_ptr<BENavigationHandlerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::shared_ptr<BENavigationHandlerDelegate> const&);
    void addObserver(std::shared_ptr<BENavigationHandlerDelegate> const&);
    void removeObserver(std::shared_ptr<BENavigationHandlerDelegate> const&);
    std::vector<std::shared_ptr<BENavigationHandlerDelegate>> allObservers() const;
    uint64_t observerCount() const;

    void performAfterLoadCompleteOrFailure(WorkItem);
    void requestCancelationOfCurrentNavigation();
    void attemptReload();

    // Engine callbacks.
    void decidePolicyForNavigationAction(OsWebView&, OsWebNavigationAction const&,
        std::function<void(OsWebNavigationActionPolicy)> decisionHandler) override;
    void decidePolicyForNavigationResponse(OsWebView&, OsWebNavigationResponse const&,
        std::function<void(OsWebNavigationResponsePolicy)> decisionHandler) override;
    void didStartProvisionalNavigation(OsWebView&) override;
    void didFinishNavigation(OsWebView&) override;
    void didFailProvisionalNavigation(OsWebView&, OsError const&) override;
    void didFailNavigation(OsWebView&, OsError const&) override;
    void webContentProcessDidTerminate(OsWebView&, OsWebProcessTerminationReason) override;
    void userContentControllerDidReceiveScriptMessage(std::weak_ptr<OsWebView>, OsWebScriptMessage const&) override;
    void renderingProgressDidChange(uint64_t events);

    // Reports a content failure for the current view (time-outs, crashes).
    void webViewContentFailedToLoadWithReason(OsWebView*, BENavigationHandlerFailureReason);

    // Whether the application runs in the background now (reloads wait).
    static std::function<bool()>& applicationIsInBackground();

private:
    explicit BENavigationHandler(uint64_t mode);
    void notifyLoadCompleteIfNecessary();
    void notifyLoadFailureError(OsError const&, std::function<void()> completion);
    // One scheduled time-out per slot: starting replaces the earlier call.
    void startTimer(OsCancellableRef& timer, double seconds, void (BENavigationHandler::*fire)());
    static void cancelTimer(OsCancellableRef& timer);
    void startContentLoadTimeout();
    void cancelTimeout();
    void startReloadTimeout();
    void cancelReloadTimeout();
    void startProvisionalLoadTimeout();
    void cancelProvisionalLoadTimeout();
    void contentLoadTimeout();
    void reloadTimeout();
    void provisionalLoadTimeout();
    bool navigationIsUserInitiatedAndNotYetApproved(OsWebNavigationAction const&);
    bool decideLinkPolicy(OsWebView&, OsWebNavigationAction const&, std::string const& url, bool& observeProvisionalTimeout);
    bool fileURLIsInsideBook(std::string const& url) const;

    uint64_t m_mode;
    std::string m_bookID;
    std::shared_ptr<BEExternalIframeJS> m_externalIframeJS;
    std::optional<std::string> m_bookRootPath;
    std::shared_ptr<BEDocumentExternalLoadApprovalCache> m_approvalCache;
    uint64_t m_maxReloadAttempts { 3 };
    double m_loadTimeout { 10.0 };
    uint64_t m_retryCount { 0 };
    bool m_shouldWaitForJavascriptLoadComplete { false };
    bool m_webViewLoadComplete { false };
    bool m_javascriptLoadComplete { false };
    std::string m_mainFrameNavigationURL;
    std::optional<OsWebNavigationResponse> m_pendingMainFrameLoadURLResponse;
    std::vector<WorkItem> m_postLoadCompleteOrFailureWork;
    bool m_reloadTimeoutActive { false };
    uint64_t m_observedRenderingProgressEvents { 0 };
    std::weak_ptr<OsWebView> m_webView;
    std::weak_ptr<BENavigationHandlerDelegate> m_delegate;

    OsCancellableRef m_contentLoadTimer;
    OsCancellableRef m_reloadTimer;
    OsCancellableRef m_provisionalTimer;

    mutable std::mutex m_accessLock;
    std::vector<std::weak_ptr<BENavigationHandlerDelegate>> m_observers;
    uint64_t m_observerCount { 0 };
};

// Two book URLs are equivalent when their image-scheme forms are equal
// (optionally ignoring fragments), so a page and the image URL of the same
// file compare equal.
bool be_isEquivalentToURL(std::string const& url, std::string const& other, bool ignoringFragment);
std::string be_urlWithoutFragment(std::string const& url);
