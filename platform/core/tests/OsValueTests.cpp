#include "OsResult.h"
#include "OsValue.h"

#include <gtest/gtest.h>

TEST(OsValue, DictionaryKeepsInsertionOrderAndReplacesInPlace)
{
    OsDictionary d;
    for (auto key : { "zeta", "alpha", "mid", "beta" })
        d.set(key, key);
    d.set("alpha", 2);
    EXPECT_EQ(d.keys(), (std::vector<std::string> { "zeta", "alpha", "mid", "beta" }));
    EXPECT_EQ(d["alpha"].integerValue(), 2);
    EXPECT_TRUE(d.remove("mid"));
    EXPECT_EQ(d.keys(), (std::vector<std::string> { "zeta", "alpha", "beta" }));
}

TEST(OsValue, LargeDictionaryLookupsSurviveGrowthAndRemoval)
{
    OsDictionary d;
    for (int i = 0; i < 500; ++i)
        d.set("key" + std::to_string(i), i);
    for (int i = 0; i < 500; i += 7)
        ASSERT_EQ(d["key" + std::to_string(i)].integerValue(-1), i);
    d.remove("key0");
    EXPECT_FALSE(d.contains("key0"));
    EXPECT_EQ(d["key499"].integerValue(), 499);
    OsDictionary copy = d;
    EXPECT_EQ(copy["key250"].integerValue(), 250);
    EXPECT_EQ(copy, d);
}

TEST(OsValue, CopiesDoNotShareMutations)
{
    OsValue a = OsArray { 1, 2, 3 };
    OsValue b = a;
    b.ifArray()->push_back(4);
    EXPECT_EQ(a.count(), 3u);
    EXPECT_EQ(b.count(), 4u);
}

TEST(OsValue, StrictReadsNameTheKinds)
{
    struct Case {
        OsValue value;
        bool integerOK;
        bool stringOK;
    } cases[] = {
        { 5, true, false },
        { 5.0, true, false },
        { 5.5, false, false },
        { "5", false, true },
        { OsValue(), false, false },
        { OsValue(uint64_t(UINT64_MAX)), false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value.debugDescription());
        EXPECT_EQ(bool(c.value.as<int64_t>()), c.integerOK);
        EXPECT_EQ(bool(c.value.as<std::string>()), c.stringOK);
    }
    auto wrong = OsValue("x").as<int64_t>();
    ASSERT_FALSE(wrong);
    EXPECT_TRUE(wrong.error().is(OsPlatformError::WrongType));
    EXPECT_NE(wrong.error().localizedDescription().find("string"), std::string::npos);
}

TEST(OsValue, UnsignedIntegersAboveSignedRangeStayExact)
{
    OsValue big(uint64_t(0xFFFFFFFFFFFFFFF0ull));
    EXPECT_TRUE(big.isUnsignedInteger());
    EXPECT_EQ(big.unsignedValue(), 0xFFFFFFFFFFFFFFF0ull);
    EXPECT_EQ(*big.as<uint64_t>(), 0xFFFFFFFFFFFFFFF0ull);
}

static OsResult<int> half(int x)
{
    if (x % 2)
        return OsError("Test", 1, "odd");
    return x / 2;
}

static OsResult<int> quarter(int x)
{
    int h = TRY(half(x));
    return TRY(half(h));
}

TEST(OsResult, TryPropagatesTheFirstError)
{
    EXPECT_EQ(*quarter(8), 2);
    auto r = quarter(6);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().domain(), "Test");
}

TEST(OsDate, ISO8601RoundTripAndOffsets)
{
    auto d = OsDate::fromISO8601("2024-05-01T10:00:00Z");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->iso8601(), "2024-05-01T10:00:00Z");
    auto shifted = OsDate::fromISO8601("2024-05-01T12:00:00+02:00");
    ASSERT_TRUE(shifted);
    EXPECT_EQ(*shifted, *d);
    EXPECT_FALSE(OsDate::fromISO8601("not a date"));
    EXPECT_EQ(OsDate::fromTimeIntervalSince1970(978307200).secondsSinceReferenceDate, 0);
}
