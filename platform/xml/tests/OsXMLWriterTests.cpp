#include "OsXMLWriter.h"

#include "OsAtomicFile.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(OsXMLWriter, WritesEscapedDocuments)
{
    using Steps = std::function<void(OsXMLWriter&)>;
    struct Case {
        char const* name;
        Steps steps;
        std::string output;
    };
    Case cases[] = {
        { "declaration and escaped text",
            [](OsXMLWriter& w) {
                ASSERT_TRUE(w.startDocument());
                ASSERT_TRUE(w.startElement("a"));
                ASSERT_TRUE(w.writeString("x<y & \"z\""));
                ASSERT_TRUE(w.endDocument());
            },
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>x&lt;y &amp; &quot;z&quot;</a>\n" },
        { "container with namespace and attributes",
            [](OsXMLWriter& w) {
                ASSERT_TRUE(w.startElementNS("", "container", "urn:oasis:names:tc:opendocument:xmlns:container"));
                ASSERT_TRUE(w.writeAttribute("version", "1.0"));
                ASSERT_TRUE(w.startElement("rootfile"));
                ASSERT_TRUE(w.writeAttribute("full-path", "OEBPS/a&b.opf"));
                ASSERT_TRUE(w.endElement());
                ASSERT_TRUE(w.endElement());
            },
            "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
            "<rootfile full-path=\"OEBPS/a&amp;b.opf\"/></container>" },
        { "prefixed attribute, comment, CDATA split at ]]>",
            [](OsXMLWriter& w) {
                ASSERT_TRUE(w.startElement("p"));
                ASSERT_TRUE(w.writeAttributeNS("epub", "type", "http://www.idpf.org/2007/ops", "toc"));
                ASSERT_TRUE(w.writeComment("note"));
                ASSERT_TRUE(w.writeCDATA("a]]>b"));
                ASSERT_TRUE(w.fullEndElement());
            },
            "<p epub:type=\"toc\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><!--note--><![CDATA[a]]]]><![CDATA[>b]]></p>" },
        { "end on a fresh writer fails and writes nothing",
            [](OsXMLWriter& w) {
                auto status = w.endElement();
                ASSERT_FALSE(status);
                EXPECT_TRUE(status.error().is(OsXMLErrorDomain, int64_t(OsXMLError::WriteFailed)));
                EXPECT_FALSE(w.writeAttribute("a", "b")) << "no element to carry it";
            },
            "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto writer = OsXMLWriter::createWithMemory();
        c.steps(*writer);
        ASSERT_TRUE(writer->flush());
        EXPECT_EQ(writer->string(), c.output);
    }
}

TEST(OsXMLWriter, SinkAndFileOutputs)
{
    std::string received;
    auto sink = OsXMLWriter::createWithSink([&](std::string_view bytes) {
        received += bytes;
        return true;
    });
    ASSERT_TRUE(sink->writeElement("a", "1"));
    ASSERT_TRUE(sink->finish());
    EXPECT_EQ(received, "<a>1</a>");
    EXPECT_FALSE(sink->writeElement("b", "2")) << "a finished writer takes no more";

    auto refusing = OsXMLWriter::createWithSink([](std::string_view) { return false; });
    ASSERT_TRUE(refusing->writeElement("a", "1")) << "buffered until flushed";
    EXPECT_FALSE(refusing->finish());

    auto folder = OsTestMakeTemporaryFolder("xml-writer");
    auto path = (folder / "out.xml").string();
    auto file = OsXMLWriter::createWithFile(path);
    ASSERT_TRUE(file->startDocument());
    ASSERT_TRUE(file->writeElement("a", "\xC3\xA9"));
    ASSERT_TRUE(file->endDocument());
    EXPECT_FALSE(std::filesystem::exists(path)) << "the file appears when the writer finishes";
    ASSERT_TRUE(file->finish());
    auto written = OsReadFile(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(std::string(written->begin(), written->end()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\xC3\xA9</a>\n");
}
