// The importing data source: books copied or extracted into the library
// folder and handed to the list writer; duplicates and bad files refused.
#include "HXCacheManager.h"
#include "ImportTestSupport.h"
#include "RDAssetMetadataProvider.h"
#include "RDAssetUtilities.h"
#include "RDBookIdentifier.h"
#include "RDLibraryDataSourcePlistImporting.h"
#include "RDOpenInPlaceAsset.h"
#include "RDPlistImportingAsset.h"

#include "OsFileManager.h"
#include "OsPropertyList.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ImportDataSourceTestsDetail {
// Records what an import hands the metadata cache.
class RecordingMetadataCache : public RDAssetMetadataCaching {
public:
    void saveTitle(std::optional<std::string> const& title, std::optional<std::string> const& author, std::optional<std::string> const& genre,
        std::optional<std::string> const& language, std::optional<std::string> const& pageProgressionDirection, std::string const& assetID) override
    {
        std::lock_guard guard(lock);
        saved.push_back({ title, author, genre, language, pageProgressionDirection, assetID });
    }
    struct Saved {
        std::optional<std::string> title, author, genre, language, pageProgressionDirection;
        std::string assetID;
        bool operator==(Saved const&) const = default;
    };
    std::mutex lock;
    std::vector<Saved> saved;
};

struct Result {
    bool done { false };
    RDAssetRef asset;
    std::optional<OsError> error;
};

struct Fixture {
    std::filesystem::path folder = OsTestMakeTemporaryFolder("import");
    std::filesystem::path books = folder / "Books";
    std::shared_ptr<RDLibraryDataSourcePlistImporting> importing;
    std::shared_ptr<ImportTestListWriter> writer = ImportTestListWriter::create();
    std::shared_ptr<ImportTestBookSource> others;
    std::shared_ptr<RDLibrary> library;
    std::shared_ptr<RecordingMetadataCache> metadataCache = std::make_shared<RecordingMetadataCache>();

    explicit Fixture(std::string othersIdentifier = "com.kestrane.folira.test.others")
        : others(ImportTestBookSource::create(std::move(othersIdentifier)))
    {
        std::string booksPath = books.string();
        importing = RDLibraryDataSourcePlistImporting::create(metadataCache, [booksPath] { return std::optional(booksPath); });
        importing->setRank(200);
        writer->setRank(260);
        others->setRank(100);
        library = RDLibrary::instantiateLibraryWithDataSources({ importing, writer, others });
    }

    Result import(std::filesystem::path const& path)
    {
        auto result = std::make_shared<Result>();
        bool taken = importing->importURL(OsURL::fileURL(path.string()), false, {}, [result](RDAssetRef asset, std::optional<OsError> error) {
            OsDispatchQueue::main()->async([result, asset, error] {
                result->asset = asset;
                result->error = error;
                result->done = true;
            });
        });
        EXPECT_TRUE(taken);
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return result->done; }, 20));
        return *result;
    }

    std::vector<std::string> libraryFolderContents() const
    {
        std::vector<std::string> names;
        if (std::filesystem::exists(books)) {
            for (auto const& entry : std::filesystem::directory_iterator(books))
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};
}

TEST(ImportRecords, BlankRecords)
{
    auto importing = RDPlistImportingAsset::newBlankAsset();
    EXPECT_EQ(importing->state(), 4);
    importing->setTitle("A");
    importing->setState(1);
    EXPECT_FALSE(importing->isEphemeral());
    EXPECT_FALSE(importing->isDevelopment());
    auto inPlace = RDOpenInPlaceAsset::newBlankAsset();
    EXPECT_EQ(inPlace->state(), 0);
    EXPECT_TRUE(inPlace->assetID().empty());
    inPlace->setEphemeral(true);
    inPlace->setDevelopment(true);
    EXPECT_TRUE(inPlace->isEphemeral());
    EXPECT_TRUE(inPlace->isDevelopment());
}

