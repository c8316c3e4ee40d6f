#include "AssetEngineLibraryMgr.h"
#include "OsDevice.h"
#include "OsFetchRequest.h"
#include "OsFileManager.h"
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"
#include "OsZipArchive.h"
#include "PLBookInfo.h"
#include "PLHelperMetadataKeys.h"
#include "PLEpubInfoSource.h"
#include "RDDocument.h"
#include "RDLocation.h"
#include "ZCPackageFiles.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace PLEpubInfoSourceTestsDetail {

struct Library {
    std::shared_ptr<AssetEngineLibraryMgr> manager = AssetEngineLibraryMgr::create();
    Library() { AssetEngine::sharedInstance()->setLibraryMgr(manager); }
    OsURL add(std::filesystem::path const& folder, std::string const& key)
    {
        auto url = OsURL::fileURL(folder.string());
        manager->setAssetIDForAssetAtURL(key, url);
        return url;
    }
};

int64_t countOf(std::shared_ptr<PLEpubInfoSource> const& source, char const* entity)
{
    int64_t count = 0;
    source->performBackgroundTaskAndWait([&](auto const& context) { count = context->countForFetchRequest(OsFetchRequest(entity)).valueOr(-1); });
    return count;
}

}

using namespace PLEpubInfoSourceTestsDetail;

TEST(PLEpubInfoSource, ParsesABookAndAnotherRunReadsTheStore)
{
    Library library;
    auto folder = OsTestMakeTemporaryFolder("book") / "Book.epub";
    OsTestEpubBuilder builder;
    ASSERT_TRUE(builder.writeFolder(folder));
    auto url = library.add(folder, "KEY1");
    {
        auto source = PLEpubInfoSource::create("Run");
        auto context = source->newManagedObjectContextWithPrivateQueueConcurrency();
        auto result = source->bookInfoForURL(url, context);
        ASSERT_TRUE(result) << result.error().description();
        context->performAndWait([&] {
            auto& book = **result;
            EXPECT_EQ(book.databaseKey(), "KEY1");
            EXPECT_EQ(book.parserVersion(), PLBookInfoCurrentEpubParserVersion);
            EXPECT_EQ(book.contentType(), 0);
            EXPECT_GT(book.sortedDocuments().size(), 0u);
            EXPECT_TRUE(book.firstDocument());
            EXPECT_EQ(book.firstDocumentLocation()->ordinal(), 0);
        });
    }
    auto source = PLEpubInfoSource::create("Run");
    auto context = source->newManagedObjectContextWithPrivateQueueConcurrency();
    auto book = source->existingBookInfoForDatabaseKey("key1", context);
    ASSERT_TRUE(book);
    context->performAndWait([&] {
        EXPECT_EQ(book->parserVersion(), PLBookInfoCurrentEpubParserVersion);
        EXPECT_EQ(book->bookBundlePath(), folder.string());
    });
}

TEST(PLEpubInfoSource, MovedBookIsFoundByKeyAndParsedAgain)
{
    Library library;
    auto base = OsTestMakeTemporaryFolder("moved");
    OsTestEpubBuilder builder;
    ASSERT_TRUE(builder.writeFolder(base / "a.epub"));
    auto source = PLEpubInfoSource::create("Moved");
    auto context = source->newManagedObjectContextWithPrivateQueueConcurrency();
    ASSERT_TRUE(source->bookInfoForURL(library.add(base / "a.epub", "K"), context));
    std::filesystem::rename(base / "a.epub", base / "b.epub");
    auto moved = source->bookInfoForURL(library.add(base / "b.epub", "K"), context);
    ASSERT_TRUE(moved && *moved);
    context->performAndWait([&] {
        EXPECT_EQ((*moved)->bookBundlePath(), (base / "b.epub").string());
        EXPECT_EQ((*moved)->parserVersion(), PLBookInfoCurrentEpubParserVersion);
    });
    EXPECT_EQ(countOf(source, "PLBookInfo"), 1);
}

TEST(PLEpubInfoSource, UnknownAssetGives2001AndNoRecord)
{
    Library library;
    auto folder = OsTestMakeTemporaryFolder("unknown") / "x.epub";
    ASSERT_TRUE(OsTestEpubBuilder().writeFolder(folder));
    auto source = PLEpubInfoSource::create("Unknown");
    auto result = source->bookInfoForURL(OsURL::fileURL(folder.string()), source->newManagedObjectContextWithPrivateQueueConcurrency());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code(), 2001);
    EXPECT_EQ(countOf(source, "PLBookInfo"), 0);
}

