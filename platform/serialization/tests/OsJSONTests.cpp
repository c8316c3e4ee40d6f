#include "OsJSON.h"
#include "OsPropertyList.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(OsJSON, CanonicalTextRoundTripsByteForByteWithOrderKept)
{
    char const* texts[] = {
        R"({"zeta":1,"alpha":{"y":[1,2.5,"s",true,false,null],"b":{}},"mid":[]})",
        R"([9223372036854775807,-9223372036854775808,18446744073709551615,1.0,-0.5,1e+300])",
        R"(["caf\u00e9 is written raw: café 📚","quote \" backslash \\ slash / tab \t newline \n","\u0001"])",
        R"("a bare string")",
        R"(42)",
    };
    for (auto text : texts) {
        SCOPED_TRACE(text);
        auto parsed = OsJSONParse(text);
        ASSERT_TRUE(parsed) << parsed.error();
        auto written = OsJSONSerialize(*parsed);
        ASSERT_TRUE(written) << written.error();
        auto again = OsJSONParse(*written);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(*again, *parsed);
        EXPECT_EQ(again->debugDescription(), parsed->debugDescription());
    }
    // Exactly as written when the input is already in our form.
    std::string compact = R"({"zeta":1,"alpha":{"y":[1,2.5,"s",true,false,null],"b":{}},"mid":[]})";
    EXPECT_EQ(*OsJSONSerialize(*OsJSONParse(compact)), compact);
    EXPECT_EQ(OsJSONParse(compact)->dictionaryValue().keys(), (std::vector<std::string> { "zeta", "alpha", "mid" }));
}

TEST(OsJSON, NumbersKeepTheirKindAndExactValue)
{
    struct Case {
        char const* text;
        OsValue expected;
        bool isUnsigned;
    } cases[] = {
        { "0", 0, false },
        { "-0", 0, false },
        { "9223372036854775807", INT64_MAX, false },
        { "-9223372036854775808", INT64_MIN, false },
        { "9223372036854775808", uint64_t(1) << 63, true },
        { "18446744073709551615", UINT64_MAX, true },
        { "18446744073709551616", 18446744073709551616.0, false },
        { "1.0", 1.0, false },
        { "1e2", 100.0, false },
        { "0.1", 0.1, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = OsJSONParse(c.text);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(*parsed, c.expected);
        EXPECT_EQ(parsed->isUnsignedInteger(), c.isUnsigned);
    }
}

TEST(OsJSON, InvalidTextGivesMalformedWithTheByteOffset)
{
    std::string deep(600, '[');
    struct Case {
        std::string text;
        int64_t offset;
    } cases[] = {
        { "", 0 },
        { "   ", 3 },
        { "[1,]", 3 },
        { "[1 2]", 3 },
        { R"({"a" 1})", 5 },
        { R"({"a":1,})", 7 },
        { "{} x", 3 },
        { "tru", 3 },
        { "\"abc", 4 },
        { "[\"\xFF\"]", 2 },
        { "[01]", 2 },
        { "// comment\n1", 0 },
        { "[1, 1e400]", 4 },
        { deep, 512 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        auto parsed = OsJSONParse(c.text);
        ASSERT_FALSE(parsed) << parsed->debugDescription();
        EXPECT_TRUE(parsed.error().is(OsPlatformError::Malformed)) << parsed.error();
        EXPECT_EQ(parsed.error().userInfo()[OsJSONErrorOffsetKey].integerValue(-1), c.offset) << parsed.error();
        EXPECT_NE(parsed.error().localizedDescription().find("at byte " + std::to_string(c.offset)), std::string::npos);
    }
}

TEST(OsJSON, WritesNonJSONKindsAndFormats)
{
    OsValue value = OsDictionary {
        { "b", OsData { 0xDE, 0xAD, 0xBE, 0xEF } },
        { "a", OsDate { 0 } },
        { "c", OsUID { 5 } },
        { "d", "bad \xFF utf8" },
    };
    EXPECT_EQ(*OsJSONSerialize(value),
        R"({"b":"3q2+7w==","a":"2001-01-01T00:00:00Z","c":{"$uid":5},"d":"bad )" "\xEF\xBF\xBD" R"( utf8"})");
    EXPECT_EQ(*OsJSONSerialize(value, { .prettyPrinted = true, .sortedKeys = true }),
        "{\n"
        "  \"a\": \"2001-01-01T00:00:00Z\",\n"
        "  \"b\": \"3q2+7w==\",\n"
        "  \"c\": {\n"
        "    \"$uid\": 5\n"
        "  },\n"
        "  \"d\": \"bad \xEF\xBF\xBD utf8\"\n"
        "}");
    EXPECT_EQ(*OsJSONSerialize(OsArray { OsArray {}, OsDictionary {} }, { .prettyPrinted = true }), "[\n  [],\n  {}\n]");

    for (double bad : { std::nan(""), HUGE_VAL, -HUGE_VAL }) {
        auto result = OsJSONSerialize(OsArray { bad });
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().is(OsPlatformError::InvalidArgument));
    }
}

TEST(OsJSON, DatesOutsideTheWritableYearsAreRefusedLikeXML)
{
    struct Row {
        char const* name;
        double unixSeconds;
        char const* text;   // empty: no written form
    } rows[] = {
        { "first second of year 1", -62135596800.0, "0001-01-01T00:00:00Z" },
        { "the distant past, in year 0", OsDate::distantPast().timeIntervalSince1970(), "0000-12-30T00:00:00Z" },
        { "last second of year 9999", 253402300799.5, "9999-12-31T23:59:59Z" },
        { "before year 0", -62167219201.0, "" },
        { "year 10000", 253402300800.0, "" },
        { "far past", -1e300, "" },
        { "infinity", HUGE_VAL, "" },
        { "not a number", std::nan(""), "" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto date = OsDate::fromTimeIntervalSince1970(row.unixSeconds);
        EXPECT_EQ(date.iso8601(), row.text);
        auto json = OsJSONSerialize(OsArray { date });
        auto xml = OsPropertyListSerialize(OsArray { date }, OsPropertyListFormat::XML);
        if (*row.text) {
            ASSERT_TRUE(json);
            EXPECT_EQ(*json, std::string("[\"") + row.text + "\"]");
            EXPECT_TRUE(xml);
        } else {
            ASSERT_FALSE(json);
            EXPECT_TRUE(json.error().is(OsPlatformError::InvalidArgument));
            ASSERT_FALSE(xml);
            EXPECT_TRUE(xml.error().is(OsPlatformError::InvalidArgument));
        }
    }
}
