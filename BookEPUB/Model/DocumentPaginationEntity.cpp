#include "DocumentPaginationEntity.h"

#include "BELoggerExtensions.h"
#include "OsCodable.h"
#include "OsDispatch.h"
#include "PaginationLogger.h"

#include <chrono>
#include <cmath>
#include <unordered_set>

namespace DocumentPaginationEntityDetail {

// Which list of a page holds the references of an element kind.
template<class Entity> struct PageList;
template<> struct PageList<HighlightPaginationEntity> {
    static void removeAll(PagePaginationEntity& page) { page.removeAllHighlightReferences(); }
    static void add(PagePaginationEntity& page, std::shared_ptr<HighlightPaginationEntityReference> r) { page.addHighlightReference(std::move(r)); }
};
template<> struct PageList<BookmarkPaginationEntity> {
    static void removeAll(PagePaginationEntity& page) { page.removeAllBookmarkReferences(); }
    static void add(PagePaginationEntity& page, std::shared_ptr<BookmarkPaginationEntityReference> r) { page.addBookmarkReference(std::move(r)); }
};
template<> struct PageList<AnchorPaginationEntity> {
    static void removeAll(PagePaginationEntity& page) { page.removeAllAnchorReferences(); }
    static void add(PagePaginationEntity& page, std::shared_ptr<AnchorPaginationEntityReference> r) { page.addAnchorReference(std::move(r)); }
};
template<> struct PageList<MediaElementPaginationEntity> {
    static void removeAll(PagePaginationEntity& page) { page.removeAllMediaReferences(); }
    static void add(PagePaginationEntity& page, std::shared_ptr<MediaElementPaginationEntityReference> r) { page.addMediaReference(std::move(r)); }
};
template<> struct PageList<ExpandableContentPaginationEntity> {
    static void removeAll(PagePaginationEntity& page) { page.removeAllExpandableReferences(); }
    static void add(PagePaginationEntity& page, std::shared_ptr<ExpandableContentPaginationEntityReference> r) { page.addExpandableReference(std::move(r)); }
};
template<> struct PageList<HistoryPaginationEntity> {
    static void removeAll(PagePaginationEntity& page) { page.removeAllHistoryReferences(); }
    static void add(PagePaginationEntity& page, std::shared_ptr<HistoryPaginationEntityReference> r) { page.addHistoryReference(std::move(r)); }
};

// Coordinates beyond this are not exact integers in a double, so page
// arithmetic on them would be meaningless.
constexpr double maximumExactCoordinate = 9007199254740992.0; // 2^53

template<class Map> auto valuesOf(Map const& map)
{
    std::vector<typename Map::mapped_type> values;
    values.reserve(map.size());
    for (auto const& [key, value] : map)
        values.push_back(value);
    return values;
}

template<class Map> std::string mapText(Map const& map)
{
    if (map.empty())
        return "[:]";
    std::string text = "[";
    bool first = true;
    for (auto const& [key, value] : map) {
        if (!first)
            text += ", ";
        text += "\"" + redactedCFI(key) + "\": " + value->description();
        first = false;
    }
    return text + "]";
}

} // namespace DocumentPaginationEntityDetail

std::shared_ptr<DocumentPaginationEntity> DocumentPaginationEntity::create(Properties properties)
{
    return std::shared_ptr<DocumentPaginationEntity>(new DocumentPaginationEntity(std::move(properties)));
}

DocumentPaginationEntity::DocumentPaginationEntity(Properties p)
    : m_ordinal(p.ordinal)
    , m_pageSize(p.pageSize)
    , m_pageWidthIncludingGutter(p.pageWidthIncludingGutter)
    , m_paginationComplete(this, p.paginationComplete)
    , m_dataUpdatedSubject(OsPassthroughSubject<OsVoid>::create())
    , m_pageCount(p.pageCount)
    , m_startingPageOffset(p.startingPageOffset)
    , m_paginationDirection(p.paginationDirection)
    , m_contentSize(p.contentSize)
    , m_paginationMode(p.paginationMode)
    , m_pages(std::move(p.pages))
    , m_highlightEntities(std::move(p.highlightEntities))
    , m_bookmarkEntities(std::move(p.bookmarkEntities))
    , m_latestModifiedAnnotationDate(p.latestModifiedAnnotationDate)
    , m_latestModifiedHistoryDate(p.latestModifiedHistoryDate)
    , m_anchorEntitiesByName(std::move(p.anchorEntitiesByName))
    , m_mediaEntitiesByName(std::move(p.mediaEntitiesByName))
    , m_expandableEntitiesByName(std::move(p.expandableEntitiesByName))
    , m_historyEntitiesByName(std::move(p.historyEntitiesByName))
    , m_isVerticalDocument(p.isVerticalDocument)
    , m_configurationKey(std::move(p.configurationKey))
{
}

