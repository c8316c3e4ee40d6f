#include "../../ActionMenu/tests/ActionMenuTestSupport.h"
#include "ChromeStyle.h"
#include "HistoryButton.h"
#include "InfoBarView.h"
#include "InfoBarViewModel.h"
#include "OsDeclDriver.h"
#include "OsDeclHostingController.h"
#include "OsRenderer.h"
#include "OsWindow.h"
#include "OsTestSupport.h"
#include "REActionMenuState.h"
#include "REChromeColumn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ChromeColumnTestsDetail {

struct Column {
    std::shared_ptr<ChromeStyle> style = ChromeStyle::create();
    std::shared_ptr<InfoBarViewModel> infoBar = InfoBarViewModel::create();
    std::shared_ptr<REActionMenuState> menu = REActionMenuState::create(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::string> calls;
    std::vector<OsRect> frames;

    REChromeColumn make(BEBookLayoutMode mode)
    {
        REChromeColumn column;
        column.layoutMode = mode;
        column.gutterWidth = 40;
        column.statusBarHeight = 20;
        column.infoBarViewModel = infoBar;
        column.actionMenuState = menu;
        auto model = infoBar;
        column.infoBarView = [model] { return OsDeclMake<InfoBarView>(nullptr, model); };
        column.previousHistory = HistoryViewModel { "12", OsUUID() };
        column.nextHistory = HistoryViewModel { "40", OsUUID() };
        column.showLibrary = [this] { calls.push_back("library"); };
        column.toggleChrome = [this] { calls.push_back("toggle"); };
        column.goToHistoryEntry = [this](OsUUID const&) { calls.push_back("history"); };
        column.updateSampleHeaderHeight = [this](OsFloat h) { calls.push_back("header " + std::to_string(int(h))); };
        column.setInfoBarFrame = [this](OsRect frame) { frames.push_back(frame); };
        return column;
    }
    OsDeclView view(REChromeColumn column, OsDeclSizeClass width = OsDeclSizeClass::Compact)
    {
        return OsDeclView(std::make_shared<REChromeColumn const>(std::move(column)))
            .environment(OsDeclEnvHorizontalSizeClass, std::optional<OsDeclSizeClass>(width))
            .environment(OsDeclEnvVerticalSizeClass, std::optional<OsDeclSizeClass>(OsDeclSizeClass::Regular))
            .environmentObject(style);
    }
};

} // namespace ChromeColumnTestsDetail

using namespace ChromeColumnTestsDetail;

TEST(HistoryButton, HitAreaGrowsToATapTargetAroundTheLabel)
{
    EXPECT_EQ(HistoryButton::hitExtents({ 30, 20 }), (std::pair<OsFloat, OsFloat> { 12, 7 }));
    EXPECT_EQ(HistoryButton::hitExtents({ 60, 50 }), (std::pair<OsFloat, OsFloat> { 0, 0 }));
    EXPECT_EQ(HistoryButton::hitExtents({ 0, 0 }), (std::pair<OsFloat, OsFloat> { 0, 0 }));
    EXPECT_EQ(HistoryButton::hitExtents({ NAN, 20 }), (std::pair<OsFloat, OsFloat> { 12, 0 }));
}

TEST(REChromeColumn, PagedRowClosesTheBookAndShowsHistoryByMenuState)
{
    OsVirtualClockScope clock;
    Column c;
    OsDeclDriver driver(OsDeclGraph::create(c.view(c.make(BEBookLayoutMode::paged))), { 390, 844 });
    ASSERT_TRUE(driver.find("Close Book, page mode")) << driver.dump();
    EXPECT_TRUE(driver.find("Previous History"));
    EXPECT_TRUE(driver.find("Next History"));
    EXPECT_TRUE(driver.performAccessibilityAction("Close", "default"));
    EXPECT_EQ(c.calls, (std::vector<std::string> { "library" }));
    EXPECT_TRUE(driver.tap("Previous History"));
    EXPECT_EQ(c.calls.back(), "history");

    // The bar's frame is stored once, on the next turn.
    EXPECT_EVENTUALLY(!c.frames.empty());

    // The menu open: the next button goes.
    c.menu->transition(ActionMenuState::open());
    driver.settle();
    EXPECT_TRUE(driver.find("Previous History"));
    EXPECT_FALSE(driver.find("Next History"));

    // An info message hides both.
    c.infoBar->message = InfoBar::Content::info("Lock", std::string("On"), false, false);
    driver.settle();
    EXPECT_FALSE(driver.find("Previous History"));
}

