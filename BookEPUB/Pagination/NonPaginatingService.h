#pragma once

#include "OsCurrentValueSubject.h"
#include "OsPassthroughSubject.h"
#include "Paginating.h"

#include <map>
#include <set>

// A Paginating that keeps no pagination: every document is left to its
// content loader (which lays it out itself), nothing is ever complete, and
// the options follow the layout like the service's. For hosts and tests that
// show documents without a book to paginate.
class NonPaginatingService : public Paginating {
public:
    std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const override { return nullptr; }
    OsPublisher<std::shared_ptr<BookPaginationEntity>> bookPaginationEntityPublisher() override { return {}; }
    std::shared_ptr<BookContentLayoutProviding> contentLayout() const override { return nullptr; }
    bool isPaginationComplete() const override { return false; }
    OsPublisher<bool> paginationComplete() const override { return m_paginationComplete->eraseToAnyPublisher(); }
    OsPublisher<OsVoid> bookmarksChangedPublisher() const override { return {}; }
    OsPublisher<AnnotationChange<HighlightAnnotationEntity>> highlightsChangedPublisher() const override { return {}; }
    void update(std::shared_ptr<BookContentLayoutProviding>) override { }
    void forceRepaginate() override { }
    void cancelAllOperations() override { }
    void cancelOperationsForWebView(OsWebView&) override { }
    void registerBackgroundHostView(std::shared_ptr<OsView> const&) override { }
    std::string currentQueueDescription() const override { return {}; }
    void paginate(std::vector<int64_t> const&, std::function<void()> completion) override;
    // Completes notConfigured (on the main queue): the loader configures the view.
    void paginate(std::shared_ptr<DocumentEntityType>, std::shared_ptr<OsWebView>, std::shared_ptr<BookContentLayoutProviding>,
        bool forDisplay, int64_t queuePriority, bool ignoreCache, std::function<void(DocumentConfigurationState)> completion) override;
    // No document has pagination data here: failedToFindDocument.
    void reevaluatePaginationData(std::shared_ptr<DocumentEntityType>, std::shared_ptr<OsWebView>,
        std::function<void(std::optional<PaginationError>)> completion) override;
    std::shared_ptr<BEWebViewFactoryPaginationOptions> paginationJSOptions(BookContentLayoutProviding const&, BookType,
        PageProgressDirection) override;
    std::shared_ptr<BEContentCleanupJSOptions> cleanupJSOptions(BookContentLayoutProviding const&, BookType) override;
    std::shared_ptr<BECFIUtilitiesJSOptions> cfiUtilityJSOptions(std::string const& assetID, uint64_t spineIndexInPackage,
        std::shared_ptr<DocumentEntityType> const& document) override;
    std::shared_ptr<HighlightAnnotationEntity> annotation(HighlightPaginationEntity const&, int64_t) const override { return nullptr; }
    PaginatingServiceResult<Location> location(std::string const& href) const override { return PaginatingServiceError::unknownHref(href); }
    PaginatingServiceResult<std::string> chapterName(int64_t offset) const override { return PaginatingServiceError::unknownPageOffset(offset); }
    PaginatingServiceResult<std::string> chapterNameForPageNumber(int64_t number) const override { return chapterName(number - 1); }
    void insert(HistoryEntity const&, Location const&) override { }
    DocumentRelativeRect adjustToDocumentCoordinateSpace(OsRect rect, OsWebView&, DocumentPaginationEntity const&) const override;
    void startIfNeeded() override { }
    void forceRepagination(std::string const&) override { }
    void invalidateCacheResults(std::string const&) override { }
    void invalidateCacheResultsForCurrentKey() override { }
    void markValidCacheResults(std::string const&) override { }
    void markValidCacheResultsForCurrentKey() override { }
    void fontFamiliesFailedToRegister(std::vector<std::string> const& families, OsWebView&) override;

    // Per web-view identifier, the families that failed to register.
    std::map<std::string, std::set<std::string>> const& failedFontFamilies() const { return m_failedFontFamilies; }

private:
    std::map<std::string, std::set<std::string>> m_failedFontFamilies;
    std::shared_ptr<OsCurrentValueSubject<bool>> m_paginationComplete { OsCurrentValueSubject<bool>::create(false) };
};
