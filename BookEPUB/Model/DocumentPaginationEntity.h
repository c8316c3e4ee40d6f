#pragma once

#include "AnchorPaginationEntity.h"
#include "BookmarkPaginationEntity.h"
#include "DocumentEntityID.h"
#include "DocumentPaginationDirection.h"
#include "DocumentPaginationMode.h"
#include "ExpandableContentPaginationEntity.h"
#include "HighlightPaginationEntity.h"
#include "HistoryPaginationEntity.h"
#include "MediaElementPaginationEntity.h"
#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPassthroughSubject.h"
#include "OsPublished.h"
#include "PageLocation.h"
#include "PagePaginationEntity.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The pagination result of one spine document: page geometry, page count,
// its first page in book page numbering, the direction and mode it was
// paginated in, its pages and the elements placed on them. Element entities
// are the source of truth; page references are rebuilt from them.
//
// Coded form (the pagination cache's payload), 18 keys in this order, all
// required: "ordinal", "pageSize", "pageWidthIncludingGutter",
// "paginationComplete", "pageCount", "paginationDirection", "contentSize",
// "paginationMode", "pages", "highlightEntities", "bookmarkEntities",
// "latestModifiedAnnotationDate", "latestModifiedHistoryDate",
// "anchorEntitiesByName", "mediaEntitiesByName", "expandableEntitiesByName",
// "historyEntitiesByName", "isVerticalDocument". Decoding rebuilds the
// references.
//
// No lock: callers serialise all access to one entity.
class DocumentPaginationEntity : public OsObject, public OsObservableObject {
public:
    template<class Entity> using EntitiesByName = std::map<std::string, std::shared_ptr<Entity>>;
    using Pages = std::vector<std::shared_ptr<PagePaginationEntity>>;

    // The initialiser's arguments, in their order.
    struct Properties {
        int64_t ordinal { 0 };
        OsSize pageSize;
        double pageWidthIncludingGutter { 0 };
        bool paginationComplete { false };
        int64_t pageCount { 0 };
        int64_t startingPageOffset { 0 };
        DocumentPaginationDirection paginationDirection { DocumentPaginationDirection::leftToRight };
        OsSize contentSize;
        DocumentPaginationMode paginationMode { DocumentPaginationMode::paginated };
        Pages pages;
        std::vector<std::shared_ptr<HighlightPaginationEntity>> highlightEntities;
        std::vector<std::shared_ptr<BookmarkPaginationEntity>> bookmarkEntities;
        OsDate latestModifiedAnnotationDate;
        OsDate latestModifiedHistoryDate { OsDate::distantPast() };
        EntitiesByName<AnchorPaginationEntity> anchorEntitiesByName;
        EntitiesByName<MediaElementPaginationEntity> mediaEntitiesByName;
        EntitiesByName<ExpandableContentPaginationEntity> expandableEntitiesByName;
        EntitiesByName<HistoryPaginationEntity> historyEntitiesByName;
        bool isVerticalDocument { false };
        std::string configurationKey;
    };

    // Stores the values; does not rebuild references.
    static std::shared_ptr<DocumentPaginationEntity> create(Properties);
    static OsResult<std::shared_ptr<DocumentPaginationEntity>> decode(OsDecoder&);
    void encode(OsEncoder&) const;

    // The largest page count a stored document may claim; more is a corrupt cache entry.
    static constexpr int64_t maximumPageCount = INT32_MAX;

