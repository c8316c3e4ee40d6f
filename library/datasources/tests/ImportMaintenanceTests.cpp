// Housekeeping of imported files: the Inbox ageing on the virtual clock and
// the one-time repair of protection and backup attributes.
#include "ImportTestSupport.h"
#include "QXJLibraryPlist.h"
#include "RDImportedFilesMaintenance.h"

#include "OsFileManager.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

TEST(ImportMaintenance, InboxAgeing)
{
    OsVirtualClockScope clock;
    auto inbox = OsTestMakeTemporaryFolder("Inbox");
    struct Row {
        char const* name;
        double age;
        bool inFlight;
        bool stays;
    };
    Row const rows[] {
        { "young.epub", 299, false, true },
        { "old.epub", 300, false, false },
        { "old-in-flight.epub", 300, true, true },
        { "notes.txt", 300, true, false },   // not importable: its import cannot be running
        { "Folder", 301, false, false },     // one item, contents not examined
    };
    auto fileManager = OsFileManager::defaultManager();
    for (auto const& row : rows) {
        auto path = inbox / row.name;
        if (std::string(row.name) == "Folder") {
            std::filesystem::create_directories(path / "inside");
            std::ofstream(path / "inside" / "young.epub") << "x";
        } else {
            std::ofstream(path) << "x";
        }
        OsFileAttributes attributes;
        attributes.creationDate = OsDate::now().addingTimeInterval(-row.age);
        ASSERT_TRUE(fileManager->setAttributes(attributes, path.string()));
    }
    RDImportedFilesMaintenance::clearAgingDocumentInbox(inbox.string(), [&](OsURL const& url) {
        for (auto const& row : rows) {
            if (url.lastPathComponent() == row.name)
                return row.inFlight && url.pathExtension() == "epub";
        }
        return false;
    });
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::filesystem::exists(inbox / row.name), row.stays);
    }
    // Time passes: the young file ages too.
    clock.advance(1);
    RDImportedFilesMaintenance::clearAgingDocumentInbox(inbox.string(), [](OsURL const&) { return false; });
    EXPECT_FALSE(std::filesystem::exists(inbox / "young.epub"));
}

TEST(ImportMaintenance, RepairsProtectionAndBackupOnce)
{
    auto folder = OsTestMakeTemporaryFolder("Purchases");
    auto fileManager = OsFileManager::defaultManager();
    std::ofstream(folder / "strict.epub") << "x";
    std::ofstream(folder / "open.epub") << "x";
    std::ofstream(folder / "excluded.pdf") << "x";
    std::ofstream(folder / "excluded.epub") << "x";
    ASSERT_TRUE(fileManager->setProtection(OsFileProtection::Complete, (folder / "strict.epub").string()));
    ASSERT_TRUE(fileManager->setProtection(OsFileProtection::None, (folder / "open.epub").string()));
    ASSERT_TRUE(fileManager->setExcludedFromBackup(true, (folder / "excluded.pdf").string()));
    ASSERT_TRUE(fileManager->setExcludedFromBackup(true, (folder / "excluded.epub").string()));

    auto defaults = OsUserDefaults::standardUserDefaults();
    EXPECT_FALSE(RDImportedFilesMaintenance::hasCleanedUpImportedFiles(*defaults));
    RDImportedFilesMaintenance::cleanupImportedFilesInFolder(folder.string(), *defaults);
    EXPECT_EQ(fileManager->protectionOfItemAtPath((folder / "strict.epub").string()).valueOr(OsFileProtection::Complete),
        OsFileProtection::CompleteUntilFirstUserAuthentication);
    EXPECT_EQ(fileManager->protectionOfItemAtPath((folder / "open.epub").string()).valueOr(OsFileProtection::Complete), OsFileProtection::None);
    EXPECT_FALSE(fileManager->isExcludedFromBackup((folder / "excluded.pdf").string()).valueOr(true));
    EXPECT_TRUE(fileManager->isExcludedFromBackup((folder / "excluded.epub").string()).valueOr(false));
    EXPECT_TRUE(RDImportedFilesMaintenance::hasCleanedUpImportedFiles(*defaults));

    // Once done, it is never done again.
    ASSERT_TRUE(fileManager->setProtection(OsFileProtection::Complete, (folder / "strict.epub").string()));
    RDImportedFilesMaintenance::cleanupImportedFilesInFolder(folder.string(), *defaults);
    EXPECT_EQ(fileManager->protectionOfItemAtPath((folder / "strict.epub").string()).valueOr(OsFileProtection::None), OsFileProtection::Complete);
}

