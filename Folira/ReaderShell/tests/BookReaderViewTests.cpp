#include "BookLayoutModeManaging.h"
#include "BookReaderView.h"
#include "BookReaderViewModel.h"
#include "ChromeStateController.h"
#include "ChromeStyle.h"
#include "OsCurrentValueSubject.h"
#include "OsDeclHostingController.h"
#include "OsPassthroughSubject.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "OsWindow.h"
#include "PageTurnViewModel.h"
#include "REActionMenuState.h"

#include <gtest/gtest.h>

namespace BookReaderViewTestsDetail {

struct Modes : BookLayoutModeProviding {
    std::shared_ptr<OsCurrentValueSubject<BEBookLayoutMode>> subject = OsCurrentValueSubject<BEBookLayoutMode>::create(BEBookLayoutMode::paged);
    BEBookLayoutMode layoutMode() const override { return subject->value(); }
    OsPublisher<BEBookLayoutMode> layoutModePublisher() const override { return subject->eraseToAnyPublisher(); }
};

} // namespace BookReaderViewTestsDetail

using namespace BookReaderViewTestsDetail;

TEST(BookReaderView, InsetsHeightsAndColoursByTheRules)
{
    OsEdgeInsets computed { 92, 40, 56, 24 };
    // The chrome's insets mirror for a right-to-left book; the content's never do.
    EXPECT_EQ(BookReaderView::chromeEdgeInsets(computed, false), computed);
    EXPECT_EQ(BookReaderView::chromeEdgeInsets(computed, true), (OsEdgeInsets { 92, 24, 56, 40 }));
    // A sample header of 120 lowers the content by as much.
    EXPECT_EQ(BookReaderView::contentInsets(computed, 120), (OsEdgeInsets { 212, 40, 56, 24 }));
    EXPECT_EQ(BookReaderView::contentInsets(computed, 0), computed);

    struct Row {
        std::optional<bool> horizontalCompact, verticalCompact;
        double height;
    } rows[] = {
        { true, false, 320 }, // phone, portrait
        { true, true, 230 },  // phone, landscape
        { false, false, 230 }, // tablet
        { std::nullopt, false, 0 },
        { false, std::nullopt, 0 },
    };
    for (auto const& row : rows)
        EXPECT_EQ(BookReaderView::readingSettingsHeight(row.horizontalCompact, row.verticalCompact), row.height);
    EXPECT_EQ(BookReaderView::readingSettingsBackground(true), 0x323232FFu);
    EXPECT_EQ(BookReaderView::readingSettingsBackground(false), 0xF4F4F4FFu);
    EXPECT_FALSE(BookReaderView::showsStatusBarStrip(false, false));
    EXPECT_TRUE(BookReaderView::showsStatusBarStrip(false, true));
    EXPECT_FALSE(BookReaderView::showsStatusBarStrip(true, true));
}

TEST(BookReaderView, TheContentLiesInThePageTurnViewAndTheDebugFlagShowsTheEditingMenu)
{
    auto modes = std::make_shared<Modes>();
    auto style = ChromeStyle::create();
    auto turns = PageTurnViewModel::create(PageProgressDirection::leftToRight, PageTurnStyle::slide);
    auto curl = OsPassthroughSubject<bool>::create();
    auto chrome = ChromeStateController::create();
    auto menu = REActionMenuState::create(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    BookReaderViewModel::Dependencies d;
    d.layoutModeProvider = modes;
    d.chromeStyle = style;
    d.pageTurnViewModel = turns;
    d.chromeStateController = chrome;
    d.isCurlActivePublisher = curl->eraseToAnyPublisher();
    d.tipStore = OsUserDefaults::create("BookReaderViewTests");
    d.actionMenuState = menu;
    auto model = BookReaderViewModel::create(d);

    BookReaderView view;
    view.viewModel = model;
    view.chromeStateController = chrome;
    auto host = OsDeclHostingController::create(OsDeclMake<BookReaderView>(std::move(view)));
    auto window = OsWindow::create({ 0, 0, 1180, 820 });
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    EXPECT_NE(window->dumpViewTree().find("PageTurnView"), std::string::npos);

    // The page-curl editing menu comes and goes with the action menu's flag.
    menu->curlDebugMenuVisible = true;
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return host->presentedViewController() != nullptr; }, 5));
    EXPECT_NE(host->presentedViewController()->view()->dumpViewTree().find("Tap Curl Duration"), std::string::npos);
    menu->curlDebugMenuVisible = false;
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return host->presentedViewController() == nullptr; }, 5));
}
