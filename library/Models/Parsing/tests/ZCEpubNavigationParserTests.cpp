#include "OsTestEpubBuilder.h"
#include "ZCEpub3NavParser.h"
#include "ZCEpubNcxParser.h"
#include "ZCEpubOpfParser.h"
#include "ZCNavPoint.h"

#include <gtest/gtest.h>

namespace ZCEpubNavigationParserTestsDetail {
// "label>target[type]" per node, children in parentheses.
std::string describe(std::shared_ptr<ZCNavPoint> const& node)
{
    if (!node)
        return "<none>";
    std::string out;
    for (auto const& child : node->children()) {
        if (!out.empty())
            out += " ";
        out += child->contentName().value_or("") + ">" + child->contentFile().value_or("");
        if (child->navPointType())
            out += "[" + *child->navPointType() + "]";
        if (!child->children().empty())
            out += "(" + describe(child) + ")";
    }
    return out;
}

template<class Parser> void parseText(Parser& parser, std::string const& xml, std::string const& path = "/book/OEBPS/nav.xhtml")
{
    parser.SetXmlPath(path);
    ASSERT_EQ(parser.parseData(OsData(xml.begin(), xml.end())), 0);
}

std::shared_ptr<ZCEpubOpfParser> opfWithGuide(std::string const& guide)
{
    std::string xml = "<package xmlns='http://www.idpf.org/2007/opf'><guide>" + guide + "</guide></package>";
    auto opf = std::make_shared<ZCEpubOpfParser>();
    opf->parseData(OsData(xml.begin(), xml.end()));
    return opf;
}
} // namespace ZCEpubNavigationParserTestsDetail

TEST(ZCEpubNcxParser, NavMapDropsCoverAndContentsEntries)
{
    using namespace ZCEpubNavigationParserTestsDetail;
    struct Case { std::string name, guide; std::vector<OsTestEpubNavEntry> navMap; std::string tree; std::optional<std::string> tocPage; };
    Case const cases[] = {
        { "cover and table of contents labels", "",
            { { "Cover", "cover.xhtml" }, { "Table of Contents", "toc.xhtml#t" }, { "One", "c1.xhtml" } },
            "One>c1.xhtml", "toc.xhtml#t" },
        { "guide toc target leaves, children move up", "<reference type='toc' href='toc.xhtml'/>",
            { { "Start", "c0.xhtml" }, { "Overview", "toc.xhtml#x", "", "", "", { { "A", "a.xhtml" }, { "B", "b.xhtml" } } }, { "End", "z.xhtml" } },
            "Start>c0.xhtml A>a.xhtml B>b.xhtml End>z.xhtml", std::nullopt },
        { "contents label fills the toc page once", "",
            { { "Contents", "c.xhtml" }, { "contents", "d.xhtml" }, { "Part", "p.xhtml", "", "", "", { { "Ch 1", "ch%201.xhtml#s" } } } },
            "Part>p.xhtml(Ch 1>ch 1.xhtml#s)", "c.xhtml" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ZCEpubNcxParser parser(opfWithGuide(c.guide));
        parseText(parser, OsTestEpubBuilder::ncxDocument(c.navMap, {}), "/book/OEBPS/toc.ncx");
        EXPECT_EQ(describe(parser.copyNavMap()), c.tree);
        EXPECT_EQ(parser.copyTocPageHref(), c.tocPage);
        ASSERT_TRUE(parser.copyNavMap());
        EXPECT_EQ(parser.copyNavMap()->relativeHrefBase(), "/book/OEBPS/");
    }
}

TEST(ZCEpubNcxParser, FirstChapterAndPageList)
{
    using namespace ZCEpubNavigationParserTestsDetail;
    std::string ncx = OsTestEpubBuilder::ncxDocument(
        { { "Intro", "intro.xhtml" }, { "Chapter", "ch%201.xhtml#top", "chapter", "", "chap" } },
        { { "i", "intro.xhtml#p1", "front", "1", "p1" }, { "1", "ch1.xhtml#p2", "normal", "2", "p2" }, { "lost", "", "normal", "3", "p3" } });
    ZCEpubNcxParser parser(opfWithGuide(""));
    parseText(parser, ncx, "/book/toc.ncx");
    // The first chapter href is the raw src, escapes kept.
    EXPECT_EQ(parser.copyFirstChapterHref(), "ch%201.xhtml#top");
    EXPECT_EQ(describe(parser.copyPageLists()), "i>intro.xhtml#p1[front] 1>ch1.xhtml#p2[normal]");
    auto pages = parser.copyPageLists();
    ASSERT_EQ(pages->children().size(), 2u);
    EXPECT_EQ(pages->childAtIndex(1)->navPointValue(), "2");
    EXPECT_EQ(pages->childAtIndex(1)->navPointId(), "p2");
    EXPECT_EQ(pages->childAtIndex(5), nullptr);
}

TEST(ZCEpub3NavParser, TreesLabelsAndLandmarks)
{
    using namespace ZCEpubNavigationParserTestsDetail;
    std::string nav = OsTestEpubBuilder::navDocument(
        {
            { "<span>Chapter</span> 1", "c1.xhtml" },
            { "Part", "", "", "", "", { { "Sub &amp; more", "c2.xhtml#s" } } },
            { "<ruby>漢<rp>(</rp><rt>かん</rt><rp>)</rp></ruby>字", "c3.xhtml" },
            { "Gaiji <img class=\"gaiji\" src=\"g.png\"/>x", "c4.xhtml" },
        },
        { { "1", "c1.xhtml#p1", "", "", "pg1" } },
        { { "Start", "c1.xhtml", "bodymatter" }, { "Begin", "c2.xhtml", "reader-start-page" } },
        "My Contents");
    ZCEpub3NavParser parser;
    parseText(parser, nav);
    EXPECT_EQ(describe(parser.copyTableOfContents()), "Chapter 1>c1.xhtml Sub & more>c2.xhtml#s 漢字>c3.xhtml Gaiji x>c4.xhtml");
    auto toc = parser.copyTableOfContents();
    ASSERT_EQ(toc->children().size(), 4u);
    EXPECT_EQ(toc->childAtIndex(0)->contentHTML(), "<span id=\"-folira-toc-id-0\">Chapter</span> 1");
    EXPECT_EQ(toc->childAtIndex(1)->contentHTML(), std::nullopt);
    EXPECT_EQ(toc->childAtIndex(1)->contentName(), "Sub & more");
    EXPECT_EQ(toc->childAtIndex(2)->contentHTML(), "<ruby>漢<rt>かん</rt></ruby>字");
    EXPECT_EQ(toc->childAtIndex(3)->contentHTML(), "Gaiji <img src=\"g.png\"/>x");

    EXPECT_EQ(describe(parser.copyPageLists()), "1>c1.xhtml#p1");
    EXPECT_EQ(parser.copyPageLists()->childAtIndex(0)->navPointId(), "pg1");
    EXPECT_EQ(describe(parser.copyLandmarks()), "Start>c1.xhtml[bodymatter] Begin>c2.xhtml[reader-start-page]");
    EXPECT_EQ(parser.copyReaderStartPageHref(), "c2.xhtml");
    EXPECT_EQ(parser.copyFirstChapterHref(), "c2.xhtml");
    EXPECT_EQ(parser.firstChapterQuality(), 9);
    EXPECT_EQ(parser.copyTocTitle(), "My Contents");

    // Every span gets an id; the first lives at body(4)/nav(2)/ol(4)/li(2)/a(2)/span(2).
    auto map = parser.copyTocCfiToIdMap();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.entries()[1].second.stringValue(), "-folira-toc-id-1");
    EXPECT_EQ(map.entries()[0].first, "epubcfi(!/4/2/4/2/2,/2/1,/3)");
    EXPECT_EQ(map.entries()[0].second.stringValue(), "-folira-toc-id-0");
}

