#include "SearchInteractor.h"

#include "Location.h"
#include "OsUTF16.h"
#include "PhysicalPageEntity.h"

#include <sstream>

namespace {

// User-perceived characters, roughly: code points that are not combining marks.
size_t searchCharacterCount(std::string const& text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80)
            continue;
        // U+0300–U+036F combining diacritics (0xCC 0x80 – 0xCD 0xAF).
        if (c == 0xCC || (c == 0xCD && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0xAF))
            continue;
        ++count;
    }
    return count;
}

std::string searchTrimmed(std::string const& text)
{
    auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t start = 0, end = text.size();
    while (start < end && isSpace(static_cast<unsigned char>(text[start])))
        ++start;
    while (end > start && isSpace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(start, end - start);
}

}

std::string SearchResultEntity::description() const
{
    std::ostringstream out;
    out << "<SearchResultEntity>\n    id = " << id.uuidString() << "\n    result = " << (result && result->location() ? result->location()->cfiString().value_or("nil") : std::string("nil"))
        << "\n    chapter = " << chapter << "\n    passage = "
        << (passage ? "Optional((text: \"" + passage->text + "\", range: " + std::to_string(passage->location) + "..<"
                    + std::to_string(passage->location + passage->length) + "))"
                    : std::string("nil"))
        << "\n    pageName = " << pageName;
    return out.str();
}

std::shared_ptr<SearchInteractor> SearchInteractor::create(std::shared_ptr<SearchDataManaging> dataManager)
{
    auto interactor = std::shared_ptr<SearchInteractor>(new SearchInteractor(std::move(dataManager)));
    interactor->m_dataManager->setDelegate(interactor);
    return interactor;
}

SearchInteractor::SearchInteractor(std::shared_ptr<SearchDataManaging> dataManager)
    : m_log("com.kestrane.Folira", "BookEPUB/SearchInteractor")
    , m_dataManager(std::move(dataManager))
{
}

void SearchInteractor::updateSearchText(std::string const& text) { m_dataManager->setSearchString(text); }

void SearchInteractor::submitSearch(std::string const& text)
{
    m_dataManager->addRecentSearchTerm(text);
    if (m_dataManager->hasResults() && m_dataManager->searchString() == text)
        return;
    m_dataManager->setSearchString(text);
    m_dataManager->beginSearch(true);
}

void SearchInteractor::addRecentSearchTerm(std::string const& term) { m_dataManager->addRecentSearchTerm(term); }

void SearchInteractor::pauseSearch() { m_dataManager->pauseSearch(); }

void SearchInteractor::resumeSearch()
{
    auto text = m_dataManager->searchString();
    if (!text || searchCharacterCount(*text) < 3)
        return;
    auto state = m_dataManager->searchState();
    if (state == SearchState::completed || state == SearchState::searching)
        return;
    if (m_dataManager->hasResults())
        m_dataManager->continueSearch();
    else
        m_dataManager->beginSearch(true);
}

std::optional<SearchPage> SearchInteractor::pageMatch(std::string const& text)
{
    if (m_dataManager->usePhysicalPages()) {
        auto page = m_dataManager->physicalPage(text);
        return SearchPage { SearchPage::PhysicalName { page ? page->name() : std::string() } };
    }
    auto fail = [&]() -> std::optional<SearchPage> {
        m_log.info("Unable to determine page for {}", OsPrivate(text));
        return std::nullopt;
    };
    // Digits with one optional sign; anything else fails. A number too large
    // for the page counter fails as well, instead of wrapping.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return fail();
    int64_t number = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return fail();
        if (number > (INT64_MAX - (c - '0')) / 10)
            return fail();
        number = number * 10 + (c - '0');
    }
    if (negative)
        number = -number;
    auto last = m_dataManager->maxPageNumber();
    if (!last || number < 1 || number > *last)
        return fail();
    if (searchTrimmed(text) != std::to_string(number))
        return fail();
    return SearchPage { SearchPage::Number { number, m_dataManager->chapterName(number) } };
}

