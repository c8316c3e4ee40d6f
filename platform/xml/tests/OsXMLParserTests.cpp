#include "OsXMLParser.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace OsXMLParserTestsDetail {

OsData bytes(std::string_view s)
{
    return OsData(s.begin(), s.end());
}

// Writes every event as one line, so a whole parse compares as a list.
class Recorder : public OsXMLParserDelegate {
public:
    std::vector<std::string> events;
    std::string text;                   // all characters, joined
    std::optional<OsError> error;
    std::function<void(OsXMLParser&, std::string const&)> onStart;
    std::function<void(OsXMLParser&)> onMap;

    void parserDidStartDocument(OsXMLParser&) override { events.push_back("startDocument"); }
    void parserDidEndDocument(OsXMLParser&) override { events.push_back("endDocument"); }
    void parserDidStartElement(OsXMLParser& parser, std::string const& name, std::string const& uri, std::string const& qname,
        OsXMLAttributes const& attributes) override
    {
        std::string line = "start " + name + " {" + uri + "} " + qname;
        for (auto const& a : attributes)
            line += " " + a.qualifiedName + "{" + a.namespaceURI + "}=" + a.value;
        events.push_back(line);
        if (onStart)
            onStart(parser, name);
    }
    void parserDidEndElement(OsXMLParser&, std::string const& name, std::string const& uri, std::string const& qname) override
    {
        events.push_back("end " + name + " {" + uri + "} " + qname);
    }
    void parserDidStartMappingPrefix(OsXMLParser& parser, std::string const& prefix, std::string const& uri) override
    {
        events.push_back("map " + prefix + "=" + uri);
        if (onMap)
            onMap(parser);
    }
    void parserDidEndMappingPrefix(OsXMLParser&, std::string const& prefix) override { events.push_back("unmap " + prefix); }
    void parserFoundCharacters(OsXMLParser&, std::string_view characters) override { text += characters; }
    void parserFoundCDATA(OsXMLParser&, OsData const& block) override
    {
        events.push_back("cdata " + std::string(block.begin(), block.end()));
    }
    void parserFoundComment(OsXMLParser&, std::string_view comment) override { events.push_back("comment " + std::string(comment)); }
    void parserParseErrorOccurred(OsXMLParser&, OsError const& e) override
    {
        EXPECT_FALSE(error.has_value()) << "one error per parse";
        error = e;
    }
};

struct ParseOutcome {
    bool ok;
    std::shared_ptr<Recorder> recorder;
    std::optional<OsError> parserError;
};

ParseOutcome parse(OsData data, bool namespaces = true, bool prefixes = false)
{
    auto recorder = std::make_shared<Recorder>();
    auto parser = OsXMLParser::create(std::move(data));
    parser->setDelegate(recorder);
    parser->setShouldProcessNamespaces(namespaces);
    parser->setShouldReportNamespacePrefixes(prefixes);
    bool ok = parser->parse();
    return { ok, recorder, parser->parserError() };
}

} // namespace OsXMLParserTestsDetail


