#pragma once

#include "OsCurrentValueSubject.h"
#include "OsGeometry.h"
#include "OsView.h"
#include "OsWebNavigation.h"
#include "OsWebTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class OsURLSchemeHandler;
class OsUserContentController;
class OsWebProcessPool;
class OsWebView;

struct OsWebPreferences {
    bool javaScriptEnabled { true };
    // False: the page's own scripts (script elements, event attributes,
    // javascript: links) never run, while the host's evaluations still do.
    bool pageScriptsEnabled { true };
    bool javaScriptCanOpenWindowsAutomatically { false };
    bool javaScriptCanAccessClipboard { false };
    bool developerExtrasEnabled { false };
    bool mediaPlaybackRequiresUserGesture { true };
    bool allowsInlineMediaPlayback { true };
    bool autoLoadImages { true };
    // Empty: the engine's own choice.
    std::optional<bool> hardwareAccelerationEnabled;
    bool drawCompositingIndicators { false };
    // Added to the user agent ("Name/Version").
    std::string applicationNameForUserAgent;
    // False: no background is drawn (transparent pages).
    bool drawsBackground { true };
    double minimumFontSize { 0 };
    std::optional<int> defaultFontSize;
    std::optional<std::string> standardFontFamily;
    std::optional<std::string> serifFontFamily;
    std::optional<std::string> sansSerifFontFamily;
    std::optional<std::string> monospaceFontFamily;
    bool textInteractionEnabled { true };
    bool operator==(OsWebPreferences const&) const = default;
};

// What a web view is made with; fixed once the view exists.
struct OsWebViewConfiguration {
    std::shared_ptr<OsWebProcessPool> processPool;                  // empty: the shared pool
    std::shared_ptr<OsUserContentController> userContentController;  // empty: a new one
    OsWebPreferences preferences;
    // Shares the web process of another view (and its pool).
    std::weak_ptr<OsWebView> relatedWebView;
    std::map<std::string, std::shared_ptr<OsURLSchemeHandler>> urlSchemeHandlers;

    // Lower-case scheme names; "http", "https", "file", "data", "blob", "about"
    // and "webkit" cannot be taken over (InvalidArgument).
    OsStatus setURLSchemeHandler(std::shared_ptr<OsURLSchemeHandler>, std::string const& scheme);
};

// A web view over the engine, and a view of the tree. Headless (no window
// placed it) it draws into an off-screen window of its frame's size; on a
// display the window places its live widget at the view's frame, and
// pictures of the screen show its latest snapshot. Main thread only. Every completion runs exactly once on the
// main queue, also when the view is released or its page dies (then with
// code 3 or 2 of OsWebErrorDomain).
class OsWebView : public OsView {
public:
    // Starts the toolkit on first use; fails with DisplayUnavailable (12)
    // when there is no display.
    static OsResult<std::shared_ptr<OsWebView>> create(OsRect frame, OsWebViewConfiguration);
    // Whether a display is there for web views (starts the toolkit on first call).
    static bool isAvailable();
    ~OsWebView() override;

    OsWebViewConfiguration const& configuration() const;
    std::shared_ptr<OsUserContentController> userContentController() const;
    // A unique identifier, for logs.
    std::string const& identifier() const;

    // Refuses a frame that is not finite or larger than 100000 points (the
    // engine widget would be unusable); the engine widget follows the
    // bounds' size, also when layout changes the frame.
    virtual void setFrame(OsRect);
    void layoutSubviews() override;

    void setNavigationDelegate(std::weak_ptr<OsWebNavigationDelegate>);
    std::shared_ptr<OsWebNavigationDelegate> navigationDelegate() const;
    void setUIDelegate(std::weak_ptr<OsWebUIDelegate>);
    std::shared_ptr<OsWebUIDelegate> uiDelegate() const;

    // Loading. Each call ends the previous load. Subclasses may hold loads
    // back or refuse some forms of load.
    virtual void loadURL(std::string const& url);
    virtual void loadHTMLString(std::string const& html, std::string const& baseURL);
    virtual void loadData(OsData const& data, std::string const& mimeType, std::string const& encoding, std::string const& baseURL);
    // A file URL; fails (NotPermitted) unless it lies inside readAccessFolder.
    virtual OsStatus loadFileURL(std::string const& fileURL, std::string const& readAccessFolder);
    void reload();
    void reloadFromOrigin();
    void stopLoading();
    bool canGoBack() const;
    void goBack();
    std::string url() const;
    std::string title() const;
    bool isLoading() const;
    double estimatedProgress() const;
    // Ends the web process (the navigation delegate hears RequestedByClient).
    void terminateWebProcess();
    bool isWebProcessRunning() const;

