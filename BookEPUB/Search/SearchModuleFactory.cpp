#include "SearchModuleFactory.h"

#include "SearchDataManager.h"
#include "SearchInteractor.h"
#include "SearchRecentsPersistence.h"

SearchModuleFactory::SearchModuleFactory(std::shared_ptr<BookProviding> bookProvider, std::shared_ptr<BESearchControlling> searchController,
    std::shared_ptr<Paginating> paginationService, std::shared_ptr<OsPassthroughSubject<SearchResultType>> revealSearchResultPublisher,
    std::shared_ptr<OsPassthroughSubject<std::string>> searchTextPublisher, std::shared_ptr<PageNumberProviding> pageNumberProvider,
    std::shared_ptr<StylesheetProvider> stylesheetProvider, std::shared_ptr<ReadingAnalyticsEventSubmitting> analyticsProvider,
    std::shared_ptr<SearchRecentsPersisting> searchRecentsPersistence)
{
    if (!searchRecentsPersistence)
        searchRecentsPersistence = SearchRecentsPersistence::shared();
    auto dataManager = SearchDataManager::create(std::move(bookProvider), std::move(searchController), std::move(paginationService),
        std::move(pageNumberProvider), std::move(stylesheetProvider), std::move(searchRecentsPersistence), std::move(analyticsProvider));
    auto router = std::make_shared<SearchRouter>(std::move(revealSearchResultPublisher));
    auto interactor = SearchInteractor::create(dataManager);
    auto presenter = SearchPresenter::create(interactor, router, std::move(searchTextPublisher), OsDispatchQueue::main());
    m_viewModel = std::make_shared<SearchViewModel>();
    presenter->setViewModel(m_viewModel);
    m_presenter = presenter;
}

void SearchModuleFactory::update(bool focusSearchFieldOnAppear)
{
    m_viewModel->focusSearchFieldOnAppear = focusSearchFieldOnAppear && m_viewModel->searchText.value().empty();
}