void DocumentPaginationEntity::encode(OsEncoder& encoder) const
{
    auto container = encoder.container();
    container.encode(m_ordinal, "ordinal");
    container.encode(m_pageSize, "pageSize");
    container.encode(m_pageWidthIncludingGutter, "pageWidthIncludingGutter");
    container.encode(paginationComplete(), "paginationComplete");
    container.encode(m_pageCount, "pageCount");
    container.encode(m_paginationDirection, "paginationDirection");
    container.encode(m_contentSize, "contentSize");
    container.encode(m_paginationMode, "paginationMode");
    container.encode(m_pages, "pages");
    container.encode(m_highlightEntities, "highlightEntities");
    container.encode(m_bookmarkEntities, "bookmarkEntities");
    container.encode(m_latestModifiedAnnotationDate, "latestModifiedAnnotationDate");
    container.encode(m_latestModifiedHistoryDate, "latestModifiedHistoryDate");
    container.encode(m_anchorEntitiesByName, "anchorEntitiesByName");
    container.encode(m_mediaEntitiesByName, "mediaEntitiesByName");
    container.encode(m_expandableEntitiesByName, "expandableEntitiesByName");
    container.encode(m_historyEntitiesByName, "historyEntitiesByName");
    container.encode(m_isVerticalDocument, "isVerticalDocument");
}

OsResult<std::shared_ptr<DocumentPaginationEntity>> DocumentPaginationEntity::decode(OsDecoder& decoder)
{
    auto container = TRY(decoder.container());
    Properties p;
    p.ordinal = TRY(container.decode<int64_t>("ordinal"));
    p.pageSize = TRY(container.decode<OsSize>("pageSize"));
    p.pageWidthIncludingGutter = TRY(container.decode<double>("pageWidthIncludingGutter"));
    p.paginationComplete = TRY(container.decode<bool>("paginationComplete"));
    p.pageCount = TRY(container.decode<int64_t>("pageCount"));
    // Book page offsets are sums of page counts; a negative or absurd count
    // can only come from a damaged entry.
    if (p.pageCount < 0 || p.pageCount > maximumPageCount) {
        auto pageCount = TRY(container.superDecoder("pageCount"));
        return pageCount.dataCorruptedError("page count " + std::to_string(p.pageCount) + " is out of range");
    }
    p.paginationDirection = TRY(container.decode<DocumentPaginationDirection>("paginationDirection"));
    p.contentSize = TRY(container.decode<OsSize>("contentSize"));
    p.paginationMode = TRY(container.decode<DocumentPaginationMode>("paginationMode"));
    p.pages = TRY(container.decode<Pages>("pages"));
    p.highlightEntities = TRY(container.decode<std::vector<std::shared_ptr<HighlightPaginationEntity>>>("highlightEntities"));
    p.bookmarkEntities = TRY(container.decode<std::vector<std::shared_ptr<BookmarkPaginationEntity>>>("bookmarkEntities"));
    p.latestModifiedAnnotationDate = TRY(container.decode<OsDate>("latestModifiedAnnotationDate"));
    p.latestModifiedHistoryDate = TRY(container.decode<OsDate>("latestModifiedHistoryDate"));
    p.anchorEntitiesByName = TRY(container.decode<EntitiesByName<AnchorPaginationEntity>>("anchorEntitiesByName"));
    p.mediaEntitiesByName = TRY(container.decode<EntitiesByName<MediaElementPaginationEntity>>("mediaEntitiesByName"));
    p.expandableEntitiesByName = TRY(container.decode<EntitiesByName<ExpandableContentPaginationEntity>>("expandableEntitiesByName"));
    p.historyEntitiesByName = TRY(container.decode<EntitiesByName<HistoryPaginationEntity>>("historyEntitiesByName"));
    p.isVerticalDocument = TRY(container.decode<bool>("isVerticalDocument"));
    p.startingPageOffset = 0;
    auto entity = create(std::move(p));
    entity->updateDerivedValues();
    return entity;
}

