#include "OsTestEpubBuilder.h"
#include "ZCEpubMediaOverlayParser.h"

#include <gtest/gtest.h>

TEST(ZCEpubMediaOverlayParser, ClockValues)
{
    struct Case { std::string text; double seconds; };
    Case const cases[] = {
        { "1:02:03.5", 3723.5 }, { "02:03", 123 }, { "12.345", 12.345 }, { "5", 5 }, { "0:00:00.000", 0 },
        { "250ms", 0.25 }, { "1.5min", 90 }, { "2h", 7200 }, { "3.14159", 3.141 }, { "1:2x", 1 }, { "4.5s", 4.5 },
        { "", 0 }, { "abc", 0 }, { "0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:9", 9 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ZCEpubMediaOverlayParser::convertTimeString(c.text), c.seconds);
    }
    auto [first, second] = ZCEpubMediaOverlayParser::splitString("a#b#c", '#');
    EXPECT_EQ(first, "a");
    EXPECT_EQ(second, "b");
}

TEST(ZCEpubMediaOverlayParser, ParsBecomeElements)
{
    std::string smil = "<smil xmlns='http://www.w3.org/ns/SMIL' xmlns:epub='http://www.idpf.org/2007/ops'><body>"
                       "<par id='outside'><text src='x.xhtml#o'/></par>"
                       "<seq epub:textref='ch1.xhtml' epub:type='chapter'><seq>"
                       "<par id='p1'><text src='ch1.xhtml#s1'/><audio src='a.mp3' clipBegin='0s' clipEnd='1.5s'/></par>"
                       "<par id='p2' epub:type=''><text src='ch1.xhtml'/><audio src='a.mp3' clipBegin='00:01.5' clipEnd='2500ms'/></par>"
                       "</seq>"
                       "<par epub:type='aside'><text src='ch1.xhtml#a#b'/></par>"
                       "<par id='noText'><audio src='a.mp3' clipBegin='1s'/></par>"
                       "</seq></body></smil>";
    ZCEpubMediaOverlayParser parser("/book/mo.smil");
    ASSERT_EQ(parser.parseData(OsData(smil.begin(), smil.end())), 0);
    auto const& elements = parser.elements();
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0], (OsDictionary { { "text_source", "x.xhtml#o" }, { "text_href", "x.xhtml" }, { "text_element", "o" }, { "par_id", "outside" } }));
    EXPECT_EQ(elements[1], (OsDictionary { { "text_source", "ch1.xhtml#s1" }, { "text_href", "ch1.xhtml" }, { "text_element", "s1" },
                               { "audio_source", "a.mp3" }, { "audio_end", 1.5 }, { "indentation_level", int64_t(2) },
                               { "par_id", "p1" }, { "category", "chapter" } }));
    // An empty epub:type on the par still wins over the sequence's type.
    EXPECT_EQ(elements[2], (OsDictionary { { "text_source", "ch1.xhtml" }, { "text_href", "ch1.xhtml" }, { "audio_source", "a.mp3" },
                               { "audio_start", 1.5 }, { "audio_end", 2.5 }, { "indentation_level", int64_t(2) },
                               { "par_id", "p2" }, { "category", "" } }));
    EXPECT_EQ(elements[3], (OsDictionary { { "text_source", "ch1.xhtml#a#b" }, { "text_href", "ch1.xhtml" }, { "text_element", "a" },
                               { "indentation_level", int64_t(1) }, { "sequence_source", "ch1.xhtml" }, { "category", "aside" } }));
    EXPECT_EQ(ZCEpubMediaOverlayParser::textElementIdForElement(&elements[1])->stringValue(), "s1");
    EXPECT_EQ(ZCEpubMediaOverlayParser::audioStartForElement(&elements[1]), nullptr);
    EXPECT_EQ(ZCEpubMediaOverlayParser::categoryForElement(nullptr), nullptr);
    EXPECT_EQ(parser.overlayPath(), "/book/mo.smil");
}
