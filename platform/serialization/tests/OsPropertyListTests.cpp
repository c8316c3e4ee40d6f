#include "OsAtomicFile.h"
#include "OsBase64.h"
#include "OsPropertyList.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace OsPropertyListTestsDetail {

// A value with every kind a property list carries, in awkward shapes: key
// order that is not sorted, more than 15 entries (long length markers),
// integers at every width boundary, and strings that need escaping or UTF-16.
OsValue richValue()
{
    OsDictionary integers;
    std::pair<char const*, OsValue> numbers[] = {
        { "zero", 0 }, { "byteMax", 255 }, { "byteMaxPlusOne", 256 }, { "shortMax", 65535 },
        { "shortMaxPlusOne", 65536 }, { "intMax", int64_t(UINT32_MAX) }, { "intMaxPlusOne", int64_t(UINT32_MAX) + 1 },
        { "minusOne", -1 }, { "int64Min", INT64_MIN }, { "int64Max", INT64_MAX },
        { "twoTo63", uint64_t(1) << 63 }, { "uint64Max", UINT64_MAX },
    };
    for (auto& [key, value] : numbers)
        integers.set(key, value);

    OsDictionary manyKeys;
    for (int i = 20; i > 0; --i)
        manyKeys.set("key" + std::to_string(i), i);

    OsArray manyObjects; // more than 255 objects: two-byte references
    for (int i = 0; i < 300; ++i)
        manyObjects.push_back("item " + std::to_string(i));

    OsData bytes;
    for (int i = 0; i < 40; ++i)
        bytes.push_back(uint8_t(i * 37));

    return OsDictionary {
        { "zeta", "last letter first" },
        { "alpha", true },
        { "Mid", false },
        { "unicode", "h\xC3\xA9llo w\xC3\xB6rld \xF0\x9F\x98\x80 \xE6\x9B\xB8 e\xCC\x81" },
        { "markup", "a < b && c > d ]]> \"quoted\" 'single'\ttab\nnewline\r\ncrlf" },
        { "spaces", "  padded  " },
        { "empty string", "" },
        { "a string longer than fifteen characters", "0123456789abcdefghij" },
        { "integers", integers },
        { "reals", OsArray { 0.1, -2.5, 1.0, 1e300, -1e-300, 0.0, HUGE_VAL, -HUGE_VAL } },
        { "dates", OsArray { OsDate { 0 }, OsDate { 736000000.0 }, OsDate { -1e9 }, OsDate::distantPast(), OsDate::distantFuture() } },
        { "data", bytes },
        { "empty data", OsData {} },
        { "uids", OsArray { OsUID { 0 }, OsUID { 255 }, OsUID { 256 }, OsUID { uint64_t(1) << 32 } } },
        { "nested", OsArray { OsDictionary { { "inner", OsArray { OsArray {}, OsDictionary {} } } }, OsArray { 1, "two" } } },
        { "many keys", manyKeys },
        { "many objects", manyObjects },
    };
}

// Equality of OsValue ignores dictionary order; the description does not.
void expectSameValueAndOrder(OsValue const& actual, OsValue const& expected)
{
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(actual.debugDescription(), expected.debugDescription());
}

OsData bytesOf(std::string_view text)
{
    return OsData(text.begin(), text.end());
}

void expectMalformed(OsResult<OsValue> const& result)
{
    ASSERT_FALSE(result) << result->debugDescription();
    EXPECT_TRUE(result.error().is(OsPlatformError::Malformed)) << result.error();
}

