#pragma once

#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ActionMenuDataSource;
class OsView;
class PageSnapshotLoader;

// The strip of page pictures of a chapter scrub: its pages in strip order
// (the first where the movement began, the last the target), one snapshot
// loader per distinct page, and a picture of the content as it stood when
// the strip was made. Main thread.
class ChapterScrubbingState : public OsObject, public OsObservableObject {
public:
    using Loaders = std::map<int64_t, std::shared_ptr<PageSnapshotLoader>>;

    // Every distinct page gets a loader that starts loading at once.
    static std::shared_ptr<ChapterScrubbingState> create(std::shared_ptr<ActionMenuDataSource> dataSource, std::vector<int64_t> pageIndeces,
        std::shared_ptr<OsView> currentContentSnapshotView);
    // A state with the given loaders as they are.
    static std::shared_ptr<ChapterScrubbingState> create(std::vector<int64_t> pageIndeces, Loaders pageImageLoaders,
        std::shared_ptr<OsView> currentContentSnapshotView);

    OsPublished<std::vector<int64_t>> pageIndeces { this, {} };
    Loaders pageImageLoaders;
    std::shared_ptr<OsView> currentContentSnapshotView;

    // The strip's pages from a start to an end page in a number of steps,
    // each expanded to its two-page spread when the book shows spreads.
    static std::vector<int64_t> makePageIndeces(int64_t startPage, int64_t endPage, int64_t steps, bool isSpread, bool isRightToLeft);
    // Loaders for the new list: those of pages that stay are kept, new pages
    // get loaders that start at once, the others are dropped with their
    // pending renderings cancelled.
    static Loaders reconciledLoaders(Loaders const& from, std::vector<int64_t> const& pageIndeces, std::shared_ptr<ActionMenuDataSource> const& dataSource);

    // Equal page lists, the same snapshot view, and loaders for the same pages.
    bool operator==(ChapterScrubbingState const&) const;
    // "<ChapterScrubbingState for pages:[[12, 13]]>"
    std::string description() const;

private:
    ChapterScrubbingState() = default;
};

// "[12, 13]"
std::string describePageList(std::vector<int64_t> const&);
