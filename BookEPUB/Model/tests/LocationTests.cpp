#include "BookEPUBModelTestSupport.h"
#include "CFIRange.h"
#include "DatedLocation.h"
#include "HistorySnapshot.h"
#include "Location.h"
#include "OsCodedForm.h"
#include "PageLocation.h"
#include "PersistedLocationEntity.h"

#include <gtest/gtest.h>
#include <unordered_set>

TEST(PageLocation, OrdersByOrdinalThenPageOffset)
{
    struct Case {
        PageLocation a, b;
        bool less;
    } cases[] = {
        { { 0, 0 }, { 0, 1 }, true },
        { { 0, 9 }, { 1, 0 }, true },
        { { 1, 0 }, { 0, 9 }, false },
        { { 2, 3 }, { 2, 3 }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.a.description() + " vs " + c.b.description());
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a >= c.b, !c.less);
        EXPECT_EQ(c.b > c.a, c.less);
    }
    PageLocation a(3, 12), b(3, 12);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<PageLocation> {}(a), std::hash<PageLocation> {}(b));
    EXPECT_EQ(a.description(), "<3:12>");
    EXPECT_EQ(a.stringValue(), "{ ordinal: 3, pageOffset: 12 }");
    EXPECT_EQ(PageLocation(4).pageOffset, 0);
}

TEST(PageLocation, CodedForm)
{
    auto value = OsEncodeToValue(PageLocation(3, 12));
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->isDictionary());
    EXPECT_EQ(value->dictionaryValue().keys(), (std::vector<std::string> { "documentOrdinal", "pageOffset" }));
    EXPECT_EQ((*value)["pageOffset"].integerValue(), 12);

    OsDictionary reversed { { "pageOffset", 12 }, { "documentOrdinal", 3 } };
    EXPECT_EQ(OsDecodeFromValue<PageLocation>(reversed).value(), PageLocation(3, 12));

    for (auto const& bad : { OsDictionary { { "documentOrdinal", 3 } }, OsDictionary { { "documentOrdinal", 3 }, { "pageOffset", 1.5 } },
             OsDictionary { { "documentOrdinal", "3" }, { "pageOffset", 1 } } }) {
        auto decoded = OsDecodeFromValue<PageLocation>(bad);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().domain(), OsCodingErrorDomain);
    }
    auto missing = OsDecodeFromValue<PageLocation>(OsDictionary { { "documentOrdinal", 3 } });
    EXPECT_NE(missing.error().description().find("pageOffset"), std::string::npos) << missing.error();

    // Through both stored forms.
    auto plist = OsEncodeToPropertyList(PageLocation(-1, INT64_MAX), OsPropertyListFormat::XML);
    ASSERT_TRUE(plist);
    EXPECT_EQ(OsDecodeFromPropertyList<PageLocation>(*plist).value(), PageLocation(-1, INT64_MAX));
    auto json = OsEncodeToJSON(PageLocation(2, 5));
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, R"({"documentOrdinal":2,"pageOffset":5})");
    EXPECT_EQ(OsDecodeFromJSON<PageLocation>(*json).value(), PageLocation(2, 5));
}