// A binary property list written by hand: objects in order, one-byte
// offsets and references.
OsData handMadeBinary(std::vector<OsData> const& objects, uint64_t top = 0)
{
    OsData out = bytesOf("bplist00");
    std::vector<uint8_t> offsets;
    for (auto const& object : objects) {
        offsets.push_back(uint8_t(out.size()));
        out.insert(out.end(), object.begin(), object.end());
    }
    uint64_t tableOffset = out.size();
    out.insert(out.end(), offsets.begin(), offsets.end());
    OsData trailer(32, 0);
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = uint8_t(objects.size());
    trailer[23] = uint8_t(top);
    trailer[31] = uint8_t(tableOffset);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

OsData deeplyNestedXML()
{
    std::string s = "<plist>";
    for (int i = 0; i < 600; ++i)
        s += "<array>";
    for (int i = 0; i < 600; ++i)
        s += "</array>";
    return bytesOf(s + "</plist>");
}


TEST(OsPropertyList, RoundTripsEveryKindInBothForms)
{
    auto value = richValue();
    for (auto format : { OsPropertyListFormat::Binary, OsPropertyListFormat::XML }) {
        SCOPED_TRACE(format == OsPropertyListFormat::Binary ? "binary" : "XML");
        auto bytes = OsPropertyListSerialize(value, format);
        ASSERT_TRUE(bytes) << bytes.error();
        EXPECT_EQ(OsPropertyListDetectFormat(*bytes), format);
        auto parsed = OsPropertyListParse(*bytes);
        ASSERT_TRUE(parsed) << parsed.error();
        expectSameValueAndOrder(*parsed, value);
        EXPECT_TRUE((*parsed)["integers"]["uint64Max"].isUnsignedInteger());
        EXPECT_TRUE((*parsed)["reals"][2].isReal()); // 1.0 stays a real
        EXPECT_TRUE((*parsed)["uids"][1].isUID());
    }
}

TEST(OsPropertyList, BinaryKeepsSubSecondDatesAndXMLKeepsWholeSeconds)
{
    OsDate precise { 736012345.678901234 };
    auto binary = OsPropertyListParse(*OsPropertyListSerialize(OsArray { precise }, OsPropertyListFormat::Binary));
    EXPECT_EQ((*binary)[0].dateValue(), precise);

    auto xml = OsPropertyListSerialize(OsArray { precise }, OsPropertyListFormat::XML);
    std::string text(xml->begin(), xml->end());
    EXPECT_NE(text.find("<date>2024-04-28T15:52:25Z</date>"), std::string::npos) << text;
    EXPECT_EQ((*OsPropertyListParse(*xml))[0].dateValue(), OsDate { 736012345 });
}

TEST(OsPropertyList, NullAndUnwritableValuesAreErrors)
{
    struct Case {
        char const* name;
        OsValue value;
        OsPropertyListFormat format;
        OsPlatformError code;
    } cases[] = {
        { "null root", OsValue(), OsPropertyListFormat::Binary, OsPlatformError::WrongType },
        { "nested null", OsDictionary { { "a", OsArray { 1, OsValue() } } }, OsPropertyListFormat::XML, OsPlatformError::WrongType },
        { "control character in XML", OsArray { "bell\x07" }, OsPropertyListFormat::XML, OsPlatformError::InvalidArgument },
        { "year beyond 9999 in XML", OsDate { 1e12 }, OsPropertyListFormat::XML, OsPlatformError::InvalidArgument },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = OsPropertyListSerialize(c.value, c.format);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().is(c.code)) << result.error();
    }
    // Binary carries control characters and any date.
    OsValue binaryOnly = OsArray { "bell\x07", OsDate { 1e12 } };
    EXPECT_EQ(*OsPropertyListParse(*OsPropertyListSerialize(binaryOnly, OsPropertyListFormat::Binary)), binaryOnly);
}

