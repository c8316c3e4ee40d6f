#include "OsXMLStreamReader.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace OsXMLStreamReaderTestsDetail {

OsData bytes(std::string_view s)
{
    return OsData(s.begin(), s.end());
}

// One line per node: depth, type, qualified name, namespace, value, "/" for
// an empty element.
std::vector<std::string> walk(OsXMLStreamReader& reader)
{
    std::vector<std::string> lines;
    while (true) {
        auto more = reader.read();
        EXPECT_TRUE(more.hasValue());
        if (!more || !*more)
            break;
        std::string line = std::to_string(reader.depth()) + " " + std::to_string(int(reader.nodeType())) + " "
            + reader.qualifiedName();
        if (!reader.namespaceURI().empty())
            line += " {" + reader.namespaceURI() + "}";
        if (reader.hasValue())
            line += " '" + reader.value() + "'";
        if (reader.isEmptyElement())
            line += " /";
        lines.push_back(line);
    }
    return lines;
}

} // namespace OsXMLStreamReaderTestsDetail


TEST(OsXMLStreamReader, WalksNodesInDocumentOrder)
{
    auto reader = OsXMLStreamReader::create(OsXMLStreamReaderTestsDetail::bytes(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
        "<head/><body epub:type=\"bodymatter\">caf\xE9&nbsp;<br/>\n<![CDATA[a<b]]><!--c--><?pi data?></body></html>"));
    ASSERT_TRUE(reader) << reader.error().description();
    std::vector<std::string> expected = {
        "0 1 html {http://www.w3.org/1999/xhtml}",
        "1 1 head {http://www.w3.org/1999/xhtml} /",
        "1 1 body {http://www.w3.org/1999/xhtml}",
        "2 3 #text 'caf\xC3\xA9\xC2\xA0'",
        "2 1 br {http://www.w3.org/1999/xhtml} /",
        "2 14 #text '\n'",
        "2 4 #cdata-section 'a<b'",
        "2 8 #comment 'c'",
        "2 7 pi 'data'",
        "1 15 body {http://www.w3.org/1999/xhtml}",
        "0 15 html {http://www.w3.org/1999/xhtml}",
    };
    EXPECT_EQ(OsXMLStreamReaderTestsDetail::walk(**reader), expected);
}

TEST(OsXMLStreamReader, AttributesAndSkippingSubtrees)
{
    auto reader = OsXMLStreamReader::create(OsXMLStreamReaderTestsDetail::bytes(
        "<r xmlns:epub=\"urn:e\"><skip a=\"1\"><x><y/></x>text</skip><keep epub:type=\"toc\" id=\"k\"/></r>"));
    ASSERT_TRUE(reader);
    auto& r = **reader;
    ASSERT_TRUE(*r.read());
    auto rootAttributes = r.attributes();
    ASSERT_EQ(rootAttributes.size(), 1u);
    EXPECT_EQ(rootAttributes.list()[0].qualifiedName, "xmlns:epub");
    EXPECT_EQ(rootAttributes.list()[0].value, "urn:e");

    ASSERT_TRUE(*r.read());
    EXPECT_EQ(r.localName(), "skip");
    EXPECT_EQ(r.attribute("a"), "1");
    ASSERT_TRUE(*r.skipSubtree());
    EXPECT_EQ(r.nodeType(), OsXMLNodeType::EndElement);
    EXPECT_EQ(r.localName(), "skip");

    ASSERT_TRUE(*r.read());
    EXPECT_EQ(r.localName(), "keep");
    EXPECT_EQ(r.attributeCount(), 2);
    EXPECT_EQ(r.attribute("epub:type"), "toc");
    EXPECT_EQ(r.attribute("urn:e", "type"), "toc");
    EXPECT_FALSE(r.attribute("type").has_value());
    // Skipping an empty element leaves the reader where it is.
    ASSERT_TRUE(*r.skipSubtree());
    EXPECT_EQ(r.localName(), "keep");
    ASSERT_TRUE(r.moveToFirstAttribute());
    EXPECT_EQ(r.nodeType(), OsXMLNodeType::Attribute);
    EXPECT_EQ(r.qualifiedName(), "epub:type");
    ASSERT_TRUE(r.moveToNextAttribute());
    EXPECT_EQ(r.value(), "k");
    EXPECT_FALSE(r.moveToNextAttribute());
    ASSERT_TRUE(r.moveToElement());
    EXPECT_EQ(r.localName(), "keep");

    ASSERT_TRUE(*r.read());
    EXPECT_EQ(r.nodeType(), OsXMLNodeType::EndElement);
    EXPECT_FALSE(*r.read());
}

TEST(OsXMLStreamReader, MalformedDocumentsAreRefusedWithTheirPosition)
{
    auto reader = OsXMLStreamReader::create(OsXMLStreamReaderTestsDetail::bytes("<a>\n<b></a>"));
    ASSERT_FALSE(reader);
    EXPECT_EQ(reader.error().domain(), OsXMLErrorDomain);
    EXPECT_EQ(reader.error().userInfo()["line"].integerValue(), 2);

    auto empty = OsXMLStreamReader::create({});
    ASSERT_FALSE(empty);
    EXPECT_TRUE(empty.error().is(OsXMLErrorDomain, int64_t(OsXMLError::EmptyDocument)));

    auto folder = OsTestMakeTemporaryFolder("reader");
    auto missing = OsXMLStreamReader::createWithContentsOfFile((folder / "none.xml").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().domain(), OsPOSIXErrorDomain);

    auto path = (folder / "ok.xml").string();
    std::ofstream(path) << "<a>x</a>";
    auto fromFile = OsXMLStreamReader::createWithContentsOfFile(path);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(OsXMLStreamReaderTestsDetail::walk(**fromFile), (std::vector<std::string> { "0 1 a", "1 3 #text 'x'", "0 15 a" }));
}