template<class Entity>
void DocumentPaginationEntity::rebuildReferences(std::vector<std::shared_ptr<Entity>> const& elements)
{
    using List = DocumentPaginationEntityDetail::PageList<Entity>;
    for (auto const& page : m_pages)
        List::removeAll(*page);
    int64_t pageTotal = int64_t(m_pages.size());
    for (auto const& element : elements) {
        element->removeAllPageOffsets();
        auto candidates = pageOffsetsFor({ element->boundingRect().value });
        // A page takes one reference per element, also when the stride
        // arithmetic names it twice (rectangles reaching left of page 0).
        std::unordered_set<int64_t> visited;
        for (int64_t index : candidates) {
            if (!visited.insert(index).second)
                continue;
            if (index < 0 || index >= pageTotal) {
                PaginationLogger().error("Aborting reference updating due to index {} beyond pageCount {}", index, pageTotal);
                continue;
            }
            auto const& page = m_pages[size_t(index)];
            std::vector<DocumentRelativeRect> onPage;
            for (auto const& rect : element->rects()) {
                if (rect.base == page->pageRect().base && page->pageRect().contains(rect.origin()))
                    onPage.push_back(rect);
            }
            if (onPage.empty()) {
                if (auto verbose = loggerVerbose(PaginationLogger()))
                    verbose->error("new: reference {} has no rects on page {}", element->uniqueIdentifier(), page->pageOffset());
                continue;
            }
            auto reference = Entity::Reference::create(std::move(onPage), page->pageOffset(), element);
            element->addPageOffset(page->pageOffset());
            List::add(*page, std::move(reference));
        }
    }
}

template<class Entity>
void DocumentPaginationEntity::rebuildReferences(EntitiesByName<Entity> const& elements)
{
    rebuildReferences(DocumentPaginationEntityDetail::valuesOf(elements));
}

void DocumentPaginationEntity::updateDerivedValues()
{
    auto verbose = loggerVerbose(PaginationLogger());
    if (verbose)
        verbose->debug("Document ordinal:{}.{}: Updating element #entityRef", m_ordinal, OsPublic("updateDerivedValues()"));
    auto start = std::chrono::steady_clock::now();
    rebuildReferences(m_highlightEntities);
    rebuildReferences(m_bookmarkEntities);
    rebuildReferences(m_anchorEntitiesByName);
    rebuildReferences(m_mediaEntitiesByName);
    rebuildReferences(m_expandableEntitiesByName);
    rebuildReferences(m_historyEntitiesByName);
    if (verbose) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double milliseconds = std::round(seconds * 1000000) / 1000;
        verbose->debug("Document ordinal:{}.{}: Updated element #entityRef -- elapsed time: {}ms; is main thread? {}",
            m_ordinal, OsPublic("updateDerivedValues()"), milliseconds, OsDispatchQueue::isMainThread());
    }
}