TEST(ImportDataSource, ExtractsAnEpubAndHandsItToTheList)
{
    ImportDataSourceTestsDetail::Fixture fixture;
    auto source = ImportTestWriteEpub(fixture.folder, "My: Book.epub", "urn:uuid:book-1", "The Title");
    auto result = fixture.import(source);
    ASSERT_TRUE(result.asset) << (result.error ? result.error->description() : "");
    EXPECT_EQ(result.asset->assetID(), "urn:uuid:book-1");
    EXPECT_EQ(result.asset->title(), "The Title");
    EXPECT_EQ(result.asset->author(), "Ann Author");
    EXPECT_EQ(result.asset->state(), 1);
    EXPECT_EQ(result.asset->contentType(), 1);
    EXPECT_EQ(result.asset->dataSourceIdentifier(), RDLibraryDataSourcePlistImportingIdentifier);
    // ":" is not kept in the library folder's names.
    EXPECT_EQ(result.asset->url().filePath(), (fixture.books / "My_ Book.epub").string());
    EXPECT_TRUE(std::filesystem::exists(fixture.books / "My_ Book.epub" / "META-INF" / "container.xml"));
    ASSERT_EQ(fixture.writer->written.size(), 1u);
    ASSERT_EVENTUALLY(!std::filesystem::exists(source));
    EXPECT_FALSE(fixture.importing->isImportInFlight("urn:uuid:book-1"));
}

TEST(ImportDataSource, CopiesPdfsAndFoldersAndAvoidsNameCollisions)
{
    ImportDataSourceTestsDetail::Fixture fixture;
    std::filesystem::create_directories(fixture.books);
    std::ofstream(fixture.books / "Paper.pdf") << "taken";
    auto pdf = fixture.folder / "Paper.pdf";
    std::ofstream(pdf) << "%PDF-1.4 a small document";
    auto result = fixture.import(pdf);
    ASSERT_TRUE(result.asset) << (result.error ? result.error->description() : "");
    EXPECT_EQ(result.asset->contentType(), 3);
    EXPECT_EQ(result.asset->title(), "Paper 2");
    EXPECT_EQ(result.asset->url().filePath(), (fixture.books / "Paper 2.pdf").string());

    OsTestEpubBuilder builder;
    builder.setMetadata("<dc:title>Folder Book</dc:title><dc:identifier id=\"bookid\">urn:uuid:folder-1</dc:identifier>");
    builder.writeFolder(fixture.folder / "Unpacked.epub");
    auto folderResult = fixture.import(fixture.folder / "Unpacked.epub");
    ASSERT_TRUE(folderResult.asset) << (folderResult.error ? folderResult.error->description() : "");
    EXPECT_EQ(folderResult.asset->title(), "Folder Book");
    EXPECT_TRUE(std::filesystem::is_directory(fixture.books / "Unpacked.epub"));
}

// Every file that cannot become a book ends with an error, leaves nothing in
// the library or its folder, and does not hold up the next import.
TEST(ImportDataSource, BadFilesFailCleanly)
{
    ImportDataSourceTestsDetail::Fixture fixture;
    struct Row {
        char const* name;
        std::function<void(std::filesystem::path const&)> write;
        int64_t code;
    };
    Row const rows[] {
        { "NotAZip.epub", [](auto const& path) { std::ofstream(path) << "plain text, not an archive"; }, kRDLibraryDataSourceErrorInvalidAssetError },
        { "Truncated.epub",
            [](auto const& path) {
                OsTestEpubBuilder builder;
                builder.writeZip(path);
                std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
            },
            kRDLibraryDataSourceErrorInvalidAssetError },
        { "NoPackage.epub",
            [](auto const& path) {
                OsTestEpubBuilder builder;
                builder.setMetadata("<dc:identifier id=\"bookid\">urn:uuid:broken-1</dc:identifier>").removePackageDocument();
                builder.writeZip(path);
            },
            kRDLibraryDataSourceErrorInvalidAssetError },
        { "Escape.epub",
            [](auto const& path) {
                OsTestEpubBuilder builder;
                auto files = builder.files();
                OsTestZipWriter writer;
                for (auto const& [name, content] : files)
                    writer.addStored(name, content);
                writer.addStored("../../outside.txt", "escaped");
                writer.writeToFile(path);
            },
            kRDLibraryDataSourceErrorImportFailed },
        { "BrokenBook.epub",
            [](auto const& path) {
                OsTestEpubBuilder builder;
                builder.setMetadata("<dc:identifier id=\"bookid\">urn:uuid:broken-2</dc:identifier>").breakContainer().setFile("META-INF/container.xml",
                    "<container><rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
                builder.breakPackageDocumentXML();
                builder.writeZip(path);
            },
            kRDLibraryDataSourceErrorInvalidAssetError },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto path = fixture.folder / row.name;
        row.write(path);
        auto result = fixture.import(path);
        EXPECT_FALSE(result.asset);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain(), kRDLibraryDataSourceDomain);
        EXPECT_EQ(result.error->code(), row.code);
        EXPECT_TRUE(fixture.libraryFolderContents().empty());
        EXPECT_TRUE(fixture.writer->written.empty());
        EXPECT_FALSE(std::filesystem::exists(fixture.folder / "outside.txt"));
        EXPECT_FALSE(std::filesystem::exists(fixture.folder.parent_path() / "outside.txt"));
    }
    // The next import goes ahead.
    auto good = fixture.import(ImportTestWriteEpub(fixture.folder, "Good.epub", "urn:uuid:good-1"));
    EXPECT_TRUE(good.asset);
}

