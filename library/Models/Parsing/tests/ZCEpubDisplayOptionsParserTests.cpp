#include "OsTestEpubBuilder.h"
#include "ZCEpubFixedLayoutParser.h"
#include "ZCEpubKestraneDisplayOptionsParser.h"

#include <gtest/gtest.h>

TEST(ZCEpubKestraneDisplayOptionsParser, OptionsPerPlatform)
{
    std::string xml = "<root><display_options>"
                      "<platform name='*'><option name='fixed-layout'>true</option><option name='empty'></option></platform>"
                      "<platform name='Slaten'><option name='orientation-lock'>landscape-only</option></platform>"
                      "<platform><option name='ignored'>x</option></platform>"
                      "<platform name='slaten'><option name='spread'> both </option></platform>"
                      "</display_options><option name='outside'>x</option></root>";
    ZCEpubKestraneDisplayOptionsParser parser;
    ASSERT_EQ(parser.parseData(OsData(xml.begin(), xml.end())), 0);
    ASSERT_TRUE(parser.platformOptions(0));
    EXPECT_EQ(*parser.platformOptions(0), (OsDictionary { { "fixed-layout", "true" } }));
    // Lower-case names win over capitalised ones; text is kept verbatim.
    EXPECT_EQ(*parser.platformOptions(1), (OsDictionary { { "spread", " both " } }));
    EXPECT_EQ(parser.platformOptions(2), nullptr);
    EXPECT_EQ(parser.platformOptions(7), nullptr);
    EXPECT_EQ(parser.options()->size(), 3u);

    ZCEpubKestraneDisplayOptionsParser none;
    std::string other = "<something/>";
    ASSERT_EQ(none.parseData(OsData(other.begin(), other.end())), 0);
    EXPECT_EQ(none.platformOptions(0), nullptr);
}

TEST(ZCEpubFixedLayoutParser, ViewportSizes)
{
    struct Case { std::string name; std::string page; std::pair<int32_t, int32_t> size; };
    Case const cases[] = {
        { "width and height", OsTestEpubBuilder::fixedLayoutPage("width=768, height=1024"), { 768, 1024 } },
        { "device width", OsTestEpubBuilder::fixedLayoutPage("width=device-width"), { 0, -1 } },
        { "spaces and sign", OsTestEpubBuilder::fixedLayoutPage("height= +600,width=-5"), { -5, 600 } },
        { "first viewport wins", "<html xmlns='http://www.w3.org/1999/xhtml'><head><meta name='VIEWPORT' content='width=10,height=20'/>"
                                 "<meta name='viewport' content='width=30,height=40'/></head></html>", { 10, 20 } },
        { "viewport outside head", "<html><body><meta name='viewport' content='width=1,height=2'/></body></html>", { -1, -1 } },
        { "no viewport", OsTestEpubBuilder::chapter("x"), { -1, -1 } },
        { "broken XML", "<html><head><meta name='viewport' content='width=1'", { -1, -1 } },
        { "empty", "", { -1, -1 } },
        { "entities in the page", "<html><head><meta name='viewport' content='width=5,height=6'/></head><body>&nbsp;</body></html>", { 5, 6 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZCEpubFixedLayoutParser::dimensionsFromData(OsData(c.page.begin(), c.page.end())), c.size);
    }
}
