#include "OsCodedForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace OsCodingTestsDetail {

enum class Direction { leftToRight, rightToLeft, vertical };
enum class Level : int { low = 1, high = 5 };

struct Box {
    double x { 0 };
    double y { 0 };
    bool operator==(Box const&) const = default;

    void encode(OsEncoder& encoder) const
    {
        auto container = encoder.container();
        container.encode(x, "x");
        container.encode(y, "y");
    }
    static OsResult<Box> decode(OsDecoder& decoder)
    {
        auto container = TRY(decoder.container());
        Box box;
        box.x = TRY(container.decode<double>("x"));
        box.y = TRY(container.decode<double>("y"));
        return box;
    }
};

struct Page {
    int64_t pageOffset { 0 };
    Box rect;
    OsRect pageRect;
    std::optional<std::string> lastPhysicalPageName;
    bool operator==(Page const&) const = default;

    void encode(OsEncoder& encoder) const
    {
        auto container = encoder.container();
        container.encode(pageOffset, "pageOffset");
        container.encode(rect, "rect");
        container.encode(pageRect, "pageRect");
        container.encodeIfPresent(lastPhysicalPageName, "lastPhysicalPageName");
    }
    static OsResult<Page> decode(OsDecoder& decoder)
    {
        auto container = TRY(decoder.container());
        Page page;
        page.pageOffset = TRY(container.decode<int64_t>("pageOffset"));
        page.rect = TRY(container.decode<Box>("rect"));
        page.pageRect = TRY(container.decode<OsRect>("pageRect"));
        page.lastPhysicalPageName = TRY(container.decodeIfPresent<std::string>("lastPhysicalPageName"));
        return page;
    }
};

// A reference type coded through shared_ptr, as the pagination entities are.
class Anchor {
public:
    std::string name;
    std::set<int64_t> pageOffsets;

    void encode(OsEncoder& encoder) const
    {
        auto container = encoder.container();
        container.encode(name, "uniqueIdentifier");
        container.encode(pageOffsets, "pageOffsets");
    }
    static OsResult<std::shared_ptr<Anchor>> decode(OsDecoder& decoder)
    {
        auto container = TRY(decoder.container());
        auto anchor = std::make_shared<Anchor>();
        anchor->name = TRY(container.decode<std::string>("uniqueIdentifier"));
        anchor->pageOffsets = TRY(container.decode<std::set<int64_t>>("pageOffsets"));
        return anchor;
    }
};

struct Document {
    int64_t ordinal { 0 };
    OsSize pageSize;
    double pageWidthIncludingGutter { 0 };
    bool paginationComplete { false };
    Direction paginationDirection { Direction::leftToRight };
    Level level { Level::low };
    std::vector<Page> pages;
    OsDate latestModifiedAnnotationDate;
    OsData payload;
    uint64_t storeID { 0 };
    int32_t small { 0 };
    std::map<std::string, std::shared_ptr<Anchor>> anchorEntitiesByName;
    std::map<int64_t, std::string> namesByOrdinal;
    std::vector<std::optional<int>> gaps;

