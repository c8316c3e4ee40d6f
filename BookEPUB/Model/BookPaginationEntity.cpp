#include "BookPaginationEntity.h"

#include "BELoggerExtensions.h"
#include "PaginationLogger.h"

#include <algorithm>
#include <set>

namespace BookPaginationEntityDetail {

int64_t checkedAdd(int64_t a, int64_t b)
{
    int64_t result;
    if (__builtin_add_overflow(a, b, &result))
        OS_FATAL("BookPaginationEntity: page offset arithmetic overflows");
    return result;
}

std::string integerListText(std::vector<int64_t> const& values)
{
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + std::to_string(values[i]);
    return text + "]";
}

std::string spreadListText(std::vector<SpreadPaginationEntity> const& spreads)
{
    std::string text = "[";
    for (size_t i = 0; i < spreads.size(); ++i)
        text += (i ? ", " : "") + spreads[i].description();
    return text + "]";
}

} // namespace BookPaginationEntityDetail

std::shared_ptr<BookPaginationEntity> BookPaginationEntity::create(bool paginationComplete, int64_t pageCount,
    int64_t columnCount, Documents documents, Chapters chapters, BookNavigationDirection navigationDirection,
    bool hasPhysicalPages, std::string configurationKey)
{
    auto entity = std::shared_ptr<BookPaginationEntity>(new BookPaginationEntity(paginationComplete, pageCount,
        columnCount, std::move(documents), navigationDirection, hasPhysicalPages, std::move(configurationKey)));
    entity->updateChapters(std::move(chapters));
    entity->updatePaginationState();
    return entity;
}

BookPaginationEntity::BookPaginationEntity(bool paginationComplete, int64_t pageCount, int64_t columnCount,
    Documents documents, BookNavigationDirection navigationDirection, bool hasPhysicalPages,
    std::string configurationKey)
    : m_paginationComplete(paginationComplete)
    , m_pageCount(pageCount)
    , m_computedSpreads(
          [&] {
              std::vector<SpreadCollection::Document> entries;
              entries.reserve(documents.size());
              for (auto const& document : documents)
                  entries.push_back({ document->ordinal(), document->startingPageOffset(), document->pageCount() });
              return entries;
          }(),
          columnCount, std::move(configurationKey))
    , m_navigationDirection(navigationDirection)
    , m_hasPhysicalPages(hasPhysicalPages)
{
    m_documents = std::move(documents);
    for (auto const& document : m_documents)
        m_documentsByOrdinal.try_emplace(document->ordinal(), document);
}

void BookPaginationEntity::setComputedSpreads(SpreadCollection spreads)
{
    if (spreads.columnCount() != m_computedSpreads.columnCount()
        || spreads.configuration() != m_computedSpreads.configuration())
        OS_FATAL("BookPaginationEntity: a spread collection of another column count or configuration");
    m_computedSpreads = std::move(spreads);
}

void BookPaginationEntity::updateChapters(Chapters chapters)
{
    std::stable_sort(chapters.begin(), chapters.end(),
        [](auto const& a, auto const& b) { return a->firstLocation() < b->firstLocation(); });
    m_chapters = std::move(chapters);
}

void BookPaginationEntity::updateTOC(bool isVertical, std::optional<std::string> tocIdCssRules)
{
    m_isTOCVertical = isVertical;
    m_tocIdCssRules = std::move(tocIdCssRules);
}

void BookPaginationEntity::updateChapterNavigationInfo(std::map<std::string, std::string> const& info)
{
    for (auto const& [key, value] : info)
        m_chapterNavigationInfo[key] = value;
}

void BookPaginationEntity::updateStartingPageOffsets()
{
    DocumentPaginationEntity const* previous = nullptr;
    for (auto const& document : m_documents) {
        document->updateStartingPageOffset(previous);
        previous = document.get();
    }
}

