#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"
#include "OsZipArchive.h"
#include "ZCEpubFolder.h"
#include "ZCNavPoint.h"
#include "ZCPackageFiles.h"

#include <fstream>
#include <gtest/gtest.h>

namespace ZCEpubFolderTestsDetail {
std::shared_ptr<ZCEpubFolder> parseBook(OsTestEpubBuilder const& builder, int32_t expected = 0,
    ZCEpubPlatformDescription platform = ZCEpubPlatformAll, std::filesystem::path folder = {})
{
    if (folder.empty())
        folder = OsTestMakeTemporaryFolder() / "book";
    EXPECT_TRUE(builder.writeFolder(folder));
    auto epub = ZCEpubFolder::create(folder.string(), (folder.parent_path() / "user").string());
    epub->setPlatform(platform);
    EXPECT_EQ(epub->parse(0), expected);
    return epub;
}

std::vector<std::string> readingOrder(ZCEpubFolder const& epub)
{
    std::vector<std::string> hrefs;
    for (uint32_t i = 0; i < epub.countDocumentsInReadingOrder(); ++i)
        hrefs.push_back(epub.copyDocumentHrefFromReadingOrder(i).value_or("?") + (*epub.copyIsLinearFromReadingOrder(i) ? "" : "*"));
    return hrefs;
}
} // namespace ZCEpubFolderTestsDetail

TEST(ZCEpubFolder, ReadsAnEpub3PackageFromAFolderAndFromItsZip)
{
    using namespace ZCEpubFolderTestsDetail;
    OsTestEpubBuilder builder;
    builder.addItem("cover", "images/cover.jpg", "image/jpeg", "jpeg-bytes", "properties=\"cover-image\"")
        .addItem("appendix", "appendix.xhtml", "application/xhtml+xml", OsTestEpubBuilder::chapter("Appendix"))
        .addItemref("appendix", "linear=\"no\"")
        .setNavDocument({ { "One", "chapter1.xhtml" }, { "Two", "chapter2.xhtml#x" } }, { { "1", "chapter1.xhtml#p1" } },
            { { "Start", "chapter2.xhtml", "bodymatter" } });

    auto check = [](ZCEpubFolder const& epub, std::string const& root) {
        EXPECT_EQ(epub.title(), "Test Book");
        EXPECT_EQ(epub.author(), "Ann Author");
        EXPECT_EQ(epub.language(), "en");
        EXPECT_EQ(epub.uniqueIdentifier(), "urn:uuid:12345678-1234-1234-1234-123456789abc");
        EXPECT_EQ(epub.copyRootPath(), root + "/OEBPS/");
        EXPECT_EQ(epub.copyOPFPath(), root + "/OEBPS/content.opf");
        EXPECT_EQ(epub.copyNCXPath(), root + "/OEBPS/nav.xhtml");
        EXPECT_EQ(readingOrder(epub), (std::vector<std::string> { "chapter1.xhtml", "chapter2.xhtml", "chapter3.xhtml", "appendix.xhtml*" }));
        EXPECT_EQ(epub.copyDocumentHrefFromReadingOrder(4), std::nullopt);
        EXPECT_EQ(epub.countDocumentsInManifest(), 7u);
        EXPECT_EQ(epub.copyCoverArtHref(), "images/cover.jpg");
        EXPECT_EQ(epub.copyFirstDocumentHref(), "chapter2.xhtml");
        EXPECT_EQ(epub.copyTocPageHref(), "nav.xhtml");
        EXPECT_EQ(epub.copyTocTitle(), "Contents");
        ASSERT_TRUE(epub.tableOfContentsMap());
        EXPECT_EQ(epub.tableOfContentsMap()->children().size(), 2u);
        ASSERT_TRUE(epub.landmarks());
        EXPECT_EQ(epub.landmarks()->childAtIndex(0)->navPointType(), "bodymatter");
        ASSERT_TRUE(epub.pageLists());
        EXPECT_EQ(epub.pageLists()->childAtIndex(0)->contentFile(), "chapter1.xhtml#p1");
        EXPECT_EQ(epub.copyPathForHref("chapter1.xhtml#p1"), root + "/OEBPS/chapter1.xhtml");
        EXPECT_EQ(epub.displayOptions(), nullptr);
        EXPECT_EQ(epub.encryptionInfo(), std::nullopt);
    };
    auto folder = OsTestMakeTemporaryFolder() / "unpacked";
    check(*parseBook(builder, 0, ZCEpubPlatformAll, folder), folder.string());

    for (bool deflate : { true, false }) {
        SCOPED_TRACE(deflate ? "deflated" : "stored");
        auto zipFile = OsTestMakeTemporaryFolder() / "book.epub";
        ASSERT_TRUE(builder.writeZip(zipFile, deflate));
        auto archive = OsZipArchive::open(zipFile.string());
        ASSERT_TRUE(archive.hasValue());
        EXPECT_EQ(archive.value()->entries().front().name, "mimetype");
        auto extracted = zipFile.parent_path() / "extracted";
        ASSERT_TRUE(archive.value()->extractToDirectory(extracted.string()).hasValue());
        auto epub = ZCEpubFolder::create(extracted.string(), "/tmp/user");
        ASSERT_EQ(epub->parse(0), 0);
        check(*epub, extracted.string());

        // Read straight from the archive, for a folder it is not unpacked
        // into (yet): the same package, with the folder's paths.
        auto unpackedLater = zipFile.parent_path() / "later";
        auto fromArchive = ZCEpubFolder::create(unpackedLater.string(), "/tmp/user",
            std::make_shared<ZCPackageArchiveFiles>(*archive, unpackedLater.string()));
        ASSERT_EQ(fromArchive->parse(0), 0);
        check(*fromArchive, unpackedLater.string());
        EXPECT_FALSE(std::filesystem::exists(unpackedLater));
    }
}