    void encode(OsEncoder& encoder) const
    {
        auto container = encoder.container();
        container.encode(ordinal, "ordinal");
        container.encode(pageSize, "pageSize");
        container.encode(pageWidthIncludingGutter, "pageWidthIncludingGutter");
        container.encode(paginationComplete, "paginationComplete");
        container.encode(paginationDirection, "paginationDirection");
        container.encode(level, "level");
        container.encode(pages, "pages");
        container.encode(latestModifiedAnnotationDate, "latestModifiedAnnotationDate");
        container.encode(payload, "payload");
        container.encode(storeID, "storeID");
        container.encode(small, "small");
        container.encode(anchorEntitiesByName, "anchorEntitiesByName");
        container.encode(namesByOrdinal, "namesByOrdinal");
        container.encode(gaps, "gaps");
    }
    static OsResult<Document> decode(OsDecoder& decoder)
    {
        auto c = TRY(decoder.container());
        Document d;
        d.ordinal = TRY(c.decode<int64_t>("ordinal"));
        d.pageSize = TRY(c.decode<OsSize>("pageSize"));
        d.pageWidthIncludingGutter = TRY(c.decode<double>("pageWidthIncludingGutter"));
        d.paginationComplete = TRY(c.decode<bool>("paginationComplete"));
        d.paginationDirection = TRY(c.decode<Direction>("paginationDirection"));
        d.level = TRY(c.decode<Level>("level"));
        d.pages = TRY(c.decode<std::vector<Page>>("pages"));
        d.latestModifiedAnnotationDate = TRY(c.decode<OsDate>("latestModifiedAnnotationDate"));
        d.payload = TRY(c.decode<OsData>("payload"));
        d.storeID = TRY(c.decode<uint64_t>("storeID"));
        d.small = TRY(c.decode<int32_t>("small"));
        d.anchorEntitiesByName = TRY(c.decode<std::map<std::string, std::shared_ptr<Anchor>>>("anchorEntitiesByName"));
        d.namesByOrdinal = TRY(c.decode<std::map<int64_t, std::string>>("namesByOrdinal"));
        d.gaps = TRY(c.decode<std::vector<std::optional<int>>>("gaps"));
        return d;
    }
};

std::vector<std::string> const documentKeys = { "ordinal", "pageSize", "pageWidthIncludingGutter", "paginationComplete",
    "paginationDirection", "level", "pages", "latestModifiedAnnotationDate", "payload", "storeID", "small",
    "anchorEntitiesByName", "namesByOrdinal", "gaps" };

Document sampleDocument()
{
    Document d;
    d.ordinal = 7;
    d.pageSize = { 1024.5, 768 };
    d.pageWidthIncludingGutter = 1064.25;
    d.paginationComplete = true;
    d.paginationDirection = Direction::rightToLeft;
    d.level = Level::high;
    for (int i = 0; i < 5; ++i)
        d.pages.push_back({ i, { i * 10.5, 2.0 }, OsRect(0, i * 768.0, 1024.5, 768), i == 2 ? std::optional<std::string>("xii") : std::nullopt });
    d.latestModifiedAnnotationDate = OsDate { 734567890 }; // XML property lists keep whole seconds
    d.payload = { 0, 1, 2, 0xfe, 0xff, 'a' };
    d.storeID = uint64_t(INT64_MAX) + 17;
    d.small = -123456;
    auto anchor = std::make_shared<Anchor>();
    anchor->name = "chapter-2";
    anchor->pageOffsets = { 4, 1, 3 };
    d.anchorEntitiesByName["chapter-2"] = anchor;
    d.namesByOrdinal = { { -1, "outside" }, { 12, "twelve" } };
    d.gaps = { 1, std::nullopt, 3 };
    return d;
}

void expectSameDocument(Document const& a, Document const& b)
{
    EXPECT_EQ(a.ordinal, b.ordinal);
    EXPECT_EQ(a.pageSize, b.pageSize);
    EXPECT_EQ(a.pageWidthIncludingGutter, b.pageWidthIncludingGutter);
    EXPECT_EQ(a.paginationComplete, b.paginationComplete);
    EXPECT_EQ(a.paginationDirection, b.paginationDirection);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.pages, b.pages);
    EXPECT_DOUBLE_EQ(a.latestModifiedAnnotationDate.secondsSinceReferenceDate, b.latestModifiedAnnotationDate.secondsSinceReferenceDate);
    EXPECT_EQ(a.payload, b.payload);
    EXPECT_EQ(a.storeID, b.storeID);
    EXPECT_EQ(a.small, b.small);
    ASSERT_EQ(b.anchorEntitiesByName.size(), 1u);
    EXPECT_EQ(b.anchorEntitiesByName.at("chapter-2")->pageOffsets, (std::set<int64_t> { 1, 3, 4 }));
    EXPECT_EQ(a.namesByOrdinal, b.namesByOrdinal);
    EXPECT_EQ(a.gaps, b.gaps);
}

} // namespace OsCodingTestsDetail

