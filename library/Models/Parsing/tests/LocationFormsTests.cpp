#include "OsKeyedArchiver.h"
#include "OsKeyedUnarchiver.h"
#include "OsPropertyList.h"
#include "RDAnchorLocation.h"
#include "RDAnchorPathLocation.h"
#include "RDAudioLocation.h"
#include "RDAudioTrackNumberLocation.h"
#include "RDEpubLocation.h"
#include "RDLocation.h"
#include "RDPageLocation.h"

#include <gtest/gtest.h>

namespace LocationFormsTestsDetail {

// Reads a dictionary form back through the kind that "class" names, as the
// annotation code does.
std::shared_ptr<RDLocation> readAnyLocation(OsDictionary const& dictionary)
{
    auto kind = dictionary.find("class");
    if (!kind || !kind->ifString())
        return nullptr;
    auto const& name = *kind->ifString();
    if (name == "RDLocation")
        return RDLocation::deserializeLocationFromDictionary(dictionary);
    if (name == "RDPageLocation")
        return RDPageLocation::deserializeLocationFromDictionary(dictionary);
    if (name == "RDAnchorLocation")
        return RDAnchorLocation::deserializeLocationFromDictionary(dictionary);
    if (name == "RDAnchorPathLocation")
        return RDAnchorPathLocation::deserializeLocationFromDictionary(dictionary);
    if (name == "RDAudioLocation")
        return RDAudioLocation::deserializeLocationFromDictionary(dictionary);
    if (name == "RDEpubLocation")
        return RDEpubLocation::deserializeLocationFromDictionary(dictionary);
    return nullptr;
}

std::shared_ptr<RDEpubLocation> makeRange(int64_t ordinal, uint64_t start, uint64_t end)
{
    auto location = RDEpubLocation::create();
    location->setOrdinal(ordinal);
    location->setStartPath(OsArray { OsValue(int64_t(4)), OsValue("p2") });
    location->setStartOffset(start);
    location->setEndPath(OsArray { OsValue(int64_t(4)), OsValue("p3") });
    location->setEndOffset(end);
    return location;
}

}

TEST(LocationForms, EveryKindRoundTripsThroughDictionaryDataAndArchive)
{
    using namespace LocationFormsTestsDetail;
    RDLocation::registerArchiveClasses();
    struct Case {
        char const* name;
        std::shared_ptr<RDLocation> location;
        char const* dictionaryClass;  // what the dictionary form names
        char const* readBackClass;    // what the dictionary form reads back as
        bool archiveKeepsAll;         // audio kinds archive the ordinal only
    };
    std::vector<Case> cases {
        { "plain", RDLocation::create(5), "RDLocation", "RDLocation", true },
        { "page", RDPageLocation::create(3, 7), "RDPageLocation", "RDPageLocation", true },
        { "anchor", RDAnchorLocation::create(2, "note-1"), "RDAnchorLocation", "RDAnchorLocation", true },
        { "anchor path", RDAnchorPathLocation::create(4, "p4", "Text/ch 2.xhtml"), "RDAnchorPathLocation", "RDAnchorPathLocation", true },
        { "audio", RDAudioLocation::create(1, 12.5), "RDAudioLocation", "RDAudioLocation", false },
        { "track number", RDAudioTrackNumberLocation::create(6, 3.25, 99), "RDAudioLocation", "RDAudioLocation", false },
        { "epub range", makeRange(8, 16, 40), "RDEpubLocation", "RDEpubLocation", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto dictionary = c.location->serializeLocationToDictionary();
        ASSERT_TRUE(dictionary);
        auto kind = dictionary->find("class");
        ASSERT_TRUE(kind && kind->ifString());
        EXPECT_EQ(*kind->ifString(), c.dictionaryClass);

        // Dictionary form, and the same through its binary property list.
        auto back = readAnyLocation(*dictionary);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->className(), c.readBackClass);
        EXPECT_EQ(back->ordinal(), c.location->ordinal());
        auto data = c.location->serializeLocationToData();
        ASSERT_TRUE(data);
        auto parsed = OsPropertyListParse(*data);
        ASSERT_TRUE(parsed && parsed->isDictionary());
        auto fromData = readAnyLocation(parsed->dictionaryValue());
        ASSERT_TRUE(fromData);
        EXPECT_TRUE(fromData->isEqual(*back)) << fromData->description();
        if (c.readBackClass == c.location->className()) {
            EXPECT_TRUE(back->isEqual(*c.location)) << back->stringValue() << " vs " << c.location->stringValue();
        }

        // Keyed archive form.
        auto archived = OsKeyedArchiver::archivedDataWithRootObject(OsArchiveValue(c.location));
        ASSERT_TRUE(archived) << archived.error().description();
        auto unarchived = OsKeyedUnarchiver::unarchivedObjectOfClass<RDLocation>(c.location->className(), *archived);
        ASSERT_TRUE(unarchived) << unarchived.error().description();
        ASSERT_TRUE(*unarchived);
        EXPECT_EQ((*unarchived)->className(), c.location->className());
        EXPECT_EQ((*unarchived)->ordinal(), c.location->ordinal());
        if (c.archiveKeepsAll) {
            EXPECT_TRUE((*unarchived)->isEqual(*c.location)) << (*unarchived)->stringValue();
        }
    }
}