TEST(ZCEpubFolder, Epub2PackageWithNcxAndGuide)
{
    using namespace ZCEpubFolderTestsDetail;
    OsTestEpubBuilder builder;
    builder.setOpfPath("content.opf").setVersion("2.0").clearManifest()
        .addItem("cover-image", "cover.png", "image/png", "png")
        .addItem("c1", "c1.xhtml", "application/xhtml+xml", OsTestEpubBuilder::chapter("1"))
        .addItem("c2", "c2.xhtml", "application/xhtml+xml", OsTestEpubBuilder::chapter("2"))
        .addItemref("c1").addItemref("c2")
        .addGuideReference("toc", "c1.xhtml")
        .setNcx({ { "Contents page", "c1.xhtml" }, { "Two", "c2.xhtml", "chapter", "", "two" } },
            { { "1", "c1.xhtml#p1", "normal", "1" }, { "2", "c2.xhtml#p2", "normal", "2" } });
    auto epub = parseBook(builder);
    EXPECT_EQ(epub->copyRootPath(), epub->copyBasePath());
    EXPECT_EQ(epub->landmarks(), nullptr);
    EXPECT_EQ(epub->copyTocTitle(), std::nullopt);
    ASSERT_TRUE(epub->tableOfContentsMap());
    // The guide's contents page is left out of the contents.
    ASSERT_EQ(epub->tableOfContentsMap()->children().size(), 1u);
    EXPECT_EQ(epub->tableOfContentsMap()->childAtIndex(0)->contentName(), "Two");
    EXPECT_EQ(epub->copyStartPageHref(), "c2.xhtml");
    EXPECT_EQ(epub->copyFirstDocumentHref(), "c2.xhtml");
    EXPECT_EQ(epub->copyTocPageHref(), "c1.xhtml");
    EXPECT_EQ(epub->pageLists()->children().size(), 2u);
    EXPECT_EQ(epub->copyCoverArtHref(), "cover.png");
}

