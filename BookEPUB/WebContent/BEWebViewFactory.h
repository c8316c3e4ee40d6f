#pragma once

#include "BEWKWebView.h"
#include "OsGeometry.h"
#include "OsResult.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class BECFIUtilitiesJSOptions;
class BEContentCleanupJSOptions;
class BEExternalIframeJS;
class BEJavascriptProvider;
class BEProtocolCacheItem;
class BEStyleManaging;
class BEWebViewFactoryPaginationOptions;
class BEWebViewFactoryStylesheetSet;
class BENavigationHandler;
class OsUserContentController;
class OsWebProcessPool;
struct OsWebPreferences;
struct OsWebViewConfiguration;

// Where the reader engine gets its web views: each kind with its process
// pool, preferences, book scheme handler, page scripts, style sheets,
// navigation handler and content rules. Main thread only; every completion
// runs once on the main thread.
class BEWebViewFactory {
public:
    using FontCompletion = std::function<void(std::shared_ptr<BEWKWebView>, BEWKFontRegistrationResult)>;

    // The reading view of a reflowable book. Returned at once; complete (and
    // ready for its first load) when the completion has run.
    static OsResult<std::shared_ptr<BEWKWebView>> viewConfiguredAsyncForFolira(OsRect frame, std::shared_ptr<BEProtocolCacheItem> const&,
        std::shared_ptr<BEWebViewFactoryPaginationOptions> const&, std::shared_ptr<BEContentCleanupJSOptions> const&,
        std::shared_ptr<BECFIUtilitiesJSOptions> const&, std::shared_ptr<BEWebViewFactoryStylesheetSet> const&,
        std::shared_ptr<BEStyleManaging> const&, FontCompletion completion);
    static OsResult<std::shared_ptr<BEWKWebView>> viewConfiguredForFolira(OsRect frame, std::shared_ptr<BEProtocolCacheItem> const&,
        std::shared_ptr<BEWebViewFactoryPaginationOptions> const&, std::shared_ptr<BEContentCleanupJSOptions> const&,
        std::shared_ptr<BECFIUtilitiesJSOptions> const&, std::shared_ptr<BEWebViewFactoryStylesheetSet> const&,
        std::shared_ptr<BEStyleManaging> const&);
    static OsResult<std::shared_ptr<BEWKWebView>> viewConfiguredForPictureBooks(OsRect frame, OsSize fixedLayoutSize,
        std::shared_ptr<BEProtocolCacheItem> const&, std::shared_ptr<BEWebViewFactoryPaginationOptions> const&,
        std::shared_ptr<BEContentCleanupJSOptions> const&, std::shared_ptr<BECFIUtilitiesJSOptions> const&,
        std::shared_ptr<BEWebViewFactoryStylesheetSet> const&);
    // The hidden view the pagination service lays documents out in.
    static OsResult<std::shared_ptr<BEWKWebView>> viewConfiguredForPagination(OsRect frame, std::shared_ptr<BEProtocolCacheItem> const&,
        std::shared_ptr<BEWebViewFactoryPaginationOptions> const&, std::shared_ptr<BEContentCleanupJSOptions> const&,
        std::shared_ptr<BECFIUtilitiesJSOptions> const&, std::shared_ptr<BEWebViewFactoryStylesheetSet> const&,
        std::shared_ptr<BEStyleManaging> const&);

    // The ordered providers of a pagination view.
    static std::vector<std::shared_ptr<BEJavascriptProvider>> javascriptProvidersWithPaginationOptions(
        std::shared_ptr<BEWebViewFactoryPaginationOptions> const&, std::shared_ptr<BECFIUtilitiesJSOptions> const&,
        std::shared_ptr<BEContentCleanupJSOptions> const&, std::shared_ptr<BEWebViewFactoryStylesheetSet> const&,
        std::shared_ptr<BEExternalIframeJS> externalIframeJS, bool forDisplay);