TEST(LocationForms, DictionaryShapesAndWhatTheyLose)
{
    using namespace LocationFormsTestsDetail;
    auto page = RDPageLocation::create(3, 7)->serializeLocationToDictionary();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->find("pageOffset")->integerValue(), 7);
    auto super = RDLocationDictionary::superDictionary(*page);
    ASSERT_TRUE(super);
    EXPECT_EQ(*super->find("class")->ifString(), "RDLocation");
    EXPECT_EQ(super->find("ordinal")->integerValue(), 3);

    // Each kind reads only its own class value.
    EXPECT_FALSE(RDLocation::deserializeLocationFromDictionary(*page));
    EXPECT_FALSE(RDAnchorLocation::deserializeLocationFromDictionary(*page));

    // Ordinals wider than 32 bits come back truncated, as stored positions always did.
    OsDictionary wide;
    wide.set("ordinal", OsValue(int64_t(0x100000005)));
    wide.set("class", "RDLocation");
    EXPECT_EQ(RDLocation::deserializeLocationFromDictionary(wide)->ordinal(), 5);

    // An anchor location without anchor ends at "super": no anchor, no class.
    auto bare = RDAnchorLocation::create(2, std::nullopt)->serializeLocationToDictionary();
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->find("super"));
    EXPECT_FALSE(bare->find("anchor"));
    EXPECT_FALSE(bare->find("class"));

    // A track-number location comes back as an audio location without track.
    auto track = RDAudioTrackNumberLocation::create(6, 3.25, 99)->serializeLocationToDictionary();
    auto audio = RDAudioLocation::deserializeLocationFromDictionary(*track);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->className(), "RDAudioLocation");
    EXPECT_DOUBLE_EQ(audio->offset(), 3.25);

    // Range offsets pass through single precision.
    auto range = makeRange(1, 16777217, 3)->serializeLocationToDictionary();
    EXPECT_EQ(RDEpubLocation::deserializeLocationFromDictionary(*range)->startOffset(), 16777216u);
    auto noPath = RDEpubLocation::create();
    EXPECT_FALSE(noPath->serializeLocationToDictionary()->find("startPath"));
    EXPECT_FALSE(noPath->jsonObject());
}

TEST(LocationForms, EqualityIsOneSidedAndCopiesKeepOnlyWhatTheirKindCopies)
{
    auto plain = RDLocation::create(3);
    auto page = RDPageLocation::create(3, 1);
    EXPECT_TRUE(plain->isEqual(*page));
    EXPECT_FALSE(page->isEqual(*plain));
    EXPECT_FALSE(page->isEqual(*RDPageLocation::create(3, 2)));
    EXPECT_EQ(page->hash(), RDPageLocation::create(3, 1)->hash());

    auto pageCopy = page->copy();
    EXPECT_TRUE(pageCopy->isEqual(*page));
    auto anchorCopy = std::dynamic_pointer_cast<RDAnchorLocation>(RDAnchorLocation::create(4, "a")->copy());
    ASSERT_TRUE(anchorCopy);
    EXPECT_EQ(anchorCopy->ordinal(), 4);
    EXPECT_FALSE(anchorCopy->anchor());

    auto fromPath = RDAnchorPathLocation::createWithPath("Text/chapter2.xhtml#p4");
    EXPECT_EQ(fromPath->ordinal(), -1);
    EXPECT_EQ(fromPath->anchor(), "p4");
    EXPECT_EQ(fromPath->path(), "Text/chapter2.xhtml");

    RDEpubLocation::PageRange pages { 4, 3 };
    auto single = RDEpubLocation::create();
    EXPECT_EQ(single->adjustRangeForSinglePageMode(pages), pages);
    single->setSinglePage(true);
    EXPECT_EQ(single->adjustRangeForSinglePageMode(pages), (RDEpubLocation::PageRange { 6, 1 }));
    EXPECT_EQ(single->adjustRangeForSinglePageMode({ 4, 1 }), (RDEpubLocation::PageRange { 4, 1 }));
}
