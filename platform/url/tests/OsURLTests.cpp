#include "OsURL.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(OsURL, ResolvesTheReferenceExamplesOfRFC3986)
{
    auto base = OsURL::parse("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    std::pair<char const*, char const*> cases[] = {
        // Normal examples.
        { "g:h", "g:h" }, { "g", "http://a/b/c/g" }, { "./g", "http://a/b/c/g" }, { "g/", "http://a/b/c/g/" },
        { "/g", "http://a/g" }, { "//g", "http://g" }, { "?y", "http://a/b/c/d;p?y" }, { "g?y", "http://a/b/c/g?y" },
        { "#s", "http://a/b/c/d;p?q#s" }, { "g#s", "http://a/b/c/g#s" }, { "g?y#s", "http://a/b/c/g?y#s" },
        { ";x", "http://a/b/c/;x" }, { "g;x", "http://a/b/c/g;x" }, { "g;x?y#s", "http://a/b/c/g;x?y#s" },
        { "", "http://a/b/c/d;p?q" }, { ".", "http://a/b/c/" }, { "./", "http://a/b/c/" }, { "..", "http://a/b/" },
        { "../", "http://a/b/" }, { "../g", "http://a/b/g" }, { "../..", "http://a/" }, { "../../", "http://a/" },
        { "../../g", "http://a/g" },
        // Abnormal examples.
        { "../../../g", "http://a/g" }, { "../../../../g", "http://a/g" }, { "/./g", "http://a/g" },
        { "/../g", "http://a/g" }, { "g.", "http://a/b/c/g." }, { ".g", "http://a/b/c/.g" }, { "g..", "http://a/b/c/g.." },
        { "..g", "http://a/b/c/..g" }, { "./../g", "http://a/b/g" }, { "./g/.", "http://a/b/c/g/" },
        { "g/./h", "http://a/b/c/g/h" }, { "g/../h", "http://a/b/c/h" }, { "g;x=1/./y", "http://a/b/c/g;x=1/y" },
        { "g;x=1/../y", "http://a/b/c/y" }, { "g?y/./x", "http://a/b/c/g?y/./x" }, { "g?y/../x", "http://a/b/c/g?y/../x" },
        { "g#s/./x", "http://a/b/c/g#s/./x" }, { "g#s/../x", "http://a/b/c/g#s/../x" }, { "http:g", "http:g" },
    };
    for (auto [reference, expected] : cases) {
        SCOPED_TRACE(reference);
        auto resolved = OsURL::parse(reference, *base);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->absoluteString(), expected);
    }
    EXPECT_FALSE(OsURL::parse("g", *OsURL::parse("relative/base")));
}

