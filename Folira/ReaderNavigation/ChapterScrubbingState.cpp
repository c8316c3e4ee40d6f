#include "ChapterScrubbingState.h"

#include "ActionMenuDataSource.h"
#include "OsConstants.h"
#include "OsLog.h"
#include "PageSnapshotLoader.h"

#include <set>

namespace ChapterScrubbingStateDetail {
OsLog const& chapterStripLog()
{
    static OsLog const* log = new OsLog("com.kestrane.Folira", "Folira/ChapterScrubbingState");
    return *log;
}
}

std::string describePageList(std::vector<int64_t> const& pages)
{
    std::string text = "[";
    bool first = true;
    for (auto index : pages) {
        if (!first)
            text += ", ";
        text += std::to_string(index);
        first = false;
    }
    return text + "]";
}

std::shared_ptr<ChapterScrubbingState> ChapterScrubbingState::create(std::shared_ptr<ActionMenuDataSource> dataSource, std::vector<int64_t> pageIndeces,
    std::shared_ptr<OsView> currentContentSnapshotView)
{
    auto loaders = reconciledLoaders({}, pageIndeces, dataSource);
    return create(std::move(pageIndeces), std::move(loaders), std::move(currentContentSnapshotView));
}

std::shared_ptr<ChapterScrubbingState> ChapterScrubbingState::create(std::vector<int64_t> pageIndeces, Loaders pageImageLoaders,
    std::shared_ptr<OsView> currentContentSnapshotView)
{
    auto state = std::shared_ptr<ChapterScrubbingState>(new ChapterScrubbingState());
    state->pageIndeces = std::move(pageIndeces);
    state->pageImageLoaders = std::move(pageImageLoaders);
    state->currentContentSnapshotView = std::move(currentContentSnapshotView);
    return state;
}

std::vector<int64_t> ChapterScrubbingState::makePageIndeces(int64_t startPage, int64_t endPage, int64_t steps, bool isSpread, bool isRightToLeft)
{
    std::vector<int64_t> pages;
    for (int64_t i = 0; i < steps; ++i)
        pages.push_back(startPage + (i * (endPage - startPage)) / steps);
    if (pages.empty() || pages.back() != endPage) {
        if (pages.size() >= 2)
            pages.pop_back();
        pages.push_back(endPage);
    }
    if (!isSpread)
        return pages;
    std::vector<int64_t> spreads;
    for (auto page : pages) {
        if (page == OsNotFound)
            continue;
        if (page == 1) {
            spreads.push_back(1);
            continue;
        }
        int64_t left = page % 2 ? page - 1 : page;
        int64_t right = left + 1;
        if (isRightToLeft) {
            spreads.push_back(right);
            spreads.push_back(left);
        } else {
            spreads.push_back(left);
            spreads.push_back(right);
        }
    }
    return spreads;
}

ChapterScrubbingState::Loaders ChapterScrubbingState::reconciledLoaders(Loaders const& from, std::vector<int64_t> const& pageIndeces,
    std::shared_ptr<ActionMenuDataSource> const& dataSource)
{
    auto const& log = ChapterScrubbingStateDetail::chapterStripLog();
    std::set<int64_t> toDiscard;
    for (auto const& [page, loader] : from)
        toDiscard.insert(page);
    Loaders working = from;
    for (auto page : pageIndeces) {
        if (working.count(page)) {
            log.info("reusing loader for index {}", page);
            toDiscard.erase(page);
        } else {
            log.info("creating loader for index {}", page);
            working[page] = PageSnapshotLoader::create(dataSource, page, true);
        }
    }
    for (auto page : toDiscard) {
        auto found = working.find(page);
        if (found != working.end()) {
            if (found->second)
                found->second->cancelOperation();
            working.erase(found);
        }
        log.info("trashing loader for index {}", page);
    }
    return working;
}

bool ChapterScrubbingState::operator==(ChapterScrubbingState const& other) const
{
    if (pageIndeces.value() != other.pageIndeces.value() || currentContentSnapshotView != other.currentContentSnapshotView)
        return false;
    if (pageImageLoaders.size() != other.pageImageLoaders.size())
        return false;
    for (auto const& [page, loader] : pageImageLoaders) {
        auto found = other.pageImageLoaders.find(page);
        if (found == other.pageImageLoaders.end())
            return false;
        if (!loader || !found->second) {
            if (loader != found->second)
                return false;
            continue;
        }
        if (!(*loader == *found->second))
            return false;
    }
    return true;
}

std::string ChapterScrubbingState::description() const
{
    return "<ChapterScrubbingState for pages:[" + describePageList(pageIndeces.value()) + "]>";
}
