#include "ZCEpubContainerParser.h"
#include "ZCEpubOpfParser.h"

#include <gtest/gtest.h>

namespace ZCEpubOpfParserTestsDetail {
std::string package(std::string const& packageAttributes, std::string const& metadata, std::string const& rest = {})
{
    return "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" " + packageAttributes
        + "><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">"
        + metadata + "</metadata>" + rest + "</package>";
}

std::shared_ptr<ZCEpubOpfParser> parseOpf(std::string const& xml)
{
    auto parser = std::make_shared<ZCEpubOpfParser>();
    EXPECT_EQ(parser->parseData(OsData(xml.begin(), xml.end())), 0);
    return parser;
}

std::string const vendorPrefix = "folira: http://vocabulary.kestrane.com/rdf/folira/vocabulary-extensions-1.0/";
} // namespace ZCEpubOpfParserTestsDetail

TEST(ZCEpubContainerParser, FirstPackageRootfileWins)
{
    std::string xml = "<container xmlns='urn:oasis:names:tc:opendocument:xmlns:container'><rootfiles>"
                      "<rootfile full-path='other.pdf' media-type='application/pdf'/>"
                      "<rootfile full-path='OPS/first.opf' media-type='application/oebps-package+xml'/>"
                      "<rootfile full-path='OPS/second.opf' media-type='application/oebps-package+xml'/>"
                      "</rootfiles></container>";
    ZCEpubContainerParser parser;
    ASSERT_EQ(parser.parseData(OsData(xml.begin(), xml.end())), 0);
    EXPECT_EQ(parser.opfFile(), "OPS/first.opf");
}

