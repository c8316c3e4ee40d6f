#include "ChromeStyle.h"
#include "DismissAction.h"
#include "OpenURLAction.h"
#include "OsDeclDriver.h"
#include "OsDeclHostingController.h"
#include "SearchBar.h"
#include "SearchModuleFactory.h"
#include "SearchPresenter.h"
#include "SearchRows.h"
#include "SearchView.h"

#include <gtest/gtest.h>

namespace SearchScreenTestsDetail {

class RecordingSearchEvents : public SearchEventHandling {
public:
    std::vector<std::string> events;
    void didChangeSearchText(std::string const& text) override { events.push_back("change '" + text + "'"); }
    void didSubmitSearch() override { events.push_back("search"); }
    void pauseSearch() override { events.push_back("cancel"); }
    void loadMoreResults() override { events.push_back("more"); }
    void clearRecentSearches() override { events.push_back("clear"); }
    void didSelect(SearchResultEntity const& result) override { events.push_back("result " + result.pageName); }
    void didSelect(SearchPage const& page) override { events.push_back("page " + pageCaptionText(page)); }
    void resumeSearch() override { events.push_back("appear"); }
};

SearchResultEntity result(std::string chapter, std::optional<std::string> passage, std::string pageName, std::string match = "")
{
    SearchResultEntity entity;
    entity.chapter = std::move(chapter);
    entity.pageName = std::move(pageName);
    if (passage) {
        auto location = match.empty() ? 0 : passage->find(match);
        entity.passage = SearchResultEntity::Passage { *passage, location, match.size() };
    }
    return entity;
}

struct Screen {
    std::shared_ptr<RecordingSearchEvents> events = std::make_shared<RecordingSearchEvents>();
    std::shared_ptr<SearchViewModel> model = std::make_shared<SearchViewModel>();
    std::shared_ptr<ChromeStyle> style = ChromeStyle::create();
    int dismissals = 0;
    std::vector<std::string> opened;

    OsDeclView root()
    {
        return SearchView::make(events, model)
            .environmentObject(style)
            .environment(DismissActionKey, DismissAction([this] {
                events->events.push_back("dismiss");
                ++dismissals;
            }))
            .environment(OpenURLActionKey, OpenURLAction([this](OsURL const& url) { opened.push_back(url.absoluteString()); }));
    }
};

std::shared_ptr<SearchBarField> findField(OsView& view)
{
    if (auto field = std::dynamic_pointer_cast<SearchBarField>(view.sharedAs<OsView>()))
        return field;
    for (auto const& child : view.subviews()) {
        if (auto found = findField(*child))
            return found;
    }
    return nullptr;
}

} // namespace SearchScreenTestsDetail

using namespace SearchScreenTestsDetail;

// The search module builds this screen without naming it.
static_assert(SearchViewable<SearchView>);

TEST(SearchRows, ColoursFollowTheChromeScheme)
{
    auto style = ChromeStyle::create();
    EXPECT_EQ(searchForegroundColor(*style), OsColor::blackColor());
    EXPECT_EQ(searchPageNameColor(*style), colorWithRGBAHex(0x8C8C90FF));
    style->colorScheme = OsDeclColorScheme::Dark;
    EXPECT_EQ(searchForegroundColor(*style), OsColor::whiteColor());
    EXPECT_EQ(searchPageNameColor(*style), colorWithRGBAHex(0xA1A1A5FF));
}

TEST(SearchRows, PageCaptionsAndAccessibilityLabels)
{
    EXPECT_EQ(pageCaptionText({ SearchPage::PhysicalName { "xii" } }), "Page xii");
    EXPECT_EQ(pageCaptionText({ SearchPage::Number { 12, "Chapter 3" } }), "Page 12, Chapter 3");
    EXPECT_EQ(pageCaptionText({ SearchPage::Number { 12, std::nullopt } }), "Page 12");

    SearchRow row;
    row.result = result("Chapter 3", "the whole passage text", "12", "passage");
    EXPECT_EQ(row.accessibilityLabelText(), "Chapter 3, the whole passage text, Page 12");
    row.result.passage.reset();
    EXPECT_EQ(row.accessibilityLabelText(), "Chapter 3, Page 12");
}

TEST(SearchRows, ThePassageMatchIsHandedOverInUTF16Units)
{
    // "é" is two bytes but one UTF-16 unit: the match must still be "whale".
    auto passage = SearchRow::layoutPassage({ "Café whale song", std::string("Café ").size(), 5 });
    EXPECT_EQ(passage.location, 5u);
    EXPECT_EQ(passage.length, 5u);
    SearchResultLayoutManager manager(passage, 600, SearchRowFonts::shared().measuring, 3);
    auto parts = manager.generateResult();
    EXPECT_EQ(parts.boldText, "whale");
    EXPECT_EQ(parts.prefixText, "Café ");
    EXPECT_EQ(parts.postfixText, " song");
}