TEST(OsURL, SplitsComponents)
{
    struct Case {
        char const* url;
        char const* scheme;
        char const* host;
        std::optional<int> port;
        char const* user;
        char const* password;
        char const* path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
        char const* lastComponent;
        char const* extension;
    } cases[] = {
        { "folira://assetid/123", "folira", "assetid", {}, "", "", "/123", {}, {}, "123", "" },
        { "folira://storeid/987654?context=widget", "folira", "storeid", {}, "", "", "/987654", "context=widget", {}, "987654", "" },
        { "HTTPS://reader:p%40ss@Example.com:8443/a/b%20c/Book.tar.gz?q=1&r=%C3%A9#part%202", "https", "Example.com", 8443,
            "reader", "p@ss", "/a/b c/Book.tar.gz", "q=1&r=%C3%A9", "part 2", "Book.tar.gz", "gz" },
        { "http://[::1]:8080/", "http", "::1", 8080, "", "", "/", {}, {}, "/", "" },
        { "http://a", "http", "a", {}, "", "", "", {}, {}, "", "" },
        { "http://a/dir/?", "http", "a", {}, "", "", "/dir", "", {}, "dir", "" },
        { "mailto:reader@example.com", "mailto", "", {}, "", "", "reader@example.com", {}, {}, "reader@example.com", "com" },
        { "file:///tmp/My%20Books/.hidden", "file", "", {}, "", "", "/tmp/My Books/.hidden", {}, {}, ".hidden", "" },
        { "chapters/one.xhtml#p3", "", "", {}, "", "", "chapters/one.xhtml", {}, "p3", "one.xhtml", "xhtml" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = OsURL::parse(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.url);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->user(), c.user);
        EXPECT_EQ(url->password(), c.password);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
        EXPECT_EQ(url->lastPathComponent(), c.lastComponent);
        EXPECT_EQ(url->pathExtension(), c.extension);
    }
    for (auto bad : { "", "http://a b/", "ht tp://x", "http://a/%zz", "caf\xC3\xA9", "http://[::1/" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(OsURL::parse(bad));
    }
}

TEST(OsURL, FileURLsEncodeAndDecodeEveryPath)
{
    struct Case {
        std::string path;
        bool directory;
        char const* expected;
    } cases[] = {
        { "/tmp/My Books/War & Peace.epub", false, "file:///tmp/My%20Books/War%20&%20Peace.epub" },
        { "/tmp/100%/a#b?c.pdf", false, "file:///tmp/100%25/a%23b%3Fc.pdf" },
        { "/Documents/\xE6\x9B\xB8\xE7\xB1\x8D/caf\xC3\xA9", true, "file:///Documents/%E6%9B%B8%E7%B1%8D/caf%C3%A9/" },
        { "/", false, "file:///" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        auto url = OsURL::fileURL(c.path, c.directory);
        EXPECT_EQ(url.absoluteString(), c.expected);
        EXPECT_TRUE(url.isFileURL());
        EXPECT_EQ(url.filePath(), c.path);
        EXPECT_EQ(url.hasDirectoryPath(), c.directory || c.path == "/");
        // What we write, we read back.
        EXPECT_EQ(OsURL::parse(url.absoluteString()), url);
    }
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(OsURL::fileURL("relative name.txt").filePath(), std::string(cwd) + "/relative name.txt");
    EXPECT_EQ(OsURL::parse("https://a/b")->filePath(), "");
}

TEST(OsURL, EditsPaths)
{
    auto book = *OsURL::parse("file:///Books/Sample.epub?x=1#f");
    EXPECT_EQ(book.appendingPathComponent("OEBPS/chapter 1.xhtml").absoluteString(),
        "file:///Books/Sample.epub/OEBPS/chapter%201.xhtml?x=1#f");
    EXPECT_EQ(book.appendingPathComponent("Images", true).absoluteString(), "file:///Books/Sample.epub/Images/?x=1#f");
    EXPECT_EQ(book.deletingLastPathComponent().absoluteString(), "file:///Books/?x=1#f");
    EXPECT_EQ(book.deletingPathExtension().absoluteString(), "file:///Books/Sample?x=1#f");
    EXPECT_EQ(book.deletingPathExtension().appendingPathExtension("pdf").absoluteString(), "file:///Books/Sample.pdf?x=1#f");

    struct Case {
        char const* url;
        char const* standardized;
        char const* parent;
    } cases[] = {
        { "http://a/b/./c/../d/", "http://a/b/d/", "http://a/b/./c/../" },
        { "http://a/../../x", "http://a/x", "http://a/../../" },
        { "http://host", "http://host", "http://host" },
        { "http://host/", "http://host/", "http://host/" },
        { "a/../../b/.", "../b/", "a/../../b/" },
        { "folira://assetid/123", "folira://assetid/123", "folira://assetid/" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = *OsURL::parse(c.url);
        EXPECT_EQ(url.standardized().absoluteString(), c.standardized);
        EXPECT_EQ(url.deletingLastPathComponent().absoluteString(), c.parent);
    }
    EXPECT_EQ(OsURL::parse("http://host")->appendingPathComponent("a b").absoluteString(), "http://host/a%20b");
    EXPECT_EQ(OsURL::parse("http://host/dir/")->appendingPathComponent("/x").absoluteString(), "http://host/dir/x");
}

TEST(OsURL, PercentEncodingAndQueryItems)
{
    struct Case {
        char const* text;
        OsURLCharacterSet set;
        char const* encoded;
    } cases[] = {
        { "a b/c?d#e%f", OsURLCharacterSet::PathAllowed, "a%20b/c%3Fd%23e%25f" },
        { "a b/c?d#e&f=g", OsURLCharacterSet::QueryAllowed, "a%20b/c?d%23e&f=g" },
        { "a b/c?d&f=g~", OsURLCharacterSet::Unreserved, "a%20b%2Fc%3Fd%26f%3Dg~" },
        { "user:name@host", OsURLCharacterSet::UserAllowed, "user%3Aname%40host" },
        { "caf\xC3\xA9", OsURLCharacterSet::HostAllowed, "caf%C3%A9" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OsPercentEncode(c.text, c.set), c.encoded);
        EXPECT_EQ(OsPercentDecode(c.encoded), c.text);
    }
    for (auto bad : { "%", "%4", "%zz", "%FF", "%C3" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(OsPercentDecode(bad));
    }

    auto url = *OsURL::parse("folira://storeid/1?id=123&title=War%20%26%20Peace&flag&&empty=&plus=a+b");
    std::vector<std::pair<std::string, std::string>> expected {
        { "id", "123" }, { "title", "War & Peace" }, { "flag", "" }, { "empty", "" }, { "plus", "a+b" },
    };
    EXPECT_EQ(url.queryItems(), expected);
    EXPECT_TRUE(OsURL::parse("http://a/")->queryItems().empty());
}
