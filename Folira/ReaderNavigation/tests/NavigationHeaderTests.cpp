#include "BookLayoutModeManaging.h"
#include "BookNavigationHeaderView.h"
#include "BookReaderViewModel.h"
#include "ChromeStateController.h"
#include "ChromeStyle.h"
#include "OsCurrentValueSubject.h"
#include "OsDeclDriver.h"
#include "OsDeclNodes.h"
#include "OsPassthroughSubject.h"
#include "OsUserDefaults.h"
#include "PageTurnViewModel.h"

#include <gtest/gtest.h>

namespace NavigationHeaderTestsDetail {

struct HeaderModes : BookLayoutModeProviding {
    std::shared_ptr<OsCurrentValueSubject<BEBookLayoutMode>> subject = OsCurrentValueSubject<BEBookLayoutMode>::create(BEBookLayoutMode::paged);
    BEBookLayoutMode layoutMode() const override { return subject->value(); }
    OsPublisher<BEBookLayoutMode> layoutModePublisher() const override { return subject->eraseToAnyPublisher(); }
};

struct HeaderStage {
    std::shared_ptr<HeaderModes> modes = std::make_shared<HeaderModes>();
    std::shared_ptr<ChromeStyle> style = ChromeStyle::create();
    std::shared_ptr<OsPassthroughSubject<bool>> curl = OsPassthroughSubject<bool>::create();
    std::shared_ptr<BookReaderViewModel> model;
    HeaderStage()
    {
        BookReaderViewModel::Dependencies d;
        d.layoutModeProvider = modes;
        d.chromeStyle = style;
        d.pageTurnViewModel = PageTurnViewModel::create(PageProgressDirection::leftToRight, PageTurnStyle::slide);
        d.chromeStateController = ChromeStateController::create();
        d.isCurlActivePublisher = curl->eraseToAnyPublisher();
        d.tipStore = OsUserDefaults::create("HeaderTips");
        model = BookReaderViewModel::create(d);
        model->overlay = BookReaderOverlay::sheet(BookReaderOverlay::Sheet::toc());
    }
    OsDeclView header(bool isTOC)
    {
        BookNavigationHeaderView view(nullptr, model, [] { return std::string("12 of 300"); }, [] { return std::string("Page 12 of 300"); }, isTOC);
        return OsDeclView(std::make_shared<BookNavigationHeaderView const>(view)).environmentObject(style);
    }
};

} // namespace NavigationHeaderTestsDetail

using namespace NavigationHeaderTestsDetail;

TEST(BookNavigationHeaderView, WithoutPrintPagesTheHeaderIsOneElementAndCloseClearsTheOverlay)
{
    HeaderStage stage;
    OsDeclDriver driver(OsDeclGraph::create(stage.header(true)), { 600, 120 });
    EXPECT_TRUE(driver.find("Page")) << "the contents screen puts the page word first";
    EXPECT_TRUE(driver.find("12 of 300"));
    EXPECT_FALSE(driver.find("Page Numbers")) << "no menu without print pages";
    EXPECT_TRUE(driver.find(", Page 12 of 300")) << "title and spoken details combined: " << driver.dump();
    ASSERT_TRUE(driver.performAccessibilityAction("Close", "default"));
    EXPECT_FALSE(stage.model->overlay.value().has_value());

    OsDeclDriver notes(OsDeclGraph::create(stage.header(false)), { 600, 120 });
    EXPECT_FALSE(notes.find("Page")) << "the bookmarks-and-notes screen shows its details alone";
}

TEST(BookNavigationHeaderView, PrintPagesOfferTheMenuThatStoresTheChoice)
{
    HeaderStage stage;
    stage.model->hasPhysicalPages = true;
    OsDeclDriver driver(OsDeclGraph::create(stage.header(true)), { 600, 120 });
    ASSERT_TRUE(driver.find("Page Numbers"));
    EXPECT_FALSE(driver.find(", Page 12 of 300")) << "not combined, so the menu is reachable by itself";
    EXPECT_TRUE(driver.chooseMenuItem("Page Numbers", { "Print Edition" }));
    EXPECT_TRUE(OsUserDefaults::standardUserDefaults()->boolForKey("RDPageBookViewControllerShowPhysicalPages"));
    EXPECT_TRUE(driver.chooseMenuItem("Page Numbers", { "Digital Book" }));
    EXPECT_FALSE(OsUserDefaults::standardUserDefaults()->boolForKey("RDPageBookViewControllerShowPhysicalPages"));
}