template<> struct OsEnumRawValues<OsCodingTestsDetail::Direction> {
    static constexpr OsEnumCase<OsCodingTestsDetail::Direction, char const*> cases[] = {
        { OsCodingTestsDetail::Direction::leftToRight, "leftToRight" },
        { OsCodingTestsDetail::Direction::rightToLeft, "rightToLeft" },
        { OsCodingTestsDetail::Direction::vertical, "vertical" },
    };
};
template<> struct OsEnumRawValues<OsCodingTestsDetail::Level> {
    static constexpr OsEnumCase<OsCodingTestsDetail::Level, int64_t> cases[] = {
        { OsCodingTestsDetail::Level::low, 1 },
        { OsCodingTestsDetail::Level::high, 5 },
    };
};

TEST(OsCodedForm, RoundTripsThroughEveryStoredFormKeepingKeyOrder)
{
    OsCodingTestsDetail::Document original = OsCodingTestsDetail::sampleDocument();
    struct Form {
        char const* name;
        std::function<OsResult<OsCodingTestsDetail::Document>(OsValue* storedTree)> roundTrip;
    };
    std::vector<Form> forms = {
        { "binary property list", [&](OsValue* tree) -> OsResult<OsCodingTestsDetail::Document> {
             auto data = TRY(OsEncodeToPropertyList(original, OsPropertyListFormat::Binary));
             *tree = TRY(OsPropertyListParse(data));
             return OsDecodeFromPropertyList<OsCodingTestsDetail::Document>(data);
         } },
        { "XML property list", [&](OsValue* tree) -> OsResult<OsCodingTestsDetail::Document> {
             auto data = TRY(OsEncodeToPropertyList(original, OsPropertyListFormat::XML));
             *tree = TRY(OsPropertyListParse(data));
             return OsDecodeFromPropertyList<OsCodingTestsDetail::Document>(data);
         } },
        { "JSON", [&](OsValue* tree) -> OsResult<OsCodingTestsDetail::Document> {
             auto text = TRY(OsEncodeToJSON(original));
             *tree = TRY(OsJSONParse(text));
             return OsDecodeFromJSON<OsCodingTestsDetail::Document>(text);
         } },
    };
    for (auto const& form : forms) {
        SCOPED_TRACE(form.name);
        OsValue tree;
        auto decoded = form.roundTrip(&tree);
        ASSERT_TRUE(decoded) << decoded.error().description();
        OsCodingTestsDetail::expectSameDocument(original, *decoded);
        // Keys stay in the order the coding wrote them, at every level.
        EXPECT_EQ(tree.dictionaryValue().keys(), OsCodingTestsDetail::documentKeys);
        EXPECT_EQ(tree["pages"][2].dictionaryValue().keys(),
            (std::vector<std::string> { "pageOffset", "rect", "pageRect", "lastPhysicalPageName" }));
        EXPECT_FALSE(tree["pages"][1].dictionaryValue().contains("lastPhysicalPageName")) << "absent optionals write no key";
        EXPECT_EQ(tree["paginationDirection"].stringValue(), "rightToLeft");
        EXPECT_EQ(tree["level"].integerValue(), 5);
        EXPECT_EQ(tree["namesByOrdinal"].dictionaryValue().keys(), (std::vector<std::string> { "-1", "12" }));
        EXPECT_EQ(tree["pageSize"], (OsValue(OsArray { 1024.5, 768.0 })));
    }
}