void BookPaginationEntity::updatePaginationState()
{
    updateStartingPageOffsets();
    bool complete = std::all_of(m_documents.begin(), m_documents.end(),
        [](auto const& document) { return document->paginationComplete(); });
    if (complete && !m_pageCountComplete) {
        recalculatePageCount();
    } else if (complete) {
        std::vector<std::shared_ptr<DocumentPaginationEntity>> sorted = m_documents;
        std::stable_sort(sorted.begin(), sorted.end(), [](auto const& a, auto const& b) { return a->ordinal() < b->ordinal(); });
        int64_t checkedPageCount = 0;
        for (auto const& document : sorted) {
            if (document->paginationComplete())
                checkedPageCount = BookPaginationEntityDetail::checkedAdd(checkedPageCount, document->pageCount());
        }
        if (checkedPageCount != m_pageCount) {
            PaginationLogger().error("Mismatch in our previously calculated pageCount: {} and checkedPageCount:{} -- recalculating",
                m_pageCount, checkedPageCount);
            recalculatePageCount();
        }
    }
    SpreadCollection spreads = m_computedSpreads;
    auto entries = spreads.documents();
    for (size_t i = 0; i < m_documents.size() && i < entries.size(); ++i) {
        entries[i].startPageOffset = m_documents[i]->startingPageOffset();
        entries[i].pageCount = m_documents[i]->pageCount();
    }
    spreads.setDocuments(std::move(entries));
    setComputedSpreads(std::move(spreads));
    m_paginationComplete = complete;
}

void BookPaginationEntity::recalculatePageCount()
{
    using BookPaginationEntityDetail::integerListText;
    std::vector<int64_t> allOrdinals;
    for (auto const& document : m_documents)
        allOrdinals.push_back(document->ordinal());
    std::sort(allOrdinals.begin(), allOrdinals.end());
    std::vector<std::shared_ptr<DocumentPaginationEntity>> paginated;
    for (auto const& document : m_documents) {
        if (document->paginationComplete())
            paginated.push_back(document);
    }
    std::stable_sort(paginated.begin(), paginated.end(), [](auto const& a, auto const& b) { return a->ordinal() < b->ordinal(); });
    std::vector<int64_t> paginatedOrdinals;
    for (auto const& document : paginated)
        paginatedOrdinals.push_back(document->ordinal());

    if (allOrdinals != paginatedOrdinals) {
        std::set<int64_t> all(allOrdinals.begin(), allOrdinals.end());
        std::set<int64_t> done(paginatedOrdinals.begin(), paginatedOrdinals.end());
        std::vector<int64_t> missing;
        std::set_symmetric_difference(all.begin(), all.end(), done.begin(), done.end(), std::back_inserter(missing));
        PaginationLogger().error("Mismatched data between all document ordinals and paginated documents. Missing {}. sorted: {}, paginated: {}",
            OsPublic(integerListText(missing)), OsPublic(integerListText(allOrdinals)), OsPublic(integerListText(paginatedOrdinals)));
        return;
    }
    std::set<int64_t> startingOffsets;
    for (auto const& document : paginated)
        startingOffsets.insert(document->startingPageOffset());
    if (startingOffsets.size() < paginated.size()) {
        std::string triples = "[";
        for (size_t i = 0; i < paginated.size(); ++i) {
            triples += (i ? ", (" : "(") + std::to_string(paginated[i]->ordinal()) + ", "
                + std::to_string(paginated[i]->startingPageOffset()) + ", " + std::to_string(paginated[i]->pageCount()) + ")";
        }
        PaginationLogger().error("Mismatch in our starting offsets map. Current Page offsets - {}", OsPublic(triples + "]"));
    }
    m_pageCount = m_documents.empty()
        ? 0
        : BookPaginationEntityDetail::checkedAdd(m_documents.back()->startingPageOffset(), m_documents.back()->pageCount());
    m_pageCountComplete = true;
}

std::shared_ptr<DocumentPaginationEntity> BookPaginationEntity::documentFor(int64_t ordinal) const
{
    auto it = m_documentsByOrdinal.find(ordinal);
    return it == m_documentsByOrdinal.end() ? nullptr : it->second;
}

std::shared_ptr<DocumentPaginationEntity> BookPaginationEntity::documentWith(DocumentEntityID const& id) const
{
    for (auto const& document : m_documents) {
        if (document->id() == id)
            return document;
    }
    return nullptr;
}

