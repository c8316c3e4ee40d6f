#include "AssetEngineLibraryMgr.h"
#include "BEProtocolCacheItem.h"
#include "BookEntity.h"
#include "ChapterEntity.h"
#include "DocumentEntity.h"
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"
#include "PLBookInfo.h"
#include "PLEpubInfoSource.h"
#include "PhysicalPageEntity.h"
#include "REBookProvider.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

namespace REBookProviderTestsDetail {

// Parses the builder's book into a fresh store and hands the record to `body`
// on its context's queue, where the provider has to run.
void withRecord(OsTestEpubBuilder const& builder, std::string const& key, std::function<void(PLBookInfo&, std::string const& folder)> const& body)
{
    auto manager = AssetEngineLibraryMgr::create();
    AssetEngine::sharedInstance()->setLibraryMgr(manager);
    auto folder = OsTestMakeTemporaryFolder("provider") / (key + ".epub");
    ASSERT_TRUE(builder.writeFolder(folder));
    auto url = OsURL::fileURL(folder.string());
    manager->setAssetIDForAssetAtURL(key, url);
    auto source = PLEpubInfoSource::create("Provider");
    auto context = source->newManagedObjectContextWithPrivateQueueConcurrency();
    auto record = source->bookInfoForURL(url, context);
    ASSERT_TRUE(record && *record) << (record ? "" : record.error().description());
    context->performAndWait([&] { body(**record, folder.string()); });
}

std::shared_ptr<BookEntity> entityOf(PLBookInfo& book)
{
    auto result = REBookProvider::bookEntity(book);
    EXPECT_TRUE(result) << (result ? "" : result.error().description());
    return result ? *result : nullptr;
}

}

using namespace REBookProviderTestsDetail;

TEST(REBookProvider, BuildsSpineDocumentsChaptersAndPagesFromTheRecord)
{
    OsTestEpubBuilder builder;
    builder.addItem("notes", "notes.xhtml", "application/xhtml+xml", OsTestEpubBuilder::chapter("Notes"));
    builder.addItem("cover-image", "cover.png", "image/png", "png");
    builder.addItemref("notes", "linear=\"no\"");
    std::vector<OsTestEpubNavEntry> toc {
        { "Chapter 1", "chapter1.xhtml", {}, {}, {}, { { "Section 1.1", "chapter1.xhtml#s1" } } },
        { "Chapter 2", "chapter2.xhtml" },
        { "Chapter 3", "chapter3.xhtml" },
    };
    std::vector<OsTestEpubNavEntry> pages { { "i", "chapter1.xhtml#p1" }, { "2", "chapter2.xhtml#p2" } };
    builder.setNcx(toc, pages);
    builder.setNavDocument(toc, pages);

    withRecord(builder, "BOOK1", [](PLBookInfo& book, std::string const& folder) {
        auto entity = entityOf(book);
        ASSERT_TRUE(entity);

        struct Expected {
            char const* href;
            int64_t ordinal;
            char const* manifestId;
            bool isLinear;
        };
        std::vector<Expected> expected {
            { "chapter1.xhtml", 0, "chapter1", true },
            { "chapter2.xhtml", 1, "chapter2", true },
            { "chapter3.xhtml", 2, "chapter3", true },
            { "notes.xhtml", 3, "notes", false },
        };
        // Manifest items outside the spine (the image) are no spine documents.
        ASSERT_EQ(entity->allDocuments().size(), expected.size());
        ASSERT_EQ(entity->linearDocuments().size(), 3u);
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].href);
            auto const& document = entity->allDocuments()[i];
            EXPECT_EQ(document->href(), expected[i].href);
            EXPECT_EQ(document->ordinal(), expected[i].ordinal);
            EXPECT_EQ(document->manifestId(), expected[i].manifestId);
            EXPECT_EQ(document->isLinear(), expected[i].isLinear);
            EXPECT_EQ(document->mime(), "application/xhtml+xml");
            if (expected[i].isLinear) {
                EXPECT_EQ(entity->linearDocuments()[i]->href(), expected[i].href);
            }
            // The look-ups see the same documents.
            EXPECT_EQ(entity->documentFor(expected[i].ordinal), document);
            EXPECT_EQ(entity->documentWith(expected[i].manifestId) != nullptr, expected[i].isLinear);
        }
        EXPECT_EQ(entity->firstDocumentOrdinal(), 0);

        EXPECT_EQ(entity->assetID(), "BOOK1");
        EXPECT_EQ(entity->bookDatabaseKey(), std::optional<std::string>("BOOK1"));
        EXPECT_EQ(entity->path(), folder);
        EXPECT_EQ(entity->baseURL().absoluteString(), "folira://BOOK1");
        EXPECT_EQ(entity->urlForHref("chapter2.xhtml")->absoluteString(), "folira://BOOK1/chapter2.xhtml");
        EXPECT_EQ(entity->title(), "Test Book");
        EXPECT_EQ(entity->author(), "Ann Author");
        EXPECT_EQ(entity->bookLanguage(), "en");
        EXPECT_EQ(entity->collectionType(), BookType::reflowable);
        EXPECT_FALSE(entity->fixedLayoutSize());
        EXPECT_FALSE(entity->versionNumberHumanReadable());
        EXPECT_EQ(entity->tocHref(), book.tocPageHref());
        EXPECT_FALSE(entity->suppressTOC());
        EXPECT_TRUE(entity->protocolCacheItem());

        struct Chapter {
            char const* href;
            char const* name;
            int64_t indentationLevel;
            int64_t absoluteOrder;
        };
        std::vector<Chapter> chapters {
            { "chapter1.xhtml", "Chapter 1", 0, 0 },
            { "chapter1.xhtml#s1", "Section 1.1", 1, 1 },
            { "chapter2.xhtml", "Chapter 2", 0, 2 },
            { "chapter3.xhtml", "Chapter 3", 0, 3 },
        };
        ASSERT_EQ(entity->chapters().size(), chapters.size());
        for (size_t i = 0; i < chapters.size(); ++i) {
            SCOPED_TRACE(chapters[i].href);
            auto const& chapter = *entity->chapters()[i];
            EXPECT_EQ(chapter.href(), chapters[i].href);
            EXPECT_EQ(chapter.name(), chapters[i].name);
            EXPECT_EQ(chapter.indentationLevel(), chapters[i].indentationLevel);
            EXPECT_EQ(chapter.absoluteOrder(), chapters[i].absoluteOrder);
        }
        EXPECT_EQ(entity->chaptersByHref().at("chapter1.xhtml").size(), 2u);

        ASSERT_TRUE(entity->hasPhysicalPages());
        ASSERT_EQ(entity->physicalPages().size(), 2u);
        EXPECT_EQ(*entity->physicalPages()[0], *PhysicalPageEntity::create("chapter1.xhtml#p1", "i"));
        EXPECT_EQ(*entity->physicalPages()[1], *PhysicalPageEntity::create("chapter2.xhtml#p2", "2"));

        // Every opening is its own session with its own entity.
        auto again = entityOf(book);
        ASSERT_TRUE(again);
        EXPECT_NE(again->sessionID(), entity->sessionID());
    });
}