TEST(OsCodedForm, DecodingErrorsNameThePathAndTheReason)
{
    OsValue good = *OsEncodeToValue(OsCodingTestsDetail::sampleDocument());
    struct Case {
        char const* name;
        std::function<void(OsDictionary&)> damage;
        OsCodingError code;
        std::string description;
    };
    auto page = [](OsDictionary& d, size_t i) -> OsDictionary& { return *(*d["pages"].ifArray())[i].ifDictionary(); };
    std::vector<Case> cases = {
        { "wrong kind deep inside", [&](OsDictionary& d) { page(d, 3)["rect"].ifDictionary()->set("x", "12"); },
            OsCodingError::typeMismatch, "pages[3].rect.x: expected real, found string" },
        { "missing key", [&](OsDictionary& d) { page(d, 0).remove("pageOffset"); },
            OsCodingError::keyNotFound, "pages[0].pageOffset: no value for key \"pageOffset\"" },
        { "null where a value is required", [&](OsDictionary& d) { d.set("ordinal", OsValue()); },
            OsCodingError::valueNotFound, "ordinal: expected integer, found null" },
        { "short list", [&](OsDictionary& d) { d.set("pageSize", OsArray { 3.0 }); },
            OsCodingError::valueNotFound, "pageSize[1]: the list ends after 1 elements" },
        { "unknown raw value", [&](OsDictionary& d) { d.set("paginationDirection", "diagonal"); },
            OsCodingError::dataCorrupted, "paginationDirection: cannot make OsCodingTestsDetail::Direction from the raw value \"diagonal\"" },
        { "integer too large for its field", [&](OsDictionary& d) { d.set("small", int64_t(1) << 40); },
            OsCodingError::dataCorrupted, "small: number 1099511627776 does not fit in a 32-bit signed integer" },
        { "negative unsigned", [&](OsDictionary& d) { d.set("storeID", -1); },
            OsCodingError::dataCorrupted, "storeID: number -1 does not fit in an unsigned 64-bit integer" },
        { "real with a fraction as integer", [&](OsDictionary& d) { d.set("ordinal", 2.5); },
            OsCodingError::dataCorrupted, "ordinal: number 2.5 is not a 64-bit integer" },
        { "map key that is no integer", [&](OsDictionary& d) { d["namesByOrdinal"].ifDictionary()->set("twelve", "x"); },
            OsCodingError::dataCorrupted, "namesByOrdinal.twelve: key \"twelve\" is not an integer of the map's key type" },
        { "container of the wrong kind", [&](OsDictionary& d) { d.set("pages", OsDictionary {}); },
            OsCodingError::typeMismatch, "pages: expected array, found dictionary" },
        { "boolean is not a number", [&](OsDictionary& d) { d.set("pageWidthIncludingGutter", true); },
            OsCodingError::typeMismatch, "pageWidthIncludingGutter: expected real, found boolean" },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        OsValue damaged = good;
        row.damage(*damaged.ifDictionary());
        auto result = OsDecodeFromValue<OsCodingTestsDetail::Document>(damaged);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().domain(), OsCodingErrorDomain);
        EXPECT_EQ(result.error().code(), int64_t(row.code));
        EXPECT_EQ(result.error().localizedDescription(), row.description);
    }
    auto top = OsDecodeFromValue<OsCodingTestsDetail::Document>(OsArray {});
    ASSERT_FALSE(top);
    EXPECT_EQ(top.error().localizedDescription(), "expected dictionary, found array");
}

