// The import coordinator: imports started one at a time and answered in
// order, the Inbox copy, the library brought into view at most once in 15
// seconds, failures that do not block.
#include "ImportTestSupport.h"
#include "RDAppImportCoordinator.h"
#include "RDLibraryDataSourcePlistImporting.h"
#include "RDResolveAssetForImportOperation.h"

#include "OsFileManager.h"
#include "OsSecurityScopedAccess.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ImportCoordinatorTestsDetail {
class Scenes : public RDAppImportCoordinatorDelegate {
public:
    void importCoordinatorShowLibrary(std::shared_ptr<HXTransaction> const&) override { ++libraryShown; }
    bool importCoordinatorShowAsset(std::string const& assetID, std::shared_ptr<HXTransaction> const&) override
    {
        opened.push_back(assetID);
        return true;
    }
    int libraryShown { 0 };
    std::vector<std::string> opened;
};

struct Fixture {
    std::filesystem::path folder = OsTestMakeTemporaryFolder("coordinator");
    std::shared_ptr<ImportTestListWriter> writer = ImportTestListWriter::create();
    std::shared_ptr<RDLibraryDataSourcePlistImporting> importing;
    std::shared_ptr<RDLibrary> library;
    std::shared_ptr<RDAppImportCoordinator> coordinator = RDAppImportCoordinator::create();
    std::shared_ptr<Scenes> scenes = std::make_shared<Scenes>();

    Fixture()
    {
        std::string books = (folder / "Books").string();
        importing = RDLibraryDataSourcePlistImporting::create(nullptr, [books] { return std::optional(books); });
        importing->setRank(200);
        writer->setRank(260);
        library = RDLibrary::instantiateLibraryWithDataSources({ importing, writer });
        coordinator->setLibrary(library);
        coordinator->setDelegate(scenes);
    }
};
}

TEST(ImportCoordinator, ImportsOneAfterAnotherAndFailuresDoNotBlock)
{
    ImportCoordinatorTestsDetail::Fixture fixture;
    auto first = ImportTestWriteEpub(fixture.folder, "First.epub", "urn:uuid:first");
    std::ofstream(fixture.folder / "Damaged.epub") << "not a book";
    auto last = ImportTestWriteEpub(fixture.folder, "Last.epub", "urn:uuid:last");
    std::vector<std::string> finished;
    int64_t outstandingAccess = OsSecurityScopedAccessOutstandingCount();
    for (auto const& path : { first, fixture.folder / "Damaged.epub", last }) {
        std::string name = path.filename().string();
        fixture.coordinator->importBookFromURL(OsURL::fileURL(path.string()), true, false, false, true, nullptr,
            [&finished, name](std::optional<RDLibraryAsset> result) { finished.push_back(name + (result ? ":" + result->assetID : ":failed")); });
    }
    ASSERT_EVENTUALLY(finished.size() == 3 && fixture.coordinator->pendingImportCount() == 0);
    EXPECT_EQ(finished, (std::vector<std::string> { "First.epub:urn:uuid:first", "Damaged.epub:failed", "Last.epub:urn:uuid:last" }));
    EXPECT_EQ(fixture.writer->written.size(), 2u);
    // The originals stay where they were; the Inbox copies are gone.
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(last));
    auto inbox = OsFileManager::defaultManager()->URLsForDirectory(OsSearchPathDirectory::Caches, OsSearchPathDomainMask::User).front().filePath() + "/Inbox";
    EXPECT_TRUE(std::filesystem::is_empty(inbox));
    EXPECT_EQ(OsSecurityScopedAccessOutstandingCount(), outstandingAccess);
    // Books that arrived are opened; the library came into view once.
    ASSERT_EVENTUALLY(fixture.scenes->opened.size() == 2);
    EXPECT_EQ(fixture.scenes->libraryShown, 1);
}

// The next import starts once a book has gone to the list writer, so that
// books arriving together reach it while its write is under way; each
// requester still hears once, in the order of the requests, and only after
// its book was written.
TEST(ImportCoordinator, NextImportStartsWhileTheListIsWrittenAndAnswersComeInOrder)
{
    ImportCoordinatorTestsDetail::Fixture fixture;
    fixture.writer->holdWrites = true;
    std::ofstream(fixture.folder / "Damaged.epub") << "not a book";
    std::vector<std::filesystem::path> paths { ImportTestWriteEpub(fixture.folder, "A.epub", "urn:uuid:a"), fixture.folder / "Damaged.epub",
        ImportTestWriteEpub(fixture.folder, "B.epub", "urn:uuid:b"), ImportTestWriteEpub(fixture.folder, "C.epub", "urn:uuid:c") };
    std::vector<std::string> finished;
    for (auto const& path : paths) {
        std::string name = path.filename().string();
        fixture.coordinator->importBookFromURL(OsURL::fileURL(path.string()), false, false, false, false, nullptr,
            [&finished, name](std::optional<RDLibraryAsset> result) { finished.push_back(name + (result ? ":" + result->assetID : ":failed")); });
    }
    ASSERT_EVENTUALLY(fixture.writer->received == 3);
    OsTestRunMainLoopUntil([] { return false; }, 0.1);
    EXPECT_TRUE(finished.empty()) << "nobody hears before the first book is written, the damaged file's requester included";
    EXPECT_EQ(fixture.coordinator->pendingImportCount(), 4);

    fixture.writer->releaseHeldInReverse(true);
    ASSERT_EVENTUALLY(finished.size() == 4 && fixture.coordinator->pendingImportCount() == 0);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(finished, (std::vector<std::string> { "A.epub:urn:uuid:a", "Damaged.epub:failed", "B.epub:urn:uuid:b", "C.epub:urn:uuid:c" }));
}