TEST(ImportMaintenance, AnUnreadableFolderSetsNoFlag)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    RDImportedFilesMaintenance::cleanupImportedFilesInFolder(OsTestMakeTemporaryFolder("x").string() + "/missing", *defaults);
    EXPECT_FALSE(defaults->boolForKey(RDPlistImportingHasCheckedFileProtectionKey));
    EXPECT_FALSE(defaults->boolForKey(RDPlistImportingHasCheckedBackupAttributeKey));
}

// What killed imports left: staging folders of processes that are gone and
// temporary list files go; a running process's staging, books and lists stay.
TEST(ImportMaintenance, LeftoversOfEndedImportsAreRemoved)
{
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string dead = std::to_string(child);
    std::string alive = std::to_string(::getpid());

    auto folder = OsTestMakeTemporaryFolder("Books");
    auto inbox = OsTestMakeTemporaryFolder("CacheInbox");
    std::vector<std::string> gone { ".import.partial-" + dead + "-a1B2c3", ".Book.epub.partial-" + dead + "-Zz9yY8", ".Books.plist.Q1w2E3" };
    std::vector<std::string> kept { ".import.partial-" + alive + "-a1B2c3", "Book.epub", "Books.plist", ".hidden", ".x.partial-notapid-abc" };
    for (auto const& name : gone)
        std::filesystem::create_directories(folder / name / "OEBPS");
    for (auto const& name : kept)
        std::filesystem::create_directories(folder / name);
    std::ofstream(folder / ".Books.plist.Q1w2E3" / "x") << "half a list";
    std::filesystem::create_directories(inbox / "import-abc123");
    std::ofstream(inbox / "import-abc123" / "Book.epub") << "copy";

    // A young copy in the caches Inbox may belong to an import running now.
    RDImportedFilesMaintenance::removeLeftoversOfEndedImports(folder.string(), inbox.string());
    EXPECT_TRUE(std::filesystem::exists(inbox / "import-abc123"));
    for (auto const& name : gone)
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    for (auto const& name : kept)
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;

    auto removed = RDImportedFilesMaintenance::removeLeftoversOfEndedImports(folder.string(), inbox.string(), 0);
    EXPECT_FALSE(std::filesystem::exists(inbox / "import-abc123"));
    EXPECT_EQ(removed, std::vector<std::string> { (inbox / "import-abc123").string() });
}

// Which book items of the library folder no list names; a damaged list names
// nothing for certain, so then nothing counts as unlisted, and nothing a list
// names is ever removed.
TEST(ImportMaintenance, UnlistedBookItems)
{
    auto list = QXJLibraryPlist::libraryPlistWithKind(1);
    std::filesystem::path folder = list->directory();
    for (auto name : { "Listed.epub", "Unlisted.epub", "Backup.epub", ".hidden.epub", "Notes" })
        std::filesystem::create_directories(folder / name / "META-INF");
    std::ofstream(folder / "Paper.pdf") << "%PDF-1.4";
    std::ofstream(folder / "Loose.epub") << "not a folder";
    std::filesystem::create_directory_symlink(folder / "Unlisted.epub", folder / "Link.epub");
    OsDictionary listed { { QXJLibraryPlist::keyNameForPath(), std::string("Listed.epub") } };
    OsDictionary restoring { { QXJLibraryPlist::keyNameForBackupPath(), (folder / "Backup.epub").string() } };
    ASSERT_TRUE(list->writeContents(OsDictionary { { QXJLibraryPlist::keyNameForBooksArray(), OsArray { listed, restoring } } }));

    auto unlisted = RDImportedFilesMaintenance::unlistedBookItems(folder.string());
    ASSERT_TRUE(unlisted) << unlisted.error().description();
    EXPECT_EQ(*unlisted, (std::vector<std::string> { (folder / "Paper.pdf").string(), (folder / "Unlisted.epub").string() }));
    EXPECT_FALSE(RDImportedFilesMaintenance::removeUnlistedBookItem((folder / "Listed.epub").string()));
    EXPECT_TRUE(std::filesystem::exists(folder / "Listed.epub"));
    EXPECT_TRUE(RDImportedFilesMaintenance::removeUnlistedBookItem((folder / "Unlisted.epub").string()));
    EXPECT_FALSE(std::filesystem::exists(folder / "Unlisted.epub"));

    std::ofstream(list->path(), std::ios::trunc) << "a damaged list";
    EXPECT_FALSE(RDImportedFilesMaintenance::unlistedBookItems(folder.string()));
    EXPECT_FALSE(RDImportedFilesMaintenance::removeUnlistedBookItem((folder / "Paper.pdf").string()));
    EXPECT_TRUE(std::filesystem::exists(folder / "Paper.pdf"));
}
