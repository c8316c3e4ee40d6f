#include "OsUserDefaults.h"
#include "SearchRecentsPersistence.h"

#include <gtest/gtest.h>

namespace {

using Terms = std::vector<std::string>;

struct RecordedTerms {
    std::vector<Terms> sent;
    OsAnyCancellable subscription;
    explicit RecordedTerms(SearchRecentsPersisting& store)
        : subscription(store.publisher()->sink([this](Terms const& terms) { sent.push_back(terms); }))
    {
    }
};

}

TEST(SearchRecentsPersistence, KeepsTenNewestFirstInTheDefaultsAndAnnouncesEachChange)
{
    auto defaults = OsUserDefaults::create("search-recents-test");
    auto store = SearchRecentsPersistence::create(defaults);
    RecordedTerms recorded(*store);

    for (int i = 1; i <= 11; ++i)
        store->add("term" + std::to_string(i));
    store->add("");       // empty: ignored
    store->add("term5");  // already there: keeps its place
    store->add("Term5");  // another case is another term

    Terms expected { "Term5", "term11", "term10", "term9", "term8", "term7", "term6", "term5", "term4", "term3" };
    EXPECT_EQ(store->recentSearchTerms(), expected);
    EXPECT_EQ(defaults->stringArrayForKey(SearchRecentsPersistence::recentSearchTermsKey), expected);
    ASSERT_EQ(recorded.sent.size(), 12u);
    EXPECT_EQ(recorded.sent.back(), expected);

    // A new store over the same defaults (a later launch) starts from them.
    auto reopened = SearchRecentsPersistence::create(defaults);
    reopened->add("term12");
    EXPECT_EQ(reopened->recentSearchTerms().front(), "term12");
    EXPECT_EQ(reopened->recentSearchTerms().size(), 10u);

    store->clearSearchTerms();
    EXPECT_TRUE(store->recentSearchTerms().empty());
    EXPECT_EQ(recorded.sent.back(), Terms {});
}

TEST(SearchRecentsPersistence, AnOlderLongerListShrinksOneTermPerAdditionAndAWrongValueReadsEmpty)
{
    auto defaults = OsUserDefaults::create("search-recents-long");
    OsArray twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(OsValue("old" + std::to_string(i)));
    defaults->setObject(OsValue(twelve), SearchRecentsPersistence::recentSearchTermsKey);
    auto store = SearchRecentsPersistence::create(defaults);
    EXPECT_EQ(store->recentSearchTerms().size(), 12u);
    store->add("new");
    auto terms = store->recentSearchTerms();
    ASSERT_EQ(terms.size(), 12u); // 13 less the oldest one
    EXPECT_EQ(terms.front(), "new");
    EXPECT_EQ(terms.back(), "old10");

    defaults->setObject(OsValue(OsArray { OsValue("a"), OsValue(3) }), SearchRecentsPersistence::recentSearchTermsKey);
    auto broken = SearchRecentsPersistence::create(defaults);
    EXPECT_TRUE(broken->recentSearchTerms().empty());
    broken->add("fresh");
    EXPECT_EQ(broken->recentSearchTerms(), Terms { "fresh" });
}

TEST(SearchRecentsPersistence, TheInMemoryDoubleKeepsThreeAndStoresNothing)
{
    auto mock = SearchRecentsPersistenceMock::create();
    RecordedTerms recorded(*mock);
    for (auto term : { "a", "b", "c", "d", "b", "" })
        mock->add(term);
    EXPECT_EQ(mock->recentSearchTerms(), (Terms { "d", "c", "b" }));
    EXPECT_EQ(recorded.sent.size(), 4u);
    mock->clearSearchTerms();
    EXPECT_TRUE(mock->recentSearchTerms().empty());
    EXPECT_EQ(recorded.sent.size(), 5u);
    EXPECT_FALSE(OsUserDefaults::standardUserDefaults()->objectForKey(SearchRecentsPersistence::recentSearchTermsKey).isArray());
}
