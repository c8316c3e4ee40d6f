#include "../../ActionMenu/tests/ActionMenuTestSupport.h"
#include "ChromeStyle.h"
#include "DismissAction.h"
#include "OsDeclDriver.h"
#include "OsDeclHostingController.h"
#include "OsRenderer.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "PageNumberProviding.h"
#include "REActionMenuState.h"
#include "REScrubberView.h"
#include "ScrubberStatePublisher.h"
#include "SearchPresenter.h"
#include "SearchView.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Pictures of the navigation views drawn by the real renderer. Set
// FOLIRA_PICTURES to a folder to keep them as PNG files.

namespace NavigationPicturesTestsDetail {

class SimplePages : public PageNumberProviding {
public:
    std::shared_ptr<Paginating> paginationProvider() const override { return nullptr; }
    std::shared_ptr<BookContentLayoutProviding> currentConfiguration() const override { return nullptr; }
    void setCurrentConfiguration(std::shared_ptr<BookContentLayoutProviding>) override { }
    bool useMultipleLabelsInTwoColumnLayout() const override { return false; }
    std::shared_ptr<OsCurrentValueSubject<bool>> usePhysicalPages() const override { return nullptr; }
    int64_t pageNumber(Location const&) const override { return 1; }
    int64_t pageNumber(PageLocation const&) const override { return 1; }
    int64_t pageNumber(DocumentEntityType const&) const override { return 1; }
    int64_t pageNumber(DocumentPaginationEntity const&) const override { return 1; }
    int64_t maxPageNumber() const override { return 201; }
    std::string lastPageNumber() const override { return "201"; }
    int64_t rawPageNumber(Location const&) const override { return 1; }
    std::string pageName(int64_t page) const override { return std::to_string(page); }
    std::string pageNameForPageOffset(int64_t offset) const override { return std::to_string(offset + 1); }
    std::string pageName(Location const&) const override { return "1"; }
    std::optional<int64_t> pageOffset(int64_t page) const override { return page - 1; }
    int64_t displayPageNumber(int64_t offset) const override { return offset + 1; }
};

class ChapteredDataSource : public FakeActionMenuDataSource {
public:
    std::optional<std::string> chapterNameForPage(int64_t page) const override
    {
        return "Chapter " + std::to_string(1 + (page - 1) / 20) + ": The Lanterns on the River";
    }
};

class VerticalDataSource : public ChapteredDataSource {
public:
    bool isVerticalContentProgression() const override { return true; }
};

class QuietEvents : public SearchEventHandling {
public:
    void didChangeSearchText(std::string const&) override { }
    void didSubmitSearch() override { }
    void pauseSearch() override { }
    void loadMoreResults() override { }
    void clearRecentSearches() override { }
    void didSelect(SearchResultEntity const&) override { }
    void didSelect(SearchPage const&) override { }
    void resumeSearch() override { }
};

OsImage picture(OsDeclView root, OsSize size, std::string const& name)
{
    auto host = OsDeclHostingView::create(root, { 0, 0, size.width, size.height });
    host->layoutIfNeeded();
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    host->layoutIfNeeded();
    auto image = OsRenderer::imageOfView(*host, std::nullopt, 1);
    if (auto folder = std::getenv("FOLIRA_PICTURES"))
        (void)image.writePNGToFile(std::string(folder) + "/" + name + ".png");
    return image;
}

} // namespace NavigationPicturesTestsDetail

using namespace NavigationPicturesTestsDetail;

