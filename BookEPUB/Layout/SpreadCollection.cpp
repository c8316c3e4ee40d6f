#include "SpreadCollection.h"

#include "OsLog.h"

namespace SpreadCollectionDetail {

int64_t add(int64_t a, int64_t b)
{
    int64_t result;
    if (__builtin_add_overflow(a, b, &result))
        OS_FATAL("SpreadCollection: page arithmetic overflows");
    return result;
}

int64_t multiply(int64_t a, int64_t b)
{
    int64_t result;
    if (__builtin_mul_overflow(a, b, &result))
        OS_FATAL("SpreadCollection: page arithmetic overflows");
    return result;
}

} // namespace SpreadCollectionDetail

SpreadCollection::SpreadCollection(std::vector<Document> documents, int64_t columnCount, std::string configuration)
    : m_columnCount(columnCount)
    , m_configuration(std::move(configuration))
{
    if (columnCount < 1)
        OS_FATAL("SpreadCollection needs a column count of at least 1, not " + std::to_string(columnCount));
    setDocuments(std::move(documents));
}

void SpreadCollection::setDocuments(std::vector<Document> documents)
{
    m_documents = std::move(documents);
    m_documentsByOrdinal.clear();
    m_documentsByOrdinal.reserve(m_documents.size());
    for (auto const& document : m_documents)
        m_documentsByOrdinal[document.ordinal] = document;
}

int64_t SpreadCollection::totalPages() const
{
    if (m_documents.empty())
        return 0;
    return SpreadCollectionDetail::add(m_documents.back().startPageOffset, m_documents.back().pageCount);
}

int64_t SpreadCollection::firstPageOfSpread(int64_t spread) const
{
    if (spread == 0)
        return 0;
    return SpreadCollectionDetail::add(SpreadCollectionDetail::multiply(spread - 1, m_columnCount), 1);
}

int64_t SpreadCollection::spreadOfPage(int64_t page) const
{
    return SpreadCollectionDetail::add(page, m_columnCount - 1) / m_columnCount;
}

int64_t SpreadCollection::count() const
{
    int64_t total = totalPages();
    // Without a single page there is no spread (a lone spread 0 would show
    // a page that does not exist).
    if (total <= 0)
        return 0;
    return SpreadCollectionDetail::add(total, 2 * m_columnCount - 2) / m_columnCount;
}

int64_t SpreadCollection::documentIndexForPage(int64_t page, int64_t hint) const
{
    int64_t n = int64_t(m_documents.size());
    int64_t i = hint == n ? n - 1 : hint;
    if (i < 0 || i >= n)
        OS_FATAL("SpreadCollection: document search starts outside the documents");
    auto contains = [&](int64_t k) {
        auto const& d = m_documents[size_t(k)];
        return page >= d.startPageOffset && page < d.startPageOffset + d.pageCount;
    };
    if (contains(i))
        return i;
    while (page < m_documents[size_t(i)].startPageOffset) {
        if (i == 0)
            OS_FATAL("SpreadCollection: page before the first document");
        --i;
    }
    if (contains(i))
        return i;
    while (i < n && m_documents[size_t(i)].startPageOffset + m_documents[size_t(i)].pageCount <= page)
        ++i;
    return i;
}

SpreadCollection::Index SpreadCollection::makeIndex(int64_t spread, int64_t hint) const
{
    if (spread >= count())
        return { spread, int64_t(m_documents.size()) };
    return { spread, documentIndexForPage(firstPageOfSpread(spread), hint) };
}

SpreadCollection::Index SpreadCollection::startIndex() const
{
    // The document of the book's first page, which need not be the first
    // document when leading documents have no pages yet.
    if (count() == 0)
        return endIndex();
    return makeIndex(0, 0);
}

SpreadCollection::Index SpreadCollection::endIndex() const
{
    return { count(), int64_t(m_documents.size()) };
}

