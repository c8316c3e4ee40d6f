#include "OsAccessibilitySettings.h"
#include "OsEventDriver.h"
#include "OsPageViewController.h"
#include "OsRunLoop.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsPageViewControllerTestsDetail {
class Page : public OsViewController {
public:
    static std::shared_ptr<Page> create(int number)
    {
        auto page = std::shared_ptr<Page>(new Page);
        page->number = number;
        return page;
    }
    int number { 0 };

private:
    Page() = default;
};

class Book : public OsPageViewControllerDataSource, public OsPageViewControllerDelegate {
public:
    int pageCount { 5 };
    std::vector<std::string> log;
    std::shared_ptr<OsViewController> pageViewControllerViewControllerBeforeViewController(OsPageViewController&, OsViewController& current) override
    {
        int n = static_cast<Page&>(current).number;
        return n > 1 ? Page::create(n - 1) : nullptr;
    }
    std::shared_ptr<OsViewController> pageViewControllerViewControllerAfterViewController(OsPageViewController&, OsViewController& current) override
    {
        int n = static_cast<Page&>(current).number;
        return n < pageCount ? Page::create(n + 1) : nullptr;
    }
    void pageViewControllerWillTransitionToViewControllers(OsPageViewController&, std::vector<std::shared_ptr<OsViewController>> const& pending) override
    {
        log.push_back("will " + std::to_string(static_cast<Page&>(*pending.front()).number));
    }
    void pageViewControllerDidFinishAnimating(OsPageViewController&, bool finished, std::vector<std::shared_ptr<OsViewController>> const& previous, bool completed) override
    {
        log.push_back(std::string("did ") + (finished ? "finished " : "cut ") + (completed ? "completed " : "cancelled ") + std::to_string(static_cast<Page&>(*previous.front()).number));
    }
};

void settlePages()
{
    ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; }));
}

int currentPage(OsPageViewController& controller)
{
    return static_cast<Page&>(*controller.viewControllers().front()).number;
}
} // namespace OsPageViewControllerTestsDetail

using namespace OsPageViewControllerTestsDetail;

TEST(OsPageViewController, SwipeTurnsThePageAndAnEarlyPanSnapsBack)
{
    for (auto style : { OsPageViewControllerTransitionStyle::PageCurl, OsPageViewControllerTransitionStyle::Scroll }) {
        SCOPED_TRACE(int(style));
        OsVirtualClockScope clock;
        auto window = OsWindow::create(OsRect(0, 0, 400, 600));
        auto pages = OsPageViewController::create(style, OsPageViewControllerNavigationOrientation::Horizontal);
        auto book = std::make_shared<Book>();
        pages->setDataSource(book);
        pages->setDelegate(book);
        pages->setViewControllers({ Page::create(2) }, OsPageViewControllerNavigationDirection::Forward, false);
        window->setRootViewController(pages);
        window->makeKeyAndVisible();
        settlePages();
        OsEventDriver driver(window);

        // A quick swipe leftwards: forward, although short of half the page.
        driver.drag({ 300, 300 }, { 200, 300 }, 0.08, 4);
        EXPECT_TRUE(pages->isTransitioning());
        EXPECT_EQ(pages->transitionDirection(), OsPageViewControllerNavigationDirection::Forward);
        clock.advance(OsPageViewController::turnDuration);
        settlePages();
        EXPECT_FALSE(pages->isTransitioning());
        EXPECT_EQ(currentPage(*pages), 3);
        EXPECT_EQ(pages->viewControllers().front()->parentViewController(), pages);
        EXPECT_EQ(book->log, (std::vector<std::string> { "will 3", "did finished completed 2" }));

        // A slow pan a third of the way that lifts: the page goes back.
        book->log.clear();
        auto touch = driver.drag({ 300, 300 }, { 170, 300 }, 1.0, 20, false);
        EXPECT_NEAR(pages->transitionProgress(), 130.0 / 400, 0.01);
        clock.advance(0.2);
        driver.touchUp(touch, 0);
        clock.advance(OsPageViewController::turnDuration);
        settlePages();
        EXPECT_EQ(currentPage(*pages), 3);
        EXPECT_EQ(book->log, (std::vector<std::string> { "will 4", "did finished cancelled 3" }));

        // Backwards past half the page: reverse turn.
        book->log.clear();
        driver.drag({ 50, 300 }, { 300, 300 }, 1.0, 20);
        clock.advance(OsPageViewController::turnDuration);
        settlePages();
        EXPECT_EQ(currentPage(*pages), 2);

        // No page before the first: nothing happens.
        pages->setViewControllers({ Page::create(1) }, OsPageViewControllerNavigationDirection::Reverse, false);
        book->log.clear();
        driver.drag({ 50, 300 }, { 300, 300 }, 0.1, 5);
        EXPECT_FALSE(pages->isTransitioning());
        EXPECT_TRUE(book->log.empty());
    }
}

TEST(OsPageViewController, ProgrammaticTurnCompletesOnceAndTapsTurnAtTheEdges)
{
    OsVirtualClockScope clock;
    auto window = OsWindow::create(OsRect(0, 0, 400, 600));
    auto pages = OsPageViewController::create(OsPageViewControllerTransitionStyle::PageCurl, OsPageViewControllerNavigationOrientation::Horizontal);
    auto book = std::make_shared<Book>();
    pages->setDataSource(book);
    pages->setViewControllers({ Page::create(1) }, OsPageViewControllerNavigationDirection::Forward, false);
    window->setRootViewController(pages);
    window->makeKeyAndVisible();
    settlePages();

    std::vector<bool> completions;
    pages->setViewControllers({ Page::create(4) }, OsPageViewControllerNavigationDirection::Forward, true, [&](bool finished) { completions.push_back(finished); });
    EXPECT_TRUE(pages->isTransitioning());
    EXPECT_EQ(currentPage(*pages), 1);
    clock.advance(OsPageViewController::turnDuration);
    settlePages();
    EXPECT_EQ(currentPage(*pages), 4);
    EXPECT_EQ(completions, std::vector<bool> { true });

    OsEventDriver driver(window);
    driver.tap({ 390, 300 });
    clock.advance(OsPageViewController::turnDuration);
    settlePages();
    EXPECT_EQ(currentPage(*pages), 5);
    driver.tap({ 200, 300 }); // the middle does not turn
    clock.advance(1);
    settlePages();
    EXPECT_EQ(currentPage(*pages), 5);

    // Reduce motion: the turn is drawn as a fade.
    OsAccessibilitySettings::setReduceMotionEnabledForTesting(true);
    pages->setViewControllers({ Page::create(1) }, OsPageViewControllerNavigationDirection::Reverse, true);
    EXPECT_TRUE(pages->drawsCrossFade());
    OsAccessibilitySettings::setReduceMotionEnabledForTesting(false);
    clock.advance(1);
    settlePages();
}
