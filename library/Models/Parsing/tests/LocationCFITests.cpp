#include "HXCFI.h"
#include "OsKeyedArchiver.h"
#include "OsKeyedUnarchiver.h"
#include "RDEpubCFILocation.h"
#include "RDPageLocation.h"

#include <gtest/gtest.h>

namespace LocationCFITestsDetail {

std::shared_ptr<RDEpubCFILocation> cfiLocation(std::string const& text)
{
    auto location = RDEpubCFILocation::createWithCFIString(text);
    EXPECT_TRUE(location) << text;
    return location ? *location : nullptr;
}

}

TEST(LocationCFI, ParsesWritesBackAndRejectsBadText)
{
    struct Case {
        char const* text;
        bool valid;
        int64_t spineIndex;
        char const* redacted;
    };
    Case cases[] = {
        { "epubcfi(/6/4[chap01ref]!/4[body01]/10[para05]/3:10)", true, 1, "epubcfi(/6/4!/4/10/3:10)" },
        { "epubcfi(/6/2!/4/2/1:0[;s=a^,b])", true, 0, "epubcfi(/6/2!/4/2/1:0)" },
        { "epubcfi(/6/14[xchap05ref]!/4,/2/1:1,/3:4)", true, 6, "epubcfi(/6/14!/4,/2/1:1,/3:4)" },
        { "epubcfi(/6/8!/4/2~23.5@10:20)", true, 3, "epubcfi(/6/8!/4/2~23.5@10:20)" },
        // Long media offsets keep every digit and never print an exponent.
        { "epubcfi(/6/8!/4/2~23202311.125)", true, 3, "epubcfi(/6/8!/4/2~23202311.125)" },
        { "epubcfi(/6/8!/4/2~0.000001)", true, 3, "epubcfi(/6/8!/4/2~0.000001)" },
        { "epubcfi(/6/8!/4/2~100000000000000000000)", true, 3, "epubcfi(/6/8!/4/2~100000000000000000000)" },
        { "epubcfi(/6/4!/4,/3:4,/2/1:1)", false, 0, "" },   // tail before head
        { "epubcfi(/6/4[unclosed!/4)", false, 0, "" },
        { "/6/4!/4", false, 0, "" },
        { "epubcfi(/6/x)", false, 0, "" },
        { "epubcfi(/6/4!/4,/2:1)", false, 0, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto cfi = HXCFI::cfiWithString(c.text);
        ASSERT_EQ(bool(cfi), c.valid);
        if (!c.valid) {
            EXPECT_EQ(cfi.error().domain(), HXCFI::ErrorDomain);
            EXPECT_FALSE(RDEpubCFILocation::createWithCFIString(c.text));
            continue;
        }
        EXPECT_EQ((*cfi)->string(), c.text);
        EXPECT_EQ((*cfi)->spineIndex(), c.spineIndex);
        EXPECT_EQ((*cfi)->redactedString(), c.redacted);
    }
    EXPECT_EQ(HXCFI::stringByEscapingString("a[b],c^"), "a^[b^]^,c^^");
}

TEST(LocationCFI, OrderingRangesAndSpineSteps)
{
    auto parse = [](char const* text) { return *HXCFI::cfiWithString(text); };
    auto early = parse("epubcfi(/6/4!/4/2/1:3)");
    auto late = parse("epubcfi(/6/4!/4/6/1:0)");
    auto later = parse("epubcfi(/6/6!/4/2/1:0)");
    EXPECT_LT(early->compare(*late), 0);
    EXPECT_GT(later->compare(*late), 0);
    EXPECT_EQ(early->compare(*parse("epubcfi(/6/4[id]!/4/2/1:3)")), 0);
    EXPECT_LT(parse("epubcfi(/6/4!/4/2)")->compare(*early), 0); // an element before its inside

    auto range = early->unionWithCFI(*late);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->string(), "epubcfi(/6/4!/4,/2/1:3,/6/1:0)");
    EXPECT_EQ(range->headCFI()->compare(*early), 0);
    EXPECT_EQ(range->tailCFI()->compare(*late), 0);
    auto cut = range->intersectWithRangeFromHeadOfToTailOf(*parse("epubcfi(/6/4!/4/4)"), *later);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->headCFI()->string(), "epubcfi(/6/4!/4/4)");
    EXPECT_FALSE(range->intersectWithRangeFromHeadOfToTailOf(*later, *later));
    EXPECT_FALSE(early->rebaseCFIWithHead(*later));
    EXPECT_EQ(early->ensureRange()->string(), "epubcfi(/6/4!/4/2,/1:3,/1:3)");

    auto moved = early->cfiWithAdjustedSpineIndex(5);
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)->string(), "epubcfi(/6/12!/4/2/1:3)");
    EXPECT_FALSE(early->cfiWithAdjustedSpineIndex(-1));
}

TEST(LocationCFI, LocationFormsEqualityAndOrdinal)
{
    using namespace LocationCFITestsDetail;
    RDLocation::registerArchiveClasses();
    auto a = cfiLocation("epubcfi(/6/4[c1]!/4/2/1:3)");
    auto b = cfiLocation("epubcfi(/6/4[c1]!/4/2/1:3)");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->ordinal(), 1);
    EXPECT_EQ(a->pageOffset(), uint64_t(RDLocation::NotFound));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_TRUE(a->copy()->isEqual(*a));
    EXPECT_FALSE(a->isEqual(*RDPageLocation::create(1, 0)));
    EXPECT_EQ(a->head(), a); // a point is its own head

    auto dictionary = a->serializeLocationToDictionary();
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(RDLocationDictionary::superDictionary(*dictionary)->find("ordinal")->integerValue(), 1);
    auto back = RDEpubCFILocation::deserializeLocationFromDictionary(*dictionary);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(*a));
    EXPECT_EQ(back->pageOffset(), 0u);
    auto broken = *dictionary;
    broken.set("cfi", "epubcfi(nonsense");
    EXPECT_FALSE(RDEpubCFILocation::deserializeLocationFromDictionary(broken));

    auto archived = OsKeyedArchiver::archivedDataWithRootObject(OsArchiveValue(std::static_pointer_cast<RDLocation>(a)));
    ASSERT_TRUE(archived);
    auto unarchived = OsKeyedUnarchiver::unarchivedObjectOfClass<RDLocation>("RDEpubCFILocation", *archived);
    ASSERT_TRUE(unarchived && *unarchived);
    EXPECT_TRUE((*unarchived)->isEqual(*a));

    a->setOrdinal(3);
    EXPECT_EQ(a->cfiString(), "epubcfi(/6/8!/4/2/1:3)");
    a->setOrdinal(-4);
    EXPECT_FALSE(a->cfi());

    auto range = cfiLocation("epubcfi(/6/4!/4,/2/1:1,/3:4)");
    auto head = range->head();
    ASSERT_TRUE(head && head != range);
    EXPECT_EQ(head->cfiString(), "epubcfi(/6/4!/4/2/1:1)");
    EXPECT_TRUE(RDEpubCFILocation::unknownLocation() == RDEpubCFILocation::unknownLocation());
}