std::shared_ptr<DocumentPaginationEntity> BookPaginationEntity::documentContainingBookmark(std::string const& uniqueIdentifier) const
{
    for (auto const& document : m_documents) {
        if (documentFor(document->ordinal()) != document)
            continue; // a later document of a repeated ordinal is not in the map
        for (auto const& bookmark : document->bookmarkEntities()) {
            if (bookmark->uniqueIdentifier() == uniqueIdentifier)
                return document;
        }
    }
    return nullptr;
}

std::shared_ptr<DocumentPaginationEntity> BookPaginationEntity::documentContainingHighlight(std::string const& uniqueIdentifier) const
{
    for (auto const& document : m_documents) {
        if (documentFor(document->ordinal()) != document)
            continue;
        for (auto const& highlight : document->highlightEntities()) {
            if (highlight->uniqueIdentifier() == uniqueIdentifier)
                return document;
        }
    }
    return nullptr;
}

std::shared_ptr<DocumentPaginationEntity> BookPaginationEntity::documentContainingAnnotation(std::string const& uniqueIdentifier) const
{
    if (auto document = documentContainingBookmark(uniqueIdentifier))
        return document;
    return documentContainingHighlight(uniqueIdentifier);
}

std::shared_ptr<PagePaginationEntity> BookPaginationEntity::pagePaginationEntityFor(Location const& location) const
{
    auto document = documentFor(location.documentOrdinal());
    if (!document)
        return nullptr;
    int64_t offset = location.pageOffset();
    if (offset < 0 || offset >= int64_t(document->pages().size()))
        return nullptr;
    return document->pages()[size_t(offset)];
}

int64_t BookPaginationEntity::pageOffsetFor(Location const& location) const
{
    return pageOffsetFor(location.pageLocation());
}

int64_t BookPaginationEntity::pageOffsetFor(PageLocation const& location) const
{
    auto document = documentFor(location.documentOrdinal);
    if (!document)
        return notFound;
    // Locations can come from stored positions; one that lies beyond any
    // book page offset names no page rather than stopping the program.
    int64_t offset;
    if (__builtin_add_overflow(document->startingPageOffset(), location.pageOffset, &offset) || offset == notFound) {
        PaginationLogger().error("Page location {} lies beyond any book page offset", OsPublic(location.description()));
        return notFound;
    }
    return offset;
}

std::optional<PageLocation> BookPaginationEntity::locationForBookPageOffset(int64_t offset) const
{
    for (auto const& document : m_documents) {
        int64_t documentOffset;
        if (__builtin_sub_overflow(offset, document->startingPageOffset(), &documentOffset))
            continue;
        if (auto location = document->locationForBookPageOffset(documentOffset))
            return location;
    }
    return std::nullopt;
}

std::optional<PageLocation> BookPaginationEntity::firstLocation() const
{
    if (m_documents.empty())
        return std::nullopt;
    return m_documents.front()->firstLocation();
}

std::optional<PageLocation> BookPaginationEntity::lastLocation() const
{
    if (m_documents.empty())
        return std::nullopt;
    return m_documents.back()->lastLocation();
}

BookPaginationEntity::Chapters BookPaginationEntity::chaptersAtBookPageOffset(int64_t offset) const
{
    auto location = locationForBookPageOffset(offset);
    if (!location)
        return {};
    return chaptersFromTo(*location, *location);
}

BookPaginationEntity::Chapters BookPaginationEntity::chaptersFromTo(PageLocation const& start, PageLocation const& end) const
{
    if (end < start)
        return {};
    size_t bound = m_chapters.size();
    while (bound > 0 && end < m_chapters[bound - 1]->firstLocation())
        --bound;
    if (bound == 0)
        return {};
    std::optional<size_t> first;
    for (size_t i = 0; i < bound; ++i) {
        if (m_chapters[i]->firstLocation() == start) {
            first = i;
            break;
        }
    }
    if (!first) {
        for (size_t i = bound; i > 0; --i) {
            if (m_chapters[i - 1]->firstLocation() < start) {
                first = i - 1;
                break;
            }
        }
    }
    if (!first)
        return {};
    return Chapters(m_chapters.begin() + std::ptrdiff_t(*first), m_chapters.begin() + std::ptrdiff_t(bound));
}

