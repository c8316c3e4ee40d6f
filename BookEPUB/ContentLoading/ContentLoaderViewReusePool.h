#pragma once

#include "BEContentBlockingRule.h"
#include "BEWKWebView.h"
#include "BookType.h"
#include "ContentLoaderView.h"
#include "ContentViewHost.h"
#include "OsAnyCancellable.h"
#include "OsLog.h"
#include "OsRunLoop.h"
#include "OsValue.h"
#include "WebViewConfiguration.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class BookContentLayoutProviding;
class OsView;
class Paginating;
class StylesheetProvider;

// Keeps the book web views of one open book and lends them to loaders
// through hosts: an idle reset view first, else a new one, else (at the
// limit) the next one given back. Given-back views are reset to a blank page
// and kept, handed to the oldest waiting host, or discarded.
class ContentLoaderViewReusePool : public std::enable_shared_from_this<ContentLoaderViewReusePool> {
public:
    static constexpr int64_t waitingThreshold = 9;
    static constexpr int64_t maximumPoolCount = 10;
    static constexpr int64_t keepLimit = 6;
    static constexpr double fontRegistrationTimeoutSeconds = 4.0;
    static constexpr double buildWatchSeconds = 4.0;
    static constexpr size_t stabilityWindow = 15;

    // Builds a web view for a document; the completion gets the view and the
    // font result, or an error when no view can be built.
    using WebViewBuilder = std::function<void(WebViewConfiguration const&, std::shared_ptr<ContentLoadingDocument const> const&,
        std::function<void(OsResult<std::shared_ptr<OsWebView>>)>)>;

    static std::shared_ptr<ContentLoaderViewReusePool> create(BookType contentType, std::weak_ptr<Paginating> paginatingService,
        std::shared_ptr<BookContentLayoutProviding> layoutProvider, std::weak_ptr<StylesheetProvider> stylesheetProvider,
        BEContentBlockingRule contentBlockingRules, std::function<void()> reloadAction);

    void registerBackgroundHostView(std::weak_ptr<OsView> backgroundHostView) { m_backgroundHostView = std::move(backgroundHostView); }
    std::shared_ptr<BookContentLayoutProviding> layoutProvider() const { return m_layoutProvider; }
    void setLayoutProvider(std::shared_ptr<BookContentLayoutProviding> value) { m_layoutProvider = std::move(value); }
    void update(BEContentBlockingRule rule) { m_contentBlockingRules = rule; }
    BEContentBlockingRule contentBlockingRules() const { return m_contentBlockingRules; }

    WebViewConfiguration configuration(ContentLoadingDocument const&) const;
    std::shared_ptr<ContentViewHost> requestContentViewHost(std::shared_ptr<ContentLoadingDocument const> document,
        ContentViewHost::ViewCallback updatePlaceholder, ContentViewHost::ViewCallback updateContentView);
    void doneWith(std::shared_ptr<ContentViewHost> const& host);

    // Replaces the web-view factory (tests count and hold builds with it).
    void setWebViewBuilder(WebViewBuilder builder) { m_webViewBuilder = std::move(builder); }

    bool useReusePool() const { return m_useReusePool; }
    int64_t poolCount() const { return m_poolCount; }
    std::vector<std::shared_ptr<ContentLoaderView>> const& contentViews() const { return m_contentViews; }
    std::vector<std::shared_ptr<ContentLoaderView>> const& preparingForReuseViews() const { return m_preparingForReuseViews; }
    std::deque<std::shared_ptr<ContentViewHost>> const& waitingContentViewHosts() const { return m_waitingContentViewHosts; }

    // The content-size history of a watched web view.
    enum class DataGathered { change, same, bigger, smaller };
    struct DataEvent {
        double date { 0 };
        DataGathered event { DataGathered::same };
        std::string description() const;
    };
    std::vector<DataEvent> dataGathering(OsWebView const&) const;
    std::optional<OsSize> lastStableSize(OsWebView const&) const;
    // A content-size pair of a watched view (the size observation feeds it).
    void contentSizeChanged(std::shared_ptr<OsWebView> const&, std::shared_ptr<ContentLoadingDocument const> const&, OsSize previous, OsSize current);

private:
    ContentLoaderViewReusePool() = default;
    void handOver(std::shared_ptr<ContentLoaderView> const&, std::shared_ptr<ContentViewHost> const&);
    void buildContentView(std::shared_ptr<ContentLoadingDocument const> const&, std::function<void(OsResult<std::shared_ptr<ContentLoaderView>>)>);
    void afterBuilding(OsResult<std::shared_ptr<ContentLoaderView>>, std::shared_ptr<ContentLoadingDocument const> const&,
        std::weak_ptr<ContentViewHost> const&, OsCancellableRef const& buildWatch);
    void giveBack(std::shared_ptr<ContentLoaderView> const&);
    void resetFinished(std::shared_ptr<ContentLoaderView> const&, bool ready);
    void accept(std::shared_ptr<ContentLoaderView> const&);
    void discard(std::shared_ptr<ContentLoaderView> const&);
    void startWatch(std::shared_ptr<OsWebView> const&, std::shared_ptr<ContentLoadingDocument const> const&);
    void endWatch(OsWebView const&);
    void reevaluate(std::shared_ptr<OsWebView> const&, std::shared_ptr<ContentLoadingDocument const> const&);

    std::vector<std::shared_ptr<ContentLoaderView>> m_contentViews;
    std::vector<std::shared_ptr<ContentLoaderView>> m_preparingForReuseViews;
    std::deque<std::shared_ptr<ContentViewHost>> m_waitingContentViewHosts;
    std::function<void()> m_reloadAction;
    std::weak_ptr<OsView> m_backgroundHostView;
    BookType m_contentType { BookType::reflowable };
    std::weak_ptr<Paginating> m_paginatingService;
    std::weak_ptr<StylesheetProvider> m_stylesheetProvider;
    std::shared_ptr<BookContentLayoutProviding> m_layoutProvider;
    BEContentBlockingRule m_contentBlockingRules { BEContentBlockingRuleNone };
    bool m_useReusePool { false };
    int64_t m_poolCount { 0 };
    WebViewBuilder m_webViewBuilder;
    std::map<OsWebView const*, std::vector<std::shared_ptr<void>>> m_watchSubscriptions;
    std::map<OsWebView const*, std::vector<DataEvent>> m_dataGathering;
    std::map<OsWebView const*, OsSize> m_lastStableSizes;
};