    // The hidden in-book search view (asynchronous only): the view arrives in
    // the completion with the font result, or the build's error.
    using SearchCompletion = std::function<void(OsResult<std::shared_ptr<BEWKWebView>>, BEWKFontRegistrationResult)>;
    static void viewConfiguredForSearch(OsRect frame, std::shared_ptr<BEProtocolCacheItem> const&,
        std::shared_ptr<BEWebViewFactoryPaginationOptions> const&, std::shared_ptr<BEContentCleanupJSOptions> const&,
        std::shared_ptr<BECFIUtilitiesJSOptions> const&, std::shared_ptr<BEWebViewFactoryStylesheetSet> const&,
        std::shared_ptr<BEStyleManaging> const&, uint64_t contentSupportMode, SearchCompletion completion);
    // A book's cover page (hidden, no stylesheets, no external frames).
    static OsResult<std::shared_ptr<BEWKWebView>> viewConfiguredForCoverContent(OsRect frame, std::string const& bookID,
        std::shared_ptr<BEProtocolCacheItem> const&, std::shared_ptr<BEWebViewFactoryPaginationOptions> const&,
        std::shared_ptr<BECFIUtilitiesJSOptions> const&);
    // Footnotes and expanded content.
    static OsResult<std::shared_ptr<BEWKWebView>> viewConfiguredForPreview(OsRect frame, bool enableDeveloperExtras, std::string const& bookID,
        std::shared_ptr<BEProtocolCacheItem> const&, std::shared_ptr<BEContentCleanupJSOptions> const&,
        std::shared_ptr<BEWebViewFactoryStylesheetSet> const&);
    // The web table of contents: no book, no scripts, remote content blocked.
    static OsResult<std::shared_ptr<BEWKWebView>> viewConfiguredForWebTOC(OsRect frame);
    // The hidden view that reads a book's contents page.
    static OsResult<std::shared_ptr<BEWKWebView>> viewConfiguredForTocParse(OsRect frame, std::string const& assetID,
        std::shared_ptr<BEContentCleanupJSOptions> const&);
    // The theme editor's preview view (zero frame; it shows installed fonts).
    static OsResult<std::shared_ptr<class ThemePreviewWebView>> viewConfiguredForThemePreview();
    // A fixed-layout view takes a new page size; other views and the same
    // size are left alone.
    static void updateFixedLayoutWebView(OsWebView&, OsSize fixedLayoutSize);

    // Content-support mode of pagination options: 3 vertical scroll, 4 fixed
    // layout, 1 paginated (also for horizontal scrolling), 0 unknown.
    static uint64_t contentSupportModeForOptions(BEWebViewFactoryPaginationOptions const*);

    // One pool per key while views use it (a weak registry).
    static std::shared_ptr<OsWebProcessPool> standardProcessPoolForAssetID(std::string const& key, bool singleWebProcess);
    static OsWebPreferences standardWKPreferences(bool developerExtras);

    // Suspends loading until the rule's list is installed.
    static void setupContentBlockingRules(BEWKWebView&, uint64_t rule);
    // Waits for the page's load signal where pages are loaded.
    static void configureNavigationForCoalescingLoadEvents(std::shared_ptr<BENavigationHandler> const&, OsUserContentController&);

private:
    static OsResult<std::shared_ptr<BEWKWebView>> buildReadingView(OsRect frame, OsSize fixedLayoutSize,
        std::shared_ptr<BEProtocolCacheItem> const&, std::shared_ptr<BEWebViewFactoryPaginationOptions> const&,
        std::shared_ptr<BEContentCleanupJSOptions> const&, std::shared_ptr<BECFIUtilitiesJSOptions> const&,
        std::shared_ptr<BEWebViewFactoryStylesheetSet> const&, std::shared_ptr<BEStyleManaging> const&, bool asynchronous,
        FontCompletion completion);
};