TEST(OsPropertyList, ReadsXMLAsOtherWritersWriteIt)
{
    auto parsed = OsPropertyListParse(std::string_view(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Example//DTD PLIST 1.0//EN" "http://www.example.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- a comment -->
<dict>
	<key>hex</key><integer> 0x1F </integer>
	<key>negative</key><integer>-42</integer>
	<key>real</key><real>1</real>
	<key>nan</key><real>nan</real>
	<key>cdata</key><string><![CDATA[<not markup>]]></string>
	<key>refs</key><string>&lt;&#x263A;&#9731;&gt;</string>
	<key>empty</key><string/>
	<key>wrapped data</key><data>
		AAEC
		AwQ=
	</data>
	<key>date</key><date>2001-01-01T00:00:10Z</date>
	<key>object</key><dict><key>$uid</key><integer>7</integer></dict>
	<key>not a uid</key><dict><key>$uid</key><string>7</string></dict>
</dict>
</plist>)"));
    ASSERT_TRUE(parsed) << parsed.error();
    auto const& d = *parsed;
    EXPECT_EQ(d["hex"], OsValue(31));
    EXPECT_EQ(d["negative"], OsValue(-42));
    EXPECT_TRUE(d["real"].isReal());
    EXPECT_TRUE(std::isnan(d["nan"].realValue()));
    EXPECT_EQ(d["cdata"], OsValue("<not markup>"));
    EXPECT_EQ(d["refs"], OsValue("<\xE2\x98\xBA\xE2\x98\x83>"));
    EXPECT_EQ(d["empty"], OsValue(""));
    EXPECT_EQ(d["wrapped data"], OsValue(OsData { 0, 1, 2, 3, 4 }));
    EXPECT_EQ(d["date"], OsValue(OsDate { 10 }));
    EXPECT_EQ(d["object"], OsValue(OsUID { 7 }));
    EXPECT_TRUE(d["not a uid"].isDictionary());
}

TEST(OsPropertyList, MalformedInputIsAnErrorNeverACrash)
{
    struct Case {
        char const* name;
        OsData bytes;
    } cases[] = {
        { "empty", {} },
        { "not a property list", bytesOf("hello") },
        { "header only", bytesOf("bplist00") },
        { "unsupported binary version", bytesOf("bplist15 and more bytes to pass the length check.......") },
        { "bad XML", bytesOf("<plist><dict><key>a</key></plist>") },
        { "wrong root", bytesOf("<html><body/></html>") },
        { "two values", bytesOf("<plist><true/><false/></plist>") },
        { "empty plist", bytesOf("<plist/>") },
        { "key without value", bytesOf("<plist><dict><key>a</key></dict></plist>") },
        { "value without key", bytesOf("<plist><dict><string>a</string><string>b</string></dict></plist>") },
        { "text between values", bytesOf("<plist><array>stray<true/></array></plist>") },
        { "unknown element", bytesOf("<plist><set/></plist>") },
        { "bad integer", bytesOf("<plist><integer>12abc</integer></plist>") },
        { "integer too large", bytesOf("<plist><integer>18446744073709551616</integer></plist>") },
        { "integer too small", bytesOf("<plist><integer>-9223372036854775809</integer></plist>") },
        { "bad real", bytesOf("<plist><real>1.2.3</real></plist>") },
        { "bad date", bytesOf("<plist><date>yesterday</date></plist>") },
        { "bad base64", bytesOf("<plist><data>@@@@</data></plist>") },
        { "element inside string", bytesOf("<plist><string>a<b/></string></plist>") },
        { "contents in true", bytesOf("<plist><true>yes</true></plist>") },
        { "deep nesting", deeplyNestedXML() },
        // Binary, crafted.
        { "array that contains itself", handMadeBinary({ { 0xA1, 0x00 } }) },
        { "reference out of range", handMadeBinary({ { 0xA1, 0x05 } }) },
        { "top object out of range", handMadeBinary({ { 0x09 } }, 3) },
        { "dictionary key not a string", handMadeBinary({ { 0xD1, 0x01, 0x01 }, { 0x10, 0x01 } }) },
        { "string longer than the file", handMadeBinary({ { 0x5F, 0x10, 0xFF, 'a' } }) },
        { "sixteen-byte integer out of range", handMadeBinary({ { 0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 } }) },
        { "null object", handMadeBinary({ { 0x00 } }) },
        { "unknown marker", handMadeBinary({ { 0x70 } }) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        expectMalformed(OsPropertyListParse(c.bytes));
    }
}

TEST(OsPropertyList, EveryTruncationAndCorruptionOfABinaryListIsHandled)
{
    auto bytes = *OsPropertyListSerialize(richValue(), OsPropertyListFormat::Binary);
    for (size_t length = 0; length < bytes.size(); length += (length < 64 || bytes.size() - length < 64) ? 1 : 97) {
        SCOPED_TRACE(length);
        expectMalformed(OsPropertyListParse(OsData(bytes.begin(), bytes.begin() + length)));
    }
    // A damaged byte may still leave a readable list (a changed character);
    // what matters is a value or a Malformed error, never a crash.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        for (uint8_t replacement : { uint8_t(0x00), uint8_t(0xFF), uint8_t(bytes[i] ^ 0x5A) }) {
            auto damaged = bytes;
            damaged[i] = replacement;
            auto result = OsPropertyListParse(damaged);
            if (!result) {
                ASSERT_TRUE(result.error().is(OsPlatformError::Malformed)) << i << ": " << result.error();
            }
        }
    }
}