TEST(ZCEpub3NavParser, UnrecognisedNavsAndFallbacks)
{
    using namespace ZCEpubNavigationParserTestsDetail;
    std::string nav = "<html xmlns='http://www.w3.org/1999/xhtml' xmlns:epub='http://www.idpf.org/2007/ops'><body>"
                      "<nav epub:type='toc landmarks'><ol><li><a href='x.xhtml'>X</a></li></ol></nav>"
                      "<nav epub:type='toc'><ol><li><a href='a.xhtml'>A</a></li><li><a href='&lt;b&gt;.xhtml'>&lt;img src=x onerror=alert(1)&gt;</a></li></ol></nav>"
                      "</body></html>";
    ZCEpub3NavParser parser;
    parseText(parser, nav);
    EXPECT_EQ(describe(parser.copyTableOfContents()), "A>a.xhtml <img src=x onerror=alert(1)>><b>.xhtml");
    EXPECT_EQ(parser.copyLandmarks(), nullptr);
    EXPECT_EQ(parser.copyFirstChapterHref(), "a.xhtml");
    EXPECT_EQ(parser.copyReaderStartPageHref(), std::nullopt);
    EXPECT_TRUE(parser.copyTocCfiToIdMap().empty());
}

TEST(ZCEpub3NavParser, LabelMarkupIsEscaped)
{
    using namespace ZCEpubNavigationParserTestsDetail;
    std::string nav = OsTestEpubBuilder::navDocument({ { "<span>&lt;script&gt;x&lt;/script&gt;</span>", "a.xhtml" } }, {}, {}, "T");
    ZCEpub3NavParser parser;
    parseText(parser, nav);
    auto toc = parser.copyTableOfContents();
    ASSERT_EQ(toc->children().size(), 1u);
    EXPECT_EQ(toc->childAtIndex(0)->contentName(), "<script>x</script>");
    EXPECT_EQ(toc->childAtIndex(0)->contentHTML(), "<span id=\"-folira-toc-id-0\">&lt;script&gt;x&lt;/script&gt;</span>");
}
