#pragma once

#include "OsLog.h"
#include "OsObject.h"
#include "OsValue.h"
#include "PageLocation.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class BookEntity;
class BookPaginationEntity;
class HXProgressKitController;
class PLAssetViewController;

// Keeps the system's reading-progress service and the shell's reading
// statistics informed while a book is open: the chapter being read, that
// progress changed, the contents as a context tree, and the pagination
// results. The container owns one. Main thread only.
class BookReaderProgressReporter : public OsObject {
public:
    struct Context {
        std::function<std::shared_ptr<BookEntity>()> bookEntity;
        // The pagination service's answers.
        std::function<bool()> isPaginationComplete;
        std::function<std::shared_ptr<BookPaginationEntity>()> bookPaginationEntity;
        // Whether the book is open only for a snapshot, and whether the
        // container's view has appeared.
        std::function<bool()> isAssetSnapshotEnabled;
        std::function<bool()> viewReady;
        // The container as the shell sees it (its delegate collects statistics).
        std::function<PLAssetViewController*()> assetViewController;
        std::shared_ptr<HXProgressKitController> progressController; // the shared one when absent
    };
    struct Chapter {
        std::string href;
        std::string name;
        bool operator==(Chapter const&) const = default;
    };

    static std::shared_ptr<BookReaderProgressReporter> create(Context);

    std::optional<Chapter> chapterForLocation(PageLocation const&) const;
    void updateProgress(PageLocation const&);
    // Chapter href → start CFI, as the book opening knows it.
    void buildContextTree(std::map<std::string, std::string> const& cfiByHref);
    void paginationCompleted(BookPaginationEntity const&);
    std::string className() const override { return "BookReaderProgressReporter"; }

private:
    BookReaderProgressReporter() = default;
    Context m_context;
    OsLog m_log { "com.kestrane.Folira", "Folira/BookReaderContainerViewController" };
};
