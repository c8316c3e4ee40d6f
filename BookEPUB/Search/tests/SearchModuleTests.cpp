#include "BEWebViewFactoryStylesheetSet.h"
#include "OsBundle.h"
#include "OsTextLayout.h"
#include "OsUTF16.h"
#include "OsUserDefaults.h"
#include "PhysicalPageEntity.h"
#include "RDSearchController.h"
#include "ReadingAnalyticsEventSubmitting.h"
#include "SearchModuleFactory.h"
#include "SearchRecentsPersistence.h"
#include "SearchResultLayoutManager.h"
#include "SearchTestSupport.h"
#include "StylesheetProvider.h"

#include <gtest/gtest.h>

namespace {

struct SearchTestAnalytics : ReadingAnalyticsEventSubmitting {
    int searches { 0 };
    void submit(ReadingAnalyticsEvent const& event) override { searches += std::holds_alternative<ReadingAnalyticsEvent::Search>(event.event); }
    void setInitial(std::optional<std::string>, BookThemeEntity const*, std::optional<std::string>, std::optional<double>) override { }
};

struct SearchTestModule {
    SearchTestBook fixture { { "<p>Call me Ishmael. The <em>Whale</em> was white.</p>", "<p>A whale, another WHALE and a whaler.</p>",
        "<p>The last whale.</p>" } };
    std::shared_ptr<OsUserDefaults> defaults = OsUserDefaults::create("search-module-test");
    std::shared_ptr<SearchRecentsPersistence> recents = SearchRecentsPersistence::create(defaults);
    std::shared_ptr<SearchTestBookProvider> books = std::make_shared<SearchTestBookProvider>();
    std::shared_ptr<RDSearchController> controller = RDSearchController::create(fixture.book);
    std::shared_ptr<SearchTestPagination> pagination = std::make_shared<SearchTestPagination>();
    std::shared_ptr<SearchTestPageNumbers> pageNumbers = std::make_shared<SearchTestPageNumbers>();
    std::shared_ptr<StylesheetProvider> stylesheets;
    std::shared_ptr<SearchTestAnalytics> analytics = std::make_shared<SearchTestAnalytics>();
    std::shared_ptr<OsPassthroughSubject<SearchResultType>> reveal = OsPassthroughSubject<SearchResultType>::create();
    std::shared_ptr<OsPassthroughSubject<std::string>> searchText = OsPassthroughSubject<std::string>::create();
    std::vector<SearchResultType> revealed;
    OsAnyCancellable revealSubscription = reveal->sink([this](SearchResultType const& value) { revealed.push_back(value); });
    std::optional<SearchModuleFactory> factory;

    SearchTestModule()
    {
        books->book = fixture.book;
        controller->setPageLocator([](int64_t, double fraction) { return int64_t(fraction * 10); });
        factory.emplace(books, controller, pagination, reveal, searchText, pageNumbers, stylesheets, analytics, recents);
    }
};

}

