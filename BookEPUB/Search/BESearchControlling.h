#pragma once

#include "OsGeometry.h"
#include "SearchResultType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class BEContentCleanupJSOptions;
class BEWebViewFactoryPaginationOptions;
class BEWebViewFactoryStylesheetSet;
class BESearchControlling;

// How the controller lays documents out when it needs pages.
class BESearchConfiguring {
public:
    virtual ~BESearchConfiguring() = default;
    virtual std::shared_ptr<BEWebViewFactoryPaginationOptions> paginationOptions() const = 0;
    virtual std::shared_ptr<BEContentCleanupJSOptions> cleanupOptions() const = 0;
    virtual std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheetSet() const = 0;
    virtual OsSize contentLayoutSize() const = 0;
};

class BESearchControllerDelegate {
public:
    virtual ~BESearchControllerDelegate() = default;
    virtual void searchControllerResultsChanged(BESearchControlling&) = 0;
    virtual void searchControllerWillBeginSearching(BESearchControlling&, bool reportAnalytics) = 0;
    virtual void searchControllerDidFinishSearching(BESearchControlling&) = 0;
    virtual void searchControllerFinishedSearchingChapter(BESearchControlling&) = 0;
};

// The book's search controller as the reader engine drives it. Main thread only.
class BESearchControlling {
public:
    virtual ~BESearchControlling() = default;
    virtual void beginSearchWithReportAnalytics(bool) = 0;
    virtual void cancelSearch() = 0;
    virtual void pauseSearch() = 0;
    virtual void continueSearch() = 0;
    virtual void loadMore() = 0;
    virtual std::shared_ptr<BESearchControllerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<BESearchControllerDelegate>) = 0;
    virtual std::string const& searchString() const = 0;
    virtual void setSearchString(std::string const&) = 0;
    virtual std::shared_ptr<BESearchConfiguring> searchConfiguration() const = 0;
    virtual void setSearchConfiguration(std::shared_ptr<BESearchConfiguring>) = 0;
    virtual uint64_t pageCount() const = 0;
    virtual void setPageCount(uint64_t) = 0;
    virtual std::vector<std::shared_ptr<BESearchResult>> const& results() const = 0;
    virtual bool isSearching() const = 0;
    virtual bool wasAborted() const = 0;
    virtual bool hasPartialResults() const = 0;
    virtual bool searchWasCompleted() const = 0;
};

// The layout the data manager hands the controller.
class SearchConfiguration : public BESearchConfiguring {
public:
    SearchConfiguration(std::shared_ptr<BEWebViewFactoryPaginationOptions> paginationOptions, std::shared_ptr<BEContentCleanupJSOptions> cleanupOptions,
        std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheetSet, OsSize contentLayoutSize)
        : m_paginationOptions(std::move(paginationOptions))
        , m_cleanupOptions(std::move(cleanupOptions))
        , m_stylesheetSet(std::move(stylesheetSet))
        , m_contentLayoutSize(contentLayoutSize)
    {
    }
    std::shared_ptr<BEWebViewFactoryPaginationOptions> paginationOptions() const override { return m_paginationOptions; }
    std::shared_ptr<BEContentCleanupJSOptions> cleanupOptions() const override { return m_cleanupOptions; }
    std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheetSet() const override { return m_stylesheetSet; }
    OsSize contentLayoutSize() const override { return m_contentLayoutSize; }
    void setPaginationOptions(std::shared_ptr<BEWebViewFactoryPaginationOptions> value) { m_paginationOptions = std::move(value); }
    void setCleanupOptions(std::shared_ptr<BEContentCleanupJSOptions> value) { m_cleanupOptions = std::move(value); }
    void setStylesheetSet(std::shared_ptr<BEWebViewFactoryStylesheetSet> value) { m_stylesheetSet = std::move(value); }
    void setContentLayoutSize(OsSize value) { m_contentLayoutSize = value; }

private:
    std::shared_ptr<BEWebViewFactoryPaginationOptions> m_paginationOptions;
    std::shared_ptr<BEContentCleanupJSOptions> m_cleanupOptions;
    std::shared_ptr<BEWebViewFactoryStylesheetSet> m_stylesheetSet;
    OsSize m_contentLayoutSize;
};

// One state from the controller's four flags, the first that holds.
enum class SearchState { searching, aborted, partialResults, completed, none };
char const* SearchStateRawValue(SearchState);
std::optional<SearchState> SearchStateFromRawValue(std::string_view);
SearchState SearchStateFromController(BESearchControlling const&);
