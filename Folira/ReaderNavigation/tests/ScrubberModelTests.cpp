#include "../../ActionMenu/tests/ActionMenuTestSupport.h"
#include "BookContentView.h"
#include "ChapterScrubbingState.h"
#include "OsConstants.h"
#include "OsLog.h"
#include "OsOperationQueue.h"
#include "OsView.h"
#include "PageSnapshotLoader.h"
#include "ScrubberMarkerController.h"
#include "ScrubberState.h"
#include "ScrubberStatePublisher.h"

#include <gtest/gtest.h>

namespace ScrubberModelTestsDetail {

// Hands out an operation for every page and keeps the completions, so that
// a test sees which renderings are still pending and which were cancelled.
class OperationDataSource : public FakeActionMenuDataSource {
public:
    std::map<int64_t, std::shared_ptr<OsOperation>> operations;
    void snapshotImageForPage(int64_t page, std::function<void(std::shared_ptr<OsOperation>)> onOperationCreation,
        std::function<void(std::optional<OsImage>)>) override
    {
        snapshotRequests.push_back(page);
        auto operation = OsBlockOperation::create([] { });
        operations[page] = operation;
        onOperationCreation(operation);
    }
};

} // namespace ScrubberModelTestsDetail

using namespace ScrubberModelTestsDetail;

TEST(ScrubberState, EqualityTextAndPagedStart)
{
    auto a = ChapterScrubbingState::create(std::vector<int64_t> { 1 }, {}, nullptr);
    auto b = ChapterScrubbingState::create(std::vector<int64_t> { 2 }, {}, nullptr);
    EXPECT_EQ(ScrubberState::chapter(a), ScrubberState::chapter(b));
    EXPECT_EQ(ScrubberState::page(7), ScrubberState::page(7));
    EXPECT_NE(ScrubberState::page(7), ScrubberState::page(8));
    EXPECT_NE(ScrubberState::page(7), ScrubberState::idle);
    EXPECT_EQ(ScrubberState::page(7).description(), "page starting at 7");
    EXPECT_EQ(ScrubberState::chapter(a).description(), "chapter");
    EXPECT_EQ(ScrubberState::idle.description(), "idle");
    EXPECT_EQ(ScrubberState::makePaged(ScrubberState::page(12), 30).startingPageNumber, 12);
    EXPECT_EQ(ScrubberState::makePaged(ScrubberState::chapter(a), 30).startingPageNumber, 30);
    EXPECT_EQ(ScrubberState::makePaged(ScrubberState::idle, 30).startingPageNumber, 30);
}

TEST(ScrubberStatePublisher, SnapshotsTheLiveContentOrAnswersAnEmptyView)
{
    auto proxy = std::make_shared<PlatformViewProvider>();
    auto publisher = ScrubberStatePublisher::create(proxy);
    EXPECT_TRUE(publisher->scrubberState.value().isIdle());
    auto empty = publisher->makeSnapshotView();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->subviews().empty());

    auto content = OsView::create(OsRect(0, 0, 300, 400));
    proxy->view = content;
    auto snapshot = publisher->makeSnapshotView();
    ASSERT_TRUE(snapshot);
    EXPECT_NE(snapshot, content);
    EXPECT_EQ(snapshot->bounds().size, content->bounds().size);
    content.reset();
    EXPECT_TRUE(publisher->makeSnapshotView()) << "a content view that went away gives the empty view";
}

TEST(ChapterScrubbingState, StripPageLists)
{
    struct Row {
        int64_t start, end, steps;
        bool spread, rightToLeft;
        std::vector<int64_t> pages;
    };
    for (auto const& row : {
             Row { 10, 20, 3, false, false, { 10, 13, 20 } },
             Row { 1, 57, 0, false, false, { 57 } },
             Row { 12, 12, 3, false, false, { 12, 12, 12 } },
             Row { 12, 12, 1, false, false, { 12 } },
             Row { 5, 9, 1, false, false, { 5, 9 } },
             Row { 40, 1, 4, false, false, { 40, 31, 21, 1 } },
             Row { 1, 7, 3, true, false, { 1, 2, 3, 6, 7 } },
             Row { 1, 7, 3, true, true, { 1, 3, 2, 7, 6 } },
             Row { OsNotFound, OsNotFound, 0, true, false, {} },
         }) {
        SCOPED_TRACE(std::to_string(row.start) + "→" + std::to_string(row.end) + " steps " + std::to_string(row.steps));
        EXPECT_EQ(ChapterScrubbingState::makePageIndeces(row.start, row.end, row.steps, row.spread, row.rightToLeft), row.pages);
    }
}

