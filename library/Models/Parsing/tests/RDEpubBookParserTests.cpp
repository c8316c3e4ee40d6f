#include "OsManagedObjectContext.h"
#include "OsPropertyList.h"
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "PLBookInfo.h"
#include "PLEpubInfoSource.h"
#include "RDDocument.h"
#include "RDEpubBookParser.h"
#include "RDMediaOverlayElement.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace RDEpubBookParserTestsDetail {

// Records in a store of their own, filled by the parser directly.
struct ParserRecords {
    std::shared_ptr<PLEpubInfoSource> source = PLEpubInfoSource::create("ParserTests");
    std::shared_ptr<OsManagedObjectContext> context = source->newManagedObjectContextWithPrivateQueueConcurrency();

    std::shared_ptr<PLBookInfo> insert(std::optional<std::filesystem::path> const& folder, std::string const& key = "BOOK")
    {
        std::shared_ptr<PLBookInfo> book;
        context->performAndWait([&] {
            book = context->insertNewObject<PLBookInfo>("PLBookInfo");
            book->setValueForKey("databaseKey", key);
            if (folder)
                book->setBookBundlePath(folder->string());
            book->setContentType(0);
        });
        return book;
    }
    int32_t parse(std::shared_ptr<PLBookInfo> const& book, bool skipAll = false)
    {
        int32_t code = 0;
        context->performAndWait([&] { code = RDEpubBookParser(book).parse(skipAll); });
        return code;
    }
};

std::filesystem::path writeParserBook(OsTestEpubBuilder const& builder, std::string const& name = "book.epub")
{
    auto folder = OsTestMakeTemporaryFolder("parser") / name;
    EXPECT_TRUE(builder.writeFolder(folder));
    return folder;
}

void writeStoreMetadata(std::filesystem::path const& folder, OsDictionary const& metadata)
{
    auto bytes = OsPropertyListSerialize(OsValue(metadata), OsPropertyListFormat::XML);
    ASSERT_TRUE(bytes);
    std::ofstream(folder / "tunoraMetadata.plist", std::ios::binary).write(reinterpret_cast<char const*>(bytes->data()), std::streamsize(bytes->size()));
}

} // namespace RDEpubBookParserTestsDetail

using namespace RDEpubBookParserTestsDetail;

