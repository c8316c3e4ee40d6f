#pragma once

#include "BESearchControlling.h"
#include "OsAnyCancellable.h"
#include "OsDispatch.h"
#include "OsPassthroughSubject.h"
#include "SearchInteractor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SearchViewModel;

// The search screen's events.
class SearchEventHandling {
public:
    virtual ~SearchEventHandling() = default;
    virtual void didChangeSearchText(std::string const&) = 0;
    virtual void didSubmitSearch() = 0;
    virtual void pauseSearch() = 0;
    virtual void loadMoreResults() = 0;
    virtual void clearRecentSearches() = 0;
    virtual void didSelect(SearchResultEntity const& result) = 0;
    virtual void didSelect(SearchPage const& page) = 0;
    virtual void resumeSearch() = 0;
};

class SearchPresenting : public SearchEventHandling {
public:
    virtual std::shared_ptr<SearchViewModel> viewModel() const = 0;
    virtual void setViewModel(std::shared_ptr<SearchViewModel> const&) = 0;
};

class SearchRouting {
public:
    virtual ~SearchRouting() = default;
    virtual void reveal(std::shared_ptr<BESearchResult> const& result) = 0;
    virtual void revealPageNumber(int64_t pageNumber) = 0;
    virtual void revealHref(std::string const& href) = 0;
    virtual void revealCFI(std::string const& cfi) = 0;
};

// Sends what the reader chose on the content module's reveal subject; it
// never moves the reader itself.
class SearchRouter : public SearchRouting {
public:
    explicit SearchRouter(std::shared_ptr<OsPassthroughSubject<SearchResultType>> revealSearchResultPublisher)
        : m_revealSearchResultPublisher(std::move(revealSearchResultPublisher))
    {
    }
    void reveal(std::shared_ptr<BESearchResult> const& result) override { m_revealSearchResultPublisher->send(SearchResultType { result }); }
    void revealPageNumber(int64_t pageNumber) override { m_revealSearchResultPublisher->send(SearchResultType { SearchResultType::PageNumber { pageNumber } }); }
    void revealHref(std::string const& href) override { m_revealSearchResultPublisher->send(SearchResultType { SearchResultType::Href { href } }); }
    void revealCFI(std::string const& cfi) override { m_revealSearchResultPublisher->send(SearchResultType { SearchResultType::CFI { cfi } }); }

private:
    std::shared_ptr<OsPassthroughSubject<SearchResultType>> const m_revealSearchResultPublisher;
};

// Between the search screen and the interactor: events become interactor
// calls, interactor reports become view-model changes (on the queue), and
// texts sent from elsewhere in the reader are searched as if typed and
// submitted.
class SearchPresenter : public SearchPresenting, public SearchInteractorDelegate, public std::enable_shared_from_this<SearchPresenter> {
public:
    // The encyclopedia whose article the link opens: language prefix, this domain.
    static constexpr char const* encyclopediaDomain = "wikipedia.org";

    static std::shared_ptr<SearchPresenter> create(std::shared_ptr<SearchInteracting> interactor, std::shared_ptr<SearchRouting> router,
        std::shared_ptr<OsPassthroughSubject<std::string>> searchTextPublisher, OsDispatchQueueRef queue);

    std::shared_ptr<SearchViewModel> viewModel() const override { return m_viewModel.lock(); }
    void setViewModel(std::shared_ptr<SearchViewModel> const&) override;

    void didChangeSearchText(std::string const&) override;
    void didSubmitSearch() override;
    void pauseSearch() override;
    void loadMoreResults() override;
    void clearRecentSearches() override;
    void didSelect(SearchResultEntity const& result) override;
    void didSelect(SearchPage const& page) override;
    void resumeSearch() override;

    void searchInteractorDidUpdate(std::vector<SearchResultEntity> const& results, SearchState) override;
    void searchInteractorDidBegin(SearchState) override;
    void searchInteractorDidFinishChapter(SearchState) override;

    void applySearchState(SearchState, std::optional<std::vector<SearchResultEntity>> const& results);
    static std::optional<OsURL> encyclopediaLink(std::string const& text, std::vector<std::string> const& preferredLanguages);
    static std::optional<OsURL> webSearchLink(std::string const& text);

    std::shared_ptr<SearchInteracting> const& interactor() const { return m_interactor; }
    std::shared_ptr<SearchRouting> const& router() const { return m_router; }

private:
    SearchPresenter(std::shared_ptr<SearchInteracting>, std::shared_ptr<SearchRouting>, std::shared_ptr<OsPassthroughSubject<std::string>>,
        OsDispatchQueueRef);
    void subscribe();

    std::weak_ptr<SearchViewModel> m_viewModel;
    std::shared_ptr<SearchInteracting> const m_interactor;
    std::shared_ptr<SearchRouting> const m_router;
    std::shared_ptr<OsPassthroughSubject<std::string>> const m_searchTextPublisher;
    OsDispatchQueueRef const m_queue;
    std::vector<OsAnyCancellable> m_subscribers;
};