std::optional<SpreadPaginationEntity> BookPaginationEntity::nearestSpread(PageLocation const& location) const
{
    auto candidates = m_computedSpreads.spreadsInDocument(location.documentOrdinal);
    auto first = [&]() -> std::optional<SpreadPaginationEntity> {
        if (candidates.empty())
            return std::nullopt;
        return candidates.front();
    };
    auto last = [&]() -> std::optional<SpreadPaginationEntity> {
        if (candidates.empty())
            return std::nullopt;
        return candidates.back();
    };
    auto document = documentFor(location.documentOrdinal);
    if (!document) {
        PaginationLogger().error("Unable to find paginated document for {}", location.documentOrdinal);
        return first();
    }
    int64_t pageCount = document->pageCount();
    if (location.pageOffset > pageCount) {
        PaginationLogger().info("Requested pageOffset {} > pageCount {} - defaulting to last spread for document",
            location.pageOffset, pageCount);
        return last();
    }
    for (auto const& candidate : candidates) {
        for (auto const& column : candidate.columns) {
            if (auto columnLocation = column.location(); columnLocation && columnLocation->pageOffset == location.pageOffset) {
                PaginationLogger().info("Found spread containing {} - {}.", location.pageOffset, OsPublic(candidate.description()));
                return candidate;
            }
        }
    }
    bool start = location.pageOffset < pageCount / 2;
    PaginationLogger().info("Unable to find spread containing {}. Paginated Document has {} pages -- falling back to {} of document",
        location.pageOffset, pageCount, OsPublic(start ? "Start" : "End"));
    return start ? first() : last();
}

std::optional<SpreadPaginationEntity> BookPaginationEntity::spreadContaining(PageLocation const& location) const
{
    if (auto spread = m_computedSpreads.spreadFor(location))
        return spread;
    if (auto once = loggerOnce(PaginationLogger(), configurationKey())) {
        once->error("Failed to find spread for {} in {}.\nMaybe try `adjustedSpread(containing:` if this is incompatible/resulting in no content",
            OsPublic(location.description()),
            OsPublic(BookPaginationEntityDetail::spreadListText(spreadsAround(location.documentOrdinal))));
    }
    return std::nullopt;
}

SpreadPaginationEntity BookPaginationEntity::adjustedSpreadContaining(PageLocation const& location) const
{
    if (auto spread = spreadContaining(location)) {
        PaginationLogger().debug("Returning #spread: {} for location: {}", OsPublic(spread->description()),
            OsPublic(location.description()));
        return *spread;
    }
    PaginationLogger().error("Failed to find spread for {} in {}. Attempting to find nearest", OsPublic(location.description()),
        OsPublic(BookPaginationEntityDetail::spreadListText(spreadsAround(location.documentOrdinal))));
    if (auto spread = nearestSpread(location))
        return *spread;
    PaginationLogger().error("Failed to find nearest spread for {} -- Returning spread for start of document",
        OsPublic(location.description()));
    auto documentSpreads = m_computedSpreads.spreadsInDocument(location.documentOrdinal);
    if (!documentSpreads.empty())
        return documentSpreads.front();
    if (m_computedSpreads.count() > 0) {
        PaginationLogger().error("Completely failed to get any spreads for ordinal {} - Returning `spreads.first!` and hoping for the best.",
            location.documentOrdinal);
        return m_computedSpreads[m_computedSpreads.startIndex()];
    }
    if (auto once = loggerOnce(PaginationLogger(), configurationKey(), "adjustedSpread(containing:)", 361)) {
        once->fault("Completely failed to get any spreads for ordinal {} - Returning a spread for page location and hoping for the best.",
            location.documentOrdinal);
    }
    return SpreadPaginationEntity { { SpreadPaginationEntity::Column::location(location) }, configurationKey() };
}

std::optional<SpreadCollection::Index> BookPaginationEntity::positionOf(SpreadPaginationEntity const& spread) const
{
    // Every page lies in exactly one spread, so the spread holding the first
    // location is the only one that can be equal to it.
    return m_computedSpreads.firstIndexOf(spread);
}