TEST(REChromeColumn, FullyFadedChromeTogglesInsteadOfClosingAndScrollModesNameTheirButton)
{
    Column c;
    auto faded = c.make(BEBookLayoutMode::paged);
    faded.fullyFadeChromeOption = true;
    faded.hideChrome = true;
    OsDeclDriver driver(OsDeclGraph::create(c.view(faded)), { 390, 844 });
    EXPECT_FALSE(driver.find("Close Book, page mode")) << "a fully faded chrome has no close button";

    // A regular width puts the close button in its own centred row.
    OsDeclDriver regular(OsDeclGraph::create(c.view(c.make(BEBookLayoutMode::verticalScroll), OsDeclSizeClass::Regular)), { 1180, 820 });
    EXPECT_TRUE(regular.find("Close Book, scrolling mode")) << regular.dump();
    EXPECT_TRUE(regular.performAccessibilityAction("Close", "default"));
    EXPECT_EQ(c.calls, (std::vector<std::string> { "library" }));
}

TEST(REChromeColumn, TheHeaderIsMeasuredAndHidesTheHistory)
{
    Column c;
    auto withHeader = c.make(BEBookLayoutMode::paged);
    withHeader.headerView = [] { return std::optional<OsDeclView>(OsDeclText("Sample").frame(200, 40)); };
    OsDeclDriver driver(OsDeclGraph::create(c.view(withHeader)), { 390, 844 });
    EXPECT_TRUE(driver.find("Sample"));
    EXPECT_FALSE(driver.find("Previous History"));
    EXPECT_TRUE(driver.find("Close Book, page mode"));
    bool reported = false;
    for (auto const& call : c.calls)
        reported |= call.rfind("header ", 0) == 0 && call != "header 0";
    EXPECT_TRUE(reported) << "the header block's height goes to the action handler";
}

TEST(REChromeColumn, APictureOfTheChromeOverAPage)
{
    // The column over a page in the theme's colour, with the book's title
    // in the info bar; written where FOLIRA_TEST_PICTURES points.
    Column c;
    c.style->pageBackgroundColor = OsColor::colorWithRGBA(0.98, 0.97, 0.94);
    c.infoBar->message = InfoBar::Content::titleText("Middlemarch", false, false, true);
    auto root = OsDeclZStack({ OsDeclColor(c.style->pageBackgroundColor.value()), c.view(c.make(BEBookLayoutMode::paged)) });
    auto window = OsWindow::create(OsRect(0, 0, 390, 200));
    auto host = OsDeclHostingView::create(root.environmentObject(c.style), OsRect(0, 0, 390, 200));
    window->addSubview(host);
    window->makeKeyAndVisible();
    host->layoutIfNeeded();
    auto image = OsRenderer::imageOfWindow(*window, 1);
    char const* folder = getenv("FOLIRA_TEST_PICTURES");
    std::filesystem::path base = folder ? folder : getenv("FOLIRA_HOME");
    std::filesystem::create_directories(base);
    ASSERT_TRUE(image.writePNGToFile((base / "chrome-column.png").string()));
    // Text of the title darkens the middle of the info row.
    int dark = 0;
    for (int x = 120; x < 270; ++x) {
        for (int y = 20; y < 80; ++y) {
            auto color = image.colorAtPixel(x, y);
            if (color.red < 0.7)
                ++dark;
        }
    }
    EXPECT_GT(dark, 20);
}