std::vector<int64_t> DocumentPaginationEntity::pageOffsetsFor(std::vector<OsRect> const& rects) const
{
    bool arithmetic = m_pageWidthIncludingGutter != 0 && m_paginationMode == DocumentPaginationMode::paginated
        && m_paginationDirection == DocumentPaginationDirection::leftToRight;
    if (!arithmetic)
        return pageOffsetsByIntersectionFor(rects);
    double strideValue = std::trunc(m_pageWidthIncludingGutter);
    // A stride below one page point (or not a number) would divide by zero
    // or make nonsense; the page rectangles still answer correctly.
    if (!(strideValue >= 1 && strideValue <= DocumentPaginationEntityDetail::maximumExactCoordinate)) {
        if (auto once = loggerOnce(PaginationLogger(), "DocumentPaginationEntity.pageStride." + m_configurationKey + "." + std::to_string(m_ordinal)))
            once->error("Page stride {} of ordinal {} is not usable -- finding pages by intersection",
                m_pageWidthIncludingGutter, m_ordinal);
        return pageOffsetsByIntersectionFor(rects);
    }
    int64_t stride = int64_t(strideValue);
    int64_t extent = std::max<int64_t>(m_pageCount, int64_t(m_pages.size()));
    std::vector<int64_t> offsets;
    for (auto const& rect : rects) {
        double left = std::trunc(rect.origin.x);
        double right = std::trunc(rect.origin.x + rect.size.width);
        constexpr double limit = DocumentPaginationEntityDetail::maximumExactCoordinate;
        if (!(std::fabs(left) <= limit && std::fabs(right) <= limit)) {
            PaginationLogger().error("Rejecting rect {} of ordinal {}: coordinates are not finite or out of range",
                OsPublic(OsStringFromRect(rect)), m_ordinal);
            continue;
        }
        int64_t first = int64_t(left) / stride;
        int64_t last = int64_t(right) / stride;
        // A rectangle may reach one page past either end (its edge on a
        // boundary); one spanning more pages than the document has is bogus,
        // and listing its pages could exhaust memory.
        if (last - first > extent + 1) {
            PaginationLogger().error("Rejecting rect {} of ordinal {}: it spans {} pages of a {}-page document",
                OsPublic(OsStringFromRect(rect)), m_ordinal, last - first + 1, extent);
            continue;
        }
        for (int64_t page = first; page <= last; ++page)
            offsets.push_back(std::max<int64_t>(page, 0));
    }
    return offsets;
}

std::vector<int64_t> DocumentPaginationEntity::pageOffsetsByIntersectionFor(std::vector<OsRect> const& rects) const
{
    std::vector<int64_t> offsets;
    if (rects.empty())
        return offsets;
    for (auto const& page : m_pages) {
        for (auto const& rect : rects) {
            if (rect.intersects(page->pageRect().value)) {
                offsets.push_back(page->pageOffset());
                break;
            }
        }
    }
    return offsets;
}

std::vector<PageLocation> DocumentPaginationEntity::pageLocations() const
{
    std::vector<PageLocation> locations;
    locations.reserve(m_pages.size());
    for (auto const& page : m_pages)
        locations.emplace_back(m_ordinal, page->pageOffset());
    return locations;
}

std::vector<PageLocation> DocumentPaginationEntity::locations() const
{
    if (!paginationComplete())
        PaginationLogger().error("Pagination incomplete for {} -- `locations` are likely not reliable or completely valid", m_ordinal);
    return pageLocations();
}

std::optional<PageLocation> DocumentPaginationEntity::firstLocation() const
{
    if (m_pageCount < 1)
        return std::nullopt;
    return PageLocation(m_ordinal, 0);
}

std::optional<PageLocation> DocumentPaginationEntity::lastLocation() const
{
    if (m_pageCount < 1)
        return std::nullopt;
    return PageLocation(m_ordinal, m_pageCount - 1);
}

std::optional<PageLocation> DocumentPaginationEntity::locationForBookPageOffset(int64_t offset) const
{
    if (offset < 0 || offset >= int64_t(m_pages.size()))
        return std::nullopt;
    return PageLocation(m_ordinal, offset);
}

std::shared_ptr<PagePaginationEntity> DocumentPaginationEntity::pageForPageOffset(int64_t offset) const
{
    // The page count may run ahead of the pages appended so far.
    if (offset < 0 || offset >= m_pageCount || offset >= int64_t(m_pages.size())) {
        PaginationLogger().error("Unable to find page for pageOffset:{} in DocumentPaginationEntity:{}", offset,
            OsPublic(description()));
        return nullptr;
    }
    return m_pages[size_t(offset)];
}

std::shared_ptr<PagePaginationEntity> DocumentPaginationEntity::pageContaining(DocumentRelativePoint const& point) const
{
    if (point.base != id()) {
        PaginationLogger().error("Impossible to find page for foreign point: {} in document: {}",
            OsPublic(point.description()), OsPublic(description()));
        return nullptr;
    }
    for (auto const& page : m_pages) {
        if (page->pageRect().contains(point))
            return page;
    }
    PaginationLogger().error("Unable to find page for point: {} in document: {}", OsPublic(point.description()),
        OsPublic(description()));
    return nullptr;
}

