#include "ActionMenuDataSource.h"
#include "FrameRateLimit.h"
#include "OsLayer.h"
#include "OsLog.h"
#include "OsOperationQueue.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "PageCurlViewModel.h"
#include "PageSnapshotLoader.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace {

// Renders nothing by itself: a test answers each request when it likes.
struct SnapshotHeldPages : ActionMenuDataSource {
    struct Request {
        int64_t page;
        std::shared_ptr<OsOperation> operation;
        std::function<void(std::optional<OsImage>)> completion;
    };
    std::vector<Request> requests;
    double bookHorizontalMargins() const override { return 0; }
    bool isVerticalContentProgression() const override { return false; }
    bool isRightToLeft() const override { return false; }
    bool isSpread() const override { return false; }
    double gutterWidth() const override { return 0; }
    double contentInsetTop() const override { return 0; }
    OsEdgeInsets safeAreaInsets() const override { return {}; }
    OsSize contentSize() const override { return {}; }
    std::optional<std::string> pagesRemainingInChapterStringAfterPage(int64_t) const override { return std::nullopt; }
    int64_t cacheImageSnappedScrubberPageNumber(int64_t page) const override { return page; }
    double cacheImageSnappedScrubberProgress(double progress) const override { return progress; }
    std::optional<std::string> chapterNameForPage(int64_t) const override { return std::nullopt; }
    std::optional<OsColor> annotationColorForPage(int64_t) const override { return std::nullopt; }
    int64_t pageNumberForProgress(double) const override { return 0; }
    std::shared_ptr<OsViewController> viewControllerForPage(int64_t) const override { return nullptr; }
    std::shared_ptr<OsView> snapshotView() const override { return OsView::create({ 0, 0, 10, 10 }); }
    void snapshotImageForPage(int64_t page, std::function<void(std::shared_ptr<OsOperation>)> onOperationCreation,
        std::function<void(std::optional<OsImage>)> completion) override
    {
        auto operation = OsOperation::create();
        onOperationCreation(operation);
        requests.push_back({ page, operation, std::move(completion) });
    }
};

OsImage snapshotPictureOf(int width, int height)
{
    auto view = OsView::create({ 0, 0, double(width), double(height) });
    view->setBackgroundColor(OsColor::blueColor());
    return view->snapshotImage(std::nullopt, 1);
}

} // namespace

TEST(PageSnapshotLoader, LoadsOnRequestPublishesOnTheMainQueueAndCancelsWhenReleased)
{
    auto pages = std::make_shared<SnapshotHeldPages>();
    auto idle = PageSnapshotLoader::create(pages, 3, false);
    EXPECT_TRUE(pages->requests.empty());
    idle->load();
    ASSERT_EQ(pages->requests.size(), 1u);
    EXPECT_EQ(pages->requests[0].page, 3);
    EXPECT_EQ(idle->operation(), pages->requests[0].operation);

    // An answer from another queue reaches the published image on the main one.
    auto answer = pages->requests[0].completion;
    std::thread([answer] { answer(snapshotPictureOf(40, 60)); }).join();
    EXPECT_FALSE(idle->image.value());
    ASSERT_EVENTUALLY(idle->image.value().has_value());
    EXPECT_EQ(idle->image.value()->size(), (OsSize { 40, 60 }));

    // No picture is published as none.
    auto none = PageSnapshotLoader::create(pages, 4, true);
    ASSERT_EQ(pages->requests.size(), 2u);
    pages->requests[1].completion(std::nullopt);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_FALSE(none->image.value());

    // Released before its picture: the work is cancelled and a late answer
    // goes nowhere.
    OsLogStore::clear();
    auto dropped = PageSnapshotLoader::create(pages, 5, true);
    auto operation = pages->requests.back().operation;
    auto late = pages->requests.back().completion;
    dropped.reset();
    EXPECT_TRUE(operation->isCancelled());
    late(snapshotPictureOf(4, 4));
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_FALSE(OsLogStore::find("Cancelling operation for index 5").empty());
    EXPECT_FALSE(OsLogStore::find("Got 4x4 image for page 5").empty());
    EXPECT_TRUE(OsLogStore::find("Notifying about image for 5").empty());

    // Equal by page index alone; the not-found index never loads at creation.
    EXPECT_TRUE(*PageSnapshotLoader::create(pages, 3, false) == *idle);
    size_t before = pages->requests.size();
    PageSnapshotLoader::create(pages, std::numeric_limits<int64_t>::max(), true);
    EXPECT_EQ(pages->requests.size(), before);
}

TEST(FrozenSnapshotView, CopiesTheViewsSizeCornersAndPictureOnce)
{
    auto source = OsView::create({ 20, 30, 120, 80 });
    source->setBackgroundColor(OsColor::redColor());
    source->layer()->setCornerRadius(12);
    auto frozen = FrozenSnapshotView::make(source);
    EXPECT_EQ(frozen->frame(), (OsRect { 0, 0, 120, 80 }));
    EXPECT_EQ(frozen->layer()->cornerRadius(), 12);
    EXPECT_TRUE(frozen->layer()->masksToBounds());
    ASSERT_TRUE(frozen->childView());
    EXPECT_EQ(frozen->intrinsicContentSize(), (OsSize { 120, 80 }));
    // The copy does not follow the view.
    source->setBackgroundColor(OsColor::greenColor());
    auto colour = frozen->snapshotImage(std::nullopt, 1).colorAtPixel(60, 40);
    EXPECT_GT(colour.red, 0.9);

    auto empty = FrozenSnapshotView::make(nullptr);
    EXPECT_EQ(empty->frame().size, (OsSize { 0, 0 }));
    EXPECT_FALSE(empty->childView());
    EXPECT_EQ(empty->intrinsicContentSize(), (OsSize { 320, 480 }));
}

TEST(PageCurlViewModel, DescribesItsPageViewAndPhase)
{
    auto model = PageCurlViewModel::create();
    model->live = true;
    EXPECT_EQ(model->description(), "[-: noContent idle. live? true]");
    model->location = PageLocation(1, 2);
    model->animationState = PageAnimationState::turning;
    model->live = false;
    {
        auto real = OsView::create({ 0, 0, 300, 400 });
        model->realView = real;
        EXPECT_EQ(model->description(), "[Optional(<1:2>): Real view (300.0, 400.0) turning. live? false]");
    }
    // A released view reads as no content.
    EXPECT_EQ(model->description(), "[Optional(<1:2>): noContent turning. live? false]");
}

TEST(FrameRateLimit, AbsentUnlessSetAndChangedInPlace)
{
    OsDeclEnvironment environment;
    EXPECT_FALSE(frameRateLimit(environment));
    setFrameRateLimit(environment, 60.0);
    updateFrameRateLimit(environment, [](std::optional<double>& limit) { *limit *= 2; });
    EXPECT_EQ(frameRateLimit(environment), 120.0);
    setFrameRateLimit(environment, std::nullopt);
    EXPECT_EQ(environment.get(FrameRateLimit), std::nullopt);
}
