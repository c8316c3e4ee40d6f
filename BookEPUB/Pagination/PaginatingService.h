#pragma once

#include "OsCurrentValueSubject.h"
#include "OsObject.h"
#include "OsPassthroughSubject.h"
#include "Paginating.h"
#include "PaginationCache.h"
#include "PaginationOperation.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class AnnotationProviding;
class BookEntity;
class BookProviding;
class ChapterEntity;
class ChapterPaginationEntity;
class NavigationHistoryProviding;
class OsUserDefaults;
class PaginationQueue;
class StylesheetProvider;

// The pagination of one open reflowable book for its current content
// configuration. It adopts configurations by their key, publishes a
// provisional pagination filled from the cache at once, paginates documents
// one at a time off-screen in a hidden web view of its own (or, for a
// document on screen, in its content loader's web view), records each
// result in the pagination cache, keeps the pagination current as
// annotations and history change, and answers the reader's questions.
// Main thread only; every continuation holds the service weakly.
class PaginatingService : public OsObject, public Paginating {
public:
    enum class FontResultKind { added, removed, addedAndRemoved, noop };
    struct FontResult {
        FontResultKind kind { FontResultKind::noop };
        std::set<std::string> added;
        std::set<std::string> removed;
    };
    // The difference between a new and a previous set of failed families.
    static FontResult fontResult(std::set<std::string> const& newSet, std::set<std::string> const& previous);

    // Without a cache the service makes its own file-backed one. defaults:
    // "YQT.OnlyPaginateLiveContent" (read once).
    static std::shared_ptr<PaginatingService> create(std::shared_ptr<BookProviding> bookProvider,
        std::shared_ptr<AnnotationProviding> const& annotationProviderService, std::shared_ptr<BookContentLayoutProviding> contentLayout,
        std::shared_ptr<StylesheetProvider> stylesheetProvider, std::shared_ptr<NavigationHistoryProviding> historyProvider,
        std::shared_ptr<PaginationCacheProviding> paginationCache = nullptr, std::shared_ptr<OsUserDefaults> defaults = nullptr);
    ~PaginatingService() override;

    // The option builders, usable without a service.
    static std::shared_ptr<BEWebViewFactoryPaginationOptions> makePaginationJSOptions(BookContentLayoutProviding const&, BookType,
        PageProgressDirection, bool developerExtras, bool obeyPageBreaks);
    // language: the book's own (a book without one gets none, so nothing
    // is marked as English that is not).
    static std::shared_ptr<BEContentCleanupJSOptions> makeCleanupJSOptions(BookContentLayoutProviding const&, BookType,
        std::optional<std::string> language);
    static std::shared_ptr<BECFIUtilitiesJSOptions> makeCFIUtilityJSOptions(std::string const& assetID, uint64_t spineIndexInPackage,
        DocumentEntityType const* document);
    // The placeholder pagination of a configuration: one page a document
    // (the column count for every document after the first), never complete.
    static std::shared_ptr<BookPaginationEntity> provisionalPaginationEntity(int64_t columnCount,
        DocumentPaginationDirection, DocumentPaginationMode, std::string const& configurationKey, BookEntityType const& book,
        OsSize contentSize, double pageWidthIncludingGutter);
    // The rectangle of page i of n (document coordinates).
    DocumentRelativeRect pageRect(DocumentEntityID document, int64_t pageOffset, PaginationLayoutConfiguration const&, OsSize pageSize,
        OsSize contentSize, int64_t pageCount) const;
    static std::optional<std::string> pagesRemainingInChapterString(uint64_t remainingPageCount);