TEST(OsPropertyList, SharedObjectsInBinaryAreReadOnce)
{
    // Thirty levels of arrays whose two elements both reference the next
    // level: 2^30 leaves if each reference were expanded separately.
    std::vector<OsData> objects;
    for (uint8_t i = 0; i < 30; ++i)
        objects.push_back({ 0xA2, uint8_t(i + 1), uint8_t(i + 1) });
    objects.push_back({ 0x10, 0x07 });
    auto parsed = OsPropertyListParse(handMadeBinary(objects));
    ASSERT_TRUE(parsed) << parsed.error();
    OsValue const* level = &*parsed;
    for (int i = 0; i < 30; ++i)
        level = &(*level)[1];
    EXPECT_EQ(*level, OsValue(7));
}

TEST(OsPropertyList, XMLParserLoadsNoExternalOrInternalEntities)
{
    auto folder = OsTestMakeTemporaryFolder("entities");
    auto secret = folder / "secret.txt";
    ASSERT_TRUE(OsAtomicWriteFile(secret.string(), "top secret"));

    std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY leak SYSTEM \"file://" + secret.string()
        + "\">]>\n<plist><string>&leak;</string></plist>";
    std::string dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist SYSTEM \"file://" + secret.string()
        + "\">\n<plist><string>plain</string></plist>";
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">"
                         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\n<plist><string>&d;</string></plist>";

    for (auto const& text : { external, laughs }) {
        auto result = OsPropertyListParse(std::string_view(text));
        if (result) // never the file's contents or the expansion
            ADD_FAILURE() << result->debugDescription();
        else
            EXPECT_TRUE(result.error().is(OsPlatformError::Malformed)) << result.error();
    }
    // A DTD reference is only a name: the document reads, the DTD is not loaded.
    auto plain = OsPropertyListParse(std::string_view(dtd));
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(*plain, OsValue("plain"));
}

TEST(OsPropertyList, FormsInteroperateWithAnIndependentReader)
{
    // Values the independent library also represents: the lists we write must
    // read there, and its lists must read here, with order kept.
    OsValue value = OsDictionary {
        { "title", "Caf\xC3\xA9 \xF0\x9F\x93\x9A" },
        { "count", 300 },
        { "negative", -7 },
        { "ratio", 0.25 },
        { "flag", true },
        { "when", OsDate { 700000000 } },
        { "blob", OsData { 1, 2, 3 } },
        { "list", OsArray { "a", OsDictionary { { "b", 2 } } } },
        { "ref", OsUID { 3 } },
    };
    for (auto format : { OsPropertyListFormat::Binary, OsPropertyListFormat::XML }) {
        SCOPED_TRACE(format == OsPropertyListFormat::Binary ? "binary" : "XML");
        auto ours = *OsPropertyListSerialize(value, format);
        plist_t node = nullptr;
        plist_from_memory(reinterpret_cast<char const*>(ours.data()), uint32_t(ours.size()), &node);
        ASSERT_NE(node, nullptr);
        char* theirs = nullptr;
        uint32_t length = 0;
        if (format == OsPropertyListFormat::Binary)
            plist_to_bin(node, &theirs, &length);
        else
            plist_to_xml(node, &theirs, &length);
        plist_free(node);
        auto parsed = OsPropertyListParse(std::string_view(theirs, length));
        free(theirs);
        ASSERT_TRUE(parsed) << parsed.error();
        expectSameValueAndOrder(*parsed, value);
    }
}