    // Evaluation. Arguments travel as values and become the body's named
    // parameters; nothing is pasted into the source. A body may `await` and
    // returns its value; the view waits for a returned promise.
    void evaluateJavaScript(std::string const& script, OsWebEvaluationCompletion);
    void evaluateJavaScript(std::string const& script, OsContentWorld const&, OsWebEvaluationCompletion);
    void callAsyncJavaScript(std::string const& functionBody, OsDictionary const& arguments, OsContentWorld const&,
        OsWebEvaluationCompletion);

    // Pagination, emulated with columns on the root element. Changes apply to
    // the shown page at once and to later loads; pageCount() is the count the
    // last layout pass measured (0 before one), refreshed by updatePageCount.
    OsWebPaginationMode paginationMode() const;
    void setPaginationMode(OsWebPaginationMode);
    // 0: the view's width (or height for vertical modes).
    double pageLength() const;
    void setPageLength(double);
    double gapBetweenPages() const;
    void setGapBetweenPages(double);
    int64_t pageCount() const;
    // Measures the page count now (after the page's layout settles).
    void updatePageCount(std::function<void(OsResult<int64_t>)>);
    // Scrolls to page index (0-based) along the pagination direction.
    void scrollToPage(int64_t pageIndex, std::function<void(OsStatus)> completion = nullptr);

    // Scroll geometry in content points, as last measured (measure again with
    // updateScrollGeometry); setContentOffset scrolls the page.
    // Every content size measured or reported by the page (also a repeated
    // one), the current one first on subscription.
    std::shared_ptr<OsCurrentValueSubject<OsSize>> const& contentSizes() const;
    OsSize contentSize() const;
    OsPoint contentOffset() const;
    void setContentOffset(OsPoint, std::function<void(OsStatus)> completion = nullptr);
    void updateScrollGeometry(std::function<void(OsStatus)>);
    // Between content coordinates and the view's own (scroll offset and zoom).
    OsPoint convertPointFromContent(OsPoint) const;
    OsPoint convertPointToContent(OsPoint) const;
    OsRect convertRectFromContent(OsRect) const;
    OsRect convertRectToContent(OsRect) const;

    // Called once the page has drawn what was asked of it before (after two
    // animation frames); with an error when the page died or the view went.
    void doAfterNextPresentationUpdate(std::function<void(OsStatus)>);

    // Text zoom scales text only; page zoom scales everything.
    double textZoomFactor() const;
    void setTextZoomFactor(double);
    double pageZoom() const;
    void setPageZoom(double);

    // A picture of the visible area, or of a rectangle of it (view
    // coordinates). Also kept as the last frame.
    void takeSnapshot(std::optional<OsRect> rect, OsWebSnapshotCompletion);
    // The last snapshot taken (any rectangle the whole view), for callers that
    // must answer at once; empty before the first.
    std::optional<OsImage> lastSnapshot() const;

    // The view's pixels come from the engine.
    std::optional<OsImage> contributedSnapshot() const override { return lastSnapshot(); }
    void* contributedNativeWidget() const override;
    void contributedNativeWidgetWasReleased() override;
    void updateContributedSnapshot(std::function<void()> done) override;
    std::string className() const override { return "OsWebView"; }

    // Values that other layers attach to a view for its lifetime (held
    // strongly, released with the view). Empty when nothing is stored.
    std::shared_ptr<void> associatedValue(std::string const& key) const;
    void setAssociatedValue(std::string const& key, std::shared_ptr<void> value);

    struct Impl;
    Impl& impl() { return *m_impl; }

protected:
    // For subclasses: construct the object, hold it in a shared_ptr, then
    // call setUp once (create() does both for this class).
    OsWebView();
    static OsStatus setUp(std::shared_ptr<OsWebView> const&, OsRect frame, OsWebViewConfiguration);

private:
    void engineWidgetFollowsBounds();
    std::unique_ptr<Impl> m_impl;
};