std::shared_ptr<PagePaginationEntity> DocumentPaginationEntity::pageContaining(DocumentRelativeRect const& rect) const
{
    if (rect.base != id()) {
        PaginationLogger().error("Impossible to find page for foreign rect: {} in document: {}",
            OsPublic(rect.description()), OsPublic(description()));
        return nullptr;
    }
    for (auto const& page : m_pages) {
        if (page->pageRect().intersects(rect))
            return page;
    }
    PaginationLogger().error("Unable to find page for rect:{} in DocumentPaginationEntity:{}", OsPublic(rect.description()),
        OsPublic(description()));
    return nullptr;
}

std::shared_ptr<PagePaginationEntity> DocumentPaginationEntity::pageContainingBookmark(std::string const& uniqueIdentifier) const
{
    for (auto const& bookmark : m_bookmarkEntities) {
        if (bookmark->uniqueIdentifier() != uniqueIdentifier)
            continue;
        auto offset = bookmark->startingPageOffset();
        if (!offset)
            return nullptr;
        if (*offset < 0 || *offset >= int64_t(m_pages.size())) {
            PaginationLogger().error("Found bookmark pageOffset is not within known pages.");
            return nullptr;
        }
        return m_pages[size_t(*offset)];
    }
    return nullptr;
}

std::shared_ptr<PagePaginationEntity> DocumentPaginationEntity::pageContainingHighlight(std::string const& uniqueIdentifier) const
{
    for (auto const& page : m_pages) {
        for (auto const& reference : page->highlightPaginationEntityReferences()) {
            if (reference->highlightPaginationEntity()->uniqueIdentifier() == uniqueIdentifier)
                return page;
        }
    }
    return nullptr;
}

std::shared_ptr<PagePaginationEntity> DocumentPaginationEntity::pageContainingAnnotation(std::string const& uniqueIdentifier) const
{
    if (auto page = pageContainingBookmark(uniqueIdentifier))
        return page;
    return pageContainingHighlight(uniqueIdentifier);
}

void DocumentPaginationEntity::finishPagination(bool succeeded)
{
    m_paginationFailed = !succeeded;
    m_paginationComplete.set(true);
}

void DocumentPaginationEntity::updateStartingPageOffset(DocumentPaginationEntity const* previousDocument)
{
    if (!previousDocument) {
        m_startingPageOffset = 0;
        return;
    }
    if (__builtin_add_overflow(previousDocument->m_startingPageOffset, previousDocument->m_pageCount, &m_startingPageOffset))
        OS_FATAL("DocumentPaginationEntity: starting page offset overflows");
}

void DocumentPaginationEntity::appendPage(std::shared_ptr<PagePaginationEntity> page)
{
    m_pages.push_back(std::move(page));
    if (int64_t(m_pages.size()) > m_pageCount)
        PaginationLogger().error("Pages.count {} exceeds pageCount {} for ordinal {}", int64_t(m_pages.size()), m_pageCount, m_ordinal);
}

void DocumentPaginationEntity::addBookmark(std::shared_ptr<BookmarkPaginationEntity> bookmark, bool updateReferences)
{
    m_bookmarkEntities.push_back(std::move(bookmark));
    if (updateReferences)
        rebuildReferences(m_bookmarkEntities);
}

void DocumentPaginationEntity::removeBookmark(std::string const& uniqueIdentifier, bool updateReferences)
{
    std::erase_if(m_bookmarkEntities, [&](auto const& b) { return b->uniqueIdentifier() == uniqueIdentifier; });
    if (updateReferences)
        rebuildReferences(m_bookmarkEntities);
}

void DocumentPaginationEntity::addHighlight(std::shared_ptr<HighlightPaginationEntity> highlight, bool updateReferences)
{
    m_highlightEntities.push_back(std::move(highlight));
    if (updateReferences)
        rebuildReferences(m_highlightEntities);
}

void DocumentPaginationEntity::removeHighlight(std::string const& uniqueIdentifier, bool updateReferences)
{
    std::erase_if(m_highlightEntities, [&](auto const& h) { return h->uniqueIdentifier() == uniqueIdentifier; });
    if (updateReferences)
        rebuildReferences(m_highlightEntities);
}

