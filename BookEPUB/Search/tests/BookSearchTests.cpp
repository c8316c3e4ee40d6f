#include "BECFIUtilitiesJS.h"
#include "BECFIUtilitiesJSOptions.h"
#include "BEJavascriptProvider.h"
#include "BookSearchText.h"
#include "OsUTF16.h"
#include "OsUserContentController.h"
#include "OsWebView.h"
#include "RDSearchController.h"
#include "SearchTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct RecordingSearchDelegate : BESearchControllerDelegate {
    std::vector<std::string> events;
    void searchControllerResultsChanged(BESearchControlling& c) override { events.push_back("results " + std::to_string(c.results().size())); }
    void searchControllerWillBeginSearching(BESearchControlling&, bool report) override { events.push_back(report ? "begin+" : "begin"); }
    void searchControllerDidFinishSearching(BESearchControlling&) override { events.push_back("finish"); }
    void searchControllerFinishedSearchingChapter(BESearchControlling&) override { events.push_back("chapter"); }
};

std::vector<std::string> const bookSearchChapters {
    "<p>Call me Ishmael. The <em>Whale</em> was white.</p>",
    "<h1 id=\"two\">Two</h1><p>A whale, another WHALE\n   and a whaler.</p>",
    "<p>No such animal here.</p><p id=\"last\">The last <b>wha</b>le.</p>",
};

std::string matchedText(BESearchResult const& result)
{
    auto const& text = result.text();
    auto range = result.searchStringRange();
    auto units = OsUTF8ToUTF16(text);
    return OsUTF16ToUTF8(units.substr(size_t(range.location), size_t(range.length)));
}

}

TEST(BookSearch, FindsEveryOccurrenceInReadingOrderWithPassagesAndCFIs)
{
    SearchTestBook fixture(bookSearchChapters);
    auto controller = RDSearchController::create(fixture.book);
    auto delegate = std::make_shared<RecordingSearchDelegate>();
    controller->setDelegate(delegate);
    controller->setPageLocator([](int64_t, double fraction) { return int64_t(fraction * 10); });
    controller->setSearchString("  whale ");
    EXPECT_EQ(controller->searchString(), "whale");
    controller->beginSearchWithReportAnalytics(true);
    ASSERT_EVENTUALLY(controller->searchWasCompleted());
    EXPECT_FALSE(controller->isSearching());

    auto const& results = controller->results();
    ASSERT_EQ(results.size(), 5u);
    std::vector<int64_t> ordinals;
    for (auto const& result : results)
        ordinals.push_back(result->ordinal());
    EXPECT_EQ(ordinals, (std::vector<int64_t> { 0, 1, 1, 1, 2 }));
    // Each passage holds its match, white space collapsed.
    EXPECT_EQ(matchedText(*results[0]), "Whale");
    EXPECT_EQ(results[0]->text(), "Call me Ishmael. The Whale was white.");
    EXPECT_EQ(matchedText(*results[2]), "WHALE");
    EXPECT_EQ(results[2]->text(), "A whale, another WHALE and a whaler.");
    EXPECT_EQ(matchedText(*results[4]), "whale");
    // Range CFIs in the page scripts' form; a match across elements spans them.
    EXPECT_EQ(results[0]->location()->cfiString().value_or(""), "epubcfi(/6/2[item1]!/4/2/2/1,:0,:5)");
    EXPECT_EQ(results[1]->location()->cfiString().value_or(""), "epubcfi(/6/4[item2]!/4/4/1,:2,:7)");
    EXPECT_EQ(results[4]->location()->cfiString().value_or(""), "epubcfi(/6/6[item3]!/4/4[last],/2/1:0,/3:2)");
    // One batch per chapter, then the end.
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "begin+", "chapter", "results 1", "chapter", "results 4", "chapter", "results 5",
                                    "results 5", "finish" }));

    // A new string clears the results; a search with nothing to find completes empty.
    controller->setSearchString("narwhal");
    EXPECT_TRUE(controller->results().empty());
    controller->beginSearchWithReportAnalytics(false);
    ASSERT_EVENTUALLY(controller->searchWasCompleted());
    EXPECT_TRUE(controller->results().empty());
}

TEST(BookSearch, PausesAtEachHundredHitsAndGoesOnWhenAskedForMore)
{
    std::string many;
    for (int i = 0; i < 130; ++i)
        many += "<p>whale " + std::to_string(i) + "</p>";
    SearchTestBook fixture({ many, "<p>one more whale</p>" });
    auto controller = RDSearchController::create(fixture.book);
    controller->setSearchString("whale");
    controller->beginSearchWithReportAnalytics(false);
    ASSERT_EVENTUALLY(controller->hasPartialResults());
    EXPECT_EQ(controller->results().size(), 100u);
    EXPECT_EQ(matchedText(*controller->results()[99]), "whale");
    EXPECT_NE(controller->results()[99]->text().find("99"), std::string::npos);
    controller->loadMore();
    ASSERT_EVENTUALLY(controller->searchWasCompleted());
    ASSERT_EQ(controller->results().size(), 131u);
    EXPECT_NE(controller->results()[100]->text().find("100"), std::string::npos);
    EXPECT_EQ(controller->results()[130]->ordinal(), 1);

    // Cancelling forgets the hits.
    controller->cancelSearch();
    EXPECT_TRUE(controller->results().empty());
    EXPECT_FALSE(controller->searchWasCompleted());
}

TEST(BookSearch, AHitsCFINamesItsTextInThePage)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "no display for web views";
    SearchTestBook fixture(bookSearchChapters);
    auto controller = RDSearchController::create(fixture.book);
    controller->setSearchString("whale");
    controller->beginSearchWithReportAnalytics(false);
    ASSERT_EVENTUALLY(controller->searchWasCompleted());

    OsWebViewConfiguration configuration;
    configuration.userContentController = OsUserContentController::create();
    auto options = BECFIUtilitiesJSOptions::create();
    BEInstallJavascriptProviders(*configuration.userContentController, { BECFIUtilitiesJS::create(options, 0.0, false) });
    auto created = OsWebView::create(OsRect(0, 0, 400, 300), configuration);
    ASSERT_TRUE(created);
    auto web = *created;
    for (int chapter : { 1, 2 }) {
        auto const& xhtml = fixture.chapters[size_t(chapter)];
        web->loadData(OsData(xhtml.begin(), xhtml.end()), "application/xhtml+xml", "utf-8",
            "folira://SEARCH-BOOK/ch" + std::to_string(chapter + 1) + ".xhtml");
        for (auto const& result : controller->results()) {
            if (result->ordinal() != chapter)
                continue;
            std::optional<OsWebEvaluationResult> text;
            ASSERT_TRUE(OsTestRunMainLoopUntil([&] {
                text.reset();
                web->callAsyncJavaScript("var r = window.__folira_cfi && __folira_cfi.parseCFI(cfi); return r ? r.toString() : null;",
                    OsDictionary { { "cfi", result->location()->cfiString().value_or("") } }, BEEngineContentWorld(), [&](OsWebEvaluationResult r) { text = std::move(r); });
                OsTestRunMainLoopUntil([&] { return text.has_value(); }, 10);
                return text && *text && (*text)->isString();
            }, 30)) << result->location()->cfiString().value_or("");
            EXPECT_EQ((*text)->stringValue(), matchedText(*result)) << result->location()->cfiString().value_or("");
        }
    }
}