    // Paginating.
    std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const override { return m_bookPaginationEntity; }
    OsPublisher<std::shared_ptr<BookPaginationEntity>> bookPaginationEntityPublisher() override;
    std::shared_ptr<BookContentLayoutProviding> contentLayout() const override { return m_contentLayout; }
    bool isPaginationComplete() const override { return m_isPaginationComplete->value(); }
    OsPublisher<bool> paginationComplete() const override { return m_isPaginationComplete->eraseToAnyPublisher(); }
    OsPublisher<OsVoid> bookmarksChangedPublisher() const override { return m_bookmarksChangedSubject->eraseToAnyPublisher(); }
    OsPublisher<AnnotationChange<HighlightAnnotationEntity>> highlightsChangedPublisher() const override
    {
        return m_highlightsChangedSubject->eraseToAnyPublisher();
    }
    void update(std::shared_ptr<BookContentLayoutProviding> contentLayout) override;
    void forceRepaginate() override;
    void cancelAllOperations() override;
    void cancelOperationsForWebView(OsWebView&) override;
    void registerBackgroundHostView(std::shared_ptr<OsView> const&) override;
    std::string currentQueueDescription() const override;
    void paginate(std::vector<int64_t> const& documentOrdinals, std::function<void()> completion) override;
    void paginate(std::shared_ptr<DocumentEntityType> document, std::shared_ptr<OsWebView> webView,
        std::shared_ptr<BookContentLayoutProviding> layout, bool forDisplay, int64_t queuePriority, bool ignoreCache,
        std::function<void(DocumentConfigurationState)> completion) override;
    void reevaluatePaginationData(std::shared_ptr<DocumentEntityType> document, std::shared_ptr<OsWebView> webView,
        std::function<void(std::optional<PaginationError>)> completion) override;
    std::shared_ptr<BEWebViewFactoryPaginationOptions> paginationJSOptions(BookContentLayoutProviding const&, BookType,
        PageProgressDirection) override;
    std::shared_ptr<BEContentCleanupJSOptions> cleanupJSOptions(BookContentLayoutProviding const&, BookType) override;
    std::shared_ptr<BECFIUtilitiesJSOptions> cfiUtilityJSOptions(std::string const& assetID, uint64_t spineIndexInPackage,
        std::shared_ptr<DocumentEntityType> const& document) override;
    std::shared_ptr<HighlightAnnotationEntity> annotation(HighlightPaginationEntity const&, int64_t documentOrdinal) const override;
    PaginatingServiceResult<Location> location(std::string const& href) const override;
    PaginatingServiceResult<std::string> chapterName(int64_t bookPageOffset) const override;
    PaginatingServiceResult<std::string> chapterNameForPageNumber(int64_t pageNumber) const override;
    void insert(HistoryEntity const&, Location const&) override;
    DocumentRelativeRect adjustToDocumentCoordinateSpace(OsRect webContentSpaceRect, OsWebView& webView,
        DocumentPaginationEntity const& paginatedDocument) const override;
    void startIfNeeded() override;
    void forceRepagination(std::string const& assetID) override;
    void invalidateCacheResults(std::string const& key) override;
    void invalidateCacheResultsForCurrentKey() override;
    void markValidCacheResults(std::string const& key) override;
    void markValidCacheResultsForCurrentKey() override;
    void fontFamiliesFailedToRegister(std::vector<std::string> const& families, OsWebView&) override;
    // The same for a web view of the given width.
    DocumentRelativeRect adjustToDocumentCoordinateSpace(OsRect webContentSpaceRect, double webViewWidth,
        DocumentPaginationEntity const& paginatedDocument) const;

    // The hidden web view documents are paginated in (made on the first run).
    std::shared_ptr<OsWebView> const& webView() const { return m_webView; }
    void setWebView(std::shared_ptr<OsWebView>);
    std::vector<std::string> const& invalidKeys() const { return m_invalidKeys; }
    std::set<std::string> const& failedFonts() const { return m_failedFonts; }
    std::map<std::string, std::set<std::string>> const& fontsFailedPerWebView() const { return m_fontsFailedPerWebView; }
    std::shared_ptr<PaginationCacheProviding> const& paginationCache() const { return m_paginationCache; }
    PaginationQueue& paginationQueue() const { return *m_paginationQueue; }
    bool started() const { return m_started; }
    // How many web-view loads the service's operations started (for checks
    // that a cached configuration needs none).
    int64_t operationsStarted() const { return m_operationsStarted; }

    // Placing the book's navigation data.
    std::shared_ptr<ChapterPaginationEntity> chapterPaginationEntity(ChapterEntity const&) const;
    void tagPhysicalPageNames(DocumentPaginationEntity&) const;
    OsDate latestModifiedHistoryDate(int64_t ordinal) const;

    // Annotation and history changes.
    void observeAnnotationChanges();
    void bookmarkAdded(int64_t documentOrdinal);
    void bookmarkRemoved(std::string const& uniqueID);
    void highlightAdded(AnnotationChange<HighlightAnnotationEntity> const& change);
    void highlightRemoved(std::string const& uniqueID, int64_t documentOrdinal);

private:
    PaginatingService() = default;
    std::shared_ptr<BookEntity> bookEntity() const;
    std::weak_ptr<PaginatingService> weakSelf();

    void adoptContentLayout(std::shared_ptr<BookContentLayoutProviding>);
    std::shared_ptr<BookPaginationEntity> generateBookPaginationEntity();
    void updatePaginationCompleteState();
    void startPagination();
    void paginationCompletion(std::vector<int64_t> const& ordinals, std::function<void()> const& completion);
    void layoutPaginationWebView();
    void withFontRegistrationWebView(std::function<void(std::shared_ptr<OsWebView>)> then);