TEST(OsPropertyList, FilesAreWrittenAtomicallyAndErrorsNameThePath)
{
    auto folder = OsTestMakeTemporaryFolder("plists");
    auto path = (folder / "com.example.suite.plist").string();
    OsValue value = OsDictionary { { "b", 1 }, { "a", "two" } };
    ASSERT_TRUE(OsPropertyListWriteFile(value, path, OsPropertyListFormat::Binary));
    expectSameValueAndOrder(*OsPropertyListReadFile(path), value);

    // A failed write (null has no form) leaves the file as it was.
    EXPECT_FALSE(OsPropertyListWriteFile(OsArray { OsValue() }, path, OsPropertyListFormat::XML));
    EXPECT_EQ(*OsPropertyListReadFile(path), value);

    auto missing = OsPropertyListReadFile((folder / "absent.plist").string());
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(OsPOSIXErrorDomain, ENOENT));

    auto damaged = (folder / "damaged.plist").string();
    ASSERT_TRUE(OsAtomicWriteFile(damaged, "<plist><dict>"));
    auto result = OsPropertyListReadFile(damaged);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(OsPlatformError::Malformed));
    EXPECT_EQ(result.error().userInfo()[OsFilePathErrorKey].stringValue(), damaged);
}

} // namespace OsPropertyListTestsDetail

// Found by fuzzing: a binary list whose date is NaN. NaN equals nothing, so
// the check compares the written bits: the date must come back unchanged.
TEST(OsPropertyList, BinaryKeepsANaNDateBitForBit)
{
    auto input = OsBase64Decode("YnBsaXN0MDDWAQIDBAUGBw8KERITVUJvb2tzVWNvdW50VXJhdGlvVGRhdGFUZmxhZ1R0ZXh0oQjTCQoLDA0OVFBhdGhYdW5p/v//JWRaaW1wb3J0RGF0ZVlCb2+V0WVwdWJadXJuOnV1aWQ6MTP//2AQAC+YdxQAAAAAAAAAAP//////////Iz/QAAAAAAAARAABAv8JZwBjAGEAZgDpANwg1tg9CBUbIScsMTY4P0RNWGJtdoeQlZYAAAAAAAABAQAAAAAAAAAUAAAAAAAAAAAAAAAAAAAApQ==");
    ASSERT_TRUE(input);
    auto value = OsPropertyListParse(*input);
    ASSERT_TRUE(value);
    auto date = [](OsValue const& root) { return root.dictionaryValue()["Books"].arrayValue().at(0).dictionaryValue()["importDate"].dateValue(); };
    ASSERT_TRUE(std::isnan(date(*value).secondsSinceReferenceDate));
    auto binary = OsPropertyListSerialize(*value, OsPropertyListFormat::Binary);
    ASSERT_TRUE(binary);
    auto again = OsPropertyListParse(*binary);
    ASSERT_TRUE(again);
    EXPECT_EQ(std::bit_cast<uint64_t>(date(*again).secondsSinceReferenceDate), std::bit_cast<uint64_t>(date(*value).secondsSinceReferenceDate));
    auto rewritten = OsPropertyListSerialize(*again, OsPropertyListFormat::Binary);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(*rewritten, *binary);
    // Text forms cannot hold it and say so.
    EXPECT_FALSE(OsPropertyListSerialize(*value, OsPropertyListFormat::XML));
}
