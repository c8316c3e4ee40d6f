// The opened-file half of the scene manager: which files of a URL are
// imported, and the import-status counts.
#include "RDAppSceneManager.h"
#include "RDLibraryImportStatusController.h"

#include "OsSecurityScopedAccess.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(RDAppSceneManagerImport, EligibleFilesOfAFolder)
{
    auto folder = OsTestMakeTemporaryFolder("drop");
    std::filesystem::create_directories(folder / "Sub" / "Unpacked.epub" / "META-INF");
    std::ofstream(folder / "Sub" / "Unpacked.epub" / "inside.pdf") << "x";
    std::ofstream(folder / "A.epub") << "x";
    std::ofstream(folder / "B.PDF") << "x";
    std::ofstream(folder / "notes.txt") << "x";
    std::ofstream(folder / "noextension") << "x";
    std::ofstream(folder / ".hidden.epub") << "x";
    std::filesystem::create_directories(folder / ".Hidden");
    std::ofstream(folder / ".Hidden" / "C.epub") << "x";
    auto elsewhere = OsTestMakeTemporaryFolder("elsewhere");
    std::ofstream(elsewhere / "Outside.epub") << "x";
    std::filesystem::create_symlink(elsewhere / "Outside.epub", folder / "Link.epub");

    int64_t access = OsSecurityScopedAccessOutstandingCount();
    std::vector<std::string> found;
    for (auto const& url : RDAppSceneManager::findImportEligibleURLsAtURL(OsURL::fileURL(folder.string(), true)))
        found.push_back(std::filesystem::relative(url.filePath(), folder).string());
    std::sort(found.begin(), found.end());
    // A package folder is one book; hidden items and links are left alone.
    EXPECT_EQ(found, (std::vector<std::string> { "A.epub", "B.PDF", "Sub/Unpacked.epub" }));
    EXPECT_EQ(OsSecurityScopedAccessOutstandingCount(), access);

    auto single = RDAppSceneManager::findImportEligibleURLsAtURL(OsURL::fileURL((folder / "A.epub").string()));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(RDAppSceneManager::findImportEligibleURLsAtURL(OsURL::fileURL((folder / "notes.txt").string())).empty());
    EXPECT_TRUE(RDAppSceneManager::audibleURLsInURLs(single).empty());
    EXPECT_EQ(RDAppSceneManager::supportedFileImportTypes().size(), 7u);
}

TEST(RDAppSceneManagerImport, StatusCountsABatch)
{
    auto status = RDLibraryImportStatusController::sharedController();
    std::vector<std::string> seen;
    status->setStatusObserver([&](RDLibraryImportStatusController::Status const& counts, RDLibraryImportStatusController::Event, OsURL const& url,
                                  std::string const& reason) {
        seen.push_back(url.lastPathComponent() + " " + std::to_string(counts.completed) + "+" + std::to_string(counts.failed) + "/"
            + std::to_string(counts.started) + (reason.empty() ? "" : " " + reason));
    });
    auto a = OsURL::fileURL("/books/a.epub");
    auto b = OsURL::fileURL("/books/b.epub");
    status->startImportOperation(a);
    status->startImportOperation(b);
    status->completeImportOperation(a);
    status->failImportOperation(b, "too large");
    // A new batch starts after the last one ended.
    status->startImportOperation(a);
    status->setStatusObserver(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string> { "a.epub 0+0/1", "b.epub 0+0/2", "a.epub 1+0/2", "b.epub 1+1/2 too large", "a.epub 0+0/1" }));
}