void DocumentPaginationEntity::addHistory(std::shared_ptr<HistoryPaginationEntity> history,
    std::optional<OsDate> modificationDate, bool updateReferences)
{
    std::string key = history->uniqueIdentifier();
    m_historyEntitiesByName[key] = std::move(history);
    if (modificationDate && *modificationDate > m_latestModifiedHistoryDate)
        m_latestModifiedHistoryDate = *modificationDate;
    if (updateReferences)
        rebuildReferences(m_historyEntitiesByName);
}

void DocumentPaginationEntity::addAnchor(std::shared_ptr<AnchorPaginationEntity> anchor)
{
    std::string key = anchor->uniqueIdentifier();
    m_anchorEntitiesByName[key] = std::move(anchor);
}

void DocumentPaginationEntity::addMediaElement(std::shared_ptr<MediaElementPaginationEntity> media)
{
    std::string key = media->uniqueIdentifier();
    m_mediaEntitiesByName[key] = std::move(media);
}

void DocumentPaginationEntity::addExpandableContent(std::shared_ptr<ExpandableContentPaginationEntity> expandable)
{
    std::string key = expandable->uniqueIdentifier();
    m_expandableEntitiesByName[key] = std::move(expandable);
}

void DocumentPaginationEntity::copyPaginationData(DocumentPaginationEntity const& other)
{
    m_pageCount = other.m_pageCount;
    m_contentSize = other.m_contentSize;
    m_pages = other.m_pages;
    m_highlightEntities = other.m_highlightEntities;
    m_bookmarkEntities = other.m_bookmarkEntities;
    m_anchorEntitiesByName = other.m_anchorEntitiesByName;
    m_mediaEntitiesByName = other.m_mediaEntitiesByName;
    m_expandableEntitiesByName = other.m_expandableEntitiesByName;
    m_historyEntitiesByName = other.m_historyEntitiesByName;
    m_latestModifiedHistoryDate = other.m_latestModifiedHistoryDate;
    m_latestModifiedAnnotationDate = other.m_latestModifiedAnnotationDate;
    m_isVerticalDocument = other.m_isVerticalDocument;
    m_paginationComplete.set(other.paginationComplete());
}

std::string DocumentPaginationEntity::describe(bool full) const
{
    using namespace DocumentPaginationEntityDetail;
    auto list = [full](auto const& elements) {
        if (!full)
            return std::to_string(elements.size());
        return ElementListText(elements, [](auto const& element) { return element->description(); });
    };
    auto map = [full](auto const& elements) { return full ? mapText(elements) : std::to_string(elements.size()); };
    std::string text = "<DocumentPaginationEntity>\n    ordinal = " + std::to_string(m_ordinal);
    text += "\n    pageSize = " + OsStringFromSize(m_pageSize);
    text += paginationComplete() ? "\n    paginationComplete = true" : "\n    paginationComplete = false";
    text += "\n    pageCount = " + std::to_string(m_pageCount);
    text += "\n    startingPageOffset = " + std::to_string(m_startingPageOffset);
    text += "\n    paginationDirection = " + std::string(descriptionOf(m_paginationDirection));
    text += "\n    contentSize = " + OsStringFromSize(m_contentSize);
    text += "\n    paginationMode = " + std::string(descriptionOf(m_paginationMode));
    text += "\n    pages = " + list(m_pages);
    text += "\n    highlightEntities = " + list(m_highlightEntities);
    text += "\n    bookmarkEntities = " + list(m_bookmarkEntities);
    text += "\n    anchorEntitiesByName = " + map(m_anchorEntitiesByName);
    text += "\n    mediaEntitiesByName = " + map(m_mediaEntitiesByName);
    text += "\n    expandableEntitiesByName = " + map(m_expandableEntitiesByName);
    text += "\n    historyEntitiesByName = " + map(m_historyEntitiesByName);
    return text;
}

std::string DocumentPaginationEntity::description() const
{
    return describe(false);
}

std::string DocumentPaginationEntity::debugDescription() const
{
    return describe(true);
}
