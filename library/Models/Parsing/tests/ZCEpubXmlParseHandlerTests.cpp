#include "OsTestSupport.h"
#include "ZCEpubXmlParseHandler.h"
#include "ZCFileUtil.h"

#include <fstream>
#include <gtest/gtest.h>

namespace ZCEpubXmlParseHandlerTestsDetail {
// Records what the base hands a subclass.
class RecordingHandler : public ZCEpubXmlParseHandler {
public:
    void StartElement(std::string const& name, OsXMLAttributes const& attributes) override
    {
        ZCEpubXmlParseHandler::StartElement(name, attributes);
        starts.push_back(name + "@" + currentNamespace());
        indexes.push_back(childIndexInParent());
    }
    void EndElement(std::string const& name) override
    {
        texts.push_back(name + "=" + foundText());
        ZCEpubXmlParseHandler::EndElement(name);
    }
    std::vector<std::string> starts;
    std::vector<uint32_t> indexes;
    std::vector<std::string> texts;
};

std::string writeFile(std::filesystem::path const& folder, std::string const& name, std::string const& bytes)
{
    auto path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}
} // namespace ZCEpubXmlParseHandlerTestsDetail

TEST(ZCEpubXmlParseHandler, NodeMatchingAndHrefHelpers)
{
    EXPECT_TRUE(ZCEpubXmlParseHandler::doesNodeMatch("dc:title", "title"));
    EXPECT_TRUE(ZCEpubXmlParseHandler::doesNodeMatch("title", "title"));
    EXPECT_FALSE(ZCEpubXmlParseHandler::doesNodeMatch("title", "dc:title"));
    EXPECT_FALSE(ZCEpubXmlParseHandler::doesNodeMatch("Title", "title"));

    struct Case { std::string href, stripped, whole; };
    Case const cases[] = {
        { "ch%201.xhtml#p3", "ch 1.xhtml", "ch 1.xhtml#p3" },
        { "a.xhtml", "a.xhtml", "a.xhtml" },
        { "bad%zz.xhtml#x", "bad%zz.xhtml", "bad%zz.xhtml#x" },
        { "#only", "", "#only" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.href);
        EXPECT_EQ(ZCEpubXmlParseHandler::copyHrefStrippingHash(c.href), c.stripped);
        EXPECT_EQ(ZCEpubXmlParseHandler::createHrefString(c.href), c.whole);
    }
    EXPECT_EQ(ZCEpubXmlParseHandler::createArrayWithWhitespaceSplitting("  a\tb\n c  "), (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_TRUE(ZCEpubXmlParseHandler::createArrayWithWhitespaceSplitting(" \n").empty());
}

TEST(ZCEpubXmlParseHandler, TracksElementsNamespacesSiblingsAndText)
{
    using namespace ZCEpubXmlParseHandlerTestsDetail;
    RecordingHandler handler;
    std::string xml = "<r xmlns='urn:a' xmlns:b='urn:b'><x>1</x><b:y>two &amp; <![CDATA[cdata]]>three</b:y><z/></r>";
    ASSERT_EQ(handler.parseData(OsData(xml.begin(), xml.end())), 0);
    EXPECT_EQ(handler.starts, (std::vector<std::string> { "r@urn:a", "x@urn:a", "y@urn:b", "z@urn:a" }));
    EXPECT_EQ(handler.indexes, (std::vector<uint32_t> { 0, 0, 1, 2 }));
    // CDATA is not text for the package parsers.
    EXPECT_EQ(handler.texts[1], "y=two & three");
    EXPECT_EQ(handler.CurrentNodeName(), nullptr);
}

TEST(ZCEpubXmlParseHandler, FileResultsAndEncodings)
{
    using namespace ZCEpubXmlParseHandlerTestsDetail;
    auto folder = OsTestMakeTemporaryFolder();
    {
        RecordingHandler handler;
        EXPECT_EQ(handler.parse(""), ZCEpubParseMissingPath);
        EXPECT_EQ(handler.parse(writeFile(folder, "empty.xml", "")), ZCEpubParseFileAccessFailed);
        EXPECT_EQ(handler.parse(folder.string()), ZCEpubParseFileAccessFailed);
        EXPECT_EQ(handler.parse((folder / "missing.xml").string()), ZCEpubParseFileAccessFailed);
        EXPECT_GT(handler.parse(writeFile(folder, "bad.xml", "<a><b></a>")), 0);
    }
    std::string padding(120, ' ');
    struct Case { std::string name, bytes, expectedText; };
    Case const cases[] = {
        // Declared Latin-1 stays Latin-1: byte E9 is "é".
        { "latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>caf\xE9</t>" + padding, "caf\xC3\xA9" },
        // Declared ASCII that is really UTF-8 reads as UTF-8.
        { "ascii", "<?xml version='1.0' encoding='us-ascii'?><t>caf\xC3\xA9</t>" + padding, "caf\xC3\xA9" },
        // XHTML named entities resolve without any DTD being read.
        { "entity", "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">"
                    "<t>a&nbsp;b&mdash;c</t>", "a\xC2\xA0" "b\xE2\x80\x94" "c" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHandler handler;
        ASSERT_EQ(handler.parse(writeFile(folder, c.name + ".xml", c.bytes)), 0);
        ASSERT_FALSE(handler.texts.empty());
        EXPECT_EQ(handler.texts[0], "t=" + c.expectedText);
    }
}

TEST(ZCEpubXmlParseHandler, ExternalEntitiesAreNeverRead)
{
    using namespace ZCEpubXmlParseHandlerTestsDetail;
    auto folder = OsTestMakeTemporaryFolder();
    auto secret = writeFile(folder, "secret.txt", "TOP-SECRET");
    RecordingHandler handler;
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY x SYSTEM \"file://" + secret + "\">]><t>&x;</t>";
    handler.parse(writeFile(folder, "xxe.xml", xml));
    for (auto const& text : handler.texts)
        EXPECT_EQ(text.find("TOP-SECRET"), std::string::npos);
}

TEST(ZCEpubXmlParseHandler, EncodingFixUpRewritesOnlyAsciiDeclarations)
{
    struct Case { std::string declaration, expected; };
    Case const cases[] = {
        { "encoding=\"US-ASCII\"", "encoding=\"UTF-8\"   " },
        { "encoding='ascii'", "encoding='UTF-8'" },
        { "encoding=\"us-as\"", "encoding=\"UTF-8\"" },
        { "encoding=\"ISO-8859-1\"", "encoding=\"ISO-8859-1\"" },
        { "encoding=\"asc\"", "encoding=\"asc\"" },
        { "encoding=\"windows-1252\"", "encoding=\"windows-1252\"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.declaration);
        std::string text = "<?xml version=\"1.0\" " + c.declaration + "?><a/>" + std::string(100, ' ');
        OsData bytes(text.begin(), text.end());
        ZCEpubXmlParseHandler::fixUpEncodingDeclaration(bytes);
        std::string result(bytes.begin(), bytes.end());
        EXPECT_EQ(result.size(), text.size());
        EXPECT_EQ(result.substr(20, c.expected.size()), c.expected);
    }
    std::string shortText = "<?xml version=\"1.0\" encoding=\"ascii\"?><a/>";
    OsData shortBytes(shortText.begin(), shortText.end());
    ZCEpubXmlParseHandler::fixUpEncodingDeclaration(shortBytes);
    EXPECT_EQ(std::string(shortBytes.begin(), shortBytes.end()), shortText);
}

TEST(ZCFileUtil, DigestsAndHashes)
{
    using namespace ZCEpubXmlParseHandlerTestsDetail;
    auto folder = OsTestMakeTemporaryFolder();
    auto small = writeFile(folder, "small.txt", "abc");
    EXPECT_EQ(ZCFileUtil::createMd5String(small), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(ZCFileUtil::createFastFileHash(small), "3-900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(ZCFileUtil::createMd5String(writeFile(folder, "empty.txt", "")), std::nullopt);

    // A large file is sampled at doubling offsets: only those bytes count.
    std::string big(1000000, '\0');
    auto bigPath = writeFile(folder, "big.bin", big);
    auto before = ZCFileUtil::createFastFileHash(bigPath);
    big[40000] = 'x'; // between samples
    writeFile(folder, "big.bin", big);
    EXPECT_EQ(ZCFileUtil::createFastFileHash(bigPath), before);
    big[65536] = 'x'; // a sampled offset
    writeFile(folder, "big.bin", big);
    EXPECT_NE(ZCFileUtil::createFastFileHash(bigPath), before);
    EXPECT_EQ(before->rfind("1000000-", 0), 0u);
}
