#include "OsManagedObjectID.h"
#include "OsPredicate.h"
#include "OsStoreError.h"

#include <gtest/gtest.h>

TEST(OsPredicateParserTests, FormatsReadBackWithTheirValues)
{
    struct Row {
        char const* format;
        std::vector<OsPredicateArgument> arguments;
        char const* expected;
    };
    std::vector<Row> rows {
        { "databaseKey ==[n] %@", { "K" }, "databaseKey ==[n] \"K\"" },
        { "bookDatabaseKey == [n] %@", { "K" }, "bookDatabaseKey ==[n] \"K\"" },
        { "(a == %@) && (b == NO)", { 1 }, "a == 1 AND b == NO" },
        { "a = 1 || b <> 2 OR NOT c =< 3", {}, "a == 1 OR b != 2 OR NOT c <= 3" },
        { "%K != NULL AND %K > %f", { OsPredicateArgument::key("x.y"), OsPredicateArgument::key("z"), 2 }, "x.y != nil AND z > 2" },
        { "ANY locations.location contains[cd] 'it''s'", {}, "" },
        { "SELF.title beginswith \"q\\\"x\"", {}, "title BEGINSWITH \"q\\\"x\"" },
        { "n IN {1, -2.5, nil}", {}, "n IN {1, -2.5, nil}" },
        { "#AND == TRUE", {}, "#AND == YES" },
        { "(a == 1 OR b == 2) AND c == 3", {}, "(a == 1 OR b == 2) AND c == 3" },
        { "d == %lld AND e == %lu AND f == %i AND g == %s", { 1, 2, 3, "t" }, "d == 1 AND e == 2 AND f == 3 AND g == \"t\"" },
    };
    rows[5].expected = nullptr; // "it''s" is two strings: a syntax error, checked below
    for (auto const& row : rows) {
        SCOPED_TRACE(row.format);
        auto predicate = OsPredicate::parse(row.format, row.arguments);
        if (!row.expected) {
            EXPECT_FALSE(predicate.hasValue());
            continue;
        }
        ASSERT_TRUE(predicate.hasValue()) << predicate.error().description();
        EXPECT_EQ(predicate->predicateFormat(), row.expected);
        auto again = OsPredicate::parse(predicate->predicateFormat());
        ASSERT_TRUE(again.hasValue()) << again.error().description();
        EXPECT_EQ(again->predicateFormat(), row.expected);
    }
}

TEST(OsPredicateParserTests, MalformedFormatsAreErrors)
{
    struct Row {
        char const* format;
        std::vector<OsPredicateArgument> arguments;
    };
    std::vector<Row> rows {
        { "a ==", {} },
        { "(a == 1", {} },
        { "a == 1)", {} },
        { "a == %@", {} },
        { "a == %@", { 1, 2 } },
        { "a ==[x] 1", {} },
        { "a MATCHES 'x'", {} },
        { "a == $var", {} },
        { "%K == 1", { 3 } },
        { "a == %d", { "text" } },
        { "a == 'open", {} },
        { "a ~ 1", {} },
        { "a == %q", {} },
        { "a == %@", { OsPredicateArgument::key("b") } },
        { "a isKindOfClass: 3", {} },
        { "a == AND", {} },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.format);
        auto predicate = OsPredicate::parse(row.format, row.arguments);
        ASSERT_FALSE(predicate.hasValue());
        EXPECT_TRUE(predicate.error().is(OsStoreErrorDomain, int64_t(OsStoreError::InvalidPredicate)));
    }
}

TEST(OsPredicateParserTests, CompoundPredicatesAndDictionaries)
{
    auto yes = OsPredicate::predicateWithFormat("n > 2");
    auto no = OsPredicate::predicateWithFormat("name BEGINSWITH[c] 'Z'");
    OsDictionary item { { "n", 3 }, { "name", "alpha" }, { "tags", OsArray { "x", "y" } }, { "inner", OsDictionary { { "v", true } } } };
    struct Row {
        OsPredicate predicate;
        bool expected;
    };
    std::vector<Row> rows {
        { OsPredicate::andPredicate({ yes, no }), false },
        { OsPredicate::orPredicate({ yes, no }), true },
        { OsPredicate::notPredicate(no), true },
        { OsPredicate::andPredicate({}), true },
        { OsPredicate::orPredicate({}), false },
        { OsPredicate::predicateWithFormat("ANY tags == 'y'"), true },
        { OsPredicate::predicateWithFormat("tags CONTAINS 'x'"), true },
        { OsPredicate::predicateWithFormat("ALL tags IN {'x', 'y'}"), true },
        { OsPredicate::predicateWithFormat("inner.v == YES"), true },
        { OsPredicate::predicateWithFormat("missing == nil AND missing != 1"), true },
        { OsPredicate::predicateWithFormat("n < nil OR n > nil"), false },
        { OsPredicate::comparison("name", OsPredicateOperator::EndsWith, "HA", OsPredicateCaseInsensitive), true },
        { OsPredicate::predicateWithFormat("n == 3.0 AND n != '3'"), true },
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].predicate.predicateFormat());
        EXPECT_EQ(rows[i].predicate.evaluateWithObject(item), rows[i].expected);
    }
}
