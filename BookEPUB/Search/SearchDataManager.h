#pragma once

#include "BESearchControlling.h"
#include "OsAnyCancellable.h"
#include "OsPassthroughSubject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BookProviding;
class Location;
class PageNumberProviding;
class Paginating;
class PhysicalPageEntity;
class ReadingAnalyticsEventSubmitting;
class SearchRecentsPersisting;
class StylesheetProvider;

class SearchDataManagerDelegate {
public:
    virtual ~SearchDataManagerDelegate() = default;
    virtual void dataManagerResultsDidChange(std::vector<std::shared_ptr<BESearchResult>> const&) = 0;
    virtual void dataManagerWillBeginSearching(std::vector<std::shared_ptr<BESearchResult>> const& results, bool reportAnalytics) = 0;
    virtual void dataManagerDidFinishSearching(std::vector<std::shared_ptr<BESearchResult>> const&) = 0;
    virtual void dataManagerDidFinishChapter() = 0;
    virtual void dataManagerResultsNeedRefresh() = 0;
};

// The search module's view of the book's services and search controller.
class SearchDataManaging {
public:
    virtual ~SearchDataManaging() = default;
    virtual std::shared_ptr<SearchDataManagerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<SearchDataManagerDelegate>) = 0;
    virtual std::optional<std::string> searchString() const = 0;
    virtual bool hasResults() const = 0;
    virtual bool isTOCSuppressed() const = 0;
    virtual std::vector<std::shared_ptr<BESearchResult>> results() const = 0;
    virtual bool usePhysicalPages() const = 0;
    virtual uint64_t pageCount() const = 0;
    virtual SearchState searchState() const = 0;
    virtual void setSearchString(std::string const&) = 0;
    virtual void beginSearch(bool reportAnalytics) = 0;
    virtual void cancelSearch() = 0;
    virtual void pauseSearch() = 0;
    virtual void continueSearch() = 0;
    virtual void loadMore() = 0;
    virtual std::shared_ptr<PhysicalPageEntity> physicalPage(std::string const& named) const = 0;
    virtual std::string pageName(int64_t forDisplayPageNumber) const = 0;
    virtual std::string pageName(Location const&) const = 0;
    virtual std::string chapterName(Location const&) const = 0;
    virtual std::string chapterName(int64_t forDisplayPageNumber) const = 0;
    virtual std::optional<int64_t> pageOffset(int64_t forDisplayPageNumber) const = 0;
    virtual std::optional<int64_t> maxPageNumber() const = 0;
    virtual void reportSearchAnalytics() = 0;
    virtual std::vector<std::string> recentSearchTerms() const = 0;
    virtual std::shared_ptr<OsPassthroughSubject<std::vector<std::string>>> recentSearchTermsPublisher() const = 0;
    virtual void addRecentSearchTerm(std::string const&) = 0;
    virtual void clearRecentSearchTerms() = 0;
};

// Keeps the search controller configured for the current layout (restarting
// a search when pagination completes or the stylesheets change), names pages
// and chapters, and relays the controller's callbacks. Main thread only.
class SearchDataManager : public SearchDataManaging,
                          public BESearchControllerDelegate,
                          public std::enable_shared_from_this<SearchDataManager> {
public:
    static std::shared_ptr<SearchDataManager> create(std::shared_ptr<BookProviding> bookProvider,
        std::shared_ptr<BESearchControlling> searchController, std::shared_ptr<Paginating> paginationService,
        std::shared_ptr<PageNumberProviding> pageNumberProvider, std::shared_ptr<StylesheetProvider> stylesheetProvider,
        std::shared_ptr<SearchRecentsPersisting> searchRecentsPersistence, std::shared_ptr<ReadingAnalyticsEventSubmitting> analyticsProvider);

    std::shared_ptr<SearchDataManagerDelegate> delegate() const override { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SearchDataManagerDelegate> delegate) override { m_delegate = std::move(delegate); }
    std::optional<std::string> searchString() const override;
    bool hasResults() const override;
    bool isTOCSuppressed() const override;
    std::vector<std::shared_ptr<BESearchResult>> results() const override;
    bool usePhysicalPages() const override;
    uint64_t pageCount() const override;
    SearchState searchState() const override;
    void setSearchString(std::string const&) override;
    void beginSearch(bool reportAnalytics) override;
    void cancelSearch() override;
    void pauseSearch() override;
    void continueSearch() override;
    void loadMore() override;
    std::shared_ptr<PhysicalPageEntity> physicalPage(std::string const& named) const override;
    std::string pageName(int64_t forDisplayPageNumber) const override;
    std::string pageName(Location const&) const override;
    std::string chapterName(Location const&) const override;
    std::string chapterName(int64_t forDisplayPageNumber) const override;
    std::optional<int64_t> pageOffset(int64_t forDisplayPageNumber) const override;
    std::optional<int64_t> maxPageNumber() const override;
    void reportSearchAnalytics() override;
    std::vector<std::string> recentSearchTerms() const override;
    std::shared_ptr<OsPassthroughSubject<std::vector<std::string>>> recentSearchTermsPublisher() const override;
    void addRecentSearchTerm(std::string const&) override;
    void clearRecentSearchTerms() override;

    void searchControllerResultsChanged(BESearchControlling&) override;
    void searchControllerWillBeginSearching(BESearchControlling&, bool reportAnalytics) override;
    void searchControllerDidFinishSearching(BESearchControlling&) override;
    void searchControllerFinishedSearchingChapter(BESearchControlling&) override;

    std::shared_ptr<SearchConfiguration> makeSearchConfiguration() const;
    std::shared_ptr<ReadingAnalyticsEventSubmitting> const& analyticsProvider() const { return m_analyticsProvider; }
    void setAnalyticsProvider(std::shared_ptr<ReadingAnalyticsEventSubmitting> provider) { m_analyticsProvider = std::move(provider); }

private:
    SearchDataManager() = default;
    void subscribe();
    // PDF and rmt books have one page name and no chapters.
    bool isPageless() const;

    std::weak_ptr<SearchDataManagerDelegate> m_delegate;
    std::shared_ptr<BookProviding> m_bookProvider;
    std::shared_ptr<BESearchControlling> m_searchController;
    std::shared_ptr<Paginating> m_paginationService;
    std::shared_ptr<PageNumberProviding> m_pageNumberProvider;
    std::shared_ptr<StylesheetProvider> m_stylesheetProvider;
    std::shared_ptr<SearchRecentsPersisting> m_searchRecentsPersistence;
    std::shared_ptr<ReadingAnalyticsEventSubmitting> m_analyticsProvider;
    std::vector<OsAnyCancellable> m_subscribers;
};
