#include "LocationMovement.h"
#include "SpreadCollection.h"
#include "SpreadPaginationEntity.h"

#include <gtest/gtest.h>

namespace SpreadTestsDetail {

std::vector<std::string> descriptions(SpreadCollection const& spreads)
{
    std::vector<std::string> result;
    for (auto const& spread : spreads)
        result.push_back(spread.description());
    return result;
}

std::vector<std::string> descriptions(std::vector<SpreadPaginationEntity> const& spreads)
{
    std::vector<std::string> result;
    for (auto const& spread : spreads)
        result.push_back(spread.description());
    return result;
}

} // namespace SpreadTestsDetail

TEST(SpreadPaginationEntity, FactoriesAndLocations)
{
    using Column = SpreadPaginationEntity::Column;
    PageLocation a(3, 0), b(3, 1);
    struct Case {
        char const* name;
        SpreadPaginationEntity spread;
        char const* text;
        std::optional<PageLocation> first, last;
    } cases[] = {
        { "initial, one column", SpreadPaginationEntity::initial(a, 1, "k"), "[<3:0>]", a, a },
        { "initial, two columns", SpreadPaginationEntity::initial(a, 2, "k"), "[____|<3:0>]", a, a },
        { "one location, two columns", SpreadPaginationEntity::nonInitial({ a }, 2, "k"), "[<3:0>|____]", a, a },
        { "two locations", SpreadPaginationEntity::nonInitial({ a, b }, 2, "k"), "[<3:0>|<3:1>]", a, b },
        { "all blank", SpreadPaginationEntity { { Column::blank(), Column::blank() }, "k" }, "[____|____]", std::nullopt, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.spread.description(), c.text);
        EXPECT_EQ(c.spread.firstLocation(), c.first);
        EXPECT_EQ(c.spread.lastLocation(), c.last);
        EXPECT_EQ(c.spread.contains(a), c.first.has_value());
        EXPECT_FALSE(c.spread.contains(PageLocation(4, 0)));
    }
    EXPECT_FALSE(SpreadPaginationEntity::initial(a, 2, "k").contains(b));
}

TEST(SpreadPaginationEntity, Equality)
{
    using Column = SpreadPaginationEntity::Column;
    PageLocation a(3, 0), b(3, 1);
    auto spread = SpreadPaginationEntity::nonInitial({ a, b }, 2, "k");
    EXPECT_EQ(spread, SpreadPaginationEntity::nonInitial({ a, b }, 2, "k"));
    EXPECT_NE(spread, SpreadPaginationEntity::nonInitial({ a, b }, 2, "other"));
    EXPECT_NE(spread, SpreadPaginationEntity::nonInitial({ b, a }, 2, "k"));
    EXPECT_NE(spread, SpreadPaginationEntity::nonInitial({ a, b }, 3, "k"));
    EXPECT_EQ(Column::blank(), Column::blank());
    EXPECT_NE(Column::blank(), Column::location(a));
    EXPECT_NE(Column::location(PageLocation(4, 0)), Column::location(a));
    EXPECT_NE(std::hash<Column> {}(Column::blank()), std::hash<Column> {}(Column::location(PageLocation(0, 0))));
}

TEST(SpreadPaginationEntityDeathTest, FactoryPreconditions)
{
    EXPECT_DEATH(SpreadPaginationEntity::initial(PageLocation(1, 0), 0, "k"), "column count");
    EXPECT_DEATH(SpreadPaginationEntity::nonInitial({}, 2, "k"), "locations");
    EXPECT_DEATH(SpreadPaginationEntity::nonInitial({ PageLocation(1, 0), PageLocation(1, 1), PageLocation(1, 2) }, 2, "k"), "locations");
    EXPECT_DEATH(SpreadCollection({}, 0, "k"), "column count");
}

TEST(SpreadCollection, SpreadsOfTwoColumns)
{
    SpreadCollection spreads({ { 3, 0, 5 }, { 4, 5, 3 } }, 2, "k");
    EXPECT_EQ(spreads.count(), 5);
    EXPECT_EQ(SpreadTestsDetail::descriptions(spreads),
        (std::vector<std::string> { "[____|<3:0>]", "[<3:1>|<3:2>]", "[<3:3>|<3:4>]", "[<4:0>|<4:1>]", "[<4:2>|____]" }));
    EXPECT_EQ(SpreadTestsDetail::descriptions(spreads.spreadsInDocument(4)), (std::vector<std::string> { "[<4:0>|<4:1>]", "[<4:2>|____]" }));
    EXPECT_EQ(spreads.spreadsInDocument(3).size(), 3u);
    EXPECT_TRUE(spreads.spreadsInDocument(9).empty());
    EXPECT_FALSE(spreads.indexFor(PageLocation(4, 3)));
    EXPECT_FALSE(spreads.indexFor(PageLocation(3, -1)));
    EXPECT_EQ(spreads.indexFor(PageLocation(4, 0)), (SpreadCollection::Index { 3, 1 }));
    EXPECT_EQ(spreads.spreadFor(PageLocation(3, 4))->description(), "[<3:3>|<3:4>]");
    EXPECT_EQ(spreads.description(), "[[____|<3:0>], [<3:1>|<3:2>], [<3:3>|<3:4>], [<4:0>|<4:1>], [<4:2>|____]]");
    EXPECT_EQ(spreads.startIndex(), (SpreadCollection::Index { 0, 0 }));
    EXPECT_EQ(spreads.endIndex(), (SpreadCollection::Index { 5, 2 }));

    auto last = spreads.indexBefore(spreads.endIndex());
    EXPECT_EQ(last, (SpreadCollection::Index { 4, 1 }));
    EXPECT_EQ(spreads.indexOffsetBy(last, -4), spreads.startIndex());
    EXPECT_FALSE(spreads.indexOffsetByLimitedBy(last, 2, spreads.endIndex()));
    EXPECT_EQ(spreads.indexOffsetByLimitedBy(last, 1, spreads.endIndex()), spreads.endIndex());
    EXPECT_FALSE(spreads.indexOffsetByLimitedBy(spreads.startIndex(), -1, spreads.startIndex()));
    EXPECT_EQ(spreads.distance(spreads.startIndex(), spreads.endIndex()), 5);

    EXPECT_TRUE(spreads.containsSpread(SpreadPaginationEntity::nonInitial({ { 3, 1 }, { 3, 2 } }, 2, "k")));
    EXPECT_FALSE(spreads.containsSpread(SpreadPaginationEntity::nonInitial({ { 3, 1 }, { 3, 2 } }, 2, "other")));
    EXPECT_FALSE(spreads.containsSpread(SpreadPaginationEntity::nonInitial({ { 3, 2 }, { 3, 3 } }, 2, "k")));
    EXPECT_FALSE(spreads.containsSpread({ { SpreadPaginationEntity::Column::blank() }, "k" }));
}