TEST(Location, RequestsAndRequestedLocation)
{
    using BookEPUBModelTestSupport::documentRect;
    DocumentRelativePoint offset { DocumentEntityID(2), OsPoint { 0, 300 } };
    struct Case {
        char const* name;
        Location location;
        bool hasRequest;
    } cases[] = {
        { "plain", Location(PageLocation(2, 1)), false },
        { "offset only", Location(PageLocation(2, 1), offset), false },
        { "rect only", Location::withOrdinal(2, 1, std::nullopt, std::nullopt, std::nullopt, 0, documentRect(2, 0, 0, 5, 5)), false },
        { "page change", Location(PageLocation(2, 1), std::nullopt, std::nullopt, std::nullopt, std::nullopt, true), true },
        { "anchor", Location::withOrdinal(2, 0, std::nullopt, "note1"), true },
        { "cfi", Location::withOrdinal(2, 0, std::nullopt, std::nullopt, "epubcfi(/6/4)"), true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.location.hasRequestedLocation(), c.hasRequest);
    }

    auto both = Location::withRequests(PageLocation(2, 0), std::nullopt, "frag", "epubcfi(/6/4[x])", 40);
    ASSERT_TRUE(both.requestedAnchor() && both.requestedCFI());
    EXPECT_EQ(both.requestedAnchor()->surroundingContext, 40);
    EXPECT_EQ(both.requestedCFI()->surroundingContext, 40);
    EXPECT_EQ(both.requestedCFI()->location, "epubcfi(/6/4[x])");
    auto neither = Location::withRequests(PageLocation(2, 0), std::nullopt, std::nullopt, std::nullopt, 40);
    EXPECT_FALSE(neither.requestedAnchor() || neither.requestedCFI());

    auto otherContext = Location::withRequests(PageLocation(2, 0), std::nullopt, "frag", "epubcfi(/6/4[x])", 41);
    EXPECT_NE(both, otherContext);
    EXPECT_EQ(both, Location::withOrdinal(2, 0, std::nullopt, "frag", "epubcfi(/6/4[x])", 40));
    EXPECT_NE(Location(PageLocation(2, 1), offset), Location(PageLocation(2, 1)));
    EXPECT_NE(Location(PageLocation(2, 1), offset),
        Location(PageLocation(2, 1), DocumentRelativePoint { DocumentEntityID(3), OsPoint { 0, 300 } }));

    std::string text = both.description();
    EXPECT_EQ(text.rfind("Location(\n    pageLocation: <2:0>\n    locationOffset: nil\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n                    requestedLocationRect: nil"), std::string::npos);
    EXPECT_NE(text.find("epubcfi(/6/4[redacted])"), std::string::npos);
    EXPECT_EQ(text.find("[x]"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\n    isRequestedPageChange: false\n    hasRequestedLocation: true\n)"));
}

TEST(Location, RangesDatedValuesAndHistorySnapshots)
{
    struct Case {
        CFIRange range;
        bool empty;
    } cases[] = { { { "", "" }, true }, { { "epubcfi(/6)", "" }, false }, { { "", "epubcfi(/6)" }, false } };
    for (auto const& c : cases)
        EXPECT_EQ(c.range.isEmpty(), c.empty) << c.range.description();
    EXPECT_EQ((CFIRange { "epubcfi(/6/4[a])", "epubcfi(/6/4[b])" }).description(),
        "start: epubcfi(/6/4[redacted]) | end: epubcfi(/6/4[redacted])");

    DatedLocation dated(Location(PageLocation(1, 2)), OsDate { 100 });
    EXPECT_EQ(dated.location.pageOffset(), 2);
    EXPECT_EQ(dated.date.secondsSinceReferenceDate, 100);

    HistorySnapshot::Info previous { *OsUUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), Location(PageLocation(1, 2)) };
    HistorySnapshot snapshot { std::nullopt, previous };
    auto text = snapshot.description();
    EXPECT_EQ(text.rfind("HistorySnapshot(\n    previous: Optional(Info(uuid: E621E1F8-C36C-495A-93FC-0C247A3E6E5F", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with("\n    next: nil\n)")) << text;
    EXPECT_EQ(snapshot, (HistorySnapshot { std::nullopt, previous }));
    EXPECT_NE(snapshot, (HistorySnapshot { previous, std::nullopt }));
}

TEST(PersistedLocationEntity, AStoredCFIWinsOverAStoredPage)
{
    struct Case {
        char const* name;
        std::string cfi;
        std::optional<PageLocation> page;
        Location expected;
    } cases[] = {
        { "page only", "", PageLocation(4, 7), Location(PageLocation(4, 7)) },
        { "page and cfi", "epubcfi(/6/10!/4/2:0)", PageLocation(4, 7),
            Location(PageLocation(4, 0), std::nullopt, std::nullopt, Location::CFIRequest { "epubcfi(/6/10!/4/2:0)", 0 }) },
        { "neither", "", std::nullopt,
            Location(PageLocation(4, 0), std::nullopt, std::nullopt, Location::CFIRequest { "", 0 }) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto entity = PersistedLocationEntity::create("uuid", 4, c.cfi, c.page, OsDate { 10 }, 0.5f, 0.75f);
        EXPECT_EQ(entity->readingLocation(), c.expected);
        EXPECT_FALSE(entity->readingLocation().isRequestedPageChange());
    }
    auto entity = PersistedLocationEntity::create("uuid", 4, "epubcfi(/6/4[a])", std::nullopt, OsDate { 10 }, 0.5f, 0.75f);
    EXPECT_EQ(entity->readingProgressHighWaterMark(), 0.75f);
    EXPECT_EQ(entity->description(), entity->debugDescription());
    EXPECT_NE(entity->description().find("epubcfi(/6/4[redacted])"), std::string::npos);
}