TEST(RDEpubBookParser, ParsePolicyChoosesFullParseTouchUpOrNothing)
{
    auto past = OsDate::now().addingTimeInterval(-3600);
    auto later = past.addingTimeInterval(60);
    struct Case {
        char const* name;
        std::function<void(PLBookInfo&)> setUp;
        bool removePackage;        // a touch-up that needs nothing never opens it
        bool alwaysFullParse;
        bool skipAll;
        int32_t code;
        char const* version;       // afterwards
        bool newParseDate;
    };
    auto stamped = [past](char const* version) {
        return [past, version](PLBookInfo& book) {
            book.setValueForKey("parserVersion", version);
            book.setValueForKey("parseDate", OsValue(past));
        };
    };
    std::vector<Case> cases {
        { "never parsed: full parse", nullptr, false, false, false, 0, PLBookInfoCurrentEpubParserVersion, true },
        { "current, clean, not due: nothing", stamped(PLBookInfoCurrentEpubParserVersion), true, false, false, 0, PLBookInfoCurrentEpubParserVersion, false },
        { "illegal encryption stamp: -999 without the package", stamped(PLBookInfoIllegalEncryptionParserVersion), true, false, false, -999,
            PLBookInfoIllegalEncryptionParserVersion, false },
        { "older parser: full parse, parse date kept", stamped("BookEPUB Parser - 2015.01.01"), false, false, false, 0,
            PLBookInfoCurrentEpubParserVersion, false },
        { "dirty: full parse", [&](PLBookInfo& book) { stamped(PLBookInfoCurrentEpubParserVersion)(book); book.setValueForKey("isDirty", true); },
            false, false, false, 0, PLBookInfoCurrentEpubParserVersion, true },
        { "updated after the parse: full parse",
            [&](PLBookInfo& book) { stamped(PLBookInfoCurrentEpubParserVersion)(book); book.setValueForKey("updateDate", OsValue(later)); }, false,
            false, false, 0, PLBookInfoCurrentEpubParserVersion, true },
        { "always-full-parse default", stamped(PLBookInfoCurrentEpubParserVersion), false, true, false, 0, PLBookInfoCurrentEpubParserVersion, true },
        { "skip all: nothing, even never parsed", nullptr, false, false, true, 0, "", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ParserRecords records;
        auto folder = writeParserBook(OsTestEpubBuilder());
        auto book = records.insert(folder);
        records.context->performAndWait([&] {
            if (c.setUp)
                c.setUp(*book);
        });
        if (c.removePackage)
            std::filesystem::remove_all(folder);
        OsUserDefaults::standardUserDefaults()->setBool(c.alwaysFullParse, "_BEAlwaysFullParse");
        EXPECT_EQ(records.parse(book, c.skipAll), c.code);
        OsUserDefaults::standardUserDefaults()->removeObjectForKey("_BEAlwaysFullParse");
        records.context->performAndWait([&] {
            EXPECT_EQ(book->parserVersion(), c.version);
            auto parseDate = book->dateForKey("parseDate");
            EXPECT_EQ(parseDate.has_value() && *parseDate != past, c.newParseDate);
            if (c.newParseDate) {
                EXPECT_FALSE(book->isDirty());
            }
        });
    }
}

TEST(RDEpubBookParser, RecordWithoutBundlePathAnswersMinus1000AndParserFollowsContentType)
{
    ParserRecords records;
    auto book = records.insert(std::nullopt);
    EXPECT_EQ(records.parse(book), -1000);
    records.context->performAndWait([&] {
        EXPECT_FALSE(book->wasParsed());
        EXPECT_NE(dynamic_cast<RDEpubBookParser*>(RDBookParser::parserForBook(book).get()), nullptr);
        for (int64_t type : { 1, 2, 3, 7 }) {
            SCOPED_TRACE(type);
            book->setContentType(type);
            EXPECT_EQ(RDBookParser::parserForBook(book), nullptr);
        }
        EXPECT_EQ(RDBookParser(book).parse(), -2);
    });
}

TEST(RDEpubBookParser, FixedLayoutPagesWithoutSizeBorrowThePreviousPage)
{
    struct Case {
        char const* name;
        std::vector<std::string> viewports;  // one page each; "" has none
        bool navigationInSpine;              // the contents page last, without viewport
        std::vector<OsSize> sizes;
        bool computed;
    };
    std::vector<Case> cases {
        { "first page without size, then aspect-ratio fills", { "", "width=600, height=800", "width=300", "height=400" }, false,
            { { 1024, 768 }, { 600, 800 }, { 300, 400 }, { 300, 400 } }, false },
        { "only the contents page unsized", { "width=500, height=700" }, true, { { 500, 700 }, { 500, 700 } }, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        OsTestEpubBuilder builder;
        builder.clearManifest().setDisplayOptions({ { "*", { { "fixed-layout", "true" } } } });
        for (size_t i = 0; i < c.viewports.size(); ++i) {
            auto id = "p" + std::to_string(i + 1);
            auto page = c.viewports[i].empty() ? OsTestEpubBuilder::chapter("Page") : OsTestEpubBuilder::fixedLayoutPage(c.viewports[i]);
            builder.addItem(id, id + ".xhtml", "application/xhtml+xml", page).addItemref(id);
        }
        builder.setNavDocument({ { "Page 1", "p1.xhtml" } });
        if (c.navigationInSpine)
            builder.addItemref("nav");
        ParserRecords records;
        auto book = records.insert(writeParserBook(builder));
        ASSERT_EQ(records.parse(book), 0);
        records.context->performAndWait([&] {
            ASSERT_TRUE(book->isFixedLayout());
            auto documents = book->sortedDocuments();
            ASSERT_EQ(documents.size(), c.sizes.size());
            for (size_t i = 0; i < documents.size(); ++i) {
                SCOPED_TRACE(documents[i]->href());
                EXPECT_EQ(documents[i]->fixedLayoutSize(), c.sizes[i]);
            }
            EXPECT_EQ(book->boolForKey("hasComputedFixedLayoutSize"), c.computed);
        });
    }
}

TEST(RDEpubBookParser, StoreMetadataFileReachesTheRecord)
{
    struct Case {
        char const* name;
        OsDictionary metadata;
        bool obeyPageBreaks;
        double confidence;
    };
    auto experience = [](double confidence) {
        return OsValue(OsArray { OsValue(OsDictionary { { "kind", "end-of-book" }, { "location-type", "cfi" }, { "location", "epubcfi(/6/4!/4)" },
            { "version", "2" }, { "params", OsValue(OsArray { OsValue(OsDictionary { { "confidence", confidence } }) }) } }) });
    };
    std::vector<Case> cases {
        { "everything, page breaks off",
            OsDictionary { { "obeyPageBreaks", false }, { "artwork-template-name", OsValue(int64_t(7)) }, { "language", "FR_ca" },
                { "coverWritingMode", "vertical-rl" }, { "scrollDirection", "vertical" }, { "experiences", experience(1.7) } },
            false, 1.0 },
        { "no page-break entry means on", OsDictionary { { "experiences", experience(-0.2) } }, true, 0.0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto folder = writeParserBook(OsTestEpubBuilder());
        writeStoreMetadata(folder, c.metadata);
        ParserRecords records;
        auto book = records.insert(folder);
        // A store book: page breaks are then the file's to decide.
        records.context->performAndWait([&] { book->setCleanedStringIfString("storeId", OsValue("123")); });
        ASSERT_EQ(records.parse(book), 0);
        records.context->performAndWait([&] {
            EXPECT_EQ(book->obeyPageBreaks(), c.obeyPageBreaks);
            EXPECT_EQ(book->stringForKey("endOfBookLocation"), "epubcfi(/6/4!/4)");
            EXPECT_EQ(book->stringForKey("endOfBookVersion"), "2");
            EXPECT_DOUBLE_EQ(book->doubleForKey("endOfBookConfidence"), c.confidence);
            if (c.metadata.find("language")) {
                EXPECT_EQ(book->stringForKey("bookLanguage"), "fr-CA");
                EXPECT_EQ(book->stringForKey("genericCoverTemplate"), "7");
                EXPECT_EQ(book->stringForKey("coverWritingModeString"), "vertical-rl");
                EXPECT_EQ(book->stringForKey("scrollDirection"), "vertical");
            } else {
                EXPECT_EQ(book->stringForKey("bookLanguage"), "en");
                EXPECT_EQ(book->stringForKey("scrollDirection"), "default");
            }
        });
    }
}

TEST(RDEpubBookParser, LanguageIdentifiersAreCanonical)
{
    struct Case {
        char const* given;
        char const* canonical;
    };
    for (auto c : { Case { "en", "en" }, Case { "EN_us", "en-US" }, Case { "zh-hant-tw", "zh-Hant-TW" }, Case { "ja-JP", "ja-JP" },
             Case { "", "" }, Case { "not a language!", "not a language!" } }) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(RDEpubBookParser::canonicalLanguageIdentifier(c.given), c.canonical);
    }
}

TEST(RDEpubBookParser, ContentsCfiMapIsCachedPerBookInsideTheCacheFolder)
{
    OsTestEpubBuilder builder;
    builder.setNavDocument({ { "One", "chapter1.xhtml" }, { "<span>Two</span>", "chapter2.xhtml" } });
    ParserRecords records;
    // A key that would name a path outside the folder still names a file in it.
    std::string key = "../../escape/KEY";
    auto book = records.insert(writeParserBook(builder), key);
    ASSERT_EQ(records.parse(book), 0);
    auto path = std::filesystem::path(RDEpubBookParser::bookCachedDataPathForBookWithKey(key));
    EXPECT_EQ(path.parent_path(), std::filesystem::path(RDEpubBookParser::bookExtraInfoCacheDirectory()));
    EXPECT_TRUE(std::filesystem::exists(path));
    auto map = RDEpubBookParser::cachedDataForBookDatabaseKey(key, "tocCfiIdMap");
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->isDictionary());
    EXPECT_FALSE(RDEpubBookParser::cachedDataForBookDatabaseKey(key, "other"));
    EXPECT_FALSE(RDEpubBookParser::cachedDataForBookDatabaseKey("NO-SUCH-BOOK", "tocCfiIdMap"));
}

TEST(RDEpubBookParser, MediaOverlayElementsAreParsedOnFirstRequest)
{
    OsTestEpubBuilder builder;
    builder.clearManifest()
        .addItem("c1", "chapter1.xhtml", "application/xhtml+xml", OsTestEpubBuilder::chapter("One"), "media-overlay=\"ov1\"")
        .addItem("c2", "chapter2.xhtml", "application/xhtml+xml", OsTestEpubBuilder::chapter("Two"))
        .addItem("ov1", "smil/chapter1.smil", "application/smil+xml",
            OsTestEpubBuilder::smilDocument({ { "../chapter1.xhtml#s1", "../audio/one.mp3", "0s", "1.5s", "p1", "" },
                { "../chapter1.xhtml#s2", "../audio/one.mp3", "5s", "2s", "backwards", "" },
                { "../chapter1.xhtml#s3", "../audio/one.mp3", "2s", "3s", "p3", "" } }))
        .addItemref("c1")
        .addItemref("c2")
        .setNavDocument({ { "One", "chapter1.xhtml" } });
    ParserRecords records;
    auto book = records.insert(writeParserBook(builder));
    ASSERT_EQ(records.parse(book), 0);
    records.context->performAndWait([&] {
        ASSERT_TRUE(records.context->save());
        auto documents = book->sortedDocuments();
        ASSERT_EQ(documents.size(), 2u);
        EXPECT_FALSE(documents[1]->mediaOverlayElements());
        ASSERT_TRUE(documents[0]->hasMediaOverlayElements());
        for (int pass = 0; pass < 2; ++pass) { // the second request reads what the first stored
            SCOPED_TRACE(pass);
            auto elements = documents[0]->mediaOverlayElements();
            ASSERT_TRUE(elements);
            ASSERT_EQ(elements->size(), 2u); // the clip that ends before it starts is skipped
            EXPECT_EQ((*elements)[0]->elementId(), "s1");
            EXPECT_EQ((*elements)[1]->elementId(), "s3");
            EXPECT_EQ((*elements)[1]->documentAbsoluteOrder(), 1);
            for (auto const& element : *elements) {
                EXPECT_EQ(element->documentHref(), "chapter1.xhtml");
                EXPECT_EQ(element->audioHref(), "audio/one.mp3");
            }
            EXPECT_DOUBLE_EQ((*elements)[0]->audioEnd(), 1.5);
            EXPECT_TRUE(documents[0]->boolForKey("mediaOverlayParsed"));
        }
    });
}

TEST(RDEpubBookParser, StoredAuthorStaysLanguageIsOverwrittenAndRightToLeftIsTheDefaultForArabicAndHebrew)
{
    struct Case {
        char const* language;
        char const* spineDirection;   // empty: none given
        char const* expected;
    };
    for (auto const& c : std::vector<Case> { { "ar", "", "rtl" }, { "ar", "ltr", "ltr" }, { "he-IL", "", "rtl" }, { "en", "", "default" } }) {
        SCOPED_TRACE(std::string(c.language) + " / " + c.spineDirection);
        OsTestEpubBuilder builder;
        builder.setMetadata(std::string("<dc:title>Package Title</dc:title><dc:creator>Package Author</dc:creator><dc:language>") + c.language
            + "</dc:language><dc:identifier id=\"bookid\">urn:uuid:rtl</dc:identifier>");
        if (*c.spineDirection)
            builder.setSpineAttributes(std::string("toc=\"ncx\" page-progression-direction=\"") + c.spineDirection + "\"");
        ParserRecords records;
        auto book = records.insert(writeParserBook(builder));
        records.context->performAndWait([&] {
            book->setBookAuthor("Stored Author");
            book->setOptionalString("bookLanguage", "fr");
        });
        ASSERT_EQ(records.parse(book), 0);
        records.context->performAndWait([&] {
            EXPECT_EQ(book->bookAuthor(), "Stored Author");
            EXPECT_EQ(book->bookTitle(), "Package Title");   // absent before: filled
            EXPECT_EQ(book->stringForKey("bookLanguage"), c.language);
            EXPECT_EQ(book->stringForKey("pageProgressionDirection"), c.expected);
        });
    }
}

TEST(RDEpubBookParser, EncryptedPackagesAnswerMinus999AndFontObfuscationParses)
{
    {
        // A protected book: the manifest pass stops at the protected file and
        // no spine position is given out.
        OsTestEpubBuilder builder;
        builder.setEncryption({ { "OEBPS/chapter2.xhtml", "http://www.w3.org/2001/04/xmlenc#aes128-cbc" } });
        ParserRecords records;
        auto book = records.insert(writeParserBook(builder));
        EXPECT_EQ(records.parse(book), -999);
        records.context->performAndWait([&] {
            EXPECT_EQ(book->parserVersion(), PLBookInfoIllegalEncryptionParserVersion);
            EXPECT_TRUE(book->sortedDocuments().empty());
            for (auto const& document : book->allDocuments())
                EXPECT_NE(document->href(), "chapter1.xhtml");   // listed before the protected file
        });
        // Asked again, the stamp answers without reading the package.
        EXPECT_EQ(records.parse(book), -999);
    }
    {
        OsTestEpubBuilder builder;
        builder.addItem("font", "fonts/a.otf", "font/otf", "not really a font")
            .setEncryption({ { "OEBPS/fonts/a.otf", "http://www.idpf.org/2008/embedding" } });
        ParserRecords records;
        auto book = records.insert(writeParserBook(builder));
        EXPECT_EQ(records.parse(book), 0);
        records.context->performAndWait([&] {
            EXPECT_EQ(book->parserVersion(), PLBookInfoCurrentEpubParserVersion);
            EXPECT_EQ(book->sortedDocuments().size(), 3u);
            auto font = book->documentAtPath("fonts/a.otf");
            ASSERT_TRUE(font);
            EXPECT_EQ(font->documentOrdinal(), -1);
            EXPECT_EQ(font->stringForKey("encryptionAlgorithm"), "http://www.idpf.org/2008/embedding");
        });
    }
}

TEST(RDEpubBookParser, NavigationTargetsGiveHrefAndBaseHref)
{
    OsTestEpubBuilder builder;
    std::vector<OsTestEpubNavEntry> toc { { "One", "chapter1.xhtml" }, { "Two", "chapter2.xhtml#part-b" }, { "Two again", "chapter2.xhtml#part-c" } };
    builder.setNcx(toc).setNavDocument(toc);
    ParserRecords records;
    auto book = records.insert(writeParserBook(builder));
    ASSERT_EQ(records.parse(book), 0);
    records.context->performAndWait([&] {
        auto chapters = book->objectsForKey("chapters");
        std::sort(chapters.begin(), chapters.end(), [](auto& a, auto& b) { return a->integerForKey("absoluteOrder") < b->integerForKey("absoluteOrder"); });
        ASSERT_EQ(chapters.size(), 3u);
        struct Expected {
            char const* name;
            std::optional<std::string> href;
            char const* baseHref;
        };
        std::vector<Expected> expected { { "One", "chapter1.xhtml", "chapter1.xhtml" }, { "Two", "chapter2.xhtml#part-b", "chapter2.xhtml" },
            { "Two again", "chapter2.xhtml#part-c", "chapter2.xhtml" } };
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(chapters[i]->stringForKey("name"), expected[i].name);
            EXPECT_EQ(chapters[i]->optionalStringForKey("href"), expected[i].href);
            EXPECT_EQ(chapters[i]->stringForKey("baseHref"), expected[i].baseHref);
        }
        // The documents the entries point into know it.
        auto documents = book->sortedDocuments();
        ASSERT_EQ(documents.size(), 3u);
        EXPECT_TRUE(documents[0]->hasTocElements());
        EXPECT_TRUE(documents[1]->hasTocElements());
        EXPECT_FALSE(documents[2]->hasTocElements());
    });
}
