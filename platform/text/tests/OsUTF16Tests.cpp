#include "OsBase64.h"
#include "OsUTF16.h"

#include <gtest/gtest.h>

// "a", "é" (2 bytes), "書" (3 bytes), "😀" (4 bytes, a surrogate pair), "b".
static constexpr std::string_view OsUTF16TestsMixed = "a\xC3\xA9\xE6\x9B\xB8\xF0\x9F\x98\x80"
                                                      "b";

TEST(OsUTF16, ConvertsBothWaysAndCountsUnits)
{
    struct Case {
        std::string_view utf8;
        std::u16string utf16;
    } cases[] = {
        { "", u"" },
        { "plain ascii", u"plain ascii" },
        { OsUTF16TestsMixed, u"a\u00E9\u66F8\U0001F600b" },
        { "e\xCC\x81", u"e\u0301" }, // combining accent: two units
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(OsUTF8ToUTF16(c.utf8), c.utf16);
        EXPECT_EQ(OsUTF16ToUTF8(c.utf16), c.utf8);
        EXPECT_EQ(OsUTF16Length(c.utf8), c.utf16.size());
        EXPECT_TRUE(OsIsValidUTF8(c.utf8));
    }
}

TEST(OsUTF16, OffsetsMapBothWaysAndClamp)
{
    // utf16 offset -> byte offset, over "a é 書 😀 b" (units 0 1 2 3-4 5).
    std::pair<size_t, size_t> toBytes[] = {
        { 0, 0 }, { 1, 1 }, { 2, 3 }, { 3, 6 },
        { 4, 6 },   // between the halves of the pair: the start of the character
        { 5, 10 }, { 6, 11 },
        { 99, 11 }, // past the end: the end
    };
    for (auto [units, bytes] : toBytes) {
        SCOPED_TRACE(units);
        EXPECT_EQ(OsUTF16OffsetToByteOffset(OsUTF16TestsMixed, units), bytes);
    }
    std::pair<size_t, size_t> toUnits[] = {
        { 0, 0 }, { 1, 1 }, { 2, 1 }, // inside "é": its start
        { 3, 2 }, { 5, 2 }, { 6, 3 }, { 8, 3 }, { 10, 5 }, { 11, 6 }, { 500, 6 },
    };
    for (auto [bytes, units] : toUnits) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(OsByteOffsetToUTF16Offset(OsUTF16TestsMixed, bytes), units);
    }
    EXPECT_EQ(OsUTF16RangeToByteRange(OsUTF16TestsMixed, 2, 3), (OsByteRange { 3, 7 }));
    EXPECT_EQ(OsUTF16RangeToByteRange(OsUTF16TestsMixed, 5, SIZE_MAX), (OsByteRange { 10, 1 }));
    EXPECT_EQ(OsUTF16RangeToByteRange(OsUTF16TestsMixed, 40, 2), (OsByteRange { 11, 0 }));
}

TEST(OsUTF16, InvalidInputIsReplacedConsistently)
{
    struct Case {
        std::string_view utf8;
        std::u16string utf16;
    } cases[] = {
        { "a\xFF"
          "b",
            u"a\uFFFDb" },
        { "\xC3", u"\uFFFD" },                                // truncated two-byte sequence
        { "\xE6\x9B", u"\uFFFD" },                            // truncated three-byte sequence: one replacement
        { "\xC0\xAF", u"\uFFFD\uFFFD" },                      // overlong
        { "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD" },            // an encoded surrogate
        { "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD" },  // above U+10FFFF
        { "\xF0\x9F\x98"
          "x",
            u"\uFFFDx" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.utf8)));
        EXPECT_FALSE(OsIsValidUTF8(c.utf8));
        EXPECT_EQ(OsUTF8ToUTF16(c.utf8), c.utf16);
        EXPECT_EQ(OsUTF16Length(c.utf8), c.utf16.size());
        EXPECT_EQ(OsUTF16OffsetToByteOffset(c.utf8, c.utf16.size()), c.utf8.size());
        EXPECT_EQ(OsUTF8Sanitized(c.utf8), OsUTF16ToUTF8(c.utf16));
        EXPECT_TRUE(OsIsValidUTF8(OsUTF8Sanitized(c.utf8)));
    }
    // Lone surrogates in UTF-16 become U+FFFD.
    EXPECT_EQ(OsUTF16ToUTF8(std::u16string { char16_t(0xD800), u'a', char16_t(0xDC00) }), "\xEF\xBF\xBD"
                                                                                          "a\xEF\xBF\xBD");
}

TEST(OsBase64, EncodesAndDecodesRFC4648Vectors)
{
    std::pair<char const*, char const*> vectors[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" },
    };
    for (auto [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(OsBase64Encode(std::string_view(plain)), encoded);
        auto decoded = OsBase64Decode(encoded);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    OsData all(256);
    for (int i = 0; i < 256; ++i)
        all[size_t(i)] = uint8_t(i);
    EXPECT_EQ(OsBase64Decode(OsBase64Encode(all)), all);

    EXPECT_EQ(OsBase64Decode("Zm9vYg"), (OsData { 'f', 'o', 'o', 'b' })); // padding may be left out
    EXPECT_EQ(OsBase64Decode(" Zm9v\n\tYmFy\r\n", OsBase64DecodeOptions::IgnoreWhitespace), (OsData { 'f', 'o', 'o', 'b', 'a', 'r' }));
    for (auto bad : { "Zm9v YmFy", "Z", "Zm9vY", "Zm=v", "Zg===", "Zg==Zg==", "Zm9v!", "=Zm9" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(OsBase64Decode(bad));
    }
}
