#include "ActionMenuDataSource.h"
#include "BookMovementState.h"
#include "ChromeStyle.h"
#include "OsDeclHostingController.h"
#include "OsRenderer.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsWindow.h"
#include "PageFlippingView.h"
#include "PageFramedAndBordered.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct FlipGreenPage : ActionMenuDataSource {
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
    std::shared_ptr<OsView> snapshotView() const override
    {
        auto view = OsView::create({ 0, 0, 390, 600 });
        view->setBackgroundColor(OsColor::greenColor());
        return view;
    }
    void snapshotImageForPage(int64_t, std::function<void(std::shared_ptr<OsOperation>)>, std::function<void(std::optional<OsImage>)> completion) override
    {
        completion(std::nullopt);
    }
};

BookMovementState flipMovement(int64_t from, int64_t to)
{
    return { BookMovementState::Flipping { from, to } };
}

} // namespace

TEST(PageFlippingView, TheDirectionFollowsTheJumpAndThePagesEndWhereTheyShould)
{
    struct Row {
        BookMovementState movement;
        bool forward;
    };
    for (auto const& row : std::vector<Row> { { {}, true }, { flipMovement(10, 3), false }, { flipMovement(3, 10), true }, { flipMovement(5, 5), true },
             { { BookMovementState::PageScrubbing { 8, 2, false } }, false }, { { BookMovementState::ChapterScrubbing { 2, 8, true } }, true } }) {
        SCOPED_TRACE(row.movement.description());
        EXPECT_EQ(PageFlippingView::isForward(row.movement), row.forward);
    }
    EXPECT_EQ(PageFlippingView::blankPageShift(false, true), 68);
    EXPECT_EQ(PageFlippingView::blankPageShift(false, false), -68);
    EXPECT_EQ(PageFlippingView::blankPageShift(true, false), 0);
    EXPECT_EQ(PageFlippingView::currentPageShift(false, true, 390), 0);
    EXPECT_EQ(PageFlippingView::currentPageShift(true, true, 390), 388);
    EXPECT_EQ(PageFlippingView::currentPageShift(true, false, 390), -388);
}

TEST(PageFlippingView, TheCurrentPageSlidesAwayOnceShownUncoveringABlankPage)
{
    for (bool reduceMotion : { false, true }) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "animated");
        OsVirtualClockScope clock;
        auto chrome = ChromeStyle::create();
        chrome->pageBackgroundColor = OsColor::whiteColor();
        auto view = std::make_shared<PageFlippingView>();
        // No recorded jump: the flip goes forward.
        view->actionMenuState = nullptr;
        view->dataSource = std::make_shared<FlipGreenPage>();
        view->chromeStyle = chrome;
        auto window = OsWindow::create({ 0, 0, 390, 600 });
        auto host = OsDeclHostingView::create(OsDeclView(view).environment(OsDeclEnvReduceMotion, reduceMotion), { 0, 0, 390, 600 });
        window->addSubview(host);
        window->makeKeyAndVisible();
        host->layoutIfNeeded();
        auto first = OsRenderer::imageOfWindow(*window, 1);
        EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(first, { 195, 300 }), OsColor::greenColor(), 0.05));

        // The block posted by the first picture starts the slide.
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
        clock.advance(2);
        host->setNeedsLayout();
        host->layoutIfNeeded();
        auto last = OsRenderer::imageOfWindow(*window, 1);
        if (auto folder = std::getenv("FOLIRA_TEST_PICTURES"))
            (void)last.writePNGToFile(std::string(folder) + "/page-flip-end.png");
        // Forward (no jump recorded): the page has gone right but for a
        // sliver at the left edge; the blank page is in place.
        EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(last, { 195, 300 }), OsColor::whiteColor(), 0.05));
        EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(last, { 20, 300 }), OsColor::whiteColor(), 0.05));
    }
}

TEST(PageFramedAndBordered, BordersInTheSchemesGreyAndKeepsTheContentAtTheTopOfTheMargins)
{
    auto chrome = ChromeStyle::create();
    auto framed = std::make_shared<PageFramedAndBorderedView>();
    framed->chromeStyle = chrome;
    framed->shadowRadius = 3;
    framed->content = OsDeclEmpty();
    auto window = OsWindow::create({ 0, 0, 300, 300 });
    auto host = OsDeclHostingView::create(OsDeclView(framed).padding(20), { 0, 0, 300, 300 });
    window->addSubview(host);
    window->makeKeyAndVisible();
    host->layoutIfNeeded();
    auto picture = OsRenderer::imageOfWindow(*window, 1);
    // A one-point border along the straight part of an edge.
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 150, 20.5 }), colorWithRGBAHex(0x5B5B5DFF), 0.08));
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 150, 150 }), OsColor::whiteColor(), 0.02));

    std::vector<double> tops;
    for (double bottom : { 0.0, 100.0 }) {
        auto margins = std::make_shared<WithPageFramedView>();
        margins->pageColor = OsColor::colorWithRGBA(1, 1, 0);
        margins->contentInsets = { 10, 30, bottom, 40 };
        margins->content = OsDeclColor(OsColor::blueColor()).frame(50, 50).accessibilityIdentifier("content");
        auto graph = OsDeclGraph::create(OsDeclView(margins));
        graph->layout({ 300, 300 });
        auto* content = graph->root()->find([](OsDeclElement& e) { return e.node().kindName().find("Accessibility") != std::string::npos; });
        ASSERT_TRUE(content);
        tops.push_back(content->frame().origin.y);
    }
    // Below the top margin (and the stack's spacing), whatever the bottom one.
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_GE(tops[0], 10);
    EXPECT_LT(tops[0], 30);
    EXPECT_DOUBLE_EQ(tops[0], tops[1]);
}