TEST(SpreadCollection, CountsAndShapes)
{
    struct Case {
        char const* name;
        std::vector<SpreadCollection::Document> documents;
        int64_t columns;
        std::vector<std::string> spreads;
    } cases[] = {
        { "one column", { { 1, 0, 3 }, { 2, 3, 1 } }, 1, { "[<1:0>]", "[<1:1>]", "[<1:2>]", "[<2:0>]" } },
        { "no documents", {}, 2, {} },
        { "last document without pages", { { 1, 0, 3 }, { 2, 3, 0 } }, 2, { "[____|<1:0>]", "[<1:1>|<1:2>]" } },
        { "only documents without pages", { { 1, 0, 0 }, { 2, 0, 0 } }, 2, {} },
        { "only documents without pages, one column", { { 1, 0, 0 } }, 1, {} },
        // A document without pages between others neither shows a page of its
        // own nor hides the next document's first page.
        { "empty document in the middle", { { 1, 0, 3 }, { 2, 3, 0 }, { 3, 3, 2 } }, 3,
            { "[____|____|<1:0>]", "[<1:1>|<1:2>|<3:0>]", "[<3:1>|____|____]" } },
        // The book's first page is in a later document when the first has no pages yet.
        { "leading document without pages", { { 1, 0, 0 }, { 2, 0, 3 } }, 2, { "[____|<2:0>]", "[<2:1>|<2:2>]" } },
        { "three columns across documents", { { 1, 0, 2 }, { 2, 2, 2 }, { 3, 4, 3 } }, 3,
            { "[____|____|<1:0>]", "[<1:1>|<2:0>|<2:1>]", "[<3:0>|<3:1>|<3:2>]" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadCollection spreads(c.documents, c.columns, "k");
        EXPECT_EQ(spreads.count(), int64_t(c.spreads.size()));
        EXPECT_EQ(spreads.isEmpty(), c.documents.empty());
        EXPECT_EQ(SpreadTestsDetail::descriptions(spreads), c.spreads);
        // Every page of the book is in exactly the spread that index look-up names.
        for (auto const& document : c.documents) {
            for (int64_t page = 0; page < document.pageCount; ++page) {
                auto spread = spreads.spreadFor(PageLocation(document.ordinal, page));
                ASSERT_TRUE(spread);
                EXPECT_TRUE(spread->contains(PageLocation(document.ordinal, page)));
                EXPECT_TRUE(spreads.containsSpread(*spread));
            }
        }
        EXPECT_TRUE(spreads.spreadsInDocument(c.documents.empty() ? 0 : c.documents.back().ordinal).size()
            <= c.spreads.size());
    }
}

TEST(SpreadCollection, SettingDocumentsRebuildsTheOrdinalMap)
{
    SpreadCollection spreads({ { 1, 0, 2 }, { 1, 2, 3 } }, 1, "k");
    EXPECT_EQ(spreads.documentsByOrdinal().at(1).pageCount, 3);
    spreads.setDocuments({ { 5, 0, 1 } });
    EXPECT_EQ(spreads.documentsByOrdinal().size(), 1u);
    EXPECT_EQ(spreads.count(), 1);
}

TEST(LocationMovement, PresetsAndText)
{
    using D = LocationMovement::Direction;
    using M = LocationMovement::Magnitude;
    struct Case {
        LocationMovement movement;
        D direction;
        M magnitude;
        int64_t count;
    } cases[] = {
        { LocationMovement::spreadBackward, D::backward, M::spread, 1 },
        { LocationMovement::spreadForward, D::forward, M::spread, 1 },
        { LocationMovement::chapterBackward, D::backward, M::chapter, 1 },
        { LocationMovement::chapterForward, D::forward, M::chapter, 1 },
        { LocationMovement::chapterStart, D::backward, M::chapter, 0 },
        { LocationMovement::chapterEnd, D::forward, M::chapter, 0 },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.movement, (LocationMovement { c.direction, c.magnitude, c.count }));
    }
    EXPECT_NE(LocationMovement::chapterStart, LocationMovement::chapterBackward);
    EXPECT_NE(LocationMovement::chapterEnd, LocationMovement::chapterForward);
    EXPECT_NE((LocationMovement { D::forward, M::spread, 2 }), LocationMovement::spreadForward);
    EXPECT_EQ(LocationMovement::chapterEnd.description(), "<LocationMovement direction: forward count: 0 magnitude: chapter");
    EXPECT_EQ(descriptionOf(D::backward), "backward");
}
