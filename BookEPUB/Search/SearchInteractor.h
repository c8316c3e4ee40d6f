#pragma once

#include "BESearchControlling.h"
#include "OsLog.h"
#include "OsPassthroughSubject.h"
#include "OsUUID.h"
#include "SearchDataManager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One match of the running search as the result list shows it.
struct SearchResultEntity {
    struct Passage {
        std::string text;
        // Byte positions of the matched text in text.
        size_t location { 0 };
        size_t length { 0 };
        bool operator==(Passage const&) const = default;
    };
    OsUUID id { OsUUID::random() };
    std::shared_ptr<BESearchResult> result;
    std::string chapter;
    std::optional<Passage> passage;
    std::string pageName;

    // For logs: the passage stays private there.
    std::string description() const;
};

// The page the typed text names: a page number (with its chapter), or a
// printed page's label.
struct SearchPage {
    struct Number {
        int64_t number { 0 };
        std::optional<std::string> chapterName;
        bool operator==(Number const&) const = default;
    };
    struct PhysicalName {
        std::string name;
        bool operator==(PhysicalName const&) const = default;
    };
    std::variant<Number, PhysicalName> value;
    bool operator==(SearchPage const&) const = default;
};

class SearchInteractorDelegate {
public:
    virtual ~SearchInteractorDelegate() = default;
    virtual void searchInteractorDidUpdate(std::vector<SearchResultEntity> const& results, SearchState) = 0;
    virtual void searchInteractorDidBegin(SearchState) = 0;
    virtual void searchInteractorDidFinishChapter(SearchState) = 0;
};

class SearchInteracting {
public:
    virtual ~SearchInteracting() = default;
    virtual std::shared_ptr<SearchInteractorDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<SearchInteractorDelegate>) = 0;
    virtual void updateSearchText(std::string const&) = 0;
    virtual void submitSearch(std::string const& text) = 0;
    virtual void addRecentSearchTerm(std::string const&) = 0;
    virtual void pauseSearch() = 0;
    virtual void resumeSearch() = 0;
    virtual std::optional<SearchPage> pageMatch(std::string const& text) = 0;
    virtual std::optional<std::string> href(std::string const& forPageName) = 0;
    virtual std::optional<int64_t> pageOffset(int64_t forDisplayPageNumber) = 0;
    virtual void loadMore() = 0;
    virtual void recordCurrentSearchAsRecent() = 0;
    virtual std::vector<std::string> recentSearchTerms() const = 0;
    virtual std::shared_ptr<OsPassthroughSubject<std::vector<std::string>>> recentSearchTermsPublisher() const = 0;
    virtual void clearRecentSearchTerms() = 0;
};

// Turns the presenter's requests into data-manager calls and the search
// controller's hits into result entities. Main thread only.
class SearchInteractor : public SearchInteracting, public SearchDataManagerDelegate, public std::enable_shared_from_this<SearchInteractor> {
public:
    static std::shared_ptr<SearchInteractor> create(std::shared_ptr<SearchDataManaging> dataManager);

    std::shared_ptr<SearchInteractorDelegate> delegate() const override { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SearchInteractorDelegate> delegate) override { m_delegate = std::move(delegate); }
    void updateSearchText(std::string const&) override;
    void submitSearch(std::string const& text) override;
    void addRecentSearchTerm(std::string const&) override;
    void pauseSearch() override;
    void resumeSearch() override;
    std::optional<SearchPage> pageMatch(std::string const& text) override;
    std::optional<std::string> href(std::string const& forPageName) override;
    std::optional<int64_t> pageOffset(int64_t forDisplayPageNumber) override;
    void loadMore() override;
    void recordCurrentSearchAsRecent() override;
    std::vector<std::string> recentSearchTerms() const override;
    std::shared_ptr<OsPassthroughSubject<std::vector<std::string>>> recentSearchTermsPublisher() const override;
    void clearRecentSearchTerms() override;

    void dataManagerResultsDidChange(std::vector<std::shared_ptr<BESearchResult>> const&) override;
    void dataManagerWillBeginSearching(std::vector<std::shared_ptr<BESearchResult>> const& results, bool reportAnalytics) override;
    void dataManagerDidFinishSearching(std::vector<std::shared_ptr<BESearchResult>> const&) override;
    void dataManagerDidFinishChapter() override;
    void dataManagerResultsNeedRefresh() override;

    std::vector<SearchResultEntity> makeResultEntities(std::vector<std::shared_ptr<BESearchResult>> const&) const;
    std::shared_ptr<SearchDataManaging> const& dataManager() const { return m_dataManager; }

private:
    explicit SearchInteractor(std::shared_ptr<SearchDataManaging>);

    std::weak_ptr<SearchInteractorDelegate> m_delegate;
    OsLog m_log;
    std::shared_ptr<SearchDataManaging> const m_dataManager;
};