TEST(OsCodedForm, JSONReadsWhatJSONCannotTellApart)
{
    // Integers where reals are expected, dates as numbers or ISO text, data as base64.
    auto real = OsDecodeFromJSON<std::vector<double>>("[2, 2.0, -3, 1e3]");
    ASSERT_TRUE(real) << real.error().description();
    EXPECT_EQ(*real, (std::vector<double> { 2, 2, -3, 1000 }));

    auto dates = OsDecodeFromJSON<std::vector<OsDate>>(R"([734567890.5, 0, "2024-05-01T10:00:00Z"])");
    ASSERT_TRUE(dates) << dates.error().description();
    EXPECT_EQ((*dates)[0].secondsSinceReferenceDate, 734567890.5);
    EXPECT_EQ((*dates)[1].secondsSinceReferenceDate, 0);
    EXPECT_EQ((*dates)[2], *OsDate::fromISO8601("2024-05-01T10:00:00Z"));

    auto data = OsDecodeFromJSON<std::vector<OsData>>(R"(["AAEC/v9h", "YQ==", "YQ", ""])");
    ASSERT_TRUE(data) << data.error().description();
    EXPECT_EQ((*data)[0], (OsData { 0, 1, 2, 0xfe, 0xff, 'a' }));
    EXPECT_EQ((*data)[1], (OsData { 'a' }));
    EXPECT_EQ((*data)[2], (OsData { 'a' }));
    EXPECT_TRUE((*data)[3].empty());

    for (auto bad : { R"(["YQ=a"])", R"(["Y"])", R"(["a b="])" }) {
        SCOPED_TRACE(bad);
        auto broken = OsDecodeFromJSON<std::vector<OsData>>(bad);
        ASSERT_FALSE(broken);
        EXPECT_EQ(broken.error().code(), int64_t(OsCodingError::dataCorrupted));
        EXPECT_EQ(broken.error().userInfo()[OsCodingPathErrorKey].stringValue(), "[0]");
    }
    // Property lists have real dates and data: text is not accepted there.
    auto strict = OsDecodeFromValue<OsData>(OsValue("YQ=="));
    ASSERT_FALSE(strict);
    EXPECT_EQ(strict.error().code(), int64_t(OsCodingError::typeMismatch));
}

TEST(OsCodedForm, NonFiniteNumbersFailOnlyInJSON)
{
    std::vector<double> values = { 1.5, std::numeric_limits<double>::quiet_NaN() };
    auto json = OsEncodeToJSON(values);
    ASSERT_FALSE(json);
    EXPECT_EQ(json.error().code(), int64_t(OsCodingError::invalidValue));
    EXPECT_EQ(json.error().userInfo()[OsCodingPathErrorKey].stringValue(), "[1]");

    auto plist = OsEncodeToPropertyList(values);
    ASSERT_TRUE(plist) << plist.error().description();
    auto back = OsDecodeFromPropertyList<std::vector<double>>(*plist);
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::isnan((*back)[1]));
}

TEST(OsCodedForm, OptionalsAndNullsKeepTheirMeaning)
{
    struct Holder {
        std::optional<int> present;
        std::optional<int> absent;
        void encode(OsEncoder& encoder) const
        {
            auto c = encoder.container();
            c.encodeIfPresent(present, "present");
            c.encodeIfPresent(absent, "absent");
            c.encodeNil("explicitNull");
        }
        static OsResult<Holder> decode(OsDecoder& decoder)
        {
            auto c = TRY(decoder.container());
            Holder h;
            h.present = TRY(c.decodeIfPresent<int>("present"));
            h.absent = TRY(c.decodeIfPresent<int>("absent"));
            bool isNull = TRY(c.decodeNil("explicitNull"));
            if (!isNull)
                return decoder.dataCorruptedError("explicitNull should be null");
            auto nullAsOptional = TRY(c.decodeIfPresent<int>("explicitNull"));
            if (nullAsOptional)
                return decoder.dataCorruptedError("null read as a value");
            return h;
        }
    };
    Holder holder { 4, std::nullopt };
    auto tree = OsEncodeToValue(holder);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->dictionaryValue().keys(), (std::vector<std::string> { "present", "explicitNull" }));
    for (auto format : { OsPropertyListFormat::Binary, OsPropertyListFormat::XML }) {
        auto data = OsEncodeToPropertyList(holder, format);
        ASSERT_TRUE(data) << data.error().description();
        auto back = OsDecodeFromPropertyList<Holder>(*data);
        ASSERT_TRUE(back) << back.error().description();
        EXPECT_EQ(back->present, 4);
        EXPECT_FALSE(back->absent);
    }
    auto json = OsEncodeToJSON(holder);
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, R"({"present":4,"explicitNull":null})");
    EXPECT_TRUE(OsDecodeFromJSON<Holder>(*json));
}

