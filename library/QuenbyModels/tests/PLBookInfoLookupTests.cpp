// Finding records, listing and looking up a book's documents, navigation
// entries per document, and the book's web and file URLs.
#include "OsManagedObjectContext.h"
#include "OsTestSupport.h"
#include "PLBookInfo.h"
#include "PLEpubInfoSource.h"
#include "RDDocument.h"
#include "RDLocation.h"

#include <gtest/gtest.h>

namespace PLBookInfoLookupTestsDetail {

struct DocumentRow {
    std::string href;
    int64_t ordinal;
    bool nonlinear = false;
    std::string mime = "application/xhtml+xml";
    std::optional<std::string> overlay = std::nullopt;
    double width = 0;
    double height = 0;
};

// Records in a store of their own; every call runs on the context's queue.
struct Records {
    std::shared_ptr<PLEpubInfoSource> source = PLEpubInfoSource::create("LookupTests");
    std::shared_ptr<OsManagedObjectContext> context = source->newManagedObjectContextWithPrivateQueueConcurrency();

    std::shared_ptr<PLBookInfo> book(std::string const& key, std::vector<DocumentRow> const& documents = {}, std::string title = {})
    {
        std::shared_ptr<PLBookInfo> book;
        context->performAndWait([&] {
            book = context->insertNewObject<PLBookInfo>("PLBookInfo");
            book->setValueForKey("databaseKey", key);
            book->setBookBundlePath("/books/" + key);
            book->setValueForKey("bookContentSubpath", "OEBPS");
            book->setBookTitle(title.empty() ? key : title);
            for (auto const& row : documents) {
                auto document = RDDocument::newEmptyDocument(context);
                document->setValueForKey("bookDatabaseKey", key);
                document->setValueForKey("href", row.href);
                document->setValueForKey("documentOrdinal", row.ordinal);
                document->setValueForKey("nonlinearElement", row.nonlinear);
                document->setValueForKey("mime", row.mime);
                if (row.overlay)
                    document->setValueForKey("mediaOverlayHref", *row.overlay);
                document->setValueForKey("fixedLayoutWidth", row.width);
                document->setValueForKey("fixedLayoutHeight", row.height);
            }
        });
        return book;
    }

    std::shared_ptr<OsManagedObject> entry(char const* entity, std::string const& name, std::string const& href, int64_t order)
    {
        auto object = context->insertNewObjectForEntityForName(entity);
        object->setValueForKey("name", name);
        object->setValueForKey("href", href);
        auto hash = href.find('#');
        object->setValueForKey("baseHref", href.substr(0, hash));
        object->setValueForKey("absoluteOrder", order);
        return object;
    }

    void run(std::function<void()> const& block) { context->performAndWait(block); }
};

std::vector<std::string> keys(std::vector<std::shared_ptr<PLBookInfo>> const& books)
{
    std::vector<std::string> out;
    for (auto const& book : books)
        out.push_back(book->databaseKey());
    return out;
}

std::vector<std::string> names(std::optional<std::vector<OsDictionary>> const& entries)
{
    std::vector<std::string> out;
    for (auto const& entry : entries.value_or(std::vector<OsDictionary> {}))
        out.push_back(entry.find("name")->stringValue());
    return out;
}

} // namespace PLBookInfoLookupTestsDetail

using namespace PLBookInfoLookupTestsDetail;

TEST(PLBookInfoLookup, FetchFormsSortLimitAndLeaveOutDeletedBooks)
{
    Records records;
    records.book("B", {}, "Beta");
    records.book("A", {}, "Alpha");
    records.book("C", {}, "Gamma");
    auto deletedBook = records.book("D", {}, "Delta");
    records.run([&] {
        deletedBook->setValueForKey("deletedFlag", true);
        auto context = records.context;
        EXPECT_EQ(keys(PLBookInfo::booksWithPredicate(std::nullopt, "bookTitle", true, 0, context)), (std::vector<std::string> { "A", "B", "C" }));
        EXPECT_EQ(keys(PLBookInfo::booksWithPredicate(std::nullopt, "bookTitle", false, 2, context)), (std::vector<std::string> { "C", "B" }));
        auto notBeta = OsPredicate::predicateWithFormat("bookTitle != %@", { "Beta" });
        EXPECT_EQ(keys(PLBookInfo::booksWithPredicate(notBeta, { OsSortDescriptor("bookTitle", false) }, context)),
            (std::vector<std::string> { "C", "A" }));
        EXPECT_EQ(PLBookInfo::booksWithPredicate(notBeta, context).size(), 2u);
        auto identifiers = PLBookInfo::bookObjectIDsWithPredicate(std::nullopt, context);
        EXPECT_EQ(identifiers.size(), 3u);
        // A deleted record is still found by its key.
        auto deleted = PLBookInfo::bookFromDatabaseKey("D", context);
        ASSERT_TRUE(deleted);
        EXPECT_EQ(std::count(identifiers.begin(), identifiers.end(), deleted->objectID()), 0);
        EXPECT_FALSE(PLBookInfo::bookFromDatabaseKey("", context));

        // A one-character store identifier falls back to the unique identifier.
        EXPECT_EQ(PLBookInfo::databaseKeyFromStoreIdAndUniqueId("7", "UNIQUE"), "UNIQUE");
        EXPECT_EQ(PLBookInfo::databaseKeyFromStoreIdAndUniqueId("77", "UNIQUE"), "77");
        EXPECT_EQ(PLBookInfo::databaseKeyFromStoreIdAndUniqueId(OsValue(1234), "U"), std::nullopt);
    });
}