TEST(SearchModule, ATextFromTheReaderIsSearchedShownAndRevealed)
{
    SearchTestModule module;
    auto model = module.factory->viewModel();
    EXPECT_TRUE(model->recentSearchTexts.value().empty());

    module.searchText->send("whale");
    ASSERT_EVENTUALLY(model->loadingTitle.value() == SearchViewModel::LoadingTitle::completed);
    EXPECT_EQ(model->searchText.value(), "whale");
    auto results = model->searchResults.value();
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(model->loadingDetail.value(), SearchViewModel::LoadingDetail::multipleMatches(5));
    EXPECT_EQ(results[0].chapter, "Chapter 1");
    EXPECT_EQ(results[1].chapter, "Chapter 2");
    EXPECT_EQ(results[1].pageName, std::to_string(10 + results[1].result->pageOffset() + 1));
    ASSERT_TRUE(results[2].passage);
    EXPECT_EQ(results[2].passage->text.substr(results[2].passage->location, results[2].passage->length), "WHALE");
    EXPECT_EQ(model->searchPage.value(), std::nullopt);
    EXPECT_EQ(model->wikipediaLink.value()->absoluteString(), "https://" + std::string(OsBundle::preferredLanguages().empty() ? "en" : OsBundle::preferredLanguages().front().substr(0, 2)) + ".wikipedia.org/wiki/whale");
    EXPECT_EQ(model->webSearchLink.value()->absoluteString(), "x-web-search://?whale");
    EXPECT_EQ(module.analytics->searches, 1);
    EXPECT_EQ(model->recentSearchTexts.value(), std::vector<std::string> { "whale" });

    // The same text again starts nothing new.
    module.factory->presenter()->didSubmitSearch();
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_EQ(module.analytics->searches, 1);

    // Choosing the second hit reveals it, with the CFI of its text.
    module.factory->presenter()->didSelect(results[1]);
    ASSERT_EQ(module.revealed.size(), 1u);
    auto const* hit = std::get_if<std::shared_ptr<BESearchResult>>(&module.revealed[0].value);
    ASSERT_TRUE(hit && *hit);
    EXPECT_EQ((*hit)->location()->cfiString().value_or(""), "epubcfi(/6/4[item2]!/4/2/1,:2,:7)");
    EXPECT_EQ((*hit)->ordinal(), 1);

    // A page number the book has is revealed one-based; others are not.
    module.factory->presenter()->didSelect(SearchPage { SearchPage::Number { 12, std::string("Chapter 2") } });
    module.factory->presenter()->didSelect(SearchPage { SearchPage::Number { 99, std::nullopt } });
    ASSERT_EQ(module.revealed.size(), 2u);
    EXPECT_EQ(module.revealed[1], (SearchResultType { SearchResultType::PageNumber { 12 } }));

    // The recent terms outlive the module and the store.
    auto reopened = SearchRecentsPersistence::create(module.defaults);
    EXPECT_EQ(reopened->recentSearchTerms(), std::vector<std::string> { "whale" });

    // A view made later shows the same state; focusing asks for an empty field.
    module.factory->update(true);
    EXPECT_FALSE(model->focusSearchFieldOnAppear.value());
}

TEST(SearchModule, PageMatchesAcceptOnlyPlainPageNumbersAndBookPageNames)
{
    SearchTestModule module;
    auto dataManager = SearchDataManager::create(module.books, module.controller, module.pagination, module.pageNumbers, nullptr,
        SearchRecentsPersistenceMock::create(), nullptr);
    auto interactor = SearchInteractor::create(dataManager);
    EXPECT_EQ(interactor->pageMatch("12"), (SearchPage { SearchPage::Number { 12, std::string("Chapter 2") } }));
    EXPECT_EQ(interactor->pageMatch("30"), (SearchPage { SearchPage::Number { 30, std::string("Chapter 3") } }));
    for (auto text : { "0", "07", "+5", "-3", " 5", "5 ", "5a", "", "+", "31", "99999999999999999999999" })
        EXPECT_EQ(interactor->pageMatch(text), std::nullopt) << text;

    auto book = module.fixture.book;
    BookEntity::Properties p;
    p.linearDocuments = book->linearDocuments();
    p.allDocuments = book->allDocuments();
    p.physicalPages = { PhysicalPageEntity::create("ch2.xhtml#xii", "XII"), PhysicalPageEntity::create("ch3.xhtml#x2", "XII") };
    module.books->book = BookEntity::create(p);
    module.pageNumbers->physical->send(true);
    EXPECT_EQ(interactor->pageMatch("xii"), (SearchPage { SearchPage::PhysicalName { "XII" } }));
    EXPECT_EQ(interactor->href("xii"), std::optional<std::string>("ch2.xhtml#xii"));
    EXPECT_EQ(interactor->pageMatch("iv"), (SearchPage { SearchPage::PhysicalName { "" } }));
}

