#include "BEProtocolCacheItem.h"
#include "BookEPUBModelTestSupport.h"
#include "BookEntity.h"
#include "ChapterEntity.h"
#include "DocumentAnchor.h"
#include "DocumentEntity.h"
#include "DocumentEntityID.h"
#include "IsNotEmpty.h"
#include "OsCodedForm.h"
#include "PhysicalPageEntity.h"

#include <gtest/gtest.h>

namespace BookEntityTestsDetail {

std::shared_ptr<DocumentEntityType> document(std::string href, int64_t ordinal, bool nonLinear = false,
    std::string manifestId = {})
{
    if (manifestId.empty())
        manifestId = "id-" + href;
    return DocumentEntity::create(std::move(href), ordinal, nonLinear, std::move(manifestId));
}

// Linear: ch2 (ordinal 2), ch1 (1), "ch 3.xhtml" (3), dup (4, later one with ordinal 1 in allDocuments);
// non-linear: notes.xhtml (5), outside.xhtml (-1, nonLinear false).
struct Book {
    std::shared_ptr<DocumentEntityType> ch1 = document("text/ch1.xhtml", 1);
    std::shared_ptr<DocumentEntityType> ch2 = document("text/ch2.xhtml", 2);
    std::shared_ptr<DocumentEntityType> ch3 = document("ch 3.xhtml", 3);
    std::shared_ptr<DocumentEntityType> notes = document("notes.xhtml", 5, true);
    std::shared_ptr<DocumentEntityType> outside = document("outside.xhtml", -1, false);
    std::shared_ptr<DocumentEntityType> sameOrdinal = document("text/again.xhtml", 1, false, "again");
    std::shared_ptr<BookEntity> entity;

    explicit Book(BookEntity::Properties p = {})
    {
        p.assetID = "asset";
        p.title = "Title";
        p.tocHref = "nav.xhtml";
        p.baseURL = *OsURL::parse("folira://BOOKKEY/");
        p.linearDocuments = { ch2, ch1, ch3 };
        p.allDocuments = { ch1, ch2, ch3, notes, outside, sameOrdinal };
        p.chapters = {
            ChapterEntity::create("text/ch1.xhtml", "One", 0, 0),
            ChapterEntity::create("text/ch1.xhtml#sec2", "One.Two", 1, 1),
            ChapterEntity::create("text/ch2.xhtml", "Two", 0, 2),
            ChapterEntity::create("#sec2", "Fragment", 0, 3),
            ChapterEntity::create("", "Empty", 0, 4),
            ChapterEntity::create("##", "Hashes", 0, 5),
        };
        entity = BookEntity::create(std::move(p));
    }
};

} // namespace BookEntityTestsDetail

TEST(BookEntity, LookUpsByOrdinalHrefAndManifestID)
{
    BookEntityTestsDetail::Book book;
    auto const& e = *book.entity;
    // A later document with the same ordinal replaces the earlier one.
    EXPECT_EQ(e.documentFor(int64_t(1)), book.sameOrdinal);
    EXPECT_EQ(e.documentFor(int64_t(5)), book.notes);
    EXPECT_EQ(e.documentFor(int64_t(-1)), book.outside);
    EXPECT_EQ(e.documentFor(int64_t(9)), nullptr);
    EXPECT_EQ(e.documentFor(std::string("notes.xhtml")), book.notes);
    EXPECT_EQ(e.documentFor(std::string("/notes.xhtml")), nullptr);
    EXPECT_EQ(e.documentFor(std::string("notes.xhtml#x")), nullptr);
    // Manifest look-ups see linear documents only.
    EXPECT_EQ(e.documentWith("id-text/ch2.xhtml"), book.ch2);
    EXPECT_EQ(e.documentWith("id-notes.xhtml"), nullptr);
    EXPECT_EQ(e.documents(), e.linearDocuments());
    EXPECT_TRUE(isNotEmpty(e.documents()));
    EXPECT_FALSE(isNotEmpty(std::vector<int> {}));
}

TEST(BookEntity, ChaptersAreFiledUnderTheirDocumentHref)
{
    BookEntityTestsDetail::Book book;
    auto const& byHref = book.entity->chaptersByHref();
    auto names = [&](std::string const& key) {
        std::vector<std::string> result;
        auto it = byHref.find(key);
        if (it != byHref.end()) {
            for (auto const& c : it->second)
                result.push_back(c->name());
        }
        return result;
    };
    EXPECT_EQ(byHref.size(), 5u);
    EXPECT_EQ(names("text/ch1.xhtml"), (std::vector<std::string> { "One", "One.Two" }));
    EXPECT_EQ(names("text/ch2.xhtml"), (std::vector<std::string> { "Two" }));
    EXPECT_EQ(names("sec2"), (std::vector<std::string> { "Fragment" }));
    EXPECT_EQ(names(""), (std::vector<std::string> { "Empty" }));
    EXPECT_EQ(names("##"), (std::vector<std::string> { "Hashes" }));
}