TEST(PLBookInfoLookup, HrefsResolveAgainstTheBookBaseURL)
{
    Records records;
    auto book = records.book("K1", { { "Text/ch 1.xhtml", 0 }, { "", -1 } });
    auto odd = records.book("MY KEY");
    auto urn = records.book("urn:uuid:k-1");
    records.run([&] {
        ASSERT_TRUE(book->baseURL());
        EXPECT_EQ(book->baseURL()->absoluteString(), "folira://K1");
        struct Case {
            std::optional<std::string> href;
            std::optional<std::string> url;
        };
        for (auto const& c : std::vector<Case> {
                 { "chapter.xhtml", "folira://K1/chapter.xhtml" },
                 { "Text/ch 1.xhtml#note-2", "folira://K1/Text/ch%201.xhtml#note-2" },
                 { "d\xC3\xA9j\xC3\xA0.xhtml", "folira://K1/d%C3%A9j%C3%A0.xhtml" },
                 { "a%20b.xhtml", "folira://K1/a%20b.xhtml" },        // escapes already there stay
                 { "100%.xhtml", "folira://K1/100%25.xhtml" },        // a stray "%" is escaped
                 { "../../up.xhtml", "folira://K1/up.xhtml" },         // never above the book
                 { "", "folira://K1" },
                 { std::nullopt, std::nullopt },
             }) {
            SCOPED_TRACE(c.href.value_or("(nil)"));
            auto url = book->urlForHref(c.href);
            EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.url);
        }
        auto documents = book->allDocuments();
        ASSERT_EQ(documents.size(), 2u);
        EXPECT_EQ(book->urlForDocument(documents[0].get()), std::nullopt);   // the one without href
        EXPECT_EQ(book->urlForDocument(documents[1].get())->absoluteString(), "folira://K1/Text/ch%201.xhtml");
        EXPECT_EQ(book->urlForDocument(nullptr), std::nullopt);

        // A key that a URL host cannot hold still names that one book.
        ASSERT_TRUE(odd->baseURL());
        EXPECT_EQ(odd->baseURL()->absoluteString(), "folira://MY%20KEY");
        EXPECT_EQ(odd->urlForHref("a.xhtml")->absoluteString(), "folira://MY%20KEY/a.xhtml");
        ASSERT_TRUE(urn->urlForHref("a.xhtml"));
        EXPECT_EQ(urn->urlForHref("a.xhtml")->absoluteString(), "folira://urn%3Auuid%3Ak-1/a.xhtml");

        // Pictures named by web URLs are read from the content root.
        EXPECT_EQ(book->makeFileUrlIfPossible(*book->urlForHref("images/Cover.JPG")).filePath(), "/books/K1/OEBPS/images/Cover.JPG");
        auto page = *book->urlForHref("chapter.xhtml");
        EXPECT_EQ(book->makeFileUrlIfPossible(page), page);
    });
}