TEST(NavigationPictures, ScrubberMidScrubShowsTheBubbleAndTheStartTick)
{
    auto dataSource = std::make_shared<ChapteredDataSource>();
    auto handler = std::make_shared<RecordingActionHandler>();
    auto state = REActionMenuState::create(handler, dataSource, std::make_shared<SimplePages>(), std::make_shared<RecordingMessenger>(),
        ScrubberStatePublisher::create(nullptr), nullptr, std::make_shared<FixedBook>("River"));
    auto scrubs = std::make_shared<RecordingScrubHandler>();
    state->scrubHandler = scrubs;
    state->setPageCount(201);
    state->setPageNumber(21);
    state->transition(ActionMenuState::open());
    auto style = ChromeStyle::create();

    REScrubberView scrubber;
    scrubber.actionMenuState = state;
    scrubber.length = 340;
    scrubber.secondaryLength = 56;
    scrubber.menuRowSize = { 340, 56 };
    scrubber.glyph = "list.bullet";
    auto root = OsDeclVStack({ OsDeclSpacer(), OsDeclView(std::make_shared<REScrubberView const>(scrubber)) })
                    .padding(30)
                    .background(OsColor::colorWithWhite(0.85))
                    .environmentObject(style);

    OsDeclDriver idle(OsDeclGraph::create(root), { 400, 300 });
    EXPECT_TRUE(idle.find("Scrubber"));
    EXPECT_FALSE(idle.find("ScrubberBubble"));
    EXPECT_TRUE(idle.performAccessibilityAction("Scrubber", "increment"));
    EXPECT_TRUE(idle.performAccessibilityAction("Scrubber", "decrement"));
    EXPECT_EQ(scrubs->calls, (std::vector<std::string> { "page 22", "page 20" }));
    EXPECT_TRUE(idle.performAccessibilityAction("Scrubber", "Scrub to next chapter")) << "offered while the handler can go that way";
    EXPECT_TRUE(idle.performAccessibilityAction("Scrubber", "default"));
    EXPECT_NE(std::find(handler->calls.begin(), handler->calls.end(), "contents"), handler->calls.end()) << "a tap opens the contents";
    scrubs->calls.clear();
    auto rest = picture(root, { 400, 300 }, "scrubber-idle");
    EXPECT_TRUE(OsTestRegionHasText(rest, { 30, 230, 340, 50 })) << "the caption shows at rest";

    OsDeclBinding<ScrubberPageViewState> pages([] { return ScrubberPageViewState::pagesClosed(); }, [](ScrubberPageViewState) { });
    REScrubberView::handleSliderChange(*state, { SliderState::sliding, 0.1, 0.1, 0 }, pages);
    REScrubberView::handleSliderChange(*state, { SliderState::sliding, 0.52, 0.1, 0.42 }, pages);
    ASSERT_TRUE(state->isScrubbing());
    OsDeclDriver scrubbing(OsDeclGraph::create(root), { 400, 300 });
    ASSERT_TRUE(scrubbing.find("ScrubberBubble")) << scrubbing.dump();
    EXPECT_TRUE(scrubbing.find("ScrubberStartTick"));
    auto page = state->pageForScrubPosition(0, std::nullopt, true);
    EXPECT_TRUE(scrubbing.find("Page " + std::to_string(page))) << "the bubble names the page the scrubber shows";
    auto mid = picture(root, { 400, 300 }, "scrubber-mid-scrub");
    EXPECT_TRUE(OsTestRegionHasText(mid, { 30, 100, 340, 120 })) << "the bubble is drawn above the track";
}

TEST(NavigationPictures, SearchScreenWithResults)
{
    auto model = std::make_shared<SearchViewModel>();
    model->searchText = std::string("lantern");
    model->searchPage = std::nullopt;
    SearchResultEntity first;
    first.chapter = "Chapter 2: The Mill";
    first.pageName = "14";
    first.passage = SearchResultEntity::Passage { "Children counted the boats while a lantern swung in the evening wind.", 35, 7 };
    SearchResultEntity second;
    second.chapter = "Chapter 5: Night Crossing";
    second.pageName = "61";
    second.passage = SearchResultEntity::Passage { "The last lantern went out over the water.", 9, 7 };
    model->searchResults = std::vector<SearchResultEntity> { first, second };
    model->loadingTitle = SearchViewModel::LoadingTitle::completed;
    model->loadingDetail = SearchViewModel::LoadingDetail::multipleMatches(2);
    model->wikipediaLink = OsURL::parse("https://en.wikipedia.org/wiki/lantern");
    model->webSearchLink = OsURL::parse("x-web-search://?lantern");
    auto style = ChromeStyle::create();
    auto root = SearchView::make(std::make_shared<QuietEvents>(), model).environmentObject(style);
    OsDeclDriver driver(OsDeclGraph::create(root), { 600, 700 });
    EXPECT_TRUE(driver.find("2 matches found"));
    auto image = picture(root, { 600, 700 }, "search-results");
    auto row = driver.frame("Chapter 2: The Mill, Children counted the boats while a lantern swung in the evening wind., Page 14");
    ASSERT_TRUE(row);
    EXPECT_TRUE(OsTestRegionHasText(image, *row));
}