TEST(SearchRows, RowsRunTheirActionsAndTheFooterOpensOnlySafeLinks)
{
    auto style = ChromeStyle::create();
    std::vector<std::string> chosen;
    RecentSearchRow recent;
    recent.text = "  whale  ";
    recent.chromeStyle = style;
    recent.selectAction = [&](std::string const& text) { chosen.push_back(text); };
    OsDeclDriver recentDriver(OsDeclGraph::create(OsDeclView(std::make_shared<RecentSearchRow const>(recent))), { 400, 100 });
    EXPECT_TRUE(recentDriver.tap("  whale  "));
    EXPECT_EQ(chosen, std::vector<std::string> { "  whale  " });

    struct Row {
        char const* url;
        bool openable;
    } rows[] = {
        { "https://en.wikipedia.org/wiki/whale%20song", true },
        { "https://en.wikipedia.org/wiki/..", false },
        { "https://en.wikipedia.org/wiki/./x", false },
        { "http://en.wikipedia.org/wiki/whale", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "x-web-search://?whale", true },
        { "x-web-search://evil.example/?whale", false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.url);
        auto url = OsURL::parse(row.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(FooterView::isOpenableLink(*url), row.openable);
    }

    std::optional<OsURL> wiki = OsURL::parse("https://en.wikipedia.org/wiki/..");
    std::optional<OsURL> web = OsURL::parse("x-web-search://?whale");
    std::vector<std::string> opened;
    FooterView footer;
    footer.wikipediaLink = OsDeclBinding<std::optional<OsURL>>::constant(wiki);
    footer.webSearchLink = OsDeclBinding<std::optional<OsURL>>::constant(web);
    footer.chromeStyle = style;
    auto view = OsDeclView(std::make_shared<FooterView const>(footer))
                    .environment(OpenURLActionKey, OpenURLAction([&](OsURL const& url) { opened.push_back(url.absoluteString()); }));
    OsDeclDriver driver(OsDeclGraph::create(view), { 600, 100 });
    EXPECT_TRUE(driver.tap("Search the Web"));
    driver.tap("Search Wikipedia");
    EXPECT_EQ(opened, std::vector<std::string> { "x-web-search://?whale" }) << "a dot segment from the query never becomes a link";
    auto webFrame = driver.frame("Search the Web");
    auto wikiFrame = driver.frame("Search Wikipedia");
    ASSERT_TRUE(webFrame && wikiFrame);
    EXPECT_LT(wikiFrame->minX(), webFrame->minX());

    footer.wikipediaLink = OsDeclBinding<std::optional<OsURL>>::constant(std::nullopt);
    footer.webSearchLink = OsDeclBinding<std::optional<OsURL>>::constant(std::nullopt);
    OsDeclDriver empty(OsDeclGraph::create(OsDeclView(std::make_shared<FooterView const>(footer))), { 600, 100 });
    EXPECT_FALSE(empty.find("Search the Web"));
    EXPECT_FALSE(empty.find("Search Wikipedia"));
}

TEST(SearchView, StatusTexts)
{
    using Title = SearchViewModel::LoadingTitle;
    using Detail = SearchViewModel::LoadingDetail;
    EXPECT_EQ(SearchView::statusTitle(Title::none), std::nullopt);
    EXPECT_EQ(SearchView::statusTitle(Title::searching), "Searching\\U2026");
    EXPECT_EQ(SearchView::statusTitle(Title::loadMore), "Load More\\U2026");
    EXPECT_EQ(SearchView::statusTitle(Title::completed), "Search Completed");
    EXPECT_EQ(SearchView::statusDetail(Title::searching, Detail::multipleMatches(5)), std::nullopt);
    EXPECT_EQ(SearchView::statusDetail(Title::completed, Detail::multipleMatches(1234)), "1234 matches found");
    EXPECT_EQ(SearchView::statusDetail(Title::loadMore, Detail::multipleMatches(1)), "1 matches found");
    EXPECT_EQ(SearchView::statusDetail(Title::completed, Detail::noMatches()), "No matches found");
    EXPECT_EQ(SearchView::statusDetail(Title::completed, Detail::oneMatch()), "One match found");
    EXPECT_EQ(SearchView::statusDetail(Title::none, Detail::none()), std::nullopt);
}

TEST(SearchView, RecentSearchesSearchAgainAndKeepTheSheetOpen)
{
    Screen screen;
    OsDeclDriver empty(OsDeclGraph::create(screen.root()), { 800, 700 });
    EXPECT_FALSE(empty.find("Recent Searches")) << "no recents: only the header";

    screen.model->recentSearchTexts = std::vector<std::string> { "whale", "lantern" };
    screen.model->shouldFocus = true;
    OsDeclDriver driver(OsDeclGraph::create(screen.root()), { 800, 700 });
    ASSERT_TRUE(driver.find("Recent Searches"));
    EXPECT_TRUE(driver.tap("lantern"));
    EXPECT_EQ(screen.model->searchText.value(), "lantern");
    EXPECT_FALSE(screen.model->shouldFocus.value());
    EXPECT_EQ(screen.dismissals, 0);
    driver.settle();
    EXPECT_FALSE(driver.find("Recent Searches")) << "the query shows the results area";
    EXPECT_EQ(screen.events->events, (std::vector<std::string> { "change 'lantern'", "search", "appear" }));

    screen.events->events.clear();
    EXPECT_TRUE(driver.tap(SearchView::cancelIdentifier));
    EXPECT_EQ(screen.events->events, (std::vector<std::string> { "cancel", "dismiss" }));
}

TEST(SearchView, TypingReportsEveryChangeAndNeverSearchesByItself)
{
    Screen screen;
    screen.model->recentSearchTexts = std::vector<std::string> { "whale" };
    auto host = OsDeclHostingView::create(screen.root(), { 0, 0, 800, 700 });
    host->layoutIfNeeded();
    auto field = findField(*host);
    ASSERT_TRUE(field);
    field->typeText("w");
    EXPECT_EQ(screen.model->searchText.value(), "w");
    host->layoutIfNeeded();
    EXPECT_EQ(screen.events->events, (std::vector<std::string> { "change 'w'", "appear" }));
    EXPECT_TRUE(field->handleKey(OsKey::forInput("\b")));
    EXPECT_EQ(screen.model->searchText.value(), "");
    host->layoutIfNeeded();
    EXPECT_EQ(screen.events->events.back(), "change ''");
    EXPECT_TRUE(field->handleKey(OsKey::forInput("\r")));
    EXPECT_EQ(screen.events->events.back(), "search");
    EXPECT_FALSE(screen.model->shouldFocus.value());
}

TEST(SearchView, ResultsListPageRowStatusRowAndFooter)
{
    Screen screen;
    screen.model->searchText = std::string("12");
    screen.model->searchPage = SearchPage { SearchPage::Number { 12, "Chapter 2" } };
    screen.model->searchResults = std::vector<SearchResultEntity> { result("Chapter 2", "a river ran twelve miles", "14", "twelve") };
    screen.model->loadingTitle = SearchViewModel::LoadingTitle::completed;
    screen.model->loadingDetail = SearchViewModel::LoadingDetail::noMatches();
    screen.model->webSearchLink = OsURL::parse("x-web-search://?12");
    OsDeclDriver driver(OsDeclGraph::create(screen.root()), { 800, 700 });
    ASSERT_TRUE(driver.find("Page 12, Chapter 2"));
    ASSERT_TRUE(driver.find("Search Completed"));
    ASSERT_TRUE(driver.find("No matches found"));
    auto page = driver.frame("Page 12, Chapter 2");
    auto row = driver.frame("Chapter 2, a river ran twelve miles, Page 14");
    ASSERT_TRUE(page && row);
    EXPECT_LT(page->minY(), row->minY()) << "the page row comes first";

    EXPECT_TRUE(driver.tap(SearchView::statusRowIdentifier));
    EXPECT_TRUE(driver.tap("Search the Web"));
    EXPECT_EQ(screen.opened, std::vector<std::string> { "x-web-search://?12" });
    EXPECT_TRUE(driver.tap("Chapter 2, a river ran twelve miles, Page 14"));
    EXPECT_TRUE(driver.tap("Page 12, Chapter 2"));
    EXPECT_EQ(screen.events->events,
        (std::vector<std::string> { "appear", "more", "result 14", "dismiss", "page Page 12, Chapter 2", "dismiss" }));
}

TEST(SearchView, TheFieldAsksForFocusOnAppearOnlyWhenTheModuleWantsIt)
{
    Screen quiet;
    OsDeclDriver unfocused(OsDeclGraph::create(quiet.root()), { 800, 700 });
    EXPECT_FALSE(quiet.model->shouldFocus.value());

    Screen eager;
    eager.model->focusSearchFieldOnAppear = true;
    auto graph = OsDeclGraph::create(eager.root());
    {
        OsDeclDriver focused(graph, { 800, 700 });
        EXPECT_TRUE(eager.model->shouldFocus.value());
    }
    graph->setRoot(OsDeclEmpty());
    OsDeclDriver gone(graph, { 800, 700 });
    EXPECT_FALSE(eager.model->shouldFocus.value()) << "the field gives focus up as it leaves";
}