TEST(ImportDataSource, AFailedListWriteKeepsTheSourceAndRemovesTheCopy)
{
    ImportDataSourceTestsDetail::Fixture fixture;
    fixture.writer->failWrites = true;
    auto source = ImportTestWriteEpub(fixture.folder, "Kept.epub");
    auto result = fixture.import(source);
    EXPECT_FALSE(result.asset);
    EXPECT_TRUE(result.error);
    EXPECT_TRUE(std::filesystem::exists(source));
    EXPECT_TRUE(fixture.libraryFolderContents().empty());
}

// Which books already in the library make an import a no-op.
TEST(ImportDataSource, DuplicateDetection)
{
    struct Row {
        char const* name;
        char const* dataSource;
        int64_t state;
        bool imports;
    };
    Row const rows[] {
        { "a local book of the list", "com.kestrane.folira.plist.untethered", 1, false },
        { "a book being restored", "com.kestrane.folira.plist.managed", 2, false },
        { "a book opened in place", "com.kestrane.folira.openinplace", 1, true },
        { "a store book not on the device", "com.kestrane.folira.quillan.purchases", 0, true },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ImportDataSourceTestsDetail::Fixture fixture(row.dataSource);
        RDLibraryAsset existing;
        existing.assetID = "urn:uuid:dup-1";
        existing.title = "Earlier";
        existing.state = row.state;
        existing.dataSourceIdentifier = row.dataSource;
        fixture.others->hold({ existing });
        auto source = ImportTestWriteEpub(fixture.folder, "Again.epub", "urn:uuid:dup-1");
        auto result = fixture.import(source);
        EXPECT_EQ(fixture.writer->written.size(), row.imports ? 1u : 0u);
        EXPECT_EQ(fixture.libraryFolderContents().size(), row.imports ? 1u : 0u);
        // The handed-in file goes either way.
        EXPECT_EVENTUALLY(!std::filesystem::exists(source));
    }
}

TEST(ImportDataSource, BookIdentifiers)
{
    auto folder = OsTestMakeTemporaryFolder("ids");
    auto epub = ImportTestWriteEpub(folder, "A.epub", "urn:isbn:9780000000001");
    EXPECT_EQ(RDBookIdentifier::identifierFromBookPath(epub.string()).valueOr(""), "urn:isbn:9780000000001");
    // A package without a usable identifier is known by its package document.
    auto weak = ImportTestWriteEpub(folder, "B.epub", "x");
    auto weakID = RDBookIdentifier::identifierFromBookPath(weak.string());
    ASSERT_TRUE(weakID);
    EXPECT_EQ(weakID->size(), 32u);
    std::ofstream(folder / "C.pdf") << "%PDF-1.4";
    EXPECT_EQ(RDBookIdentifier::identifierFromBookPath((folder / "C.pdf").string()).valueOr("").size(), 32u);
    EXPECT_FALSE(RDBookIdentifier::identifierFromBookPath((folder / "missing.epub").string()));
    std::ofstream(folder / "D.epub") << "garbage";
    EXPECT_FALSE(RDBookIdentifier::identifierFromBookPath((folder / "D.epub").string()));
}

