#include "SearchDataManager.h"

#include "BookContentLayoutProviding.h"
#include "BookEntity.h"
#include "BookPaginationEntity.h"
#include "BookProviding.h"
#include "Location.h"
#include "OsDispatch.h"
#include "PageNumberProviding.h"
#include "Paginating.h"
#include "PhysicalPageEntity.h"
#include "ReadingAnalyticsEventSubmitting.h"
#include "SearchRecentsPersisting.h"
#include "StylesheetProvider.h"

#include <climits>

namespace {

bool searchEqualsIgnoringCase(std::string const& a, std::string const& b)
{
    // Page names are short labels ("xii", "A-3"); letters outside ASCII
    // compare exactly.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

}

char const* SearchStateRawValue(SearchState state)
{
    switch (state) {
    case SearchState::searching: return "searching";
    case SearchState::aborted: return "aborted";
    case SearchState::partialResults: return "partialResults";
    case SearchState::completed: return "completed";
    case SearchState::none: return "none";
    }
    return "none";
}

std::optional<SearchState> SearchStateFromRawValue(std::string_view raw)
{
    for (auto state : { SearchState::searching, SearchState::aborted, SearchState::partialResults, SearchState::completed, SearchState::none }) {
        if (raw == SearchStateRawValue(state))
            return state;
    }
    return std::nullopt;
}

SearchState SearchStateFromController(BESearchControlling const& controller)
{
    if (controller.isSearching())
        return SearchState::searching;
    if (controller.wasAborted())
        return SearchState::aborted;
    if (controller.hasPartialResults())
        return SearchState::partialResults;
    if (controller.searchWasCompleted())
        return SearchState::completed;
    return SearchState::none;
}

std::shared_ptr<SearchDataManager> SearchDataManager::create(std::shared_ptr<BookProviding> bookProvider,
    std::shared_ptr<BESearchControlling> searchController, std::shared_ptr<Paginating> paginationService,
    std::shared_ptr<PageNumberProviding> pageNumberProvider, std::shared_ptr<StylesheetProvider> stylesheetProvider,
    std::shared_ptr<SearchRecentsPersisting> searchRecentsPersistence, std::shared_ptr<ReadingAnalyticsEventSubmitting> analyticsProvider)
{
    auto manager = std::shared_ptr<SearchDataManager>(new SearchDataManager);
    manager->m_bookProvider = std::move(bookProvider);
    manager->m_searchController = std::move(searchController);
    manager->m_paginationService = std::move(paginationService);
    manager->m_pageNumberProvider = std::move(pageNumberProvider);
    manager->m_stylesheetProvider = std::move(stylesheetProvider);
    manager->m_searchRecentsPersistence = std::move(searchRecentsPersistence);
    manager->m_analyticsProvider = std::move(analyticsProvider);
    manager->m_searchController->setDelegate(manager);
    manager->subscribe();
    return manager;
}

void SearchDataManager::subscribe()
{
    std::weak_ptr<SearchDataManager> weakSelf = shared_from_this();
    m_subscribers.push_back(m_paginationService->paginationComplete().receiveOn(OsDispatchQueue::main()).sink([weakSelf](bool complete) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!complete) {
            self->cancelSearch();
            return;
        }
        auto pagination = self->m_paginationService->bookPaginationEntity();
        int64_t count = pagination ? pagination->pageCount() : 0;
        self->m_searchController->setPageCount(count < 1 ? 0 : uint64_t(count));
        self->m_searchController->setSearchConfiguration(self->makeSearchConfiguration());
        self->beginSearch(false);
    }));
    if (m_stylesheetProvider) {
        m_subscribers.push_back(m_stylesheetProvider->stylesheetSetPublisher().receiveOn(OsDispatchQueue::main()).sink([weakSelf](auto const&) {
            auto self = weakSelf.lock();
            if (!self || !self->m_paginationService->isPaginationComplete())
                return;
            self->m_searchController->setSearchConfiguration(self->makeSearchConfiguration());
            self->beginSearch(false);
        }));
    }
}

std::shared_ptr<SearchConfiguration> SearchDataManager::makeSearchConfiguration() const
{
    auto book = m_bookProvider->bookEntity();
    auto layout = m_paginationService->contentLayout();
    std::shared_ptr<BEWebViewFactoryPaginationOptions> paginationOptions;
    std::shared_ptr<BEContentCleanupJSOptions> cleanupOptions;
    OsSize size {};
    if (layout && book) {
        paginationOptions = m_paginationService->paginationJSOptions(*layout, book->collectionType(), book->pageProgressionDirection());
        cleanupOptions = m_paginationService->cleanupJSOptions(*layout, book->collectionType());
        size = layout->contentSize();
    }
    return std::make_shared<SearchConfiguration>(paginationOptions, cleanupOptions,
        m_stylesheetProvider ? m_stylesheetProvider->stylesheetSet() : nullptr, size);
}