TEST(ZCEpubFolder, CoverArtChoice)
{
    using namespace ZCEpubFolderTestsDetail;
    struct Case { std::string name; std::function<void(OsTestEpubBuilder&)> setUp; std::optional<std::string> cover; };
    std::vector<Case> cases = {
        { "cover meta names an image", [](auto& b) { b.addMetadata("<meta name=\"cover\" content=\"art\"/>").addItem("art", "art.jpg", "image/jpeg", "x"); }, "art.jpg" },
        { "item with id cover, any type", [](auto& b) { b.addItem("cover", "cover.xhtml", "application/xhtml+xml", "<html/>"); }, "cover.xhtml" },
        { "guide cover page is the fallback", [](auto& b) { b.addGuideReference("cover", "front.xhtml"); }, "front.xhtml" },
        { "cover-page xhtml after an image id", [](auto& b) {
              b.addItem("coverimage", "c.png", "image/png", "x").addItem("cover-page", "cp.xhtml", "application/xhtml+xml", "<html/>"); }, "cp.xhtml" },
        { "nothing", [](auto&) {}, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        OsTestEpubBuilder builder;
        c.setUp(builder);
        EXPECT_EQ(parseBook(builder)->copyCoverArtHref(), c.cover);
    }
}

TEST(ZCEpubFolder, DisplayOptionsAndFixedLayout)
{
    using namespace ZCEpubFolderTestsDetail;
    std::string vendor = "prefix=\"folira: http://vocabulary.kestrane.com/rdf/folira/vocabulary-extensions-1.0/\"";
    {
        SCOPED_TRACE("package options, tablet merged over all");
        OsTestEpubBuilder builder;
        builder.setPackageAttributes(vendor)
            .addMetadata("<meta property=\"rendition:layout\">pre-paginated</meta>"
                         "<meta property=\"folira:slaten-orientation-lock\">landscape-only</meta>"
                         "<meta property=\"folira:pelion-orientation-lock\">portrait-only</meta>")
            .addItemref("chapter1", "linear=\"no\"")
            .setDisplayOptions({ { "*", { { "ignored", "yes" } } } });
        auto epub = parseBook(builder, 0, ZCEpubPlatformTablet);
        ASSERT_TRUE(epub->displayOptions());
        EXPECT_EQ(*epub->displayOptions(), (OsDictionary { { "fixed-layout", "true" }, { "orientation-lock", "landscape-only" } }));
        // A fixed-layout book outside Japanese answers linear for every entry.
        EXPECT_EQ(readingOrder(*epub), (std::vector<std::string> { "chapter1.xhtml", "chapter2.xhtml", "chapter3.xhtml", "chapter1.xhtml" }));
    }
    {
        SCOPED_TRACE("display-options file, phone");
        OsTestEpubBuilder builder;
        builder.setMetadata("<dc:title>T</dc:title><dc:language>ja</dc:language>")
            .addItemref("chapter1", "linear=\"no\"")
            .setDisplayOptions({ { "*", { { "fixed-layout", "true" } } }, { "pelion", { { "orientation-lock", "portrait-only" } } } });
        auto epub = parseBook(builder, 0, ZCEpubPlatformPhone);
        ASSERT_TRUE(epub->displayOptions());
        EXPECT_EQ(*epub->displayOptions(), (OsDictionary { { "fixed-layout", "true" }, { "orientation-lock", "portrait-only" } }));
        // A Japanese fixed-layout book keeps only its linear entries.
        EXPECT_EQ(readingOrder(*epub), (std::vector<std::string> { "chapter1.xhtml", "chapter2.xhtml", "chapter3.xhtml" }));
    }
}

TEST(ZCEpubFolder, EncryptionDeclarations)
{
    using namespace ZCEpubFolderTestsDetail;
    OsTestEpubBuilder builder;
    builder.addItem("font", "fonts/a.otf", "font/otf", "font-bytes")
        .setEncryption({ { "OEBPS/fonts/a.otf", "http://www.idpf.org/2008/embedding" },
            { "OEBPS/chapter2.xhtml", "http://www.w3.org/2001/04/xmlenc#aes128-cbc" },
            { "META-INF/rights.bin", "http://www.w3.org/2001/04/xmlenc#aes128-cbc" } });
    auto epub = parseBook(builder);
    ASSERT_TRUE(epub->encryptionInfo());
    EXPECT_EQ(*epub->encryptionInfo(), (OsDictionary {
                                           { "fonts/a.otf", OsDictionary { { "encryptionAlgorithm", "http://www.idpf.org/2008/embedding" } } },
                                           { "chapter2.xhtml", OsDictionary { { "encryptionAlgorithm", "http://www.w3.org/2001/04/xmlenc#aes128-cbc" } } },
                                           { "../META-INF/rights.bin", OsDictionary { { "encryptionAlgorithm", "http://www.w3.org/2001/04/xmlenc#aes128-cbc" } } },
                                       }));
}

TEST(ZCEpubFolder, MimetypeContents)
{
    struct Case { std::string data; bool valid; };
    Case const cases[] = {
        { "application/epub+zip", true }, { "application/epub+zip\n", true }, { "application/epub+zip \r\n\t", true },
        { "application/epub+zipx", false }, { "application/epub+zi", false }, { "", false }, { "APPLICATION/EPUB+ZIP", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(ZCEpubFolder::isMimetypeFileContentsValid(c.data), c.valid);
    }
}

TEST(ZCEpubFolder, BrokenPackagesGiveTheirErrors)
{
    using namespace ZCEpubFolderTestsDetail;
    struct Case { std::string name; std::function<void(OsTestEpubBuilder&)> breakIt; int32_t code; };
    std::vector<Case> cases = {
        { "bad mimetype", [](auto& b) { b.setMimetype("application/zip"); }, -50 },
        { "no mimetype", [](auto& b) { b.removeFile("mimetype"); }, -50 },
        { "no container", [](auto& b) { b.breakContainer(); }, -1 },
        { "container without a package rootfile", [](auto& b) { b.setContainerXML("<container><rootfiles/></container>"); }, -1 },
        { "missing package document", [](auto& b) { b.removePackageDocument(); }, -1 },
        { "package document outside the package", [](auto& b) { b.setRootfilePath("../evil/content.opf"); }, -50 },
        { "escaped climb in full-path", [](auto& b) { b.setRootfilePath("OEBPS/%2e%2e/%2e%2e/evil.opf"); }, -50 },
        { "absolute full-path", [](auto& b) { b.setRootfilePath("/etc/passwd"); }, -50 },
        { "bad package XML", [](auto& b) { b.breakPackageDocumentXML(); }, 0 /* any parser code */ },
        { "no navigation file", [](auto& b) { b.clearManifest().addItem("c1", "c1.xhtml", "application/xhtml+xml", "<html/>").addItemref("c1"); }, -1 },
        { "navigation file leaves the package", [](auto& b) {
              b.clearManifest().addItem("nav", "../../nav.xhtml", "application/xhtml+xml", {}, "properties=\"nav\""); }, -50 },
        { "broken nav XML", [](auto& b) { b.setFile("OEBPS/nav.xhtml", "<html><body><nav"); }, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        OsTestEpubBuilder builder;
        c.breakIt(builder);
        auto folder = OsTestMakeTemporaryFolder() / "book";
        ASSERT_TRUE(builder.writeFolder(folder));
        auto zipFile = folder.parent_path() / "book.epub";
        ASSERT_TRUE(builder.writeZip(zipFile));
        auto archive = OsZipArchive::open(zipFile.string());
        ASSERT_TRUE(archive.hasValue());
        // The same answer from the unpacked folder and from the archive.
        for (auto const& epub : { ZCEpubFolder::create(folder.string(), ""),
                 ZCEpubFolder::create((folder.parent_path() / "later").string(), "",
                     std::make_shared<ZCPackageArchiveFiles>(*archive, (folder.parent_path() / "later").string())) }) {
            int32_t result = epub->parse(0);
            if (c.code == 0)
                EXPECT_GT(result, 0);
            else
                EXPECT_EQ(result, c.code);
        }
    }
}

TEST(ZCEpubFolder, MissingSpineDocumentStillParses)
{
    using namespace ZCEpubFolderTestsDetail;
    // The package reader lists the document; opening it is the caller's
    // business, and copyPathForHref names where it would be.
    OsTestEpubBuilder builder;
    builder.removeSpineDocument("chapter2.xhtml");
    auto epub = parseBook(builder);
    auto path = epub->copyPathForHref("chapter2.xhtml");
    ASSERT_TRUE(path);
    EXPECT_FALSE(std::filesystem::exists(*path));
}

TEST(ZCEpubFolder, PathsLeavingThePackageAreRefused)
{
    using namespace ZCEpubFolderTestsDetail;
    auto root = OsTestMakeTemporaryFolder();
    std::ofstream(root / "secret.xhtml") << "<html>secret</html>";
    OsTestEpubBuilder builder;
    builder.addItem("evil", "../../secret.xhtml", "application/xhtml+xml")
        .addItem("evil2", "%2E%2E/%2e%2e/secret.xhtml", "application/xhtml+xml")
        .addItem("link", "link.xhtml", "application/xhtml+xml")
        .addItemref("evil").addItemref("link")
        .setNavDocument({ { "Good", "chapter1.xhtml" }, { "Bad", "../../secret.xhtml#x" }, { "Remote", "https://example.com/a" } });
    auto folder = root / "book";
    ASSERT_TRUE(builder.writeFolder(folder));
    std::filesystem::create_symlink(root / "secret.xhtml", folder / "OEBPS" / "link.xhtml");

    auto epub = ZCEpubFolder::create(folder.string(), "");
    ASSERT_EQ(epub->parse(0), 0);
    EXPECT_EQ(epub->copyDocumentInfoFromManifestItemRef("evil"), std::nullopt);
    EXPECT_EQ(epub->copyDocumentInfoFromManifestItemRef("evil2"), std::nullopt);
    EXPECT_EQ(epub->copyDocumentHrefFromReadingOrder(3), std::nullopt);
    // The symlink stays listed but never resolves to a path.
    EXPECT_TRUE(epub->copyDocumentInfoFromManifestItemRef("link"));
    EXPECT_EQ(epub->copyPathForHref("link.xhtml"), std::nullopt);
    EXPECT_EQ(epub->copyPathForHref("../../secret.xhtml"), std::nullopt);
    auto toc = epub->tableOfContentsMap();
    ASSERT_EQ(toc->children().size(), 3u);
    EXPECT_EQ(toc->childAtIndex(0)->contentFile(), "chapter1.xhtml");
    EXPECT_EQ(toc->childAtIndex(1)->contentFile(), std::nullopt);
    EXPECT_EQ(toc->childAtIndex(2)->contentFile(), "https://example.com/a");
}
