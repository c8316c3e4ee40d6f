#include "ChapterScrubbingState.h"

std::shared_ptr<ChapterScrubbingState> ChapterScrubbingState::create(std::vector<int64_t> pageIndeces,
    std::map<int64_t, std::shared_ptr<PageSnapshotLoader>> pageImageLoaders, std::shared_ptr<OsView> currentContentSnapshotView)
{
    auto state = std::shared_ptr<ChapterScrubbingState>(new ChapterScrubbingState());
    state->pageIndeces = std::move(pageIndeces);
    state->pageImageLoaders = std::move(pageImageLoaders);
    state->currentContentSnapshotView = std::move(currentContentSnapshotView);
    return state;
}

bool ChapterScrubbingState::operator==(ChapterScrubbingState const& other) const
{
    return pageIndeces.value() == other.pageIndeces.value() && currentContentSnapshotView == other.currentContentSnapshotView
        && pageImageLoaders == other.pageImageLoaders;
}

std::string ChapterScrubbingState::description() const
{
    std::string pages = "[";
    bool first = true;
    for (auto index : pageIndeces.value()) {
        if (!first)
            pages += ", ";
        pages += std::to_string(index);
        first = false;
    }
    pages += "]";
    return "<ChapterScrubbingState for pages:[" + pages + "]>";
}
