#pragma once

#include "BookNavigationDirection.h"
#include "ChapterPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "Location.h"
#include "LocationMovement.h"
#include "OsObject.h"
#include "SpreadCollection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The pagination of a whole book for one content configuration: the
// documents' results in document order, the contents entries with their page
// locations, the spreads for the configuration's column count, and the
// book's page count. The pagination service owns it and updates it as
// documents finish; page turning and page numbers query it. Not stored.
//
// No lock: the owner serialises writes.
class BookPaginationEntity : public OsObject {
public:
    using Documents = std::vector<std::shared_ptr<DocumentPaginationEntity>>;
    using Chapters = std::vector<std::shared_ptr<ChapterPaginationEntity>>;

    // What an ordinal without a document answers for a book page offset (the
    // platform's not-found marker).
    static constexpr int64_t notFound = INT64_MAX;

    // The column count must be at least 1. Ends with updatePaginationState(),
    // so completion, page count and spreads already follow the documents.
    static std::shared_ptr<BookPaginationEntity> create(bool paginationComplete, int64_t pageCount, int64_t columnCount,
        Documents documents, Chapters chapters, BookNavigationDirection navigationDirection, bool hasPhysicalPages,
        std::string configurationKey);

    bool paginationComplete() const { return m_paginationComplete; }
    void setPaginationComplete(bool complete) { m_paginationComplete = complete; }
    int64_t pageCount() const { return m_pageCount; }
    void setPageCount(int64_t count) { m_pageCount = count; }
    Documents const& documents() const { return m_documents; }
    // Always sorted by first location (stable).
    Chapters const& chapters() const { return m_chapters; }
    void setChapters(Chapters chapters) { updateChapters(std::move(chapters)); }
    SpreadCollection const& computedSpreads() const { return m_computedSpreads; }
    // A replacement must keep the column count and configuration key.
    void setComputedSpreads(SpreadCollection);
    SpreadCollection const& spreads() const { return m_computedSpreads; }
    std::string const& configurationKey() const { return m_computedSpreads.configuration(); }
    BookNavigationDirection navigationDirection() const { return m_navigationDirection; }
    bool hasPhysicalPages() const { return m_hasPhysicalPages; }
    std::unordered_map<int64_t, std::shared_ptr<DocumentPaginationEntity>> const& documentsByOrdinal() const { return m_documentsByOrdinal; }
    bool isTOCVertical() const { return m_isTOCVertical; }
    void setIsTOCVertical(bool vertical) { m_isTOCVertical = vertical; }
    std::optional<std::string> const& tocIdCssRules() const { return m_tocIdCssRules; }
    void setTocIdCssRules(std::optional<std::string> rules) { m_tocIdCssRules = std::move(rules); }
    std::map<std::string, std::string> const& chapterNavigationInfo() const { return m_chapterNavigationInfo; }
    void setChapterNavigationInfo(std::map<std::string, std::string> info) { m_chapterNavigationInfo = std::move(info); }

    // Re-chains the documents' starting page offsets, recomputes completion
    // and (when due) the page count, and refreshes the spread documents.
    void updatePaginationState();
    void updateTOC(bool isVertical, std::optional<std::string> tocIdCssRules);
    // Merges the pairs; a new value replaces an old one.
    void updateChapterNavigationInfo(std::map<std::string, std::string> const&);
    void updateChapters(Chapters);

    // Documents and pages.
    std::shared_ptr<DocumentPaginationEntity> documentFor(int64_t ordinal) const;
    std::shared_ptr<DocumentPaginationEntity> documentWith(DocumentEntityID const&) const;
    std::shared_ptr<DocumentPaginationEntity> documentContainingBookmark(std::string const& uniqueIdentifier) const;
    std::shared_ptr<DocumentPaginationEntity> documentContainingHighlight(std::string const& uniqueIdentifier) const;
    std::shared_ptr<DocumentPaginationEntity> documentContainingAnnotation(std::string const& uniqueIdentifier) const;
    std::shared_ptr<PagePaginationEntity> pagePaginationEntityFor(Location const&) const;
    // The book page offset of a location; notFound without its document, or
    // when the offset lies beyond every book page offset.
    int64_t pageOffsetFor(Location const&) const;
    int64_t pageOffsetFor(PageLocation const&) const;
    std::optional<PageLocation> locationForBookPageOffset(int64_t offset) const;
    std::optional<PageLocation> firstLocation() const;
    std::optional<PageLocation> lastLocation() const;
    // The entries starting exactly at that page, or else the one in progress there.
    Chapters chaptersAtBookPageOffset(int64_t offset) const;
    // The chapter in progress at start (or the first starting exactly there)
    // followed by every chapter starting up to end. Empty when start is after end.
    Chapters chaptersFromTo(PageLocation const& start, PageLocation const& end) const;

    // Spreads. A spread a caller holds may come from an older pagination; the
    // operations then fall back to the nearest spread of the same place.
    std::optional<SpreadPaginationEntity> spreadContaining(PageLocation const&) const;
    // Never fails: the spread holding the location, or the best substitute.
    SpreadPaginationEntity adjustedSpreadContaining(PageLocation const&) const;
    std::optional<SpreadPaginationEntity> spreadOffsetBy(SpreadPaginationEntity const&, int64_t n) const;
    // Directions are in reading order whatever the navigation direction.
    std::optional<SpreadPaginationEntity> spreadByMoving(SpreadPaginationEntity const&, LocationMovement const&) const;
    std::optional<LocationMovement::Direction> directionFromTo(SpreadPaginationEntity const& from,
        SpreadPaginationEntity const& to) const;
    // The spreads of a window of documents around the ordinal, for logs.
    std::vector<SpreadPaginationEntity> spreadsAround(int64_t ordinal) const;
    // The bookmarks on the pages of the spread holding the location, in column order.
    std::vector<std::shared_ptr<BookmarkPaginationEntity>> bookmarksFor(Location const&) const;

    std::string description() const;
    std::string debugDescription() const;

protected:
    BookPaginationEntity(bool paginationComplete, int64_t pageCount, int64_t columnCount, Documents documents,
        BookNavigationDirection navigationDirection, bool hasPhysicalPages, std::string configurationKey);

private:
    void updateStartingPageOffsets();
    void recalculatePageCount();
    std::optional<SpreadPaginationEntity> nearestSpread(PageLocation const&) const;
    std::optional<SpreadCollection::Index> positionOf(SpreadPaginationEntity const&) const;
    std::optional<SpreadPaginationEntity> chapterMovement(SpreadPaginationEntity const&, LocationMovement const&) const;
    std::string describe(bool full) const;

    bool m_paginationComplete;
    int64_t m_pageCount;
    bool m_pageCountComplete { false };
    Documents m_documents;
    Chapters m_chapters;
    SpreadCollection m_computedSpreads;
    BookNavigationDirection m_navigationDirection;
    bool m_hasPhysicalPages;
    std::unordered_map<int64_t, std::shared_ptr<DocumentPaginationEntity>> m_documentsByOrdinal;
    bool m_isTOCVertical { false };
    std::optional<std::string> m_tocIdCssRules;
    std::map<std::string, std::string> m_chapterNavigationInfo;
};
