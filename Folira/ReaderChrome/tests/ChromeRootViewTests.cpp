#include "BEChromeRootView.h"
#include "ChapterScrubbingState.h"
#include "OsButton.h"
#include "OsEventDriver.h"
#include "OsRunLoop.h"
#include "OsTestSupport.h"
#include "OsWindow.h"
#include "REActionMenuState.h"

#include <gtest/gtest.h>

namespace ChromeRootViewTestsDetail {

class BookPage : public OsView {
public:
    static std::shared_ptr<BookPage> create(OsRect frame) { return std::shared_ptr<BookPage>(new BookPage(frame)); }
    void touchesBegan(OsTouchSet const&, OsEvent const*) override { ++touches; }
    int touches { 0 };

private:
    explicit BookPage(OsRect frame) : OsView(frame) { }
};

struct ChromeOverBook {
    OsVirtualClockScope clock;
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 400, 400));
    std::shared_ptr<BookPage> book = BookPage::create(OsRect(0, 0, 400, 400));
    std::shared_ptr<REActionMenuState> menu = REActionMenuState::create(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::shared_ptr<BEChromeRootView> root = BEChromeRootView::create(OsRect(0, 0, 400, 400), menu);
    std::shared_ptr<OsView> content = OsView::create(OsRect(0, 0, 400, 400));
    std::shared_ptr<OsButton> control = OsButton::create("Menu", OsRect(20, 20, 80, 40));
    int controlTaps { 0 };

    ChromeOverBook()
    {
        content->addSubview(control);
        root->addSubview(content);
        window->addSubview(book);
        window->addSubview(root);
        window->makeKeyAndVisible();
        control->addAction([this](OsButton&) { ++controlTaps; });
    }
};

} // namespace ChromeRootViewTestsDetail

using namespace ChromeRootViewTestsDetail;

TEST(BEChromeRootView, TouchesOnTheEmptyChromePassToTheBookOnlyWhileTheMenuIsClosed)
{
    ChromeOverBook f;
    OsEventDriver driver(f.window);

    driver.tap({ 300, 300 });
    EXPECT_EQ(f.book->touches, 1) << "menu closed: the background lets the touch through";
    driver.tap({ 50, 40 });
    EXPECT_EQ(f.controlTaps, 1) << "a control of the chrome keeps its touch";
    EXPECT_EQ(f.book->touches, 1);

    f.menu->transition(ActionMenuState::open());
    driver.tap({ 300, 300 });
    EXPECT_EQ(f.book->touches, 1) << "menu open: the chrome absorbs the touch";

    f.menu->transition(ActionMenuState::closed());
    driver.tap({ 300, 300 });
    EXPECT_EQ(f.book->touches, 2) << "each touch follows the state when it arrives";
}

TEST(BEChromeRootView, HitTestAnswersByMenuState)
{
    ChromeOverBook f;
    auto scrub = ChapterScrubbingState::create({ 12, 13 }, {}, nullptr);
    struct Row {
        ActionMenuState state;
        bool absorbs;
    };
    for (auto const& row : { Row { ActionMenuState::closed(), false }, Row { ActionMenuState::open(), true }, Row { ActionMenuState::flippingToPage(), true },
             Row { ActionMenuState::scrubbing(), true },
             Row { ActionMenuState::preparingChapterScrubAnimation(scrub), true }, Row { ActionMenuState::animatingToPage(scrub), true } }) {
        SCOPED_TRACE(row.state.description());
        f.menu->transition(row.state);
        EXPECT_EQ(f.root->hitTest({ 300, 300 }, nullptr), row.absorbs ? f.content : nullptr);
        EXPECT_EQ(f.root->hitTest({ 30, 30 }, nullptr), f.control) << "controls always answer";
        EXPECT_EQ(f.root->hitTest({ 500, 500 }, nullptr), nullptr) << "outside the content nothing answers";
    }

    // A second subview above the content never takes touches through it.
    auto above = OsView::create(OsRect(0, 0, 400, 400));
    f.root->addSubview(above);
    f.menu->transition(ActionMenuState::open());
    EXPECT_EQ(f.root->hitTest({ 300, 300 }, nullptr), f.content);

    auto bare = BEChromeRootView::create(OsRect(0, 0, 100, 100), f.menu);
    EXPECT_EQ(bare->hitTest({ 10, 10 }, nullptr), nullptr) << "no content: never an answer";
}

TEST(ActionMenuState, PredicatesDescriptionsAndEquality)
{
    auto scrub = ChapterScrubbingState::create({ 12, 13 }, {}, nullptr);
    auto same = ChapterScrubbingState::create({ 12, 13 }, {}, nullptr);
    auto other = ChapterScrubbingState::create({ 14 }, {}, nullptr);
    EXPECT_EQ(ActionMenuState::animatingToPage(scrub).description(), "animatingToPage: <ChapterScrubbingState for pages:[[12, 13]]>");
    EXPECT_EQ(ActionMenuState::tableOfContents().description(), "tableOfContents");
    EXPECT_TRUE(ActionMenuState::open().isOpen());
    EXPECT_TRUE(ActionMenuState::flippingToPage().isScrubbing());
    EXPECT_TRUE(ActionMenuState::scrubbing().isScrubbing());
    EXPECT_TRUE(ActionMenuState::preparingChapterScrubAnimation(scrub).isAnimatingChapterScrub());
    EXPECT_FALSE(ActionMenuState::tableOfContents().isOpen());
    EXPECT_EQ(ActionMenuState::animatingToPage(scrub), ActionMenuState::animatingToPage(same));
    EXPECT_NE(ActionMenuState::animatingToPage(scrub), ActionMenuState::animatingToPage(other));
    EXPECT_NE(ActionMenuState::animatingToPage(scrub), ActionMenuState::preparingChapterScrubAnimation(scrub));
    EXPECT_EQ(ActionMenuState::closed(), ActionMenuState::closed());
}