    DocumentEntityID id() const { return DocumentEntityID(m_ordinal); }
    int64_t ordinal() const { return m_ordinal; }
    OsSize pageSize() const { return m_pageSize; }
    double pageWidthIncludingGutter() const { return m_pageWidthIncludingGutter; }
    bool paginationComplete() const { return m_paginationComplete.value(); }
    void setPaginationComplete(bool complete) { m_paginationComplete.set(complete); }
    OsPublisher<bool> paginationCompletePublisher() const { return m_paginationComplete.publisher(); }
    OsPublisher<OsVoid> dataUpdatedPublisher() const { return m_dataUpdatedSubject->eraseToAnyPublisher(); }
    bool paginationFailed() const { return m_paginationFailed; }
    void setPaginationFailed(bool failed) { m_paginationFailed = failed; }
    int64_t pageCount() const { return m_pageCount; }
    void setPageCount(int64_t count) { m_pageCount = count; }
    int64_t startingPageOffset() const { return m_startingPageOffset; }
    void setStartingPageOffset(int64_t offset) { m_startingPageOffset = offset; }
    DocumentPaginationDirection paginationDirection() const { return m_paginationDirection; }
    OsSize contentSize() const { return m_contentSize; }
    DocumentPaginationMode paginationMode() const { return m_paginationMode; }
    Pages const& pages() const { return m_pages; }
    void setPages(Pages pages) { m_pages = std::move(pages); }
    std::vector<std::shared_ptr<HighlightPaginationEntity>> const& highlightEntities() const { return m_highlightEntities; }
    void setHighlightEntities(std::vector<std::shared_ptr<HighlightPaginationEntity>> v) { m_highlightEntities = std::move(v); }
    std::vector<std::shared_ptr<BookmarkPaginationEntity>> const& bookmarkEntities() const { return m_bookmarkEntities; }
    void setBookmarkEntities(std::vector<std::shared_ptr<BookmarkPaginationEntity>> v) { m_bookmarkEntities = std::move(v); }
    OsDate latestModifiedAnnotationDate() const { return m_latestModifiedAnnotationDate; }
    void setLatestModifiedAnnotationDate(OsDate date) { m_latestModifiedAnnotationDate = date; }
    OsDate latestModifiedHistoryDate() const { return m_latestModifiedHistoryDate; }
    void setLatestModifiedHistoryDate(OsDate date) { m_latestModifiedHistoryDate = date; }
    EntitiesByName<AnchorPaginationEntity> const& anchorEntitiesByName() const { return m_anchorEntitiesByName; }
    void setAnchorEntitiesByName(EntitiesByName<AnchorPaginationEntity> v) { m_anchorEntitiesByName = std::move(v); }
    EntitiesByName<MediaElementPaginationEntity> const& mediaEntitiesByName() const { return m_mediaEntitiesByName; }
    void setMediaEntitiesByName(EntitiesByName<MediaElementPaginationEntity> v) { m_mediaEntitiesByName = std::move(v); }
    EntitiesByName<ExpandableContentPaginationEntity> const& expandableEntitiesByName() const { return m_expandableEntitiesByName; }
    void setExpandableEntitiesByName(EntitiesByName<ExpandableContentPaginationEntity> v) { m_expandableEntitiesByName = std::move(v); }
    EntitiesByName<HistoryPaginationEntity> const& historyEntitiesByName() const { return m_historyEntitiesByName; }
    void setHistoryEntitiesByName(EntitiesByName<HistoryPaginationEntity> v) { m_historyEntitiesByName = std::move(v); }
    std::optional<std::map<std::string, int64_t>> const& textNodeCharacterCounts() const { return m_textNodeCharacterCounts; }
    bool isVerticalDocument() const { return m_isVerticalDocument; }
    void setIsVerticalDocument(bool vertical) { m_isVerticalDocument = vertical; }
    std::string const& configurationKey() const { return m_configurationKey; }

    // Rebuilds every page's references and every element's page offsets from
    // the element entities: an element is referenced by each page that holds
    // the origin of one of its rectangles.
    void updateDerivedValues();

    // The pages a list of rectangles (document coordinates) falls on. A
    // paginated left-to-right document with a page stride of at least 1
    // answers by arithmetic on the stride (page numbers may repeat and may
    // lie beyond the pages; negative ones count as 0); every other document
    // by intersection with the page rectangles. Rectangles whose coordinates
    // are not finite, exceed 2^53, or that span more pages than the document
    // has are rejected (logged, no pages).
    std::vector<int64_t> pageOffsetsFor(std::vector<OsRect> const& rects) const;
    // The offset of each page, in page order, whose rectangle one of the
    // rectangles intersects (documents are not compared).
    std::vector<int64_t> pageOffsetsByIntersectionFor(std::vector<OsRect> const& rects) const;