TEST(OsCodedForm, EncodingNothingIsAnError)
{
    struct Silent {
        void encode(OsEncoder&) const { }
        static OsResult<Silent> decode(OsDecoder&) { return Silent {}; }
    };
    auto result = OsEncodeToValue(Silent {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code(), int64_t(OsCodingError::invalidValue));
    // Nested, a value that wrote nothing is an empty keyed object.
    auto nested = OsEncodeToValue(std::vector<Silent>(2));
    ASSERT_TRUE(nested);
    EXPECT_EQ(*nested, (OsValue(OsArray { OsDictionary {}, OsDictionary {} })));
}

TEST(OsCodedForm, NestedContainersWrittenByHand)
{
    // A value that lays itself out with nested containers instead of
    // member types: {"bounds": {"origin": [x, y]}, "marks": [1, null, [2, 3]]}.
    struct Shape {
        double x { 0 };
        double y { 0 };
        std::vector<int> tail;
        void encode(OsEncoder& encoder) const
        {
            auto c = encoder.container();
            auto bounds = c.nestedContainer("bounds");
            auto origin = bounds.nestedUnkeyedContainer("origin");
            origin.encode(x);
            origin.encode(y);
            auto marks = c.nestedUnkeyedContainer("marks");
            marks.encode(1);
            marks.encodeNil();
            auto inner = marks.nestedUnkeyedContainer();
            inner.encodeContentsOf(tail);
        }
        static OsResult<Shape> decode(OsDecoder& decoder)
        {
            auto c = TRY(decoder.container());
            auto bounds = TRY(c.nestedContainer("bounds"));
            auto origin = TRY(bounds.nestedUnkeyedContainer("origin"));
            Shape shape;
            shape.x = TRY(origin.decode<double>());
            shape.y = TRY(origin.decode<double>());
            auto marks = TRY(c.nestedUnkeyedContainer("marks"));
            if (TRY(marks.decode<int>()) != 1 || !TRY(marks.decodeNil()))
                return decoder.dataCorruptedError("unexpected marks");
            auto inner = TRY(marks.nestedUnkeyedContainer());
            while (!inner.isAtEnd())
                shape.tail.push_back(TRY(inner.decode<int>()));
            if (!marks.isAtEnd())
                return decoder.dataCorruptedError("marks left over");
            // Reading past the end names the position.
            auto past = marks.decode<int>();
            if (past || past.error().localizedDescription() != "marks[3]: the list ends after 3 elements")
                return decoder.dataCorruptedError("reading past the end did not fail as expected");
            return shape;
        }
    };
    Shape shape { 1.5, -2.5, { 2, 3 } };
    auto json = OsEncodeToJSON(shape);
    ASSERT_TRUE(json) << json.error().description();
    EXPECT_EQ(*json, R"({"bounds":{"origin":[1.5,-2.5]},"marks":[1,null,[2,3]]})");
    auto back = OsDecodeFromJSON<Shape>(*json);
    ASSERT_TRUE(back) << back.error().description();
    EXPECT_EQ(back->x, 1.5);
    EXPECT_EQ(back->y, -2.5);
    EXPECT_EQ(back->tail, (std::vector<int> { 2, 3 }));
    auto plist = OsEncodeToPropertyList(shape, OsPropertyListFormat::XML);
    ASSERT_TRUE(plist) << plist.error().description();
    auto fromPlist = OsDecodeFromPropertyList<Shape>(*plist);
    ASSERT_TRUE(fromPlist) << fromPlist.error().description();
    EXPECT_EQ(fromPlist->tail, (std::vector<int> { 2, 3 }));
}