TEST(ZCEpubOpfParser, MetadataWinners)
{
    using namespace ZCEpubOpfParserTestsDetail;
    struct Case {
        std::string name, attributes, metadata;
        std::string title, author, language, date, identifier, uuidIdentifier, genre;
    };
    Case const cases[] = {
        { "first title and creator, last language", "unique-identifier='id'",
            "<dc:title></dc:title><dc:title>Main</dc:title><dc:title>Sub</dc:title><dc:creator>A</dc:creator><dc:creator>B</dc:creator>"
            "<dc:language>en</dc:language><dc:language>fr</dc:language><dc:subject>Fiction</dc:subject><dc:subject>Other</dc:subject>",
            "Main", "A", "fr", "", "", "", "Fiction" },
        { "dates: modification ignored, copyright overrides", "",
            "<dc:date opf:event='modification'>2001</dc:date><dc:date>2002</dc:date><dc:date>2003</dc:date>"
            "<dcterms:dateCopyrighted xmlns:dcterms='http://purl.org/dc/terms/'>1999</dcterms:dateCopyrighted>",
            "", "", "", "1999", "", "", "" },
        { "unique-identifier names the second identifier", "unique-identifier='uid'",
            "<dc:identifier id='isbn'>9780000000000</dc:identifier><dc:identifier id='uid'>my-book-id</dc:identifier>",
            "", "", "", "", "my-book-id", "", "" },
        { "without the package attribute a uuid beats an ISBN", "",
            "<dc:identifier>9780000000000</dc:identifier><dc:identifier>urn:uuid:abc</dc:identifier><dc:identifier>later</dc:identifier>",
            "", "", "", "", "urn:uuid:abc", "urn:uuid:abc", "" },
        { "bookid and UUID scheme priorities", "unique-identifier='nomatch'",
            "<dc:identifier opf:scheme='uuid'>scheme-one</dc:identifier><dc:identifier id='BookId'>bookid-one</dc:identifier>",
            "", "", "", "", "bookid-one", "", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto opf = parseOpf(package(c.attributes, c.metadata));
        EXPECT_EQ(opf->title(), c.title);
        EXPECT_EQ(opf->author(), c.author);
        EXPECT_EQ(opf->language(), c.language);
        EXPECT_EQ(opf->publisherYear(), c.date);
        EXPECT_EQ(opf->uniqueIdentifier(), c.identifier);
        EXPECT_EQ(opf->uniqueIdentifierWithUUIDScheme(), c.uuidIdentifier);
        EXPECT_EQ(opf->genre(), c.genre);
    }
}

TEST(ZCEpubOpfParser, MetaPropertiesAndDisplayOptions)
{
    using namespace ZCEpubOpfParserTestsDetail;
    auto opf = parseOpf(package("dir='rtl' prefix='" + vendorPrefix + "'",
        "<meta property='dcterms:modified'>2024-01-01</meta>"
        "<meta property='media:active-class'>-epub-media-overlay-active</meta>"
        "<meta property='folira:cover-writing-mode'>vertical-rl</meta>"
        "<meta property='folira:scroll-axis'>vertical</meta>"
        "<meta property='rendition:layout'>pre-paginated</meta>"
        "<meta property='rendition:spread'>none</meta>"
        "<meta property='rendition:orientation'>landscape</meta>"
        "<meta property='rendition:flow'>scrolled-doc</meta>"
        "<meta property='folira:interactive'>true</meta>"
        "<meta property='folira:slaten-orientation-lock'>landscape-only</meta>"
        "<meta property='folira:pelion-orientation-lock'>portrait-only</meta>"
        "<dc:description id='ebpaj-guide'>1.1</dc:description>"
        "<dc:contributor id='bkp'>Producer</dc:contributor>"
        "<meta name='cover' content='cover-id'/>"));
    EXPECT_EQ(opf->readingDirection(), "rtl");
    EXPECT_EQ(opf->dcTermsModified(), "2024-01-01");
    EXPECT_EQ(opf->mediaActiveClass(), "-epub-media-overlay-active");
    EXPECT_EQ(opf->coverWritingMode(), "vertical-rl");
    EXPECT_EQ(opf->scrollDirection(), "vertical");
    EXPECT_EQ(opf->ebpajGuideVersion(), "1.1");
    EXPECT_EQ(opf->dcTermsContributor(), "Producer");
    EXPECT_EQ(opf->coverId(), "cover-id");
    ASSERT_TRUE(opf->platformOptions(0));
    EXPECT_EQ(*opf->platformOptions(0), (OsDictionary { { "fixed-layout", "true" }, { "spread", "none" },
        { "orientation-lock", "landscape-only" }, { "flow", "scrolled-doc" }, { "interactive", "true" } }));
    EXPECT_EQ(*opf->platformOptions(1), (OsDictionary { { "orientation-lock", "landscape-only" } }));
    EXPECT_EQ(*opf->platformOptions(2), (OsDictionary { { "orientation-lock", "portrait-only" } }));
    EXPECT_EQ(opf->platformOptions(3), nullptr);

    // Values the table drops set no option (the platform's entry exists).
    auto reflowable = parseOpf(package("", "<meta property='rendition:layout'>reflowable</meta>"
                                           "<meta property='rendition:spread'>auto</meta>"));
    ASSERT_TRUE(reflowable->platformOptions(0));
    EXPECT_TRUE(reflowable->platformOptions(0)->empty());
    // A package outside the OPF namespace is not read as one.
    std::string foreign = "<package xmlns='urn:other' unique-identifier='x' dir='rtl'/>";
    ZCEpubOpfParser other;
    ASSERT_EQ(other.parseData(OsData(foreign.begin(), foreign.end())), 0);
    EXPECT_EQ(other.readingDirection(), std::nullopt);
}

TEST(ZCEpubOpfParser, ManifestSpineAndNavigationChoice)
{
    using namespace ZCEpubOpfParserTestsDetail;
    auto opf = parseOpf(package("", "",
        "<manifest>"
        "<item id='ncx' href='toc.ncx' media-type='application/x-dtbncx+xml'/>"
        "<item id='nav' href='nav%20doc.xhtml' media-type='application/xhtml+xml' properties='nav'/>"
        "<item id='c1' href='c1.xhtml' media-type='application/xhtml+xml' media-overlay='mo1'/>"
        "<item id='c2' href='c2.xhtml' media-type='application/xhtml+xml' fallback='c1'/>"
        "<item id='img' href='img/cover.jpg' media-type='image/jpeg' properties='cover-image'/>"
        "<item id='nomedia' href='x.xhtml'/>"
        "</manifest>"
        "<spine toc='ncx' page-progression-direction='rtl'>"
        "<itemref idref='c1'/><itemref idref='c2' linear='NO'/><itemref idref='c1'/><itemref idref='c2' linear='yes'/>"
        "<itemref idref='c1' properties='page-spread-left'/>"
        "</spine>"));
    ASSERT_TRUE(opf->copyManifestArray());
    EXPECT_EQ(opf->copyManifestArray()->size(), 5u);
    EXPECT_FALSE(opf->copyManifestIdDictionary()->contains("nomedia"));
    auto const& nav = (*opf->copyManifestIdDictionary())["nav"];
    EXPECT_EQ(nav["unescaped_href"].stringValue(), "nav doc.xhtml");
    EXPECT_EQ(nav["href"].stringValue(), "nav%20doc.xhtml");
    EXPECT_EQ((*opf->copyManifestIdDictionary())["c1"]["media-overlay"].stringValue(), "mo1");
    EXPECT_EQ((*opf->copyManifestIdDictionary())["c2"]["fallback"].stringValue(), "c1");
    EXPECT_TRUE(opf->copyManifestHrefDictionary()->contains("img/cover.jpg"));

    // The nav item wins over the NCX declared before it, and the spine's toc
    // attribute is then not read.
    EXPECT_EQ(opf->navigationHref(), "nav doc.xhtml");
    EXPECT_EQ(opf->tocId(), std::nullopt);
    EXPECT_EQ(opf->coverId(), "img");
    EXPECT_EQ(opf->coverHref(), "img/cover.jpg");
    EXPECT_EQ(opf->pageProgressionDirection(), "rtl");
    EXPECT_EQ(opf->spineIndexInPackage(), 2);

    std::vector<std::pair<std::string, bool>> spine;
    for (auto const& entry : *opf->copySpineArray())
        spine.emplace_back(entry["itemref"].stringValue(), entry["linear"].boolValue());
    EXPECT_EQ(spine, (std::vector<std::pair<std::string, bool>> {
                         { "c1", true }, { "c2", false }, { "c1", false }, { "c2", true }, { "c1", false } }));

    auto ncxOnly = parseOpf(package("", "", "<manifest><item id='toc' href='toc.ncx' media-type='application/x-dtbncx+xml'/></manifest><spine/>"));
    EXPECT_EQ(ncxOnly->tocId(), "ncx");
    EXPECT_EQ(ncxOnly->navigationHref(), "toc.ncx");
}

TEST(ZCEpubOpfParser, GuideChoosesTheFirstDocument)
{
    using namespace ZCEpubOpfParserTestsDetail;
    std::string manifest = "<manifest><item id='c1' href='c1.xhtml' media-type='application/xhtml+xml'/>"
                           "<item id='pre' href='pre.xhtml' media-type='application/xhtml+xml'/></manifest>"
                           "<spine><itemref idref='pre'/><itemref idref='c1'/></spine>";
    struct Case { std::string name, guide; std::optional<std::string> first, toc, cover; };
    Case const cases[] = {
        { "earliest in the spine", "<reference type='text' href='c1.xhtml#s'/><reference type='preface' href='pre.xhtml'/>", "pre.xhtml", {}, {} },
        { "single candidate as written", "<reference type='text' href='nowhere.xhtml'/>", "nowhere.xhtml", {}, {} },
        { "no candidate in the spine", "<reference type='text' href='a.xhtml'/><reference type='start' href='b.xhtml'/>", std::nullopt, {}, {} },
        { "reader start page wins", "<reference type='text' href='c1.xhtml'/><reference type='other.reader-start-page' href='pre.xhtml'/>", "pre.xhtml", {}, {} },
        { "toc and cover", "<reference type='toc' href='a%20b.xhtml'/><reference type='cover' href='cover.xhtml'/><reference type='cover-page' href='x.xhtml'/>",
            std::nullopt, "a b.xhtml", "cover.xhtml" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto opf = parseOpf(package("", "", manifest + "<guide>" + c.guide + "</guide>"));
        EXPECT_EQ(opf->copyFirstHref(), c.first);
        EXPECT_EQ(opf->tocPageHref(), c.toc);
        EXPECT_EQ(opf->coverHref(), c.cover);
    }
}