TEST(PLEpubInfoSource, BrokenPackagesFailAndLeaveTheStoreAsItWas)
{
    struct Case {
        char const* name;
        std::function<void(OsTestEpubBuilder&)> breakIt;
    };
    std::vector<Case> cases {
        { "no container", [](auto& b) { b.breakContainer(); } },
        { "missing package document", [](auto& b) { b.removePackageDocument(); } },
        { "bad XML", [](auto& b) { b.breakPackageDocumentXML(); } },
        { "path leaves the package", [](auto& b) { b.setRootfilePath("../outside.opf"); } },
    };
    Library library;
    auto source = PLEpubInfoSource::create("Broken");
    auto context = source->newManagedObjectContextWithPrivateQueueConcurrency();
    auto good = OsTestMakeTemporaryFolder("good") / "good.epub";
    ASSERT_TRUE(OsTestEpubBuilder().writeFolder(good));
    ASSERT_TRUE(source->bookInfoForURL(library.add(good, "GOOD"), context));
    auto documents = countOf(source, "RDDocument");
    int index = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        OsTestEpubBuilder builder;
        c.breakIt(builder);
        auto folder = OsTestMakeTemporaryFolder("broken") / ("b" + std::to_string(index++) + ".epub");
        ASSERT_TRUE(builder.writeFolder(folder));
        auto result = source->bookInfoForURL(library.add(folder, "BROKEN" + std::to_string(index)), context);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), 1001);
        EXPECT_EQ(countOf(source, "PLBookInfo"), 1);
        EXPECT_EQ(countOf(source, "RDDocument"), documents);
    }
}

TEST(PLEpubInfoSource, MissingSpineDocumentIsListedAndOtherRecordsStayAsTheyWere)
{
    // The package itself is sound: the record lists the document whose file is
    // missing (the reader reports it when it opens that document), and the
    // other records are untouched.
    Library library;
    auto source = PLEpubInfoSource::create("MissingSpine");
    auto context = source->newManagedObjectContextWithPrivateQueueConcurrency();
    auto good = OsTestMakeTemporaryFolder("good") / "good.epub";
    ASSERT_TRUE(OsTestEpubBuilder().writeFolder(good));
    ASSERT_TRUE(source->bookInfoForURL(library.add(good, "GOOD"), context));
    auto documentsBefore = countOf(source, "RDDocument");

    OsTestEpubBuilder builder;
    builder.removeSpineDocument("chapter2.xhtml");
    auto folder = OsTestMakeTemporaryFolder("missing") / "m.epub";
    ASSERT_TRUE(builder.writeFolder(folder));
    auto result = source->bookInfoForURL(library.add(folder, "MISSING"), context);
    ASSERT_TRUE(result && *result) << (result ? "" : result.error().description());
    context->performAndWait([&] {
        auto& book = **result;
        EXPECT_EQ(book.parserVersion(), PLBookInfoCurrentEpubParserVersion);
        auto documents = book.sortedDocuments();
        ASSERT_EQ(documents.size(), 3u);
        EXPECT_EQ(documents[1]->href(), "chapter2.xhtml");
        EXPECT_FALSE(std::filesystem::exists(folder / "OEBPS" / "chapter2.xhtml"));
    });
    EXPECT_EQ(countOf(source, "PLBookInfo"), 2);
    auto goodBook = source->existingBookInfoForDatabaseKey("GOOD", context);
    ASSERT_TRUE(goodBook);
    EXPECT_EQ(countOf(source, "RDDocument"), 2 * documentsBefore); // same manifest in both books
    context->performAndWait([&] { EXPECT_EQ(goodBook->sortedDocuments().size(), 3u); });
}

TEST(PLEpubInfoSource, CorruptStoreFileIsRecreatedOnceAndTakesNewRecords)
{
    Library library;
    auto caches = OsFileManager::defaultManager()->URLsForDirectory(OsSearchPathDirectory::Caches, OsSearchPathDomainMask::User);
    ASSERT_FALSE(caches.empty());
    auto directory = std::filesystem::path(caches.front().path()) / "PLEpubInfoSource";
    std::filesystem::create_directories(directory);
    auto storeFile = directory / ("Corrupt-v20220131-" + OsDevice::systemVersion() + ".sqlite");
    {
        std::ofstream garbage(storeFile, std::ios::binary);
        for (int i = 0; i < 512; ++i)
            garbage << "not a database page ";
    }
    auto source = PLEpubInfoSource::create("Corrupt");
    EXPECT_EQ(source->persistentStoreFileName(), storeFile.filename().string());
    EXPECT_EQ(countOf(source, "PLBookInfo"), 0);

    auto folder = OsTestMakeTemporaryFolder("corrupt") / "c.epub";
    ASSERT_TRUE(OsTestEpubBuilder().writeFolder(folder));
    auto context = source->newManagedObjectContextWithPrivateQueueConcurrency();
    auto result = source->bookInfoForURL(library.add(folder, "AFTER"), context);
    ASSERT_TRUE(result && *result) << (result ? "" : result.error().description());
    EXPECT_EQ(countOf(source, "PLBookInfo"), 1);

    // The re-created file is a real store: another run reads the record.
    auto again = PLEpubInfoSource::create("Corrupt");
    EXPECT_TRUE(again->existingBookInfoForDatabaseKey("AFTER", again->newManagedObjectContextWithPrivateQueueConcurrency()));
}