std::optional<std::string> SearchDataManager::searchString() const
{
    auto const& text = m_searchController->searchString();
    if (text.empty())
        return std::nullopt;
    return text;
}

bool SearchDataManager::hasResults() const { return !m_searchController->results().empty(); }

bool SearchDataManager::isTOCSuppressed() const
{
    auto book = m_bookProvider->bookEntity();
    return book && book->suppressTOC();
}

std::vector<std::shared_ptr<BESearchResult>> SearchDataManager::results() const { return m_searchController->results(); }

bool SearchDataManager::usePhysicalPages() const { return m_pageNumberProvider->usePhysicalPages()->value(); }

uint64_t SearchDataManager::pageCount() const { return m_searchController->pageCount(); }

SearchState SearchDataManager::searchState() const { return SearchStateFromController(*m_searchController); }

void SearchDataManager::setSearchString(std::string const& text) { m_searchController->setSearchString(text); }
void SearchDataManager::beginSearch(bool reportAnalytics) { m_searchController->beginSearchWithReportAnalytics(reportAnalytics); }
void SearchDataManager::cancelSearch() { m_searchController->cancelSearch(); }
void SearchDataManager::pauseSearch() { m_searchController->pauseSearch(); }
void SearchDataManager::continueSearch() { m_searchController->continueSearch(); }
void SearchDataManager::loadMore() { m_searchController->loadMore(); }

std::shared_ptr<PhysicalPageEntity> SearchDataManager::physicalPage(std::string const& named) const
{
    auto book = m_bookProvider->bookEntity();
    if (!book)
        return nullptr;
    for (auto const& page : book->physicalPages()) {
        if (page && searchEqualsIgnoringCase(page->name(), named))
            return page;
    }
    return nullptr;
}

bool SearchDataManager::isPageless() const
{
    auto book = m_bookProvider->bookEntity();
    return book && (book->collectionType() == BookType::pdf || book->collectionType() == BookType::rmt);
}

std::string SearchDataManager::pageName(int64_t displayPageNumber) const { return m_pageNumberProvider->pageName(displayPageNumber); }

std::string SearchDataManager::pageName(Location const& location) const
{
    if (isPageless())
        return "1";
    return m_pageNumberProvider->pageName(location);
}

std::string SearchDataManager::chapterName(Location const& location) const
{
    return chapterName(isPageless() ? int64_t(1) : m_pageNumberProvider->pageNumber(location));
}

std::string SearchDataManager::chapterName(int64_t displayPageNumber) const
{
    if (isTOCSuppressed() || displayPageNumber == INT64_MAX || isPageless())
        return {};
    auto offset = pageOffset(displayPageNumber);
    if (!offset)
        return {};
    auto name = m_paginationService->chapterNameForPageNumber(*offset + 1);
    if (auto const* text = std::get_if<std::string>(&name))
        return *text;
    return {};
}

std::optional<int64_t> SearchDataManager::pageOffset(int64_t displayPageNumber) const { return m_pageNumberProvider->pageOffset(displayPageNumber); }

std::optional<int64_t> SearchDataManager::maxPageNumber() const { return m_pageNumberProvider->maxPageNumber(); }

void SearchDataManager::reportSearchAnalytics()
{
    if (m_analyticsProvider)
        m_analyticsProvider->submit(ReadingAnalyticsEvent { ReadingAnalyticsEvent::Search {} });
}

std::vector<std::string> SearchDataManager::recentSearchTerms() const { return m_searchRecentsPersistence->recentSearchTerms(); }

std::shared_ptr<OsPassthroughSubject<std::vector<std::string>>> SearchDataManager::recentSearchTermsPublisher() const
{
    return m_searchRecentsPersistence->publisher();
}

void SearchDataManager::addRecentSearchTerm(std::string const& term) { m_searchRecentsPersistence->add(term); }
void SearchDataManager::clearRecentSearchTerms() { m_searchRecentsPersistence->clearSearchTerms(); }

void SearchDataManager::searchControllerResultsChanged(BESearchControlling&)
{
    if (auto delegate = m_delegate.lock())
        delegate->dataManagerResultsDidChange(m_searchController->results());
}

void SearchDataManager::searchControllerWillBeginSearching(BESearchControlling&, bool reportAnalytics)
{
    if (auto delegate = m_delegate.lock())
        delegate->dataManagerWillBeginSearching(m_searchController->results(), reportAnalytics);
}

void SearchDataManager::searchControllerDidFinishSearching(BESearchControlling&)
{
    if (auto delegate = m_delegate.lock())
        delegate->dataManagerDidFinishSearching(m_searchController->results());
}

void SearchDataManager::searchControllerFinishedSearchingChapter(BESearchControlling&)
{
    if (auto delegate = m_delegate.lock())
        delegate->dataManagerDidFinishChapter();
}