TEST(ImportDataSource, LanguageAndPageDirectionReachTheMetadataCache)
{
    using Saved = ImportDataSourceTestsDetail::RecordingMetadataCache::Saved;
    ImportDataSourceTestsDetail::Fixture fixture;
    OsTestEpubBuilder builder;
    builder.setMetadata("<dc:title>Right To Left</dc:title><dc:creator>Writer</dc:creator><dc:language>ar</dc:language>"
                        "<dc:identifier id=\"bookid\">urn:uuid:rtl-1</dc:identifier>")
        .setSpineAttributes("toc=\"ncx\" page-progression-direction=\"rtl\"");
    auto source = fixture.folder / "Rtl.epub";
    builder.writeZip(source);
    auto result = fixture.import(source);
    ASSERT_TRUE(result.asset) << (result.error ? result.error->description() : "");
    std::lock_guard guard(fixture.metadataCache->lock);
    EXPECT_EQ(fixture.metadataCache->saved,
        (std::vector<Saved> { { "Right To Left", "Writer", std::nullopt, "ar", "rtl", "urn:uuid:rtl-1" } }));
}

// Whenever the data source goes away during an import, the requester still
// hears once.
TEST(ImportDataSource, AnImportWhoseDataSourceGoesAwayStillCompletesOnce)
{
    for (int delayMilliseconds : { 0, 5, 20, 60 }) {
        SCOPED_TRACE(delayMilliseconds);
        auto fixture = std::make_unique<ImportDataSourceTestsDetail::Fixture>();
        auto source = ImportTestWriteEpub(fixture->folder, "Dropped.epub", "urn:uuid:dropped-1");
        auto calls = std::make_shared<std::atomic<int>>(0);
        ASSERT_TRUE(fixture->importing->importURL(OsURL::fileURL(source.string()), false, {},
            [calls](RDAssetRef asset, std::optional<OsError> error) {
                EXPECT_TRUE(asset || error);
                ++*calls;
            }));
        OsTestRunMainLoopUntil([] { return false; }, delayMilliseconds / 1000.0);
        fixture.reset();
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return calls->load() > 0; }, 20));
        OsTestRunMainLoopUntil([] { return false; }, 0.1);
        EXPECT_EQ(calls->load(), 1);
    }
}

namespace ImportDataSourceTestsDetail {

// The header of a PNG picture of that size (enough for the size to be read).
std::string pngHeader(uint32_t width, uint32_t height)
{
    std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (uint32_t value : { width, height }) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((value >> shift) & 0xFF);
    }
    return bytes + std::string("\x08\x06\0\0\0", 5);
}

std::string storeMetadata(OsDictionary const& dictionary)
{
    auto bytes = OsPropertyListSerialize(OsValue(dictionary), OsPropertyListFormat::XML);
    return std::string(bytes->begin(), bytes->end());
}

}