TEST(OsXMLParser, NamespacesAndQualifiedNames)
{
    auto document = OsXMLParserTestsDetail::bytes(R"(<?xml version="1.0"?>
<package xmlns="http://www.idpf.org/2007/opf" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:opf="http://www.idpf.org/2007/opf" version="3.0">
<dc:title xml:lang="fr" opf:scheme="x" id="t">Titre</dc:title>
<nav epub:type="toc"/>
</package>)");

    struct Case {
        char const* name;
        bool namespaces;
        bool prefixes;
        std::vector<std::string> events;
    };
    Case cases[] = {
        { "namespaces processed", true, false,
            { "startDocument",
                "start package {http://www.idpf.org/2007/opf} package version{}=3.0",
                "start title {http://purl.org/dc/elements/1.1/} dc:title xml:lang{http://www.w3.org/XML/1998/namespace}=fr "
                "opf:scheme{http://www.idpf.org/2007/opf}=x id{}=t",
                "end title {http://purl.org/dc/elements/1.1/} dc:title",
                // An undeclared prefix is a recoverable namespace error: the
                // element still arrives, with its qualified name as written.
                "start nav {http://www.idpf.org/2007/opf} nav epub:type{}=toc",
                "end nav {http://www.idpf.org/2007/opf} nav",
                "end package {http://www.idpf.org/2007/opf} package", "endDocument" } },
        { "namespaces off: names as written, declarations as attributes", false, false,
            { "startDocument",
                "start package {}  xmlns{}=http://www.idpf.org/2007/opf xmlns:dc{}=http://purl.org/dc/elements/1.1/ "
                "xmlns:opf{}=http://www.idpf.org/2007/opf version{}=3.0",
                "start dc:title {}  xml:lang{}=fr opf:scheme{}=x id{}=t", "end dc:title {} ",
                "start nav {}  epub:type{}=toc", "end nav {} ", "end package {} ", "endDocument" } },
        { "prefix mappings reported", true, true,
            { "startDocument", "map =http://www.idpf.org/2007/opf", "map dc=http://purl.org/dc/elements/1.1/",
                "map opf=http://www.idpf.org/2007/opf",
                "start package {http://www.idpf.org/2007/opf} package version{}=3.0",
                "start title {http://purl.org/dc/elements/1.1/} dc:title xml:lang{http://www.w3.org/XML/1998/namespace}=fr "
                "opf:scheme{http://www.idpf.org/2007/opf}=x id{}=t",
                "end title {http://purl.org/dc/elements/1.1/} dc:title",
                "start nav {http://www.idpf.org/2007/opf} nav epub:type{}=toc",
                "end nav {http://www.idpf.org/2007/opf} nav",
                "end package {http://www.idpf.org/2007/opf} package", "unmap ", "unmap dc", "unmap opf", "endDocument" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = OsXMLParserTestsDetail::parse(document, c.namespaces, c.prefixes);
        EXPECT_TRUE(outcome.ok) << (outcome.parserError ? outcome.parserError->description() : "");
        EXPECT_EQ(outcome.recorder->events, c.events);
    }
}

TEST(OsXMLParser, AttributesKeepOrderAndAnswerByQualifiedName)
{
    OsXMLAttributes seen;
    struct Grab : OsXMLParserDelegate {
        OsXMLAttributes* out;
        void parserDidStartElement(OsXMLParser&, std::string const&, std::string const&, std::string const&,
            OsXMLAttributes const& attributes) override { *out = attributes; }
    };
    auto grab = std::make_shared<Grab>();
    grab->out = &seen;
    auto parser = OsXMLParser::create(OsXMLParserTestsDetail::bytes(R"(<a xmlns:epub="urn:e" z="1" epub:type="toc" b="x &amp; y"/>)"));
    parser->setDelegate(grab);
    parser->setShouldProcessNamespaces(true);
    ASSERT_TRUE(parser->parse());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.list()[0].qualifiedName, "z");
    EXPECT_EQ(seen.value("epub:type"), "toc");
    EXPECT_EQ(seen.find("urn:e", "type")->prefix, "epub");
    EXPECT_EQ(seen.value("b"), "x & y");
    EXPECT_FALSE(seen.value("type").has_value());
    EXPECT_EQ(seen.dictionary().keys(), (std::vector<std::string> { "z", "epub:type", "b" }));
}

TEST(OsXMLParser, DeclaredEncodingsAreHonoured)
{
    struct Case {
        char const* name;
        OsData data;
    };
    std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><p>caf\xE9 \xB0</p>";
    std::string latin1Single = "<?xml version='1.0' encoding='iso-8859-1'?><p>caf\xE9 \xB0</p>";
    std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p>caf\xC3\xA9 \xC2\xB0</p>";
    auto utf16 = [](std::u16string const& s, bool bigEndian) {
        OsData out = bigEndian ? OsData { 0xFE, 0xFF } : OsData { 0xFF, 0xFE };
        for (char16_t c : s) {
            uint8_t hi = uint8_t(c >> 8), lo = uint8_t(c & 0xFF);
            out.push_back(bigEndian ? hi : lo);
            out.push_back(bigEndian ? lo : hi);
        }
        return out;
    };
    std::u16string u16 = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><p>caf\u00E9 \u00B0</p>";
    // Padded past a hundred bytes: long declarations must not change how the
    // document is read either.
    std::string padded = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + std::string(120, ' ') + "<p>caf\xE9 \xB0</p>";
    Case cases[] = {
        { "ISO-8859-1", OsXMLParserTestsDetail::bytes(latin1) },
        { "ISO-8859-1 lower case, single quotes", OsXMLParserTestsDetail::bytes(latin1Single) },
        { "ISO-8859-1, long document", OsXMLParserTestsDetail::bytes(padded) },
        { "UTF-8", OsXMLParserTestsDetail::bytes(utf8) },
        { "UTF-16 little endian with BOM", utf16(u16, false) },
        { "UTF-16 big endian with BOM", utf16(u16, true) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = OsXMLParserTestsDetail::parse(c.data);
        EXPECT_TRUE(outcome.ok) << (outcome.parserError ? outcome.parserError->description() : "");
        EXPECT_EQ(outcome.recorder->text, "caf\xC3\xA9 \xC2\xB0");
    }
}

TEST(OsXMLParser, XHTMLEntitiesResolveWithoutTheirDTD)
{
    struct Case {
        char const* name;
        std::string document;
        std::string text;
    };
    std::string xhtmlDoctype = R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">)";
    Case cases[] = {
        { "no doctype", "<p>a&nbsp;b&mdash;c&eacute;&hellip;&lt;&amp;&#233;&#x2014;</p>",
            "a\xC2\xA0" "b\xE2\x80\x94" "c\xC3\xA9\xE2\x80\xA6<&\xC3\xA9\xE2\x80\x94" },
        { "XHTML 1.1 doctype, DTD not loaded", xhtmlDoctype + "<p>&rsquo;&euro;&Omega;</p>", "\xE2\x80\x99\xE2\x82\xAC\xCE\xA9" },
        { "document's own declaration wins", "<!DOCTYPE p [<!ENTITY mdash \"--\">]><p>&mdash;&ndash;</p>", "--\xE2\x80\x93" },
        { "in attribute values", "<p title=\"caf&eacute;&nbsp;!\">x</p>", "x" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = OsXMLParserTestsDetail::parse(OsXMLParserTestsDetail::bytes(c.document));
        EXPECT_TRUE(outcome.ok) << (outcome.parserError ? outcome.parserError->description() : "");
        EXPECT_EQ(outcome.recorder->text, c.text);
    }
    auto outcome = OsXMLParserTestsDetail::parse(OsXMLParserTestsDetail::bytes("<p title=\"caf&eacute;&nbsp;!\">x</p>"));
    ASSERT_EQ(outcome.recorder->events.size(), 4u);
    EXPECT_EQ(outcome.recorder->events[1], "start p {} p title{}=caf\xC3\xA9\xC2\xA0!");

    auto unknown = OsXMLParserTestsDetail::parse(OsXMLParserTestsDetail::bytes("<p>&notanentity;</p>"));
    EXPECT_FALSE(unknown.ok);
    ASSERT_TRUE(unknown.parserError);
    EXPECT_TRUE(unknown.parserError->is(OsXMLErrorDomain, int64_t(OsXMLError::UndeclaredEntity)));
}

TEST(OsXMLParser, EntityExpansionIsBounded)
{
    std::string document = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    document += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
    for (int i = 2; i <= 9; ++i) {
        std::string prev = "&lol" + std::to_string(i - 1) + ";";
        std::string value;
        for (int j = 0; j < 10; ++j)
            value += prev;
        document += "<!ENTITY lol" + std::to_string(i) + " \"" + value + "\">";
    }
    document += "]><lolz>&lol9;</lolz>";
    auto outcome = OsXMLParserTestsDetail::parse(OsXMLParserTestsDetail::bytes(document));
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.parserError.has_value());
    EXPECT_LT(outcome.recorder->text.size(), 10'000'000u);
}

TEST(OsXMLParser, ErrorsCarryLineAndColumn)
{
    struct Case {
        char const* name;
        std::string document;
        int64_t line;
    };
    Case cases[] = {
        { "mismatched end tag", "<a>\n<b>\n</a>", 3 },
        { "truncated", "<a>\n<b>text", 2 },
        { "bad UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xE9</a>", 2 },
        { "not XML", "%PDF-1.4", 1 },
        { "empty", "", 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = OsXMLParserTestsDetail::parse(OsXMLParserTestsDetail::bytes(c.document));
        EXPECT_FALSE(outcome.ok);
        ASSERT_TRUE(outcome.parserError.has_value());
        ASSERT_TRUE(outcome.recorder->error.has_value()) << "the delegate hears of the error";
        EXPECT_EQ(outcome.parserError->domain(), OsXMLErrorDomain);
        EXPECT_NE(outcome.parserError->code(), 0);
        EXPECT_EQ(outcome.parserError->userInfo()["line"].integerValue(), c.line);
        EXPECT_GE(outcome.parserError->userInfo()["column"].integerValue(), 1);
    }
}

TEST(OsXMLParser, AbortStopsEvents)
{
    auto recorder = std::make_shared<OsXMLParserTestsDetail::Recorder>();
    recorder->onStart = [](OsXMLParser& parser, std::string const& name) {
        if (name == "b")
            parser.abortParsing();
    };
    auto parser = OsXMLParser::create(OsXMLParserTestsDetail::bytes("<a><b/><c/><d/></a>"));
    parser->setDelegate(recorder);
    EXPECT_FALSE(parser->parse());
    ASSERT_TRUE(parser->parserError());
    EXPECT_TRUE(parser->parserError()->is(OsXMLErrorDomain, int64_t(OsXMLError::DelegateAbortedParse)));
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "startDocument", "start a {} ", "start b {} " }));
}

