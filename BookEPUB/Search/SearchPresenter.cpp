#include "SearchPresenter.h"

#include "OsBundle.h"
#include "SearchViewModel.h"

namespace {

// Query escaping that leaves letters, digits and the unreserved marks alone.
std::optional<std::string> searchQueryEscaped(std::string const& text)
{
    return OsPercentEncode(text, OsURLCharacterSet::Unreserved);
}

}

std::shared_ptr<SearchPresenter> SearchPresenter::create(std::shared_ptr<SearchInteracting> interactor, std::shared_ptr<SearchRouting> router,
    std::shared_ptr<OsPassthroughSubject<std::string>> searchTextPublisher, OsDispatchQueueRef queue)
{
    auto presenter = std::shared_ptr<SearchPresenter>(
        new SearchPresenter(std::move(interactor), std::move(router), std::move(searchTextPublisher), std::move(queue)));
    presenter->m_interactor->setDelegate(presenter);
    presenter->subscribe();
    return presenter;
}

SearchPresenter::SearchPresenter(std::shared_ptr<SearchInteracting> interactor, std::shared_ptr<SearchRouting> router,
    std::shared_ptr<OsPassthroughSubject<std::string>> searchTextPublisher, OsDispatchQueueRef queue)
    : m_interactor(std::move(interactor))
    , m_router(std::move(router))
    , m_searchTextPublisher(std::move(searchTextPublisher))
    , m_queue(std::move(queue))
{
}

void SearchPresenter::subscribe()
{
    std::weak_ptr<SearchPresenter> weakSelf = shared_from_this();
    if (auto recents = m_interactor->recentSearchTermsPublisher()) {
        m_subscribers.push_back(recents->sink([weakSelf](std::vector<std::string> const& terms) {
            if (auto self = weakSelf.lock())
                if (auto model = self->viewModel())
                    model->recentSearchTexts = terms;
        }));
    }
    if (m_searchTextPublisher) {
        m_subscribers.push_back(m_searchTextPublisher->eraseToAnyPublisher().receiveOn(m_queue).sink([weakSelf](std::string const& text) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (auto model = self->viewModel())
                model->searchText = text;
            self->m_interactor->submitSearch(text);
            self->didChangeSearchText(text);
        }));
    }
}

void SearchPresenter::setViewModel(std::shared_ptr<SearchViewModel> const& viewModel)
{
    m_viewModel = viewModel;
    if (viewModel)
        viewModel->recentSearchTexts = m_interactor->recentSearchTerms();
}

void SearchPresenter::didChangeSearchText(std::string const& text)
{
    m_interactor->updateSearchText(text);
    auto model = viewModel();
    if (!model)
        return;
    model->searchPage = m_interactor->pageMatch(text);
    model->wikipediaLink = encyclopediaLink(text, OsBundle::preferredLanguages());
    model->webSearchLink = webSearchLink(text);
}

void SearchPresenter::didSubmitSearch()
{
    auto model = viewModel();
    m_interactor->submitSearch(model ? model->searchText.value() : std::string());
}

void SearchPresenter::pauseSearch() { m_interactor->pauseSearch(); }
void SearchPresenter::loadMoreResults() { m_interactor->loadMore(); }
void SearchPresenter::clearRecentSearches() { m_interactor->clearRecentSearchTerms(); }

void SearchPresenter::didSelect(SearchResultEntity const& result)
{
    m_interactor->recordCurrentSearchAsRecent();
    m_router->reveal(result.result);
}

void SearchPresenter::didSelect(SearchPage const& page)
{
    if (auto const* number = std::get_if<SearchPage::Number>(&page.value)) {
        if (auto offset = m_interactor->pageOffset(number->number))
            m_router->revealPageNumber(*offset + 1);
        return;
    }
    if (auto href = m_interactor->href(std::get<SearchPage::PhysicalName>(page.value).name))
        m_router->revealHref(*href);
}

void SearchPresenter::resumeSearch() { m_interactor->resumeSearch(); }

void SearchPresenter::searchInteractorDidUpdate(std::vector<SearchResultEntity> const& results, SearchState state)
{
    auto self = shared_from_this();
    m_queue->async([self, results, state] { self->applySearchState(state, results); });
}

void SearchPresenter::searchInteractorDidBegin(SearchState state)
{
    auto self = shared_from_this();
    m_queue->async([self, state] { self->applySearchState(state, std::nullopt); });
}

void SearchPresenter::searchInteractorDidFinishChapter(SearchState state)
{
    auto self = shared_from_this();
    m_queue->async([self, state] { self->applySearchState(state, std::nullopt); });
}

void SearchPresenter::applySearchState(SearchState state, std::optional<std::vector<SearchResultEntity>> const& results)
{
    auto model = viewModel();
    if (!model)
        return;
    int64_t count = results ? int64_t(results->size()) : int64_t(model->searchResults.value().size());
    using Detail = SearchViewModel::LoadingDetail;
    auto detail = count == 0 ? Detail::noMatches() : count == 1 ? Detail::oneMatch() : Detail::multipleMatches(count);
    auto title = SearchViewModel::LoadingTitle::none;
    auto shownDetail = Detail::none();
    switch (state) {
    case SearchState::searching:
        title = SearchViewModel::LoadingTitle::searching;
        shownDetail = detail;
        break;
    case SearchState::aborted:
        if (model->isEditing && !model->searchText.value().empty()) {
            title = SearchViewModel::LoadingTitle::searching;
            shownDetail = detail;
        }
        break;
    case SearchState::partialResults:
        title = SearchViewModel::LoadingTitle::loadMore;
        shownDetail = detail;
        break;
    case SearchState::completed:
        title = SearchViewModel::LoadingTitle::completed;
        shownDetail = detail;
        break;
    case SearchState::none:
        break;
    }
    model->loadingTitle = title;
    model->loadingDetail = shownDetail;
    if (results)
        model->searchResults = *results;
}

std::optional<OsURL> SearchPresenter::encyclopediaLink(std::string const& text, std::vector<std::string> const& preferredLanguages)
{
    auto escaped = searchQueryEscaped(text);
    if (!escaped || escaped->empty())
        return std::nullopt;
    std::string language = preferredLanguages.empty() ? std::string("en") : preferredLanguages.front().substr(0, 2);
    return OsURL::parse("https://" + language + "." + encyclopediaDomain + "/wiki/" + *escaped);
}

std::optional<OsURL> SearchPresenter::webSearchLink(std::string const& text)
{
    auto escaped = searchQueryEscaped(text);
    if (!escaped || escaped->empty())
        return std::nullopt;
    return OsURL::parse("x-web-search://?" + *escaped);
}
