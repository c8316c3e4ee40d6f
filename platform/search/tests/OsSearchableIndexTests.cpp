// The full-text system search index: matching a user's term as text, the
// atomic batches with their client state, and deletes.
#include "OsSearchableIndex.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace SearchableIndexTestsDetail {
OsSearchableItem searchItem(std::string id, std::string title, std::string author, double added = 0)
{
    OsSearchableItem item;
    item.uniqueIdentifier = id;
    item.attributeSet.title = std::move(title);
    item.attributeSet.contributors = { std::move(author) };
    item.attributeSet.identifier = id;
    item.attributeSet.addedDate = OsDate::fromTimeIntervalSince1970(added);
    return item;
}

std::vector<std::string> searchIDs(OsResult<std::vector<OsSearchableItem>> const& result)
{
    std::vector<std::string> identifiers;
    EXPECT_TRUE(result) << (result ? "" : result.error().description());
    if (result)
        for (auto const& found : *result)
            identifiers.push_back(found.uniqueIdentifier);
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

std::shared_ptr<OsSearchableIndex> openIndex(std::filesystem::path const& folder)
{
    auto index = OsSearchableIndex::open("Library", folder.string());
    EXPECT_TRUE(index) << (index ? "" : index.error().description());
    return index ? *index : nullptr;
}
}

using namespace SearchableIndexTestsDetail;

TEST(OsSearchableIndex, TermsAreMatchedAsText)
{
    auto index = openIndex(OsTestMakeTemporaryFolder("search"));
    ASSERT_TRUE(index);
    index->indexSearchableItems({ searchItem("1", "The Night Garden", "Ann Author"), searchItem("2", "Gardens AND Rivers", "Bo \"Quoted\" Writer"),
        searchItem("3", "100% Pure_Fiction", "C. Näher"), searchItem("4", "Plain", "Dee") });
    struct Case {
        char const* term;
        std::vector<std::string> expected;
    };
    for (auto const& c : std::vector<Case> {
             { "garden", { "1", "2" } }, { "night gar", { "1" } }, { "ann", { "1" } }, { "naher", { "3" } },
             // Query syntax in a term is only text.
             { "garden OR plain", {} }, { "NEAR(garden plain)", {} }, { "title:plain", {} }, { "\"", { "2" } }, { "*", {} },
             { "quoted\"", { "2" } }, { "AND", { "2" } },
             // LIKE wildcards match only themselves.
             { "%", { "3" } }, { "_", { "3" } }, { "%_", {} }, { "   ", {} } })
        EXPECT_EQ(searchIDs(index->searchItems(c.term)), c.expected) << c.term;
    EXPECT_EQ(OsSearchableIndex::fullTextQueryForTerm("a\"b c"), "\"a\"\"b\"* \"c\"*");
    EXPECT_EQ(OsSearchableIndex::likePatternForTerm("5%_\\"), "%5\\%\\_\\\\%");
}

// The set beside the client state changes with each batch's end, and only
// when the batch is kept.
TEST(OsSearchableIndex, ClientStateSetChangesWithItsBatch)
{
    auto folder = OsTestMakeTemporaryFolder("search-set");
    auto index = openIndex(folder);
    auto members = [&] {
        std::vector<std::string> found;
        index->fetchLastClientStateSet([&](std::vector<std::string> set, std::optional<OsError>) { found = std::move(set); });
        index->waitUntilIdle();
        return found;
    };
    using Change = OsSearchableIndex::ClientStateSetChange;
    struct Step {
        Change change;
        bool endsBatch;
        std::vector<std::string> expected;
    };
    std::vector<Step> steps {
        { Change { false, { "b", "a" }, {} }, true, { "a", "b" } },
        { Change { false, { "c" }, { "a" } }, true, { "b", "c" } },
        { Change { false, { "d" }, {} }, false, { "b", "c" } },   // no batch open: nothing kept
        { Change { true, { "z" }, {} }, true, { "z" } },
    };
    for (auto const& step : steps) {
        if (step.endsBatch) {
            index->beginIndexBatch();
            index->indexSearchableItems({ searchItem("1", "One", "A", 10) });
        }
        std::optional<OsError> error;
        index->endIndexBatchWithClientState(OsData { 's' }, step.change, [&](std::optional<OsError> e) { error = e; });
        index->waitUntilIdle();
        EXPECT_EQ(error.has_value(), !step.endsBatch);
        EXPECT_EQ(members(), step.expected);
    }
    index->deleteAllSearchableItems();
    EXPECT_TRUE(members().empty());
}

TEST(OsSearchableIndex, BatchesKeepTheirItemsAndClientStateTogether)
{
    auto folder = OsTestMakeTemporaryFolder("search");
    {
        auto index = openIndex(folder);
        index->beginIndexBatch();
        index->indexSearchableItems({ searchItem("1", "One", "A", 10), searchItem("2", "Two", "B", 20) });
        std::optional<std::optional<OsError>> ended;
        index->endIndexBatchWithClientState(OsData { 'o', 'k' }, [&](std::optional<OsError> error) { ended = error; });
        index->waitUntilIdle();
        ASSERT_TRUE(ended);
        EXPECT_FALSE(*ended);
        // A batch the process never ends leaves nothing behind.
        index->beginIndexBatch();
        index->indexSearchableItems({ searchItem("3", "Three", "C", 30) });
        index->waitUntilIdle();
    }
    auto index = openIndex(folder);
    EXPECT_EQ(*index->itemCount(), 2);
    std::optional<OsData> state;
    bool answered = false;
    index->fetchLastClientState([&](std::optional<OsData> data, std::optional<OsError>) {
        state = data;
        answered = true;
    });
    index->waitUntilIdle();
    ASSERT_TRUE(answered);
    EXPECT_EQ(state, (OsData { 'o', 'k' }));

    // Items replace by identifier; deletes take them from the text table too.
    index->indexSearchableItems({ searchItem("1", "Renamed", "A", 10) });
    index->deleteSearchableItemsWithIdentifiers({ "2" });
    EXPECT_EQ(searchIDs(index->searchItems("renamed")), std::vector<std::string> { "1" });
    EXPECT_TRUE(searchIDs(index->searchItems("one")).empty());
    EXPECT_TRUE(searchIDs(index->searchItems("two")).empty());
    index->deleteAllSearchableItems();
    EXPECT_EQ(*index->itemCount(), 0);
}

TEST(OsSearchableIndex, AttributeSetsRoundTrip)
{
    auto index = openIndex(OsTestMakeTemporaryFolder("search"));
    auto stored = searchItem("9", "Title", "Author", 1234);
    stored.attributeSet.setValueForCustomKey(std::nullopt, { "com_kestrane_Folira_storeURL" });
    stored.attributeSet.setValueForCustomKey("file:///b.epub", { "com_kestrane_Folira_localFileURL" });
    stored.attributeSet.contentRating = 1;
    stored.attributeSet.languages = { "en" };
    index->indexSearchableItems({ stored });
    auto found = index->itemWithIdentifier("9");
    ASSERT_TRUE(found && *found);
    EXPECT_EQ(**found, stored);
    EXPECT_FALSE(OsSearchableIndex::open("../escape"));
}