// The element's attributes live in the parser's input; stopping from a
// prefix-mapping event must not free them while the element is still read.
TEST(OsXMLParser, AbortFromAPrefixMappingEndsThere)
{
    auto recorder = std::make_shared<OsXMLParserTestsDetail::Recorder>();
    recorder->onMap = [](OsXMLParser& parser) { parser.abortParsing(); };
    std::string document = "<a xmlns:x=\"urn:x\" x:k=\"" + std::string(5000, 'v') + "\" j=\"w\"><b/></a>";
    auto parser = OsXMLParser::create(OsXMLParserTestsDetail::bytes(document));
    parser->setShouldReportNamespacePrefixes(true);
    parser->setDelegate(recorder);
    EXPECT_FALSE(parser->parse());
    ASSERT_TRUE(parser->parserError());
    EXPECT_TRUE(parser->parserError()->is(OsXMLErrorDomain, int64_t(OsXMLError::DelegateAbortedParse)));
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "startDocument", "map x=urn:x" }));
}

TEST(OsXMLParser, CDATACommentsAndTextFromFile)
{
    auto folder = OsTestMakeTemporaryFolder("xml-file");
    auto path = (folder / "doc.xml").string();
    std::string longText(200'000, 'x'); // crosses read chunks
    std::ofstream(path) << "<r><!--note--><![CDATA[<raw> & ]]>" << longText << "&amp;</r>";
    auto recorder = std::make_shared<OsXMLParserTestsDetail::Recorder>();
    auto parser = OsXMLParser::createWithContentsOfFile(path);
    parser->setDelegate(recorder);
    ASSERT_TRUE(parser->parse());
    EXPECT_EQ(recorder->events[2], "comment note");
    EXPECT_EQ(recorder->events[3], "cdata <raw> & ");
    EXPECT_EQ(recorder->text, longText + "&");

    auto missing = OsXMLParser::createWithContentsOfFile((folder / "missing.xml").string());
    EXPECT_FALSE(missing->parse());
    ASSERT_TRUE(missing->parserError());
    EXPECT_EQ(missing->parserError()->domain(), OsPOSIXErrorDomain);
}