std::optional<SpreadPaginationEntity> BookPaginationEntity::spreadOffsetBy(SpreadPaginationEntity const& spread, int64_t n) const
{
    auto position = positionOf(spread);
    if (!position) {
        auto firstLocation = spread.firstLocation();
        if (!firstLocation) {
            PaginationLogger().error("Cannot locate spread {}, and spread doesn't have a first location", OsPublic(spread.description()));
            return std::nullopt;
        }
        auto nearest = nearestSpread(*firstLocation);
        if (!nearest) {
            PaginationLogger().error("Cannot locate spread {} and there is no spread nearest its first location. spreads: {}",
                OsPublic(spread.description()), OsPublic(m_computedSpreads.description()));
            return std::nullopt;
        }
        position = positionOf(*nearest);
        if (!position) {
            PaginationLogger().error("Couldnt locate spread {}, and cannot locate the nearest spread {}",
                OsPublic(spread.description()), OsPublic(nearest->description()));
            return std::nullopt;
        }
    }
    auto limit = n <= 0 ? m_computedSpreads.startIndex() : m_computedSpreads.endIndex();
    auto moved = m_computedSpreads.indexOffsetByLimitedBy(*position, n, limit);
    if (!moved || moved->value >= m_computedSpreads.count())
        return std::nullopt;
    return m_computedSpreads[*moved];
}

std::optional<SpreadPaginationEntity> BookPaginationEntity::spreadByMoving(SpreadPaginationEntity const& spread,
    LocationMovement const& movement) const
{
    if (movement.magnitude == LocationMovement::Magnitude::chapter)
        return chapterMovement(spread, movement);
    if (movement.direction == LocationMovement::Direction::forward)
        return spreadOffsetBy(spread, movement.count);
    if (movement.count == INT64_MIN)
        return std::nullopt; // no spread lies that far back, and the count has no negation
    return spreadOffsetBy(spread, -movement.count);
}

std::optional<SpreadPaginationEntity> BookPaginationEntity::chapterMovement(SpreadPaginationEntity const& spread,
    LocationMovement const& movement) const
{
    auto firstLocation = spread.firstLocation();
    auto lastLocation = spread.lastLocation();
    Chapters spreadChapters;
    if (firstLocation && lastLocation)
        spreadChapters = chaptersFromTo(*firstLocation, *lastLocation);
    if (spreadChapters.empty()) {
        PaginationLogger().error("Failed to find a movement by chapter in direction '{}' starting from {}",
            OsPublic(std::string(descriptionOf(movement.direction))), OsPublic(spread.description()));
        return std::nullopt;
    }
    auto positionOfChapter = [&](std::shared_ptr<ChapterPaginationEntity> const& chapter) {
        return int64_t(std::find(m_chapters.begin(), m_chapters.end(), chapter) - m_chapters.begin());
    };
    auto endLocationFailure = [&] {
        PaginationLogger().error("Failed to find an end location for movement {} starting at {}",
            OsPublic(movement.description()), OsPublic(spread.description()));
        return std::nullopt;
    };
    int64_t chapterTotal = int64_t(m_chapters.size());
    std::optional<PageLocation> target;
    bool forward = movement.direction == LocationMovement::Direction::forward;
    if (forward && movement.count == 0) {
        auto const& lastChapter = spreadChapters.back();
        int64_t next = positionOfChapter(lastChapter) + 1;
        if (next < chapterTotal) {
            PageLocation nextStart = m_chapters[size_t(next)]->firstLocation();
            target = lastChapter->firstLocation();
            std::vector<PageLocation> allLocations;
            for (auto const& document : m_documents) {
                auto locations = document->locations();
                allLocations.insert(allLocations.end(), locations.begin(), locations.end());
            }
            auto found = std::find(allLocations.begin(), allLocations.end(), nextStart);
            if (found != allLocations.end() && found != allLocations.begin()) {
                PageLocation before = *(found - 1);
                if (lastChapter->firstLocation() < before)
                    target = before;
            }
        } else {
            target = this->lastLocation();
            if (!target)
                return endLocationFailure();
        }
    } else {
        int64_t from = forward ? positionOfChapter(spreadChapters.back()) : positionOfChapter(spreadChapters.front());
        int64_t step = forward ? movement.count : -movement.count;
        int64_t destination;
        if (movement.count == INT64_MIN || __builtin_add_overflow(from, step, &destination) || destination < 0
            || destination >= chapterTotal)
            return endLocationFailure();
        target = m_chapters[size_t(destination)]->firstLocation();
    }
    return spreadContaining(*target);
}

