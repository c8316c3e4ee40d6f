#include "OsKeyedArchiver.h"
#include "OsKeyedUnarchiver.h"
#include "RDPDFLocation.h"

#include <gtest/gtest.h>

TEST(LocationPDF, SelectionTextSurvivesTheSerialDataAndEveryForm)
{
    RDLocation::registerArchiveClasses();
    std::string html = "<p>Grüße — 本の<b>選択</b></p>";
    for (int i = 0; i < 200; ++i)
        html += "<span>more selected text " + std::to_string(i) + "</span>";
    auto location = RDPDFLocation::locationForSelectionHTML(html, 12);
    ASSERT_TRUE(location->serialData());
    auto const& data = *location->serialData();
    // An 8-byte little-endian byte count, then the compressed text.
    ASSERT_GT(data.size(), 8u);
    uint64_t count = 0;
    for (int i = 0; i < 8; ++i)
        count |= uint64_t(data[size_t(i)]) << (8 * i);
    EXPECT_EQ(count, html.size());
    EXPECT_LT(data.size(), html.size());
    EXPECT_EQ(location->serialString(), html);

    auto dictionary = location->serializeLocationToDictionary();
    ASSERT_TRUE(dictionary);
    auto back = RDPDFLocation::deserializeLocationFromDictionary(*dictionary);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pageOffset(), 12u);
    EXPECT_EQ(back->serialString(), html);
    EXPECT_FALSE(RDPageLocation::deserializeLocationFromDictionary(*dictionary));

    auto archived = OsKeyedArchiver::archivedDataWithRootObject(OsArchiveValue(std::static_pointer_cast<RDLocation>(location)));
    ASSERT_TRUE(archived) << archived.error().description();
    auto unarchived = OsKeyedUnarchiver::unarchivedObjectOfClass<RDLocation>("RDPDFLocation", *archived);
    ASSERT_TRUE(unarchived && *unarchived);
    auto pdf = std::dynamic_pointer_cast<RDPDFLocation>(*unarchived);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->serialString(), html);

    // Equality and copies are the page location's: the selection takes no part.
    auto copy = std::dynamic_pointer_cast<RDPDFLocation>(location->copy());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->serialData());
    EXPECT_TRUE(copy->isEqual(*location));
}

TEST(LocationPDF, MissingOrDamagedSerialDataLeavesAPlainPageLocation)
{
    EXPECT_FALSE(RDPDFLocation::serialDataFromString(""));
    auto empty = RDPDFLocation::create(0, 3);
    EXPECT_FALSE(empty->serializeLocationToDictionary());
    EXPECT_FALSE(empty->serialString());

    auto good = *RDPDFLocation::serialDataFromString("<p>selected</p>");
    struct Case {
        char const* name;
        OsData data;
    };
    auto truncated = good;
    truncated.resize(truncated.size() - 3);
    auto countTooLarge = good;
    countTooLarge[0] = uint8_t(countTooLarge[0] + 1);
    auto hugeCount = good;
    for (int i = 0; i < 8; ++i)
        hugeCount[size_t(i)] = 0xFF;
    for (auto const& c : { Case { "truncated stream", truncated }, Case { "count larger than the text", countTooLarge },
             Case { "absurd count", hugeCount }, Case { "header only", OsData(8, 0) }, Case { "shorter than a header", OsData(3, 1) } }) {
        SCOPED_TRACE(c.name);
        auto location = RDPDFLocation::create(0, 5, c.data);
        EXPECT_FALSE(location->serialString());
        EXPECT_EQ(location->pageOffset(), 5u);
        EXPECT_TRUE(location->serializeLocationToDictionary());
    }
}