TEST(SearchModule, LoadingStatesFollowTheSearchAndTheCount)
{
    SearchTestModule module;
    auto presenter = std::static_pointer_cast<SearchPresenter>(module.factory->presenter());
    auto model = module.factory->viewModel();
    using Title = SearchViewModel::LoadingTitle;
    using Detail = SearchViewModel::LoadingDetail;
    std::vector<SearchResultEntity> two(2);
    struct Case {
        SearchState state;
        std::optional<std::vector<SearchResultEntity>> results;
        bool editing;
        std::string text;
        Title title;
        Detail detail;
    };
    std::vector<Case> const cases {
        { SearchState::partialResults, std::vector<SearchResultEntity> {}, false, "", Title::loadMore, Detail::noMatches() },
        { SearchState::partialResults, std::vector<SearchResultEntity>(1), false, "", Title::loadMore, Detail::oneMatch() },
        { SearchState::searching, two, false, "", Title::searching, Detail::multipleMatches(2) },
        // No list: the shown results count.
        { SearchState::completed, std::nullopt, false, "", Title::completed, Detail::multipleMatches(2) },
        { SearchState::aborted, std::nullopt, true, "wh", Title::searching, Detail::multipleMatches(2) },
        { SearchState::aborted, std::nullopt, true, "", Title::none, Detail::none() },
        { SearchState::aborted, std::nullopt, false, "wh", Title::none, Detail::none() },
        { SearchState::none, two, false, "", Title::none, Detail::none() },
    };
    for (auto const& c : cases) {
        model->isEditing = c.editing;
        model->searchText = c.text;
        presenter->applySearchState(c.state, c.results);
        EXPECT_EQ(model->loadingTitle.value(), c.title) << SearchStateRawValue(c.state);
        EXPECT_EQ(model->loadingDetail.value(), c.detail) << SearchStateRawValue(c.state);
    }
    EXPECT_EQ(SearchPresenter::encyclopediaLink("whale", {})->absoluteString(), "https://en.wikipedia.org/wiki/whale");
    EXPECT_EQ(SearchPresenter::encyclopediaLink("white whale", { "fr-CA" })->absoluteString(), "https://fr.wikipedia.org/wiki/white%20whale");
    EXPECT_EQ(SearchPresenter::encyclopediaLink("", {}), std::nullopt);
    EXPECT_EQ(SearchPresenter::webSearchLink(""), std::nullopt);
}

TEST(SearchResultLayoutManager, SharesTheCutBetweenBothSidesOfTheMatch)
{
    struct Split {
        int64_t total, prefix, suffix, keptPrefix, keptSuffix;
    };
    for (auto s : std::vector<Split> { { 5, 10, 10, 7, 8 }, { 4, 10, 10, 8, 8 }, { 3, 20, 5, 17, 5 }, { 20, 20, 5, 2, 3 }, { 20, 5, 20, 3, 2 } }) {
        auto [kp, ks] = SearchResultLayoutManager::trimSplit(s.total, s.prefix, s.suffix);
        EXPECT_EQ(kp, s.keptPrefix) << s.total << "/" << s.prefix << "/" << s.suffix;
        EXPECT_EQ(ks, s.keptSuffix) << s.total << "/" << s.prefix << "/" << s.suffix;
    }

    std::string before = "It was the best of times, it was the worst of times, it was the age of wisdom, it was the age of foolishness, ";
    std::string after = " it was the epoch of belief, it was the epoch of incredulity, it was the season of Light, it was the season of Darkness.";
    SearchResultLayoutManager::Passage passage { before + "whale" + after, OsUTF16Length(before), 5 };
    auto font = OsFont::systemFontOfSize(15);
    // No limit, or enough lines: the passage whole, split at the match.
    SearchResultLayoutManager unlimited(passage, 200, font, 0, std::string("…"));
    EXPECT_EQ(unlimited.generateResult(), (SearchResultLayoutManager::Result { before, "whale", after }));

    SearchResultLayoutManager rows(passage, 200, font, 3, std::string("…"));
    ASSERT_GT(rows.numberOfLines(), 3);
    auto result = rows.generateResult();
    EXPECT_EQ(result.boldText, "whale");
    EXPECT_EQ(result.prefixText.rfind("…", 0), 0u);
    EXPECT_EQ(result.postfixText.substr(result.postfixText.size() - std::string("…").size()), "…");
    EXPECT_LT(result.prefixText.size() + result.postfixText.size(), passage.text.size());
    // What is kept lies right around the match.
    EXPECT_NE(before.find(result.prefixText.substr(std::string("…").size())), std::string::npos);
    EXPECT_EQ(rows.generateResult(), result);
    // Fitting three lines.
    auto trimmed = result.prefixText + result.boldText + result.postfixText;
    OsTextLayout check(trimmed, font, 200);
    EXPECT_LE(check.lines().size(), 4u);

    // A match longer than the room: its head and the ellipsis.
    std::string longMatch(400, 'w');
    SearchResultLayoutManager overflow({ "a " + longMatch + " b", 2, 400 }, 100, font, 1, std::string("…"));
    auto cut = overflow.generateResult();
    EXPECT_EQ(cut.prefixText, "");
    EXPECT_EQ(cut.postfixText, "…");
    EXPECT_LT(cut.boldText.size(), longMatch.size());
    EXPECT_EQ(cut.boldText, longMatch.substr(0, cut.boldText.size()));
}