TEST(ChapterScrubbingState, ReplacingTheListKeepsLoadersOfPagesThatStay)
{
    auto dataSource = std::make_shared<OperationDataSource>();
    auto strip = ChapterScrubbingState::create(dataSource, { 10, 13, 20 }, OsView::create());
    EXPECT_EQ(dataSource->snapshotRequests, (std::vector<int64_t> { 10, 13, 20 }));
    EXPECT_EQ(strip->description(), "<ChapterScrubbingState for pages:[[10, 13, 20]]>");
    auto kept13 = strip->pageImageLoaders.at(13);
    auto dropped10 = dataSource->operations.at(10);

    strip->pageIndeces = std::vector<int64_t> { 13, 20, 27 };
    strip->pageImageLoaders = ChapterScrubbingState::reconciledLoaders(strip->pageImageLoaders, strip->pageIndeces.value(), dataSource);
    EXPECT_EQ(strip->pageImageLoaders.size(), 3u);
    EXPECT_EQ(strip->pageImageLoaders.at(13), kept13);
    EXPECT_EQ(strip->pageImageLoaders.at(27)->pageIndex(), 27);
    EXPECT_EQ(dataSource->snapshotRequests.back(), 27) << "a new page starts loading at once";
    EXPECT_EQ(strip->pageImageLoaders.count(10), 0u);
    EXPECT_TRUE(dropped10->isCancelled()) << "the page that left has its rendering cancelled";
    EXPECT_FALSE(dataSource->operations.at(13)->isCancelled());

    // Repeats share one loader.
    OsLogStore::clear();
    auto same = ChapterScrubbingState::create(dataSource, { 12, 12, 12 }, nullptr);
    EXPECT_EQ(same->pageImageLoaders.size(), 1u);
    EXPECT_EQ(OsLogStore::find("reusing loader for index 12").size(), 2u);

    // Equality: lists, the snapshot view object, and loaders by page.
    auto view = OsView::create();
    auto a = ChapterScrubbingState::create(dataSource, { 3, 4 }, view);
    auto b = ChapterScrubbingState::create(dataSource, { 3, 4 }, view);
    auto c = ChapterScrubbingState::create(dataSource, { 3, 4 }, OsView::create());
    EXPECT_EQ(*a, *b);
    EXPECT_FALSE(*a == *c);
}

TEST(ScrubberMarkerController, PageWindows)
{
    struct Row {
        int64_t pageCount, page;
        double position;
        int64_t lower, upper;
    };
    for (auto row : {
             Row { 1000, 500, 0.5, 480, 519 },
             Row { 1000, 500, 0.25, 490, 529 },
             Row { 1000, 500, 0.33, 487, 525 },
             Row { 1000, 500, 0, 500, 539 },
             Row { 1000, 500, 1, 461, 500 },
             Row { 1000, 3, 0.5, 1, 40 },
             Row { 1000, 998, 0.5, 961, 1000 },
             Row { 41, 21, 0.5, 1, 40 },
             Row { 40, 20, 0.5, 1, 39 },
             Row { 10, 5, 0.4, 1, 9 },
             Row { 2, 1, 0, 1, 1 },
             Row { 2, 2, 1, 2, 2 },
             Row { 1, 1, 0.5, 1, 1 },
             Row { 1, 1, NAN, 1, 1 },
         }) {
        SCOPED_TRACE(std::to_string(row.pageCount) + " " + std::to_string(row.page) + " " + std::to_string(row.position));
        ScrubberMarkerController controller;
        controller.pageCount = row.pageCount;
        controller.updateMarkerPageRange(row.page, row.position);
        EXPECT_EQ(controller.markerPageRange, (ScrubberMarkerController::PageRange { row.lower, row.upper }));
        EXPECT_EQ(controller.markerCurrentPage, row.page);
        EXPECT_LE(controller.markerPageRange.lower, controller.markerPageRange.upper);
    }
    ScrubberMarkerController controller;
    controller.pageCount = 1000;
    controller.updateMarkerPageRange(500, 0.5);
    EXPECT_EQ(controller.pageForScrubberPosition(0), 480);
    EXPECT_EQ(controller.pageForScrubberPosition(0.5), 499);
    EXPECT_EQ(controller.pageForScrubberPosition(1), 519);
    EXPECT_EQ(controller.pageForScrubberPosition(7), 519);
    EXPECT_EQ(controller.pageForScrubberPosition(NAN), 480);
}
