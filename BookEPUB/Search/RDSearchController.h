#pragma once

#include "BESearchControlling.h"
#include "BookSearchText.h"
#include "OsLog.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BookEntityType;

// Where a hit is: the range CFI of its text. (Named apart from the library's
// CFI location: two classes of one name in one program break each other.)
class RDSearchHitLocation : public BECFILocationProtocol {
public:
    explicit RDSearchHitLocation(std::string cfi) : m_cfi(std::move(cfi)) { }
    std::optional<std::string> cfiString() const override { return m_cfi.empty() ? std::nullopt : std::optional<std::string>(m_cfi); }
    std::optional<std::vector<OsRect>> selectionRects() const override { return std::nullopt; }

private:
    std::string m_cfi;
};

// One hit of the book search.
class RDSearchResult : public BESearchResult {
public:
    std::string const& searchString() const override { return m_searchString; }
    Range searchStringRange() const override { return m_searchStringRange; }
    std::string const& text() const override { return m_text; }
    int64_t ordinal() const override { return m_ordinal; }
    int64_t pageOffset() const override { return m_pageOffset; }
    std::shared_ptr<BECFILocationProtocol> location() const override { return m_location; }
    std::string const& pageTitle() const override { return m_pageTitle; }

    std::string m_searchString;
    Range m_searchStringRange;
    std::string m_text;
    int64_t m_ordinal { 0 };
    int64_t m_pageOffset { 0 };
    std::shared_ptr<RDSearchHitLocation> m_location;
    std::string m_pageTitle;
};

// Searches the text of an open book's linear documents one document at a
// time, in reading order, on the main queue, reading each document's file
// (documents need not be shown). Hits come in batches of at most a hundred;
// each loadMore raises the limit by a hundred. A document's text is read
// once and kept, so later searches of the book go straight to matching.
class RDSearchController : public BESearchControlling, public std::enable_shared_from_this<RDSearchController> {
public:
    static constexpr uint64_t resultLimitStep = 100;
    static constexpr double startDelaySeconds = 1.0;
    // The page of a hit within its document: from the document ordinal and
    // the hit's position as a fraction of the document's text.
    using PageLocator = std::function<int64_t(int64_t ordinal, double fraction)>;

    static std::shared_ptr<RDSearchController> create(std::shared_ptr<BookEntityType> book);

    void setPageLocator(PageLocator locator) { m_pageLocator = std::move(locator); }

    void beginSearchWithReportAnalytics(bool) override;
    void cancelSearch() override;
    void pauseSearch() override;
    void continueSearch() override;
    void loadMore() override;
    std::shared_ptr<BESearchControllerDelegate> delegate() const override { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<BESearchControllerDelegate> delegate) override { m_delegate = std::move(delegate); }
    std::string const& searchString() const override { return m_searchString; }
    void setSearchString(std::string const&) override;
    std::shared_ptr<BESearchConfiguring> searchConfiguration() const override { return m_searchConfiguration; }
    void setSearchConfiguration(std::shared_ptr<BESearchConfiguring> configuration) override { m_searchConfiguration = std::move(configuration); }
    uint64_t pageCount() const override { return m_pageCount; }
    void setPageCount(uint64_t count) override { m_pageCount = count; }
    std::vector<std::shared_ptr<BESearchResult>> const& results() const override { return m_results; }
    bool isSearching() const override { return m_searching; }
    bool wasAborted() const override { return m_aborted; }
    bool hasPartialResults() const override { return m_partialResults; }
    bool searchWasCompleted() const override { return m_searchCompleted; }

private:
    explicit RDSearchController(std::shared_ptr<BookEntityType>);
    void start(bool reportAnalytics, uint64_t generation);
    void resume(bool reportAnalytics);
    void searchNextDocument(uint64_t generation);
    void pause();
    void finish();
    BookSearchText const* documentText(size_t documentIndex);

    std::shared_ptr<BookEntityType> m_book;
    std::weak_ptr<BESearchControllerDelegate> m_delegate;
    std::string m_searchString;
    std::u16string m_foldedSearchString;
    std::shared_ptr<BESearchConfiguring> m_searchConfiguration;
    uint64_t m_pageCount { 0 };
    std::vector<std::shared_ptr<BESearchResult>> m_results;
    bool m_searching { false };
    bool m_aborted { false };
    bool m_partialResults { false };
    bool m_searchCompleted { false };
    uint64_t m_maxSearchResults { resultLimitStep };
    // Where a paused search goes on: the document and the match in it.
    size_t m_nextDocument { 0 };
    size_t m_nextMatch { 0 };
    // Every scheduled step carries the generation it was made for; a
    // cancel, a pause or a new search makes older steps do nothing.
    uint64_t m_generation { 0 };
    std::map<size_t, std::optional<BookSearchText>> m_texts;
    PageLocator m_pageLocator;
    OsLog m_log;
};