TEST(PLBookInfoLookup, DocumentQueries)
{
    Records records;
    auto book = records.book("DOCS", {
        { "cover.xhtml", 0, true, "application/xhtml+xml", std::nullopt, 600, 800 },
        { "one.xhtml", 1, false, "application/xhtml+xml", "one.smil", 610, 810 },
        { "two.xhtml", 2, false, "application/xhtml+xml", std::nullopt, 620, 820 },
        { "two.xhtml", 3, false, "application/xhtml+xml", std::nullopt, 620, 820 },     // the same item again in the spine
        { "style.css", -1, false, "text/css" },
    });
    auto empty = records.book("EMPTY");
    records.run([&] {
        book->setOptionalString("firstDocumentHref", "one.xhtml#start");
        EXPECT_EQ(book->linearDocumentCount(), 3);
        EXPECT_EQ(book->readingDocumentCount(), 4);
        EXPECT_EQ(book->fixedLayoutSizeForDocumentWithOrdinal(1), (OsSize { 610, 810 }));
        EXPECT_EQ(book->fixedLayoutSizeForDocumentWithOrdinal(9), (OsSize { 620, 820 }));   // none there: the last one's
        EXPECT_EQ(empty->fixedLayoutSizeForDocumentWithOrdinal(0), (OsSize {}));

        EXPECT_EQ(book->mimeFromHref("style.css"), "text/css");
        EXPECT_EQ(book->mimeFromHref("two.xhtml"), std::nullopt);   // two documents: no single answer
        EXPECT_EQ(book->mimeFromHref("missing.xhtml"), std::nullopt);
        EXPECT_EQ(book->mimeFromHref(""), std::nullopt);

        EXPECT_TRUE(book->hasMediaOverlayElements());
        EXPECT_FALSE(empty->hasMediaOverlayElements());

        // A duplicated href answers its smallest ordinal.
        ASSERT_TRUE(book->documentAtPath("two.xhtml"));
        EXPECT_EQ(book->documentAtPath("two.xhtml")->documentOrdinal(), 2);
        // The first location resolves through the part before "#".
        EXPECT_EQ(book->firstDocumentLocation()->ordinal(), 1);
        // A non-linear first document gives the first linear one.
        book->setOptionalString("firstDocumentHref", "cover.xhtml");
        EXPECT_EQ(book->firstDocumentLocation()->ordinal(), 1);
        EXPECT_EQ(empty->firstDocumentLocation()->ordinal(), 0);
        EXPECT_EQ(book->linearOrdinalOffsetByDistance(1, 2), 3);
        EXPECT_EQ(book->linearOrdinalOffsetByDistance(3, 1), PLBookInfo::NotFound);
        EXPECT_EQ(book->linearOrdinalOffsetByDistance(1, -1), PLBookInfo::NotFound);
        EXPECT_EQ(book->linearOrdinalOffsetByDistance(0, 1), PLBookInfo::NotFound);   // not linear

        book->setContentType(0);
        EXPECT_EQ(book->assetType(), "application/ePub");
        book->setFixedLayout(true);
        EXPECT_EQ(book->assetType(), "application/ePubPictureBook");

        auto dictionary = book->dictionaryRepresentation();
        EXPECT_EQ(dictionary.find("databaseKey")->stringValue(), "DOCS");
        EXPECT_EQ(dictionary.find("firstDocumentHref")->stringValue(), "cover.xhtml");
        // Attributes without a value are there too, as nil.
        ASSERT_TRUE(dictionary.find("bookAuthor"));
        EXPECT_TRUE(dictionary.find("bookAuthor")->isNull());
    });
}

TEST(PLBookInfoLookup, NavigationEntriesAndPagesOfOneDocument)
{
    Records records;
    auto book = records.book("NAV", { { "one.xhtml", 0 }, { "two.xhtml", 1 } });
    auto other = records.book("OTHER", { { "one.xhtml", 0 } });
    records.run([&] {
        auto documents = book->sortedDocuments();
        EXPECT_EQ(book->physicalPageMapForDocument(documents[0].get()), std::nullopt);   // no page list at all
        auto third = records.entry("RDNavigationInfo", "Part 2", "one.xhtml#p2", 2);
        book->addChapters({ records.entry("RDNavigationInfo", "Part 1", "one.xhtml", 0), third,
            records.entry("RDNavigationInfo", "Two", "two.xhtml", 1) });
        book->addChaptersObject(records.entry("RDNavigationInfo", "Part 1a", "one.xhtml#p1a", 1));
        other->addChaptersObject(records.entry("RDNavigationInfo", "Elsewhere", "one.xhtml", 0));
        book->addPhysicalPages({ records.entry("RDPhysicalPage", "ii", "one.xhtml#ii", 1), records.entry("RDPhysicalPage", "i", "one.xhtml#i", 0) });
        book->addPhysicalPagesObject(records.entry("RDPhysicalPage", "1", "two.xhtml#1", 2));

        EXPECT_EQ(names(book->navigationInfosForDocument(documents[0].get())), (std::vector<std::string> { "Part 1", "Part 1a", "Part 2" }));
        EXPECT_EQ(names(book->navigationInfosForDocument(documents[1].get())), (std::vector<std::string> { "Two" }));
        EXPECT_EQ(book->navigationInfosForDocument(nullptr), std::nullopt);
        auto pages = book->physicalPageMapForDocument(documents[0].get());
        ASSERT_TRUE(pages);
        EXPECT_EQ(names(pages), (std::vector<std::string> { "i", "ii" }));
        EXPECT_EQ(pages->front().find("href")->stringValue(), "one.xhtml#i");
        EXPECT_EQ(book->physicalPageMapForDocument(nullptr), std::nullopt);

        EXPECT_FALSE(book->suppressTOC());
        book->removeChapters({ third });
        EXPECT_EQ(names(book->navigationInfosForDocument(documents[0].get())), (std::vector<std::string> { "Part 1", "Part 1a" }));
        book->removePhysicalPages(book->objectsForKey("physicalPages"));
        EXPECT_FALSE(book->hasPhysicalPages());
        auto landmark = records.entry("RDLandmarkInfo", "Start", "one.xhtml", 0);
        book->addLandmarksObject(landmark);
        EXPECT_EQ(book->objectsForKey("landmarks").size(), 1u);
        book->removeLandmarks({ landmark });
        EXPECT_TRUE(book->objectsForKey("landmarks").empty());
    });
}