    void continueWithCache(PaginationCacheLookupResult const&, std::shared_ptr<DocumentEntityType> const& document,
        std::shared_ptr<OsWebView> const& webView, std::shared_ptr<BookContentLayoutProviding> const& layout, bool forDisplay,
        int64_t queuePriority, std::function<void(DocumentConfigurationState)> completion);
    bool hasUncachedData(DocumentPaginationEntity const&) const;
    void schedulePagination(std::shared_ptr<DocumentEntityType> const& document, std::shared_ptr<OsWebView> const& webView,
        std::shared_ptr<BookContentLayoutProviding> layout, bool forDisplay, int64_t queuePriority,
        std::function<void(DocumentConfigurationState)> completion);
    std::shared_ptr<PaginationOperation> makePaginationOperation(std::shared_ptr<OsWebView> const& webView,
        BookContentLayoutProviding const& layout, std::shared_ptr<DocumentEntityType> const& document, bool forDisplay,
        bool skipDocumentLoad, int64_t queuePriority);
    void paginateTableOfContents(std::string const& href, std::shared_ptr<OsWebView> const& webView);
    void applyReevaluationResult(std::shared_ptr<PaginationOperation> const&, std::shared_ptr<DocumentPaginationEntity> const& document,
        std::shared_ptr<OsWebView> const& webView, std::function<void(std::optional<PaginationError>)> const& completion);

    void handleOperationResult(std::shared_ptr<PaginationOperation> const&, std::shared_ptr<DocumentPaginationEntity> const& document,
        std::shared_ptr<OsWebView> const& webView, std::shared_ptr<BookContentLayoutProviding> const& layout,
        std::shared_ptr<DocumentPaginationEntity> const& cachedDocument, std::string const& cachedKey,
        std::function<void(DocumentConfigurationState)> const& completion);
    void processResult(std::shared_ptr<DocumentPaginationEntity> const& document, PaginationLayoutConfiguration const&,
        std::string const& configurationKey, PaginationOperation::Parameters const&, bool isReevaluation,
        PaginationOperation::Result const&, OsSize pageSize, std::function<void()> then);
    void finishOperationResult(std::shared_ptr<PaginationOperation> const&, std::shared_ptr<DocumentPaginationEntity> const& cachedDocument,
        std::string const& cachedKey, std::function<void(DocumentConfigurationState)> const& completion);
    void placeAnnotations(DocumentPaginationEntity& newEntity, PaginationOperation::Result const&, OsWebView&, int64_t pageCount) const;
    void placeLandmarks(DocumentPaginationEntity& newEntity, PaginationOperation::Result const&, OsWebView&, int64_t pageCount) const;
    DocumentRelativeRect documentRect(DocumentEntityID, OsRect contentRect, OsWebView&, int64_t pageCount) const;
    void finishDocumentPagination(DocumentPaginationEntity&, bool isReevaluation, bool didChange,
        PaginationOperation::Parameters const&);
    void invalidateIfFontFailed(BookContentLayoutProviding const&);

    std::weak_ptr<AnnotationProviding> m_annotationProviderService;
    std::shared_ptr<BookContentLayoutProviding> m_contentLayout;
    std::shared_ptr<OsCurrentValueSubject<bool>> m_isPaginationComplete;
    std::weak_ptr<OsView> m_backgroundHostView;
    std::shared_ptr<class OsViewBoundsObservation> m_backgroundHostViewFrameObservation;
    std::shared_ptr<OsPassthroughSubject<AnnotationChange<HighlightAnnotationEntity>>> m_highlightsChangedSubject;
    std::shared_ptr<OsPassthroughSubject<OsVoid>> m_bookmarksChangedSubject;
    std::shared_ptr<BookPaginationEntity> m_bookPaginationEntity;
    std::shared_ptr<OsCurrentValueSubject<std::shared_ptr<BookPaginationEntity>>> m_bookPaginationEntitySubject;
    std::optional<OsAnyCancellable> m_failedFontsObservationToken;
    std::shared_ptr<OsWebView> m_webView;
    std::unique_ptr<PaginationQueue> m_paginationQueue;
    std::shared_ptr<BookProviding> m_bookProvider;
    std::shared_ptr<PaginationCacheProviding> m_paginationCache;
    std::shared_ptr<StylesheetProvider> m_stylesheetProvider;
    std::shared_ptr<NavigationHistoryProviding> m_historyProvider;
    std::vector<OsAnyCancellable> m_cancellables;
    bool m_observingAnnotations { false };
    bool m_started { false };
    std::vector<std::string> m_invalidKeys;
    std::set<std::string> m_failedFonts;
    std::map<std::string, std::set<std::string>> m_fontsFailedPerWebView;
    bool m_onlyPaginateLiveContent { false };
    bool m_creatingWebView { false };
    std::vector<std::function<void(std::shared_ptr<OsWebView>)>> m_webViewWaiters;
    int64_t m_operationsStarted { 0 };
};