    // Locations and page look-ups. A failed look-up answers nothing, some
    // with a message on the pagination log.
    std::vector<PageLocation> pageLocations() const;
    // pageLocations(), logging first when pagination is not complete.
    std::vector<PageLocation> locations() const;
    std::optional<PageLocation> firstLocation() const;
    std::optional<PageLocation> lastLocation() const;
    // An index into the pages (not bounded by pageCount).
    std::optional<PageLocation> locationForBookPageOffset(int64_t offset) const;
    // Within 0..<pageCount, and never past the pages the entity has.
    std::shared_ptr<PagePaginationEntity> pageForPageOffset(int64_t offset) const;
    std::shared_ptr<PagePaginationEntity> pageContaining(DocumentRelativePoint const&) const;
    std::shared_ptr<PagePaginationEntity> pageContaining(DocumentRelativeRect const&) const;
    std::shared_ptr<PagePaginationEntity> pageContainingBookmark(std::string const& uniqueIdentifier) const;
    std::shared_ptr<PagePaginationEntity> pageContainingHighlight(std::string const& uniqueIdentifier) const;
    std::shared_ptr<PagePaginationEntity> pageContainingAnnotation(std::string const& uniqueIdentifier) const;

    // Changes.
    void clearPaginationFailure() { m_paginationFailed = false; }
    // Records the outcome, then marks pagination complete (observers are told).
    void finishPagination(bool succeeded);
    void notifyDataUpdated() { m_dataUpdatedSubject->send(); }
    // The previous document's start plus its page count, or 0 without one.
    void updateStartingPageOffset(DocumentPaginationEntity const* previousDocument);
    void setContentSize(OsSize size) { m_contentSize = size; }
    // Appends, and logs when there are then more pages than pageCount.
    void appendPage(std::shared_ptr<PagePaginationEntity>);
    void addBookmark(std::shared_ptr<BookmarkPaginationEntity>, bool updateReferences = false);
    void removeBookmark(std::string const& uniqueIdentifier, bool updateReferences = false);
    void addHighlight(std::shared_ptr<HighlightPaginationEntity>, bool updateReferences = false);
    void removeHighlight(std::string const& uniqueIdentifier, bool updateReferences = false);
    // Stores under the identifier; a later date than the current one becomes
    // latestModifiedHistoryDate.
    void addHistory(std::shared_ptr<HistoryPaginationEntity>, std::optional<OsDate> modificationDate,
        bool updateReferences = false);
    void addAnchor(std::shared_ptr<AnchorPaginationEntity>);
    void addMediaElement(std::shared_ptr<MediaElementPaginationEntity>);
    void addExpandableContent(std::shared_ptr<ExpandableContentPaginationEntity>);
    void setTextNodeCharacterCounts(std::optional<std::map<std::string, int64_t>> counts) { m_textNodeCharacterCounts = std::move(counts); }
    // Takes over another entity's pagination result (sharing its pages and
    // elements), ending with paginationComplete through its publisher.
    void copyPaginationData(DocumentPaginationEntity const& other);

    // Counts of the lists and maps; debugDescription() prints them in full.
    std::string description() const;
    std::string debugDescription() const;

protected:
    explicit DocumentPaginationEntity(Properties);

private:
    template<class Entity> void rebuildReferences(std::vector<std::shared_ptr<Entity>> const& elements);
    template<class Entity> void rebuildReferences(EntitiesByName<Entity> const& elements);
    std::string describe(bool full) const;

    int64_t m_ordinal;
    OsSize m_pageSize;
    double m_pageWidthIncludingGutter;
    OsPublished<bool> m_paginationComplete;
    std::shared_ptr<OsPassthroughSubject<OsVoid>> m_dataUpdatedSubject;
    bool m_paginationFailed { false };
    int64_t m_pageCount;
    int64_t m_startingPageOffset;
    DocumentPaginationDirection m_paginationDirection;
    OsSize m_contentSize;
    DocumentPaginationMode m_paginationMode;
    Pages m_pages;
    std::vector<std::shared_ptr<HighlightPaginationEntity>> m_highlightEntities;
    std::vector<std::shared_ptr<BookmarkPaginationEntity>> m_bookmarkEntities;
    OsDate m_latestModifiedAnnotationDate;
    OsDate m_latestModifiedHistoryDate;
    EntitiesByName<AnchorPaginationEntity> m_anchorEntitiesByName;
    EntitiesByName<MediaElementPaginationEntity> m_mediaEntitiesByName;
    EntitiesByName<ExpandableContentPaginationEntity> m_expandableEntitiesByName;
    EntitiesByName<HistoryPaginationEntity> m_historyEntitiesByName;
    std::optional<std::map<std::string, int64_t>> m_textNodeCharacterCounts;
    bool m_isVerticalDocument;
    std::string m_configurationKey;
};
