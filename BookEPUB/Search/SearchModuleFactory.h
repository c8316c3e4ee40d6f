#pragma once

#include "BESearchControlling.h"
#include "OsPassthroughSubject.h"
#include "SearchPresenter.h"
#include "SearchViewModel.h"

#include <memory>

class BookProviding;
class PageNumberProviding;
class Paginating;
class ReadingAnalyticsEventSubmitting;
class SearchRecentsPersisting;
class StylesheetProvider;

// A view the factory can make: built from the presenter and the view model.
template<class View> concept SearchViewable = requires(std::shared_ptr<SearchEventHandling> handler, std::shared_ptr<SearchViewModel> model) {
    { View::make(handler, model) };
};

// Assembles the in-book search of one open book: data manager, interactor,
// presenter, router and view model. Main thread only.
class SearchModuleFactory {
public:
    // The recents store defaults to the one every book shares.
    SearchModuleFactory(std::shared_ptr<BookProviding> bookProvider, std::shared_ptr<BESearchControlling> searchController,
        std::shared_ptr<Paginating> paginationService, std::shared_ptr<OsPassthroughSubject<SearchResultType>> revealSearchResultPublisher,
        std::shared_ptr<OsPassthroughSubject<std::string>> searchTextPublisher, std::shared_ptr<PageNumberProviding> pageNumberProvider,
        std::shared_ptr<StylesheetProvider> stylesheetProvider, std::shared_ptr<ReadingAnalyticsEventSubmitting> analyticsProvider,
        std::shared_ptr<SearchRecentsPersisting> searchRecentsPersistence = nullptr);

    // Every view shares the one presenter and view model.
    template<SearchViewable View> auto create() const { return View::make(m_presenter, m_viewModel); }
    void update(bool focusSearchFieldOnAppear);

    std::shared_ptr<SearchPresenting> const& presenter() const { return m_presenter; }
    std::shared_ptr<SearchViewModel> const& viewModel() const { return m_viewModel; }

private:
    std::shared_ptr<SearchPresenting> m_presenter;
    std::shared_ptr<SearchViewModel> m_viewModel;
};