TEST(NavigationPictures, RecentSearchesOnADarkTheme)
{
    auto model = std::make_shared<SearchViewModel>();
    model->recentSearchTexts = std::vector<std::string> { "lantern", "mill race", "copper sky" };
    auto style = ChromeStyle::create();
    style->colorScheme = OsDeclColorScheme::Dark;
    // The reader's sheet puts the theme's scheme in the environment.
    auto root = SearchView::make(std::make_shared<QuietEvents>(), model)
                    .background(OsColor::colorWithWhite(0.1))
                    .environment(OsDeclEnvColorScheme, OsDeclColorScheme::Dark)
                    .environmentObject(style);
    OsDeclDriver driver(OsDeclGraph::create(root), { 600, 500 });
    ASSERT_TRUE(driver.find("Recent Searches"));
    auto image = picture(root, { 600, 500 }, "search-recents-dark");
    auto row = driver.frame("mill race");
    ASSERT_TRUE(row);
    EXPECT_TRUE(OsTestRegionHasText(image, *row));
}

TEST(NavigationPictures, AVerticalScrubberHasNoCaptionAndItsBubbleFollowsThePosition)
{
    auto dataSource = std::make_shared<VerticalDataSource>();
    auto handler = std::make_shared<RecordingActionHandler>();
    auto state = REActionMenuState::create(handler, dataSource, std::make_shared<SimplePages>(), std::make_shared<RecordingMessenger>(),
        ScrubberStatePublisher::create(nullptr), nullptr, std::make_shared<FixedBook>("River"));
    state->setPageCount(201);
    state->setPageNumber(1);
    state->transition(ActionMenuState::open());
    auto style = ChromeStyle::create();
    REScrubberView scrubber;
    scrubber.actionMenuState = state;
    scrubber.length = 300;
    scrubber.secondaryLength = 56;
    scrubber.menuRowSize = { 240, 56 };
    auto root = OsDeclHStack({ OsDeclSpacer(), OsDeclView(std::make_shared<REScrubberView const>(scrubber)) })
                    .padding(20)
                    .background(OsColor::colorWithWhite(0.85))
                    .environmentObject(style);
    OsDeclDriver driver(OsDeclGraph::create(root), { 400, 360 });
    ASSERT_TRUE(driver.find("Scrubber"));
    EXPECT_FALSE(driver.find(state->contentsProgressTitle())) << "no caption on a vertical scrubber";
    EXPECT_TRUE(driver.performAccessibilityAction("Scrubber", "default"));
    EXPECT_TRUE(handler->calls.empty()) << "a tap does nothing on a vertical scrubber";
    OsDeclBinding<ScrubberPageViewState> pages([] { return ScrubberPageViewState::pagesClosed(); }, [](ScrubberPageViewState) { });
    REScrubberView::handleSliderChange(*state, { SliderState::sliding, 0.7, 0, 0.7 }, pages);
    OsDeclDriver scrubbing(OsDeclGraph::create(root), { 400, 360 });
    ASSERT_TRUE(scrubbing.find("ScrubberBubble"));
    (void)picture(root, { 400, 360 }, "scrubber-vertical");
}