TEST(BookEntity, DocumentURLsArePercentEncodedBelowTheBaseURL)
{
    OsLogStore::clear();
    BookEntityTestsDetail::Book book;
    auto const& e = *book.entity;
    struct Case {
        std::string href;
        std::optional<std::string> url;
    } cases[] = {
        { "ch 1.xhtml", "folira://BOOKKEY/ch%201.xhtml" },
        { "text/a%20b.xhtml", "folira://BOOKKEY/text/a%20b.xhtml" },
        { "a=b,c!$&'()*+;@?\"<>:.xhtml", "folira://BOOKKEY/a%3Db%2Cc%21%24%26%27%28%29%2A%2B%3B%40%3F%22%3C%3E%3A.xhtml" },
        { "caf\xc3\xa9.xhtml", "folira://BOOKKEY/caf%C3%A9.xhtml" },
        { "", std::nullopt },
        { "bad\xff.xhtml", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.href);
        auto url = e.urlForDocumentEntity(*DocumentEntity::create(c.href, 0, false, "m"));
        ASSERT_EQ(url.has_value(), c.url.has_value());
        if (url) {
            EXPECT_EQ(url->absoluteString(), *c.url);
        }
    }
    EXPECT_EQ(BookEPUBModelTestSupport::logCount("Failed to encode document href"), 2u);
    EXPECT_EQ(e.urlForHref("ch 3.xhtml")->absoluteString(), "folira://BOOKKEY/ch%203.xhtml");
    EXPECT_FALSE(e.urlForHref("/ch 3.xhtml"));
    EXPECT_FALSE(e.urlForHref("ch 3.xhtml#frag"));
}

TEST(BookEntity, TableOfContentsAndNonLinearTests)
{
    BookEntityTestsDetail::Book book;
    auto const& e = *book.entity;
    struct Case {
        char const* href;
        bool toc;
        bool nonLinear;
    } cases[] = {
        { "nav.xhtml", true, false },
        { "//nav.xhtml", true, false },
        { "nav.xhtml#toc", false, false },
        { "notes.xhtml#note", false, true },
        { "/notes.xhtml", false, true },
        { "outside.xhtml", false, true },
        { "text/ch1.xhtml", false, false },
        { "missing.xhtml", false, false },
        { "a#b#c", false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.href);
        EXPECT_EQ(e.hrefReferencesTableOfContents(c.href), c.toc);
        EXPECT_EQ(e.hrefReferencesNonLinearDocument(c.href), c.nonLinear);
    }
    EXPECT_TRUE(e.urlReferencesTableOfContents(*OsURL::parse("folira://BOOKKEY/nav.xhtml")));
    EXPECT_TRUE(e.urlReferencesNonLinearDocument(*OsURL::parse("folira://BOOKKEY/notes.xhtml#n1")));

    BookEntity::Properties noToc;
    auto withoutToc = BookEntity::create(noToc);
    EXPECT_FALSE(withoutToc->hrefReferencesTableOfContents("nav.xhtml"));
    EXPECT_FALSE(withoutToc->hrefReferencesTableOfContents(""));
}

TEST(BookEntity, DocumentIndexAndOrdinalAreInverseOverSortedDocuments)
{
    BookEntityTestsDetail::Book book;
    auto const& e = *book.entity;
    auto sorted = e.sortedDocuments();
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0], book.ch1);
    EXPECT_EQ(sorted[2], book.ch3);
    for (int64_t ordinal : { 1, 2, 3 }) {
        auto index = e.documentIndexForOrdinal(ordinal);
        ASSERT_TRUE(index);
        EXPECT_EQ(e.documentOrdinalForIndex(*index), ordinal);
    }
    EXPECT_FALSE(e.documentIndexForOrdinal(5));
    EXPECT_FALSE(e.documentOrdinalForIndex(3));
    EXPECT_FALSE(e.documentOrdinalForIndex(-1));

    auto empty = BookEntity::create({});
    for (int64_t i : { -1, 0, 1 }) {
        EXPECT_FALSE(empty->documentIndexForOrdinal(i));
        EXPECT_FALSE(empty->documentOrdinalForIndex(i));
    }
}

