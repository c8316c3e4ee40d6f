#pragma once

#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class OsView;
class PageSnapshotLoader;

// The pages a chapter scrub shows, their snapshot loaders and the snapshot
// of the content shown when the scrub began.
class ChapterScrubbingState : public OsObject, public OsObservableObject {
public:
    static std::shared_ptr<ChapterScrubbingState> create(std::vector<int64_t> pageIndeces,
        std::map<int64_t, std::shared_ptr<PageSnapshotLoader>> pageImageLoaders, std::shared_ptr<OsView> currentContentSnapshotView);

    OsPublished<std::vector<int64_t>> pageIndeces { this, {} };
    std::map<int64_t, std::shared_ptr<PageSnapshotLoader>> pageImageLoaders;
    std::shared_ptr<OsView> currentContentSnapshotView;

    // Equal page lists, the same snapshot view and equal loader maps.
    bool operator==(ChapterScrubbingState const&) const;
    // "<ChapterScrubbingState for pages:[[12, 13]]>"
    std::string description() const;

private:
    ChapterScrubbingState() = default;
};
