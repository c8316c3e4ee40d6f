#pragma once

#include "BENavigationHandler.h"
#include "OsGeometry.h"
#include "OsOperationQueue.h"
#include "OsUUID.h"
#include "OsValue.h"
#include "PaginationLayoutConfiguration.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AnnotationProviding;
class BECFIUtilitiesJSOptions;
class BEEvaluateJavaScriptContext;
class BEEvaluateJavaScriptResultContext;
class BEStyleManaging;
class BookEntityType;
class BookProviding;
class DocumentEntityType;
class OsTimer;
class OsWebView;

// Paginates one spine document in one web view for one layout
// configuration: registers the fonts, configures the view's pagination,
// loads the document (10 s at most), measures it with one batch of page
// scripts and keeps the measurements as its result. Runs on the pagination
// queue and holds it until it has finished; every web-view step runs on the
// main queue. It finishes exactly once, whatever arrives late.
class PaginationOperation : public OsOperation, public BENavigationHandlerDelegate {
public:
    static constexpr double loadTimeoutSeconds = 10;
    static constexpr uint64_t defaultContentInfo = 501;

    struct WebViewOperation {
        double requestedExecutionTime { 0 };
        std::function<void(OsWebView&)> block;
    };
    // Bytes loaded in place of the document's URL.
    struct TestRequest {
        OsData data;
        std::string mime;
        std::string encoding;
        std::string baseURL;
    };

    struct Parameters {
        std::shared_ptr<BookEntityType> bookEntity;
        std::shared_ptr<OsWebView> webView;
        std::shared_ptr<BEStyleManaging> styleManager;
        OsSize layoutSize;
        std::shared_ptr<DocumentEntityType> document;
        PaginationLayoutConfiguration configuration;
        uint64_t contentInfo { defaultContentInfo };
        std::shared_ptr<BECFIUtilitiesJSOptions> cfiUtilityOptions;
        bool forDisplay { false };
        bool skipDocumentLoad { false };
        // Unique identifier → CFI of the document's bookmarks and highlights.
        std::optional<std::map<std::string, std::string>> annotations;
        std::optional<std::map<std::string, OsDictionary>> upgradeAnnotations;
        // History identifier → CFI.
        std::optional<std::map<std::string, std::string>> histories;
        bool shouldGetChapterCFIs { false };
        std::map<std::string, std::string> additionalJS;
        std::vector<WebViewOperation> additionalOperations;
        std::optional<TestRequest> testRequest;

        std::string description() const;
    };

    struct Result {
        std::shared_ptr<DocumentEntityType> document;
        std::string configurationKey;
        int64_t pageCount { 0 };
        bool pageTextDirectionIsRTL { false };
        bool isVerticalDocument { false };
        std::optional<std::string> tocIdCssRules;
        // As the script reported it (zero when it reported none).
        OsSize contentSize;
        std::optional<std::string> textContent;
        std::map<std::string, OsRect> anchorFrames;
        std::map<std::string, OsRect> mediaFrames;
        std::map<std::string, OsRect> expandableContentFrames;
        std::map<std::string, std::vector<OsRect>> annotationFrames;
        std::map<std::string, OsRect> historyFrames;
        std::map<std::string, std::string> annotationUpgradeResults;
        std::map<std::string, OsValue> additionalJS;
        std::optional<std::map<std::string, int64_t>> textNodeCharacterCounts;
        std::optional<std::map<std::string, std::string>> chapterNavigationInfo;

        std::string description() const;
    };

    static std::shared_ptr<PaginationOperation> create(Parameters, std::shared_ptr<AnnotationProviding> const& annotationProviderService,
        std::shared_ptr<BookProviding> bookProviderService, OsOperationQueuePriority priority = OsOperationQueuePriority::Normal);
    ~PaginationOperation() override;

    bool isAsynchronous() const override { return true; }
    void start() override;
    void main() override;

    Parameters const& parameters() const { return m_parameters; }
    void setParameters(Parameters parameters) { m_parameters = std::move(parameters); }
    std::string const& configurationKey() const { return m_parameters.configuration.key; }
    OsUUID const& operationID() const { return m_operationID; }
    std::optional<Result> result() const;
    // Storing a result (or none) finishes the operation.
    void setResult(std::optional<Result>);
    bool hasRegisteredObserver() const;
    std::string description() const;
    std::string shortDescription() const;

    // The batch of page scripts (public for the tests of its keys).
    void addJSToEvaluate(BEEvaluateJavaScriptContext&);

    // Navigation failures cancel the operation; it finishes in its next step.
    void navigationHandlerFailedToLoadURL(BENavigationHandler&, std::string const& url, OsError const&) override;
    void navigationHandlerWebContentLoadFailed(BENavigationHandler&, OsError const& reason) override;
    void navigationHandlerWillCancelCurrentNavigation(BENavigationHandler&) override;

private:
    PaginationOperation() = default;
    std::shared_ptr<PaginationOperation> self();

    // Finishing: F1 gives the web view back for reuse, F2 keeps it busy until
    // the navigation handler's after-load work is done. Each runs once.
    void finishReleasingWebView();
    void finishKeepingWebView();
    bool beginFinishing();
    void detachFromNavigationHandler();

    void markEvent(std::string_view event);
    void endInterval(std::string_view message);
    void tellWebViewCancelled();

    void readAnnotations();
    void queueLoad(std::string const& url);
    void registerFonts(std::string const& url);
    void load(std::string const& url);
    void configureWebView();
    void loadTimedOut();
    void afterLoad(std::optional<OsError> const& error, std::function<void()> continuation, std::string const& url);
    void webLoadComplete(std::function<void()> continuation);
    void skipLoad(std::string const& url);
    void jsExecutionComplete(std::shared_ptr<BEEvaluateJavaScriptResultContext> const&, bool computesFinalPageCount,
        std::function<void()> completion);
    struct Measurements;
    void generateTocIdCssRules(std::shared_ptr<Measurements>, std::function<void()> completion);
    void completeWithResult(std::optional<std::string> tocIdCssRules, std::shared_ptr<Measurements> const&,
        std::function<void()> const& completion);

    Parameters m_parameters;
    std::weak_ptr<AnnotationProviding> m_annotationProviderService;
    std::shared_ptr<BookProviding> m_bookProviderService;
    OsUUID m_operationID;
    mutable std::mutex m_lock;
    bool m_hasRegisteredObserver { false };
    bool m_finishing { false };
    std::optional<Result> m_result;
    std::shared_ptr<OsTimer> m_timeoutTimer;
    uint64_t m_cancelObservation { 0 };
};