// A second file of a book whose import is still being written learns that
// import's outcome, not a success of its own before the book is listed.
TEST(ImportCoordinator, ASecondCopyOfABookInFlightSharesItsOutcome)
{
    ImportCoordinatorTestsDetail::Fixture fixture;
    fixture.writer->holdWrites = true;
    std::vector<std::optional<bool>> outcomes(2);
    int index = 0;
    for (auto const& name : { "Book.epub", "Book copy.epub" }) {
        auto path = ImportTestWriteEpub(fixture.folder, name, "urn:uuid:same");
        fixture.coordinator->importBookFromURL(OsURL::fileURL(path.string()), false, false, false, false, nullptr,
            [&outcomes, index](std::optional<RDLibraryAsset> result) { outcomes[index] = result.has_value(); });
        ++index;
    }
    ASSERT_EVENTUALLY(fixture.writer->received == 1);
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_EQ(fixture.writer->received, 1) << "one entry for one book";
    EXPECT_FALSE(outcomes[0] || outcomes[1]);
    fixture.writer->releaseHeldInReverse(false);
    ASSERT_EVENTUALLY(outcomes[0] && outcomes[1] && fixture.coordinator->pendingImportCount() == 0);
    EXPECT_FALSE(*outcomes[0]);
    EXPECT_FALSE(*outcomes[1]) << "the book was never listed";
    EXPECT_TRUE(fixture.writer->written.empty());
}

TEST(ImportCoordinator, LibraryComesIntoViewAtMostOnceIn15Seconds)
{
    OsVirtualClockScope clock;
    ImportCoordinatorTestsDetail::Fixture fixture;
    int done = 0;
    auto importOne = [&](std::string const& name) {
        auto path = ImportTestWriteEpub(fixture.folder, name, "urn:uuid:" + name);
        fixture.coordinator->importBookFromURL(OsURL::fileURL(path.string()), true, false, false, true, nullptr,
            [&](std::optional<RDLibraryAsset>) { ++done; });
    };
    importOne("a.epub");
    importOne("b.epub");
    ASSERT_EVENTUALLY(done == 2);
    EXPECT_EQ(fixture.scenes->libraryShown, 1);
    clock.advance(16);
    importOne("c.epub");
    ASSERT_EVENTUALLY(done == 3);
    EXPECT_EQ(fixture.scenes->libraryShown, 2);
}

TEST(ImportCoordinator, ResolveCopiesIntoTheInbox)
{
    auto fileManager = OsFileManager::defaultManager();
    auto documents = fileManager->URLsForDirectory(OsSearchPathDirectory::Documents, OsSearchPathDomainMask::User).front();
    auto outside = OsTestMakeTemporaryFolder("outside") / "Book.epub";
    std::ofstream(outside) << "new";

    // Two imports of files with one name, one still running when the other
    // copies: neither copy replaces the other, and each keeps the name.
    auto otherFolder = OsTestMakeTemporaryFolder("other");
    std::ofstream(otherFolder / "Book.epub") << "other";
    auto resolve = RDResolveAssetForImportOperation::initWithURL(OsURL::fileURL(outside.string()));
    auto other = RDResolveAssetForImportOperation::initWithURL(OsURL::fileURL((otherFolder / "Book.epub").string()));
    resolve->start();
    other->start();
    ASSERT_FALSE(resolve->failed());
    ASSERT_FALSE(other->failed());
    auto inboxPath = std::filesystem::path(resolve->inboxURL().filePath());
    for (auto const& [operation, expected] : { std::pair { resolve, "new" }, std::pair { other, "other" } }) {
        std::filesystem::path copy = operation->resultURL()->filePath();
        EXPECT_EQ(copy.filename(), "Book.epub");
        EXPECT_EQ(copy.parent_path().parent_path(), inboxPath);
        std::ifstream copied(copy);
        std::string text((std::istreambuf_iterator<char>(copied)), {});
        EXPECT_EQ(text, expected);
    }
    EXPECT_NE(resolve->resultURL()->filePath(), other->resultURL()->filePath());
    resolve->cleanup();
    other->cleanup();
    EXPECT_FALSE(std::filesystem::exists(resolve->resultURL()->filePath()));
    EXPECT_TRUE(std::filesystem::is_empty(inboxPath)) << "the copies' folders go with them";
    EXPECT_TRUE(std::filesystem::exists(outside));

    // A file of the documents folder is imported from where it is, and kept.
    std::string inside = documents.filePath() + "/Mine.epub";
    std::ofstream(inside) << "mine";
    auto local = RDResolveAssetForImportOperation::initWithURL(OsURL::fileURL(inside));
    local->start();
    ASSERT_FALSE(local->failed());
    EXPECT_EQ(local->resultURL()->filePath(), inside);
    local->cleanup();
    EXPECT_TRUE(std::filesystem::exists(inside));

    // The documents folder itself, and a missing file, give nothing.
    for (auto const& url : { documents, OsURL::fileURL(outside.string() + ".missing") }) {
        auto failing = RDResolveAssetForImportOperation::initWithURL(url);
        failing->start();
        EXPECT_TRUE(failing->failed());
    }
}