TEST(PLEpubInfoSource, MetadataComesFromTheLibraryOrTheRecord)
{
    Library library;
    auto folder = OsTestMakeTemporaryFolder("metadata") / "m.epub";
    ASSERT_TRUE(OsTestEpubBuilder().writeFolder(folder));
    auto url = library.add(folder, "META");
    library.manager->setPageProgressionDirectionForAssetAtURL("rtl", url);
    auto source = PLEpubInfoSource::create("Metadata");
    struct Case {
        char const* key;
        std::optional<std::string> answer;
    };
    for (auto const& c : { Case { PLHelperStringMetadataAssetIDKey, "META" }, Case { PLHelperStringMetadataPageProgressionKey, "rtl" },
             Case { PLHelperStringMetadataTitleKey, "Test Book" }, Case { PLHelperStringMetadataAuthorKey, "Ann Author" },
             Case { PLHelperStringMetadataLanguageKey, "en" }, Case { PLHelperStringMetadataDefaultCollectionNameKey, "Folira" },
             Case { PLHelperStringMetadataCoverArtEffectEdgeKey, PLHelperStringMetadataCoverArtEffectEdgeLeftValue },
             Case { "NoSuchKey", std::nullopt } }) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(source->metadataForKey(c.key, url, false), c.answer);
    }
    EXPECT_EQ(countOf(source, "PLBookInfo"), 1);

    source->setMetadata("Renamed", PLHelperStringMetadataAuthorKey, url); // only the title is settable
    source->setMetadata("Renamed", PLHelperStringMetadataTitleKey, url);
    EXPECT_EQ(source->metadataForKey(PLHelperStringMetadataTitleKey, url, false), "Renamed");
    EXPECT_EQ(source->metadataForKey(PLHelperStringMetadataAuthorKey, url, false), "Ann Author");
}

TEST(PLEpubInfoSource, BatchOfBooksKeepsTheGoodOnesWhenOneFails)
{
    // The same batch from unpacked folders and from archives not yet
    // unpacked (read through their package files).
    for (bool zipped : { false, true }) {
        SCOPED_TRACE(zipped ? "archives" : "folders");
        Library library;
        auto base = OsTestMakeTemporaryFolder(zipped ? "batch-zipped" : "batch");
        std::vector<PLEpubInfoSource::BookFile> books;
        std::vector<int> expectedCodes;
        for (int i = 0; i < 40; ++i) {
            OsTestEpubBuilder builder;
            int code = 0;
            if (i == 5 || i == 23) {
                builder.breakPackageDocumentXML();
                code = 1001;
            }
            auto folder = base / ("b" + std::to_string(i) + ".epub");
            std::shared_ptr<ZCPackageFiles const> files;
            if (zipped) {
                auto file = base / "archives" / folder.filename();
                std::filesystem::create_directories(file.parent_path());
                ASSERT_TRUE(builder.writeZip(file));
                auto archive = OsZipArchive::open(file.string());
                ASSERT_TRUE(archive);
                files = std::make_shared<ZCPackageArchiveFiles>(*archive, folder.string());
            } else {
                ASSERT_TRUE(builder.writeFolder(folder));
            }
            auto url = i == 31 ? OsURL::fileURL(folder.string()) : library.add(folder, "BATCH" + std::to_string(i));
            books.push_back({ url, files });
            expectedCodes.push_back(i == 31 ? 2001 : code); // 31: not a library asset
        }
        auto source = PLEpubInfoSource::create(zipped ? "BatchZipped" : "Batch");
        auto context = source->newManagedObjectContextWithPrivateQueueConcurrency();
        std::vector<OsResult<std::shared_ptr<PLBookInfo>>> results;
        if (zipped) {
            results = source->bookInfosForBookFiles(books, context);
        } else {
            std::vector<OsURL> urls;
            for (auto const& book : books)
                urls.push_back(book.url);
            results = source->bookInfosForURLs(urls, context);
        }
        ASSERT_EQ(results.size(), books.size());
        for (size_t i = 0; i < results.size(); ++i) {
            SCOPED_TRACE(i);
            if (expectedCodes[i]) {
                ASSERT_FALSE(results[i]);
                EXPECT_EQ(results[i].error().code(), expectedCodes[i]);
                continue;
            }
            ASSERT_TRUE(results[i] && *results[i]);
            context->performAndWait([&] {
                EXPECT_EQ((*results[i])->databaseKey(), "BATCH" + std::to_string(i));
                EXPECT_EQ((*results[i])->parserVersion(), PLBookInfoCurrentEpubParserVersion);
                EXPECT_EQ((*results[i])->bookTitle(), "Test Book");
                EXPECT_EQ((*results[i])->sortedDocuments().size(), 3u);
            });
        }
        EXPECT_EQ(countOf(source, "PLBookInfo"), 37);
        EXPECT_EQ(countOf(source, "RDDocument"), 37 * 5); // three chapters, the NCX and the navigation document
        if (zipped) {
            // Nothing was unpacked to read them.
            EXPECT_FALSE(std::filesystem::exists(books[7].url.path()));
            continue;
        }

        // Asking again one at a time finds the same records.
        auto again = source->bookInfoForURL(books[7].url, context);
        ASSERT_TRUE(again && *again);
        EXPECT_EQ(countOf(source, "PLBookInfo"), 37);
    }
}
