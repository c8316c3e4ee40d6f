#pragma once

#include "AnnotationChange.h"
#include "BEBookLayoutMode.h"
#include "BookType.h"
#include "DocumentPaginationDirection.h"
#include "DocumentPaginationMode.h"
#include "HighlightAnnotationEntity.h"
#include "Location.h"
#include "OsGeometry.h"
#include "OsPublisher.h"
#include "PageProgressDirection.h"
#include "RelativeValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class BECFIUtilitiesJSOptions;
class BEContentCleanupJSOptions;
class BEWebViewFactoryPaginationOptions;
class BookContentLayoutProviding;
class BookPaginationEntity;
class DocumentEntityType;
class DocumentPaginationEntity;
class HighlightPaginationEntity;
class OsView;
class OsWebView;
struct HistoryEntity;

enum class DocumentConfigurationState { notConfigured, configured };
std::string_view descriptionOf(DocumentConfigurationState);

enum class PaginationError { failedToFindDocument, operationCancelled, staleResult, notReadyToLoad };
std::string_view descriptionOf(PaginationError);

// What the service's look-ups throw.
struct PaginatingServiceError {
    enum class Case { unknownPageOffset, unknownDocumentOrdinal, unknownHref, other };
    Case kind { Case::other };
    int64_t number { 0 };   // the page offset or the ordinal
    std::string text;       // the link text or the description
    bool operator==(PaginatingServiceError const&) const = default;
    static PaginatingServiceError unknownPageOffset(int64_t offset) { return { Case::unknownPageOffset, offset, {} }; }
    static PaginatingServiceError unknownDocumentOrdinal(int64_t ordinal) { return { Case::unknownDocumentOrdinal, ordinal, {} }; }
    static PaginatingServiceError unknownHref(std::string href) { return { Case::unknownHref, 0, std::move(href) }; }
};
template<class T> using PaginatingServiceResult = std::variant<T, PaginatingServiceError>;

// The arithmetic of pagination.
struct PaginatingMath {
    // The book page offset at a reading progress (0…1) of a book of pageCount
    // pages; 0 for an empty book, the not-found count or a progress that is
    // not a number.
    static int64_t pageOffset(double progress, int64_t pageCount);
};

// The direction and mode a document is paginated in for a layout mode.
DocumentPaginationDirection DocumentPaginationDirectionFor(BEBookLayoutMode, PageProgressDirection);
DocumentPaginationMode DocumentPaginationModeFor(BEBookLayoutMode);

// The pagination service as every other part of the reader engine sees it.
// Called on the main thread; completions come on the main thread.
class Paginating {
public:
    virtual ~Paginating() = default;

    virtual std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const = 0;
    // Each new book pagination (the current one first).
    virtual OsPublisher<std::shared_ptr<BookPaginationEntity>> bookPaginationEntityPublisher() = 0;
    virtual std::shared_ptr<BookContentLayoutProviding> contentLayout() const = 0;
    virtual bool isPaginationComplete() const = 0;
    // The completion flag (the current value first).
    virtual OsPublisher<bool> paginationComplete() const = 0;
    virtual OsPublisher<OsVoid> bookmarksChangedPublisher() const = 0;
    virtual OsPublisher<AnnotationChange<HighlightAnnotationEntity>> highlightsChangedPublisher() const = 0;

    virtual void update(std::shared_ptr<BookContentLayoutProviding> contentLayout) = 0;
    virtual void forceRepaginate() = 0;
    virtual void cancelAllOperations() = 0;
    virtual void cancelOperationsForWebView(OsWebView&) = 0;
    virtual void registerBackgroundHostView(std::shared_ptr<OsView> const&) = 0;
    virtual std::string currentQueueDescription() const = 0;
    // The completion runs once when every listed linear document is done.
    virtual void paginate(std::vector<int64_t> const& documentOrdinals, std::function<void()> completion) = 0;
    virtual void paginate(std::shared_ptr<DocumentEntityType> document, std::shared_ptr<OsWebView> webView,
        std::shared_ptr<BookContentLayoutProviding> layout, bool forDisplay, int64_t queuePriority, bool ignoreCache,
        std::function<void(DocumentConfigurationState)> completion) = 0;
    // Success is an empty error.
    virtual void reevaluatePaginationData(std::shared_ptr<DocumentEntityType> document, std::shared_ptr<OsWebView> webView,
        std::function<void(std::optional<PaginationError>)> completion) = 0;
    virtual std::shared_ptr<BEWebViewFactoryPaginationOptions> paginationJSOptions(BookContentLayoutProviding const&, BookType,
        PageProgressDirection) = 0;
    virtual std::shared_ptr<BEContentCleanupJSOptions> cleanupJSOptions(BookContentLayoutProviding const&, BookType) = 0;
    virtual std::shared_ptr<BECFIUtilitiesJSOptions> cfiUtilityJSOptions(std::string const& assetID, uint64_t spineIndexInPackage,
        std::shared_ptr<DocumentEntityType> const& document) = 0;
    virtual std::shared_ptr<HighlightAnnotationEntity> annotation(HighlightPaginationEntity const&, int64_t documentOrdinal) const = 0;
    virtual PaginatingServiceResult<Location> location(std::string const& href) const = 0;
    virtual PaginatingServiceResult<std::string> chapterName(int64_t bookPageOffset) const = 0;
    virtual PaginatingServiceResult<std::string> chapterNameForPageNumber(int64_t pageNumber) const = 0;
    virtual void insert(HistoryEntity const&, Location const&) = 0;
    virtual DocumentRelativeRect adjustToDocumentCoordinateSpace(OsRect webContentSpaceRect, OsWebView& webView,
        DocumentPaginationEntity const& paginatedDocument) const = 0;
    virtual void startIfNeeded() = 0;
    virtual void forceRepagination(std::string const& assetID) = 0;
    virtual void invalidateCacheResults(std::string const& key) = 0;
    virtual void invalidateCacheResultsForCurrentKey() = 0;
    virtual void markValidCacheResults(std::string const& key) = 0;
    virtual void markValidCacheResultsForCurrentKey() = 0;
    virtual void fontFamiliesFailedToRegister(std::vector<std::string> const& families, OsWebView&) = 0;

    // Book-level answers from the current book pagination, for every
    // conformer.
    Location firstLocation() const;
    Location lastLocation() const;
    std::optional<Location> locationForBookPageNumber(int64_t pageNumber) const;
    std::optional<Location> locationForBookPageOffset(int64_t offset) const;
    int64_t pageOffsetForBookProgress(double progress) const;
    std::optional<Location> locationForBookProgress(double progress) const;
    std::variant<uint64_t, PaginationError> pagesRemainingInChapter(int64_t afterBookPageOffset) const;
    OsPublisher<OsVoid> documentHighlightsChangedPublisher(int64_t ordinal) const;
    OsPublisher<OsVoid> documentPaginationCompletedPublisher(int64_t ordinal);
};
