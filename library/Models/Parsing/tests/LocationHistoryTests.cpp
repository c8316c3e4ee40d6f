#include "RDHistoryEntity.h"
#include "RDNavigationHistory.h"
#include "RDPageLocation.h"

#include <gtest/gtest.h>

namespace LocationHistoryTestsDetail {

std::shared_ptr<RDHistoryEntity> entityAt(int64_t ordinal)
{
    auto entity = RDHistoryEntity::create();
    entity->setLocation(RDPageLocation::create(ordinal, 0));
    return entity;
}

}

TEST(LocationHistory, CursorNeighboursAndTruncation)
{
    using namespace LocationHistoryTestsDetail;
    auto history = RDNavigationHistory::create();
    EXPECT_TRUE(history->isAtTopOfStack());
    EXPECT_FALSE(history->allObjects());
    EXPECT_FALSE(history->currentEntity());
    EXPECT_FALSE(history->previousEntity());
    EXPECT_FALSE(history->nextEntity());

    auto a = entityAt(1), b = entityAt(2), c = entityAt(3);
    history->add(a);
    history->add(b);
    EXPECT_TRUE(history->isAtTopOfStack());
    EXPECT_EQ(history->previousEntity(), b);
    EXPECT_FALSE(history->currentEntity());

    history->rewind();
    EXPECT_EQ(history->currentEntity(), a);
    EXPECT_EQ(history->nextEntity(), b);
    EXPECT_FALSE(history->previousEntity());

    // Recording while standing on A cuts A and everything after it.
    history->add(c);
    ASSERT_EQ(history->stack().size(), 1u);
    EXPECT_EQ(history->stack()[0], c);
    EXPECT_EQ(history->cursor(), 1);
    EXPECT_TRUE(history->isAtTopOfStack());
}

TEST(LocationHistory, JumpBackThenAheadReturnsToWhereTheReaderWas)
{
    using namespace LocationHistoryTestsDetail;
    auto history = RDNavigationHistory::create();
    auto linkSource = entityAt(1);
    history->add(linkSource);              // followed a link from ordinal 1
    auto here = entityAt(5);
    history->add(here);                    // jump back: record where we are,
    history->rewind();                     // then stand on the link source
    EXPECT_EQ(history->currentEntity(), linkSource);

    auto ahead = history->nextEntity();    // jump ahead
    ASSERT_EQ(ahead, here);
    history->skip();
    ASSERT_TRUE(history->isAtTopOfStack());
    history->truncateHistory();            // drop the entry jump back recorded
    EXPECT_EQ(history->stack().size(), 1u);
    EXPECT_EQ(history->cursor(), 1);
    EXPECT_EQ(history->previousEntity(), linkSource);

    // Adding nothing below the top still truncates; the cursor never makes
    // the trim run past an empty stack.
    history->setCursor(-3);
    history->add(nullptr);
    EXPECT_TRUE(history->stack().empty());
}

TEST(LocationHistory, PageNumbersPerLayout)
{
    auto entity = RDHistoryEntity::create();
    struct Case {
        int64_t page;
        char const* key;
        int64_t readBack;
    };
    Case cases[] = {
        { 12, "layout-a", 12 },
        { 0, "layout-b", RDHistoryEntity::NotFound },
        { -2, "layout-c", RDHistoryEntity::NotFound },
        { 7, "", RDHistoryEntity::NotFound },
        { RDHistoryEntity::NotFound, "layout-d", RDHistoryEntity::NotFound },
        { int64_t(0x100000003), "layout-e", 3 }, // read as 32 bits
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.key);
        entity->setPageForLookupKey(c.page, c.key);
        EXPECT_EQ(entity->pageForLookupKey(c.key), c.readBack);
    }
    EXPECT_EQ(entity->pagination().size(), 2u);
    EXPECT_NE(entity->description().find("Pagination Keys: 2"), std::string::npos);
}
