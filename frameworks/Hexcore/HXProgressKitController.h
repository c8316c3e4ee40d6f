#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

inline constexpr char const* HXProgressContextTreeKey_uniqueID = "uniqueID";
inline constexpr char const* HXProgressContextTreeKey_title = "title";
inline constexpr char const* HXProgressContextTreeKey_displayOrder = "displayOrder";
inline constexpr char const* HXProgressContextTreeKey_cfi = "cfi";
inline constexpr char const* kHXReadingStatisticsNameKey = "name";
inline constexpr char const* kHXReadingStatisticsHrefKey = "href";
inline constexpr char const* kHXReadingStatisticsStartCFIKey = "startCFI";

// The system's reading-progress service as the readers tell it what is
// being read: the active chapter, that progress changed, and the book's
// contents as a context tree. It keeps the latest of each per book.
class HXProgressKitController : public OsObject {
public:
    using Completion = std::function<void()>;
    static std::shared_ptr<HXProgressKitController> sharedController();
    static std::shared_ptr<HXProgressKitController> create();

    void activateChapterForBook(std::string const& assetID, std::string const& chapterID, std::string const& title, Completion = {});
    void updateBookProgress(std::string const& assetID, Completion = {});
    void buildContextTreeForBook(std::vector<OsDictionary> entries, std::string const& assetID, Completion = {});

    struct BookState {
        std::optional<std::string> activeChapterID;
        std::optional<std::string> activeChapterTitle;
        int64_t progressUpdates { 0 };
        std::vector<OsDictionary> contextTree;
    };
    BookState stateForBook(std::string const& assetID) const;

private:
    HXProgressKitController() = default;
    mutable std::mutex m_lock;
    std::vector<std::pair<std::string, BookState>> m_books;
    BookState& book(std::string const& assetID);
};

// A shell that collects reading statistics from a reader's pagination.
class HXReadingStatisticsCollecting {
public:
    virtual ~HXReadingStatisticsCollecting() = default;
    virtual bool needTextNodeCharacterCountsForOrdinal(int64_t ordinal) = 0;
    virtual void addTextNodeCharacterCounts(OsDictionary const& counts, int64_t ordinal, std::function<void()> completion) = 0;
    virtual bool needTOCEntriesForOrdinal(int64_t ordinal) = 0;
    virtual void addTOCEntries(std::vector<OsDictionary> const& entries, int64_t ordinal, std::function<void()> completion) = 0;
    // Optional: a shell that does not take pagination results answers false.
    virtual bool respondsToPaginationCompleted() const { return true; }
    virtual void assetViewControllerPaginationCompletedForBook(class PLAssetViewController&) = 0;
};