TEST(REBookProvider, MissingMetadataBecomesEmptyStringsAndNoPageList)
{
    struct Case {
        char const* name;
        std::string metadata;
        char const* title;
        char const* author;
        char const* language;
    };
    std::string identifier = "<dc:identifier id=\"bookid\">urn:uuid:0</dc:identifier>";
    std::vector<Case> cases {
        { "nothing", identifier, "", "", "" },
        { "title only", identifier + "<dc:title>Only</dc:title>", "Only", "", "" },
        { "author and language", identifier + "<dc:creator>Bo</dc:creator><dc:language>fr</dc:language>", "", "Bo", "fr" },
    };
    int index = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        OsTestEpubBuilder builder;
        builder.setMetadata(c.metadata);
        withRecord(builder, "META" + std::to_string(index++), [&](PLBookInfo& book, std::string const&) {
            auto entity = entityOf(book);
            ASSERT_TRUE(entity);
            EXPECT_EQ(entity->title(), c.title);
            EXPECT_EQ(entity->author(), c.author);
            EXPECT_EQ(entity->bookLanguage(), c.language);
            EXPECT_FALSE(entity->hasPhysicalPages());
            EXPECT_EQ(entity->allDocuments().size(), 3u);
        });
    }
}

TEST(REBookProvider, RecordWithoutAssetIDOrFolderIsAnErrorNotAStop)
{
    struct Case {
        char const* name;
        std::function<void(PLBookInfo&)> breakIt;
    };
    std::vector<Case> cases {
        { "no asset identifier", [](PLBookInfo& book) { book.setValueForKey("databaseKey", OsValue()); } },
        { "empty asset identifier", [](PLBookInfo& book) { book.setValueForKey("databaseKey", OsValue("")); } },
        { "no book folder", [](PLBookInfo& book) { book.setBookBundlePath(std::nullopt); } },
    };
    int index = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        withRecord(OsTestEpubBuilder(), "BROKEN" + std::to_string(index++), [&](PLBookInfo& book, std::string const&) {
            c.breakIt(book);
            auto result = REBookProvider::bookEntity(book);
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().domain(), REBookProviderErrorDomain);
            EXPECT_EQ(result.error().code(), int64_t(REBookProviderError::MissingAssetID));
            EXPECT_EQ(result.error().localizedDescription(), "Cannot open a book without assetID.");
        });
    }
}