TEST(BookEntity, DerivedPropertiesAndMutableFields)
{
    OsLogStore::clear();
    struct Case {
        BookType type;
        char const* text;
        bool fixed;
    } cases[] = {
        { BookType::reflowable, "reflowable", false },
        { BookType::fixedLayout, "fixed", true },
        { BookType::pdf, "pdf", true },
        { BookType::rmt, "rmt", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(descriptionOf(c.type), c.text);
        BookEntity::Properties p;
        p.collectionType = c.type;
        EXPECT_EQ(BookEntity::create(p)->isFixedLayout(), c.fixed);
    }

    BookEntity::Properties p;
    p.title = "Title";
    p.sample = true;
    p.physicalPages = { PhysicalPageEntity::create("ch1.xhtml#p1", "1") };
    auto sample = BookEntity::create(p);
    EXPECT_EQ(sample->titleOrSampleTitle(), "Sample");
    EXPECT_TRUE(sample->hasPhysicalPages());
    EXPECT_NE(sample->sessionID(), BookEntity::create(p)->sessionID());
    EXPECT_EQ(sample->sessionID().size(), 36u);

    EXPECT_FALSE(sample->versionNumberHumanReadable());
    EXPECT_FALSE(sample->versionNumberHumanReadable());
    EXPECT_EQ(BookEPUBModelTestSupport::logCount("BookEntity Version number is not loaded currently."), 2u);

    EXPECT_EQ(sample->protocolCacheItem(), nullptr);
    auto item = BEProtocolCacheItem::create();
    sample->setProtocolCacheItem(item);
    sample->setPreordered(true);
    EXPECT_EQ(sample->protocolCacheItem(), item);
    EXPECT_TRUE(sample->preordered());
}

TEST(DocumentEntity, LinearityAndTextForms)
{
    auto outside = DocumentEntity::create("epubcfi(/6/4[x])", -1, false, "m", 12, "text/html");
    EXPECT_FALSE(outside->isLinear());
    EXPECT_EQ(outside->description(), "DocumentEntityType ordinal:-1 href:epubcfi(/6/4[redacted]) mime:text/html isLinear:false");
    EXPECT_EQ(outside->textDescription(),
        "ordinal: -1\nmanifestId: m\nhref: epubcfi(/6/4[redacted])\nmime: text/html\nfileSize: 12\nnonLinear: false");
    auto linear = DocumentEntity::create("a.xhtml", 0, false, "a");
    EXPECT_TRUE(linear->isLinear());
    EXPECT_EQ(linear->mime(), "application/xhtml+xml");
    EXPECT_EQ(linear->fileSize(), 0);
    EXPECT_FALSE(DocumentEntity::create("b.xhtml", 1, true, "b")->isLinear());
}

TEST(DocumentEntityID, CodedFormHasTheSingleKeyValue)
{
    auto value = OsEncodeToValue(DocumentEntityID(7));
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, OsValue(OsDictionary { { "value", 7 } }));
    EXPECT_EQ(OsDecodeFromValue<DocumentEntityID>(*value).value(), DocumentEntityID(7));
    EXPECT_EQ(DocumentEntityID(7).description(), "DocumentEntityID(7)");
    for (OsValue bad : { OsValue(OsDictionary {}), OsValue(OsDictionary { { "value", "7" } }), OsValue(7) }) {
        SCOPED_TRACE(bad.debugDescription());
        EXPECT_FALSE(OsDecodeFromValue<DocumentEntityID>(bad));
    }
}

TEST(DocumentAnchor, SplitsHrefsAtTheFragment)
{
    OsLogStore::clear();
    struct Case {
        char const* href;
        bool parses;
        char const* documentHref;
        std::optional<std::string> anchor;
    } cases[] = {
        { "chapter1.xhtml#sec2", true, "chapter1.xhtml", "sec2" },
        { "chapter1.xhtml", true, "chapter1.xhtml", std::nullopt },
        { "#sec2", true, "sec2", std::nullopt },
        { "a##b", true, "a", "b" },
        { "a#b#c", false, "", std::nullopt },
        { "", false, "", std::nullopt },
        { "###", false, "", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.href);
        auto anchor = DocumentAnchor::create(c.href);
        ASSERT_EQ(anchor.has_value(), c.parses);
        if (anchor) {
            EXPECT_EQ(anchor->documentHref(), c.documentHref);
            EXPECT_EQ(anchor->anchorName(), c.anchor);
        }
    }
    EXPECT_EQ(BookEPUBModelTestSupport::logCount("Invalid amount of components in href"), 1u);
    EXPECT_EQ(BookEPUBModelTestSupport::logCount("No document href in href"), 2u);
}

TEST(ChapterAndPhysicalPageEntity, EqualityAndTextForms)
{
    auto a = PhysicalPageEntity::create("ch1.xhtml#p4", "iv");
    EXPECT_TRUE(*a == *PhysicalPageEntity::create("ch1.xhtml#p4", "iv"));
    EXPECT_FALSE(*a == *PhysicalPageEntity::create("ch1.xhtml#p4", "v"));
    EXPECT_EQ(a->description(), "<PhysicalPageEntity>\n    href = ch1.xhtml#p4\n    name = iv");
    auto chapter = ChapterEntity::create("epubcfi(/6/4[c])", "Name", 0, 3);
    EXPECT_EQ(chapter->description(),
        "<ChapterEntity>\n    href = epubcfi(/6/4[redacted])\n    name = Name\n    indentationLevel = 0\n    absoluteOrder = 3");
}