std::optional<LocationMovement::Direction> BookPaginationEntity::directionFromTo(SpreadPaginationEntity const& from,
    SpreadPaginationEntity const& to) const
{
    auto start = positionOf(from);
    auto end = positionOf(to);
    if (!start || !end || start->value == end->value) {
        PaginationLogger().error("Failed to find indices of start {} and/or end {} spread", OsPublic(from.description()),
            OsPublic(to.description()));
        return std::nullopt;
    }
    return start->value > end->value ? LocationMovement::Direction::backward : LocationMovement::Direction::forward;
}

std::vector<SpreadPaginationEntity> BookPaginationEntity::spreadsAround(int64_t ordinal) const
{
    std::vector<int64_t> ordinals;
    for (auto const& [key, document] : m_documentsByOrdinal)
        ordinals.push_back(key);
    auto found = std::find(ordinals.begin(), ordinals.end(), ordinal);
    if (found == ordinals.end())
        return {};
    int64_t i = found - ordinals.begin();
    int64_t n = int64_t(ordinals.size());
    // The window is clamped at the ends of the integers, so extreme ordinals
    // neither overflow nor loop forever.
    int64_t low, high;
    if (__builtin_sub_overflow(ordinal, std::max<int64_t>(i, 1), &low))
        low = INT64_MIN;
    if (__builtin_add_overflow(ordinal, std::max<int64_t>(n - i, 1), &high))
        high = INT64_MAX;
    std::vector<SpreadPaginationEntity> spreads;
    for (int64_t o = low;; ++o) {
        auto documentSpreads = m_computedSpreads.spreadsInDocument(o);
        spreads.insert(spreads.end(), documentSpreads.begin(), documentSpreads.end());
        if (o == high)
            break;
    }
    return spreads;
}

std::vector<std::shared_ptr<BookmarkPaginationEntity>> BookPaginationEntity::bookmarksFor(Location const& location) const
{
    auto spread = spreadContaining(location.pageLocation());
    if (!spread) {
        PaginationLogger().error("Unable to find spread for location {} - Will not attempt to discover bookmarks",
            OsPublic(location.pageLocation().description()));
        return {};
    }
    std::vector<std::shared_ptr<BookmarkPaginationEntity>> bookmarks;
    for (auto const& column : spread->columns) {
        auto columnLocation = column.location();
        if (!columnLocation)
            continue;
        auto document = documentFor(columnLocation->documentOrdinal);
        if (!document)
            continue;
        auto const& pages = document->pages();
        if (columnLocation->pageOffset < 0 || columnLocation->pageOffset >= int64_t(pages.size()))
            continue;
        for (auto const& reference : pages[size_t(columnLocation->pageOffset)]->bookmarkEntityReferences())
            bookmarks.push_back(reference->bookmarkEntity());
    }
    return bookmarks;
}

std::string BookPaginationEntity::describe(bool full) const
{
    std::string text = "<BookPaginationEntity>\n    self.paginationComplete = ";
    text += m_paginationComplete ? "true" : "false";
    text += "\n    self.pageCount = " + std::to_string(m_pageCount);
    text += "\n    self.documents = ";
    text += full ? ElementListText(m_documents, [](auto const& d) { return d->description(); }) : std::to_string(m_documents.size());
    text += "\n    self.isVertical = ";
    text += m_isTOCVertical ? "true" : "false";
    text += "\n    self.chapters = ";
    text += full ? ElementListText(m_chapters, [](auto const& c) { return c->description(); }) : std::to_string(m_chapters.size());
    text += "\n    self.navigationDirection = " + std::string(descriptionOf(m_navigationDirection));
    return text;
}

std::string BookPaginationEntity::description() const
{
    return describe(false);
}

std::string BookPaginationEntity::debugDescription() const
{
    return describe(true);
}
