#include "OsXMLDocument.h"

#include <gtest/gtest.h>

namespace OsXMLDocumentTestsDetail {

std::shared_ptr<OsXMLDocument> package()
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" xmlns:dc="http://purl.org/dc/elements/1.1/" version="3.0">
  <metadata><dc:title>Le caf&eacute;</dc:title><dc:creator id="a1">Ann</dc:creator></metadata>
  <manifest>
    <item id="nav" href="nav.xhtml" properties="nav" media-type="application/xhtml+xml"/>
    <item id="c1" href="ch%201.xhtml" media-type="application/xhtml+xml"/>
  </manifest>
</package>)";
    auto document = OsXMLDocument::create(OsData(text.begin(), text.end()), "/book/content.opf");
    EXPECT_TRUE(document) << document.error().description();
    return document.valueOr(nullptr);
}

} // namespace OsXMLDocumentTestsDetail

TEST(OsXMLDocument, XPathWithNamespaces)
{
    auto document = OsXMLDocumentTestsDetail::package();
    ASSERT_TRUE(document);
    OsXMLNamespaces ns { { "opf", "http://www.idpf.org/2007/opf" }, { "dc", "http://purl.org/dc/elements/1.1/" } };
    struct Case {
        char const* expression;
        std::vector<std::string> strings;
    };
    Case cases[] = {
        { "//opf:item[@properties='nav']/@href", { "nav.xhtml" } },
        { "/opf:package/opf:manifest/opf:item/@id", { "nav", "c1" } },
        { "string(//dc:title)", { "Le caf\xC3\xA9" } },
        { "count(//opf:item)", { "2" } },
        { "//opf:item[@id='none']/@href", {} },
        // Without the prefix the default namespace does not apply in XPath 1.0.
        { "//item", {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expression);
        auto strings = document->evaluateXPathToStrings(c.expression, ns);
        ASSERT_TRUE(strings) << strings.error().description();
        EXPECT_EQ(*strings, c.strings);
    }

    auto nodes = document->evaluateXPath("//dc:creator", ns);
    ASSERT_TRUE(nodes);
    ASSERT_EQ(nodes->size(), 1u);
    auto creator = nodes->front();
    EXPECT_EQ(creator.qualifiedName(), "dc:creator");
    EXPECT_EQ(creator.namespaceURI(), "http://purl.org/dc/elements/1.1/");
    EXPECT_EQ(creator.attribute("id"), "a1");
    EXPECT_EQ(creator.textContent(), "Ann");
    auto relative = creator.evaluateXPathToStrings("../dc:title", ns);
    ASSERT_TRUE(relative);
    EXPECT_EQ(*relative, std::vector<std::string> { "Le caf\xC3\xA9" });

    for (auto bad : { "//opf:item[", "//unknown:item", "count(//opf:item)" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(document->evaluateXPath(bad, ns)) << "bad expression, unknown prefix, or not a node set";
    }
}

TEST(OsXMLDocument, TreeWalk)
{
    auto document = OsXMLDocumentTestsDetail::package();
    ASSERT_TRUE(document);
    auto root = document->rootElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->localName(), "package");
    EXPECT_EQ(root->attribute("version"), "3.0");
    auto manifest = root->firstChildElement("manifest", std::string("http://www.idpf.org/2007/opf"));
    ASSERT_TRUE(manifest);
    auto items = manifest->childElements("item");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].attribute("href"), "ch%201.xhtml");
    EXPECT_EQ(items[0].nextSiblingElement(), items[1]);
    EXPECT_FALSE(items[1].nextSiblingElement());
    EXPECT_EQ(items[0].parent(), manifest);
    EXPECT_EQ(items[0].lineNumber(), 5);
    EXPECT_FALSE(root->firstChildElement("manifest", std::string("urn:other")));

    // Nodes keep their document alive.
    auto kept = items[0];
    document.reset();
    EXPECT_EQ(kept.attribute("id"), "nav");
}