TEST(ImportDataSource, CoverOfABookArchive)
{
    using namespace ImportDataSourceTestsDetail;
    auto folder = OsTestMakeTemporaryFolder("covers");
    auto small = pngHeader(600, 800);
    struct Row {
        char const* name;
        std::vector<std::pair<std::string, std::string>> members;
        std::optional<std::string> cover;
        std::optional<int64_t> error;
    };
    std::vector<Row> const rows {
        { "artwork member", { { "Artwork", small } }, small, std::nullopt },
        { "cover named by the store metadata",
            { { "tunoraMetadata.plist", storeMetadata({ { "coverPath", "images/front.png" } }) }, { "images/front.png", small } }, small, std::nullopt },
        { "metadata without cover path", { { "tunoraMetadata.plist", storeMetadata({ { "itemId", 5 } }) } }, std::nullopt,
            kRDLibraryDataSourceErrorMissingCoverPath },
        { "neither", { { "mimetype", "application/epub+zip" } }, std::nullopt, kRDLibraryDataSourceErrorMissingTunoraMetadata },
        { "too wide to be a cover", { { "Artwork", pngHeader(20000, 100) } }, std::nullopt, std::nullopt },
        { "not a picture", { { "Artwork", "plain text" } }, std::nullopt, std::nullopt },
        { "empty artwork, metadata naming a missing member", { { "Artwork", "" }, { "tunoraMetadata.plist", storeMetadata({ { "coverPath", "gone.png" } }) } },
            std::nullopt, std::nullopt },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        OsTestZipWriter writer;
        for (auto const& [name, content] : row.members)
            writer.addStored(name, content);
        auto path = folder / (std::string(row.name) + ".zip");
        ASSERT_TRUE(writer.writeToFile(path));
        auto cover = RDLibraryDataSourcePlistImporting::coverImageFromZipArchive(path.string());
        if (row.error) {
            ASSERT_FALSE(cover);
            EXPECT_EQ(cover.error().code(), *row.error);
            continue;
        }
        ASSERT_TRUE(cover) << cover.error().description();
        EXPECT_EQ(cover->has_value() ? std::optional(std::string(cover->value().begin(), cover->value().end())) : std::nullopt, row.cover);
    }
    std::ofstream(folder / "plain.epub") << "not an archive";
    auto plain = RDLibraryDataSourcePlistImporting::coverImageFromZipArchive((folder / "plain.epub").string());
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->has_value());

    // An imported archive's cover is in the cover cache while the book is extracted.
    Fixture fixture;
    OsTestEpubBuilder builder;
    builder.setMetadata("<dc:title>With Cover</dc:title><dc:identifier id=\"bookid\">urn:uuid:cover-1</dc:identifier>").setFile("Artwork", small);
    builder.writeZip(fixture.folder / "WithCover.epub");
    auto result = fixture.import(fixture.folder / "WithCover.epub");
    ASSERT_TRUE(result.asset) << (result.error ? result.error->description() : "");
    auto cached = HXCacheManager::defaultCacheManager()->imageForIdentifier("urn:uuid:cover-1");
    ASSERT_TRUE(cached);
    EXPECT_EQ(std::string(cached->data.begin(), cached->data.end()), small);
    EXPECT_EQ(cached->priority, 3);
    EXPECT_EQ(cached->quality, 206);
}

// The same book left unlisted under the name an import takes (an import was
// killed before it listed it) is replaced in place; another book of that file
// name still gets a name of its own.
TEST(ImportDataSource, AReimportReusesTheUnlistedFolderOfTheSameBook)
{
    std::filesystem::path books;
    {
        ImportDataSourceTestsDetail::Fixture first;
        books = first.books;
        auto result = first.import(ImportTestWriteEpub(first.folder, "Book.epub", "urn:uuid:reuse-1", "First Copy"));
        ASSERT_TRUE(result.asset);
    }
    ASSERT_TRUE(std::filesystem::exists(books / "Book.epub"));
    std::ofstream(books / "Book.epub" / "stale.txt") << "from the first copy";

    ImportDataSourceTestsDetail::Fixture fixture;
    fixture.books = books;
    fixture.importing->setImportDestinationPathProvider([path = books.string()] { return std::optional(path); });
    auto again = fixture.import(ImportTestWriteEpub(fixture.folder, "Book.epub", "urn:uuid:reuse-1", "Second Copy"));
    ASSERT_TRUE(again.asset) << (again.error ? again.error->description() : "");
    EXPECT_EQ(again.asset->url().filePath(), (books / "Book.epub").string());
    EXPECT_EQ(again.asset->title(), "Second Copy");
    EXPECT_FALSE(std::filesystem::exists(books / "Book.epub" / "stale.txt")) << "the folder holds the new copy";

    std::filesystem::create_directories(fixture.folder / "other");
    auto other = fixture.import(ImportTestWriteEpub(fixture.folder / "other", "Book.epub", "urn:uuid:reuse-2", "Another Book"));
    ASSERT_TRUE(other.asset) << (other.error ? other.error->description() : "");
    EXPECT_EQ(other.asset->url().filePath(), (books / "Book 2.epub").string());
    EXPECT_EQ(fixture.libraryFolderContents(), (std::vector<std::string> { "Book 2.epub", "Book.epub" }));
}