std::optional<std::string> SearchInteractor::href(std::string const& pageName)
{
    if (!m_dataManager->usePhysicalPages())
        return std::nullopt;
    auto page = m_dataManager->physicalPage(pageName);
    if (!page)
        return std::nullopt;
    return page->href();
}

std::optional<int64_t> SearchInteractor::pageOffset(int64_t displayPageNumber) { return m_dataManager->pageOffset(displayPageNumber); }

void SearchInteractor::loadMore()
{
    if (m_dataManager->searchState() == SearchState::partialResults)
        m_dataManager->loadMore();
}

void SearchInteractor::recordCurrentSearchAsRecent()
{
    if (auto text = m_dataManager->searchString())
        m_dataManager->addRecentSearchTerm(*text);
}

std::vector<std::string> SearchInteractor::recentSearchTerms() const { return m_dataManager->recentSearchTerms(); }

std::shared_ptr<OsPassthroughSubject<std::vector<std::string>>> SearchInteractor::recentSearchTermsPublisher() const
{
    return m_dataManager->recentSearchTermsPublisher();
}

void SearchInteractor::clearRecentSearchTerms() { m_dataManager->clearRecentSearchTerms(); }

void SearchInteractor::dataManagerResultsDidChange(std::vector<std::shared_ptr<BESearchResult>> const& results)
{
    if (auto delegate = m_delegate.lock())
        delegate->searchInteractorDidUpdate(makeResultEntities(results), m_dataManager->searchState());
}

void SearchInteractor::dataManagerWillBeginSearching(std::vector<std::shared_ptr<BESearchResult>> const& results, bool reportAnalytics)
{
    if (reportAnalytics)
        m_dataManager->reportSearchAnalytics();
    if (auto delegate = m_delegate.lock()) {
        delegate->searchInteractorDidBegin(m_dataManager->searchState());
        delegate->searchInteractorDidUpdate(makeResultEntities(results), m_dataManager->searchState());
    }
}

void SearchInteractor::dataManagerDidFinishSearching(std::vector<std::shared_ptr<BESearchResult>> const& results)
{
    if (auto delegate = m_delegate.lock())
        delegate->searchInteractorDidUpdate(makeResultEntities(results), m_dataManager->searchState());
}

void SearchInteractor::dataManagerDidFinishChapter()
{
    if (auto delegate = m_delegate.lock()) {
        delegate->searchInteractorDidFinishChapter(m_dataManager->searchState());
        delegate->searchInteractorDidUpdate(makeResultEntities(m_dataManager->results()), m_dataManager->searchState());
    }
}

void SearchInteractor::dataManagerResultsNeedRefresh()
{
    if (auto delegate = m_delegate.lock())
        delegate->searchInteractorDidUpdate(makeResultEntities(m_dataManager->results()), m_dataManager->searchState());
}

std::vector<SearchResultEntity> SearchInteractor::makeResultEntities(std::vector<std::shared_ptr<BESearchResult>> const& results) const
{
    std::vector<SearchResultEntity> entities;
    entities.reserve(results.size());
    for (auto const& result : results) {
        if (!result)
            continue;
        auto location = Location::withOrdinal(result->ordinal(), result->pageOffset());
        SearchResultEntity entity;
        entity.result = result;
        entity.pageName = m_dataManager->pageName(location);
        entity.chapter = m_dataManager->chapterName(location);
        auto const& text = result->text();
        auto range = result->searchStringRange();
        auto units = int64_t(OsUTF16Length(text));
        if (!text.empty() && range.location >= 0 && range.length >= 0 && range.location + range.length <= units) {
            size_t start = OsUTF16OffsetToByteOffset(text, size_t(range.location));
            size_t end = OsUTF16OffsetToByteOffset(text, size_t(range.location + range.length));
            entity.passage = SearchResultEntity::Passage { text, start, end - start };
        }
        entities.push_back(std::move(entity));
    }
    return entities;
}