SpreadPaginationEntity SpreadCollection::operator[](Index index) const
{
    int64_t n = int64_t(m_documents.size());
    int64_t i = index.documentIndex;
    if (i < 0 || i >= n || index.value < 0 || index.value >= count())
        OS_FATAL("SpreadCollection: spread index out of range");
    int64_t page = firstPageOfSpread(index.value) - m_documents[size_t(i)].startPageOffset;
    if (index.value == 0)
        return SpreadPaginationEntity::initial(PageLocation(m_documents[size_t(i)].ordinal, page), m_columnCount,
            m_configuration);
    std::vector<PageLocation> locations;
    locations.reserve(size_t(m_columnCount));
    while (int64_t(locations.size()) < m_columnCount && i < n) {
        auto const& document = m_documents[size_t(i)];
        // A document without pages has nothing to show; its page 0 does not exist.
        if (page >= 0 && page < document.pageCount)
            locations.emplace_back(document.ordinal, page);
        if (page + 1 < document.pageCount) {
            ++page;
        } else {
            ++i;
            page = 0;
        }
    }
    return SpreadPaginationEntity::nonInitial(locations, m_columnCount, m_configuration);
}

std::vector<SpreadPaginationEntity> SpreadCollection::slice(Index start, Index end) const
{
    if (start.value < 0 || end.value > count() || start.value > end.value)
        OS_FATAL("SpreadCollection: slice out of range");
    std::vector<SpreadPaginationEntity> spreads;
    spreads.reserve(size_t(end.value - start.value));
    for (Index i = start; i.value < end.value; i = indexAfter(i))
        spreads.push_back((*this)[i]);
    return spreads;
}

SpreadCollection::Index SpreadCollection::indexAfter(Index index) const
{
    return indexOffsetBy(index, 1);
}

SpreadCollection::Index SpreadCollection::indexBefore(Index index) const
{
    return indexOffsetBy(index, -1);
}

SpreadCollection::Index SpreadCollection::indexOffsetBy(Index index, int64_t n) const
{
    int64_t value = SpreadCollectionDetail::add(index.value, n);
    if (value < 0 || value > count())
        OS_FATAL("SpreadCollection: index moved outside the collection");
    return makeIndex(value, index.documentIndex);
}

std::optional<SpreadCollection::Index> SpreadCollection::indexOffsetByLimitedBy(Index index, int64_t n, Index limit) const
{
    int64_t toLimit = distance(index, limit);
    if (n > 0 ? (toLimit >= 0 && toLimit < n) : (toLimit <= 0 && toLimit > n))
        return std::nullopt;
    return indexOffsetBy(index, n);
}

std::optional<SpreadCollection::Index> SpreadCollection::indexFor(PageLocation const& location) const
{
    size_t low = 0;
    size_t high = m_documents.size();
    std::optional<size_t> found;
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        int64_t ordinal = m_documents[middle].ordinal;
        if (ordinal == location.documentOrdinal) {
            found = middle;
            break;
        }
        if (ordinal < location.documentOrdinal)
            low = middle + 1;
        else
            high = middle;
    }
    if (!found)
        return std::nullopt;
    auto const& document = m_documents[*found];
    if (location.pageOffset < 0 || location.pageOffset >= document.pageCount)
        return std::nullopt;
    int64_t page = SpreadCollectionDetail::add(document.startPageOffset, location.pageOffset);
    return makeIndex(spreadOfPage(page), int64_t(*found));
}

std::optional<SpreadPaginationEntity> SpreadCollection::spreadFor(PageLocation const& location) const
{
    auto index = indexFor(location);
    if (!index)
        return std::nullopt;
    return (*this)[*index];
}

std::vector<SpreadPaginationEntity> SpreadCollection::spreadsInDocument(int64_t ordinal) const
{
    auto entry = m_documentsByOrdinal.find(ordinal);
    if (entry == m_documentsByOrdinal.end())
        return {};
    auto first = indexFor(PageLocation(ordinal, 0));
    auto last = indexFor(PageLocation(ordinal, entry->second.pageCount - 1));
    if (!first || !last)
        return {};
    return slice(*first, makeIndex(last->value + 1, last->documentIndex));
}

std::optional<SpreadCollection::Index> SpreadCollection::firstIndexOf(SpreadPaginationEntity const& spread) const
{
    auto location = spread.firstLocation();
    if (!location)
        return std::nullopt;
    auto index = indexFor(*location);
    if (!index || (*this)[*index] != spread)
        return std::nullopt;
    return index;
}

bool SpreadCollection::containsSpread(SpreadPaginationEntity const& spread) const
{
    return firstIndexOf(spread).has_value();
}

std::string SpreadCollection::description() const
{
    std::string text = "[";
    bool first = true;
    for (auto const& spread : *this) {
        if (!first)
            text += ", ";
        text += spread.description();
        first = false;
    }
    return text + "]";
}
