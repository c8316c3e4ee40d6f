#include "OsAtomicFile.h"
#include "OsDeviceFolder.h"
#include "OsFileLock.h"
#include "OsFileFaults.h"
#include "OsFileManager.h"
#include "OsPropertyList.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace OsFileManagerTestsDetail {

void writeText(fs::path const& path, std::string const& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string readText(fs::path const& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

OsData bytes(std::string const& text)
{
    return OsData(text.begin(), text.end());
}

bool isPOSIXError(OsStatus const& status, int code)
{
    return !status && status.error().is(OsPOSIXErrorDomain, code);
}

// A small tree: a file, a hidden file, a nested folder, a package and a link.
fs::path makeTree(std::string const& name)
{
    auto root = OsTestMakeTemporaryFolder(name);
    writeText(root / "a.txt", "alpha");
    writeText(root / ".hidden", "secret");
    writeText(root / "folder/b.txt", "beta");
    writeText(root / "folder/deeper/c.txt", "gamma");
    writeText(root / "Book.epub/mimetype", "application/epub+zip");
    fs::create_symlink("a.txt", root / "link");
    return root;
}

} // namespace OsFileManagerTestsDetail

TEST(OsFileManager, StandardDirectoriesLiveInTheDeviceFolder)
{
    auto manager = OsFileManager::defaultManager();
    auto root = OsTestDeviceFolder();
    struct Case {
        OsSearchPathDirectory directory;
        char const* relative;
    } cases[] = {
        { OsSearchPathDirectory::Documents, "Documents" },
        { OsSearchPathDirectory::Library, "Library" },
        { OsSearchPathDirectory::Caches, "Library/Caches" },
        { OsSearchPathDirectory::ApplicationSupport, "Library/Application Support" },
        { OsSearchPathDirectory::Preferences, "Library/Preferences" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.relative);
        auto urls = manager->URLsForDirectory(c.directory, OsSearchPathDomainMask::User);
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(urls[0].filePath(), (root / c.relative).string());
        EXPECT_TRUE(urls[0].hasDirectoryPath());
        EXPECT_TRUE(fs::is_directory(root / c.relative));
        EXPECT_TRUE(manager->URLsForDirectory(c.directory, OsSearchPathDomainMask::System).empty());
    }
    auto group = manager->containerURLForSecurityApplicationGroupIdentifier("group.com.kestrane.Folira");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->filePath(), (root / "AppGroups/group.com.kestrane.Folira").string());
    EXPECT_FALSE(manager->containerURLForSecurityApplicationGroupIdentifier("../outside"));
}

TEST(OsFileManager, CopiesTreesWithTheirAttributes)
{
    auto manager = OsFileManager::defaultManager();
    auto source = OsFileManagerTestsDetail::makeTree("source");
    ::chmod((source / "a.txt").c_str(), 0640);
    ASSERT_TRUE(manager->setExtendedAttribute("com.kestrane.note", OsFileManagerTestsDetail::bytes("kept"), (source / "a.txt").string()));
    ASSERT_TRUE(manager->setExcludedFromBackup(true, (source / "folder").string()));
    OsFileAttributes old;
    old.modificationDate = OsDate { 100000.5 };
    ASSERT_TRUE(manager->setAttributes(old, (source / "a.txt").string()));

    auto destination = OsTestMakeTemporaryFolder("destination") / "copy";
    ASSERT_TRUE(manager->copyItemAtPath(source.string(), destination.string()));

    EXPECT_EQ(OsFileManagerTestsDetail::readText(destination / "a.txt"), "alpha");
    EXPECT_EQ(OsFileManagerTestsDetail::readText(destination / "folder/deeper/c.txt"), "gamma");
    EXPECT_EQ(OsFileManagerTestsDetail::readText(destination / ".hidden"), "secret");
    EXPECT_TRUE(fs::is_symlink(destination / "link"));
    EXPECT_EQ(fs::read_symlink(destination / "link"), "a.txt");
    auto attributes = manager->attributesOfItemAtPath((destination / "a.txt").string());
    ASSERT_TRUE(attributes);
    EXPECT_EQ(*attributes->posixPermissions, 0640u);
    EXPECT_NEAR(attributes->modificationDate->secondsSinceReferenceDate, 100000.5, 1e-3);
    EXPECT_EQ(*manager->extendedAttribute("com.kestrane.note", (destination / "a.txt").string()), OsFileManagerTestsDetail::bytes("kept"));
    EXPECT_TRUE(*manager->isExcludedFromBackup((destination / "folder").string()));
    // The source is untouched.
    EXPECT_EQ(OsFileManagerTestsDetail::readText(source / "a.txt"), "alpha");
}

TEST(OsFileManager, CopyMoveAndLinkRefuseTakenOrMissingPlaces)
{
    auto manager = OsFileManager::defaultManager();
    auto root = OsFileManagerTestsDetail::makeTree("tree");
    auto folder = (root / "folder").string();
    auto taken = (root / "a.txt").string();
    auto missing = (root / "missing").string();

    EXPECT_TRUE(OsFileManagerTestsDetail::isPOSIXError(manager->copyItemAtPath(folder, taken), EEXIST));
    EXPECT_TRUE(OsFileManagerTestsDetail::isPOSIXError(manager->moveItemAtPath(folder, taken), EEXIST));
    EXPECT_TRUE(OsFileManagerTestsDetail::isPOSIXError(manager->linkItemAtPath((root / ".hidden").string(), taken), EEXIST));
    EXPECT_TRUE(OsFileManagerTestsDetail::isPOSIXError(manager->copyItemAtPath(missing, (root / "x").string()), ENOENT));
    EXPECT_TRUE(OsFileManagerTestsDetail::isPOSIXError(manager->moveItemAtPath(missing, (root / "x").string()), ENOENT));
    EXPECT_TRUE(OsFileManagerTestsDetail::isPOSIXError(manager->removeItemAtPath(missing), ENOENT));
    // A folder copied into itself would never end.
    EXPECT_TRUE(OsFileManagerTestsDetail::isPOSIXError(manager->copyItemAtPath(folder, folder + "/inside"), EINVAL));
    EXPECT_FALSE(fs::exists(root / "folder/inside"));
    // Nothing was harmed.
    EXPECT_EQ(OsFileManagerTestsDetail::readText(root / "a.txt"), "alpha");
    EXPECT_EQ(OsFileManagerTestsDetail::readText(root / "folder/b.txt"), "beta");
    EXPECT_FALSE(fs::exists(root / "x"));
}

TEST(OsFileManager, MovesRemovesAndLinks)
{
    auto manager = OsFileManager::defaultManager();
    auto root = OsFileManagerTestsDetail::makeTree("tree");

    ASSERT_TRUE(manager->moveItemAtPath((root / "folder").string(), (root / "moved").string()));
    EXPECT_FALSE(fs::exists(root / "folder"));
    EXPECT_EQ(OsFileManagerTestsDetail::readText(root / "moved/deeper/c.txt"), "gamma");

    ASSERT_TRUE(manager->linkItemAtPath((root / "moved").string(), (root / "linked").string()));
    EXPECT_EQ(fs::hard_link_count(root / "moved/deeper/c.txt"), 2u);
    EXPECT_TRUE(fs::equivalent(root / "moved/b.txt", root / "linked/b.txt"));

    ASSERT_TRUE(manager->removeItemAtURL(OsURL::fileURL((root / "moved").string(), true)));
    EXPECT_FALSE(fs::exists(root / "moved"));
    EXPECT_EQ(OsFileManagerTestsDetail::readText(root / "linked/deeper/c.txt"), "gamma");

    // Removing a link removes the link, never what it points to.
    ASSERT_TRUE(manager->removeItemAtPath((root / "link").string()));
    EXPECT_EQ(OsFileManagerTestsDetail::readText(root / "a.txt"), "alpha");
}

TEST(OsFileManager, EnumeratesDepthFirstWithSkips)
{
    auto manager = OsFileManager::defaultManager();
    auto root = OsFileManagerTestsDetail::makeTree("tree");
    auto relativePaths = [](std::shared_ptr<OsDirectoryEnumerator> const& enumerator) {
        std::vector<std::string> paths;
        while (auto path = enumerator->nextObject())
            paths.push_back(*path);
        return paths;
    };

    EXPECT_EQ(*manager->subpathsOfDirectoryAtPath(root.string()),
        (std::vector<std::string> { ".hidden", "Book.epub", "Book.epub/mimetype", "a.txt", "folder", "folder/b.txt", "folder/deeper",
            "folder/deeper/c.txt", "link" }));

    auto skipping = manager->enumeratorAtURL(OsURL::fileURL(root.string(), true),
        OsDirectoryEnumerationOptions::SkipsHiddenFiles | OsDirectoryEnumerationOptions::SkipsPackageDescendants);
    EXPECT_EQ(relativePaths(skipping),
        (std::vector<std::string> { "Book.epub", "a.txt", "folder", "folder/b.txt", "folder/deeper", "folder/deeper/c.txt", "link" }));

    auto shallow = manager->contentsOfDirectoryAtURL(OsURL::fileURL(root.string(), true), OsDirectoryEnumerationOptions::SkipsHiddenFiles);
    ASSERT_TRUE(shallow);
    EXPECT_EQ(shallow->size(), 4u);

    // skipDescendants leaves out the folder just returned.
    auto enumerator = manager->enumeratorAtPath(root.string());
    std::vector<std::string> seen;
    while (auto item = enumerator->nextItem()) {
        seen.push_back(item->relativePath);
        if (item->relativePath == "folder")
            enumerator->skipDescendants();
    }
    EXPECT_EQ(seen, (std::vector<std::string> { ".hidden", "Book.epub", "Book.epub/mimetype", "a.txt", "folder", "link" }));

    auto listing = manager->contentsOfDirectoryAtPath((root / "missing").string());
    ASSERT_FALSE(listing);
    EXPECT_EQ(listing.error().code(), ENOENT);
}

TEST(OsFileManager, EnumerationReportsUnreadableFoldersToTheHandler)
{
    auto manager = OsFileManager::defaultManager();
    auto root = OsFileManagerTestsDetail::makeTree("tree");
    OsFileFaultsInject(OsFileOperation::ReadFolder, (root / "folder").string(), EACCES);
    std::vector<std::string> errors;
    auto enumerator = manager->enumeratorAtURL(OsURL::fileURL(root.string(), true), OsDirectoryEnumerationOptions::None,
        [&](OsURL const& url, OsError const& error) {
            errors.push_back(url.lastPathComponent());
            EXPECT_EQ(error.code(), EACCES);
            return true;
        });
    auto items = enumerator->allItems();
    OsFileFaultsClear();
    EXPECT_EQ(errors, (std::vector<std::string> { "folder" }));
    // The enumeration went on past the folder.
    EXPECT_EQ(items.back().relativePath, "link");
}

TEST(OsFileManager, AttributesProtectionBackupAndExtendedAttributes)
{
    auto manager = OsFileManager::defaultManager();
    auto root = OsTestMakeTemporaryFolder("attributes");
    auto file = (root / "book.pdf").string();
    OsFileManagerTestsDetail::writeText(file, "12345");

    auto attributes = manager->attributesOfItemAtPath(file);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->type, OsFileType::Regular);
    EXPECT_EQ(attributes->size, 5u);
    EXPECT_EQ(attributes->protection, OsFileProtection::CompleteUntilFirstUserAuthentication);
    EXPECT_EQ(manager->attributesOfItemAtPath(root.string())->type, OsFileType::Directory);
    EXPECT_EQ(manager->attributesOfItemAtPath((root / "nothing").string()).error().code(), ENOENT);

    OsFileAttributes changes;
    changes.creationDate = OsDate { 5000 };
    changes.protection = OsFileProtection::Complete;
    changes.posixPermissions = 0600;
    ASSERT_TRUE(manager->setAttributes(changes, file));
    attributes = manager->attributesOfItemAtPath(file);
    EXPECT_EQ(attributes->creationDate, OsDate { 5000 });
    EXPECT_EQ(attributes->protection, OsFileProtection::Complete);
    EXPECT_EQ(*attributes->posixPermissions, 0600u);

    EXPECT_FALSE(*manager->isExcludedFromBackup(file));
    ASSERT_TRUE(manager->setExcludedFromBackup(true, file));
    EXPECT_TRUE(*manager->isExcludedFromBackup(file));
    ASSERT_TRUE(manager->setExcludedFromBackup(false, file));
    EXPECT_FALSE(*manager->isExcludedFromBackup(file));

    ASSERT_TRUE(manager->setExtendedAttribute("assetID", OsFileManagerTestsDetail::bytes("A1"), file));
    EXPECT_EQ(*manager->extendedAttribute("assetID", file), OsFileManagerTestsDetail::bytes("A1"));
    // The platform's own bookkeeping is not listed.
    EXPECT_EQ(*manager->extendedAttributeNames(file), std::vector<std::string> { "assetID" });
    ASSERT_TRUE(manager->removeExtendedAttribute("assetID", file));
    ASSERT_TRUE(manager->removeExtendedAttribute("assetID", file));
    EXPECT_EQ(manager->extendedAttribute("assetID", file).error().code(), ENODATA);
}

TEST(OsFileManager, NonCollidingNames)
{
    auto manager = OsFileManager::defaultManager();
    auto folder = OsTestMakeTemporaryFolder("names");
    for (auto name : { "Book.epub", "Book 2.epub", "Notes", ".profile", "Report 7.pdf" })
        OsFileManagerTestsDetail::writeText(folder / name, "x");

    struct Case {
        char const* name;
        char const* expected;
    } cases[] = {
        { "Free.epub", "Free.epub" },
        { "Book.epub", "Book 3.epub" },   // "Book 2.epub" is taken too
        { "Book 2.epub", "Book 3.epub" }, // continues its count
        { "Notes", "Notes 2" },
        { ".profile", ".profile 2" },     // a leading dot starts no extension
        { "Report 7.pdf", "Report 8.pdf" },
        { "a/b.epub", "a_b.epub" },
        { "", "Untitled" },
        { "..", "Untitled" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager->nonCollidingNameForFileName(c.name, folder.string()), c.expected);
    }
}

TEST(OsFileManager, ItemReplacementFolderIsFreshAndOnTheSameVolume)
{
    auto manager = OsFileManager::defaultManager();
    auto target = OsURL::fileURL((OsTestDeviceFolder() / "Documents/book.epub").string());
    fs::create_directories(OsTestDeviceFolder() / "Documents");
    auto first = manager->URLForDirectory(OsSearchPathDirectory::ItemReplacement, OsSearchPathDomainMask::User, target, true);
    auto second = manager->URLForDirectory(OsSearchPathDirectory::ItemReplacement, OsSearchPathDomainMask::User, target, true);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first->filePath(), second->filePath());
    EXPECT_TRUE(fs::is_empty(first->filePath()));
    struct stat a {}, b {};
    ::stat(first->filePath().c_str(), &a);
    ::stat((OsTestDeviceFolder() / "Documents").c_str(), &b);
    EXPECT_EQ(a.st_dev, b.st_dev);
    EXPECT_FALSE(manager->URLForDirectory(OsSearchPathDirectory::ItemReplacement, OsSearchPathDomainMask::User, std::nullopt, true));
}

TEST(OsFileManager, ReplaceItemSwapsInTheNewItemAndKeepsTheOriginalsMetadata)
{
    auto manager = OsFileManager::defaultManager();
    auto root = OsTestMakeTemporaryFolder("replace");

    struct Case {
        char const* label;
        bool folder;
        std::optional<std::string> backupName;
        OsFileManagerItemReplacementOptions options;
        bool expectBackup;
        uint32_t expectedPermissions;
    } cases[] = {
        { "file", false, std::nullopt, OsFileManagerItemReplacementOptions::None, false, 0640 },
        { "file with kept backup", false, std::string("backup~"), OsFileManagerItemReplacementOptions::WithoutDeletingBackupItem, true, 0640 },
        { "file with dropped backup", false, std::string("backup~"), OsFileManagerItemReplacementOptions::None, false, 0640 },
        { "file with new metadata", false, std::nullopt, OsFileManagerItemReplacementOptions::UsingNewMetadataOnly, false, 0604 },
        { "folder", true, std::nullopt, OsFileManagerItemReplacementOptions::None, false, 0750 },
        { "folder with kept backup", true, std::string("old"), OsFileManagerItemReplacementOptions::WithoutDeletingBackupItem, true, 0750 },
    };
    int round = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto folder = root / std::to_string(++round);
        auto original = folder / "item";
        auto staging = folder / "staging" / "item";
        if (c.folder) {
            OsFileManagerTestsDetail::writeText(original / "content", "old");
            OsFileManagerTestsDetail::writeText(staging / "content", "new");
            ::chmod(original.c_str(), 0750);
        } else {
            OsFileManagerTestsDetail::writeText(original, "old");
            OsFileManagerTestsDetail::writeText(staging, "new");
            ::chmod(original.c_str(), 0640);
            ::chmod(staging.c_str(), 0604);
        }
        ASSERT_TRUE(manager->setExtendedAttribute("assetID", OsFileManagerTestsDetail::bytes("A1"), original.string()));

        auto result = manager->replaceItemAtURL(OsURL::fileURL(original.string()), OsURL::fileURL(staging.string()), c.backupName, c.options);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->filePath(), original.string());
        EXPECT_EQ(result->hasDirectoryPath(), c.folder);
        EXPECT_EQ(OsFileManagerTestsDetail::readText(c.folder ? original / "content" : original), "new");
        EXPECT_FALSE(fs::exists(staging));
        EXPECT_EQ(*manager->attributesOfItemAtPath(original.string())->posixPermissions, c.expectedPermissions);
        bool usesNewMetadata = c.options & OsFileManagerItemReplacementOptions::UsingNewMetadataOnly;
        EXPECT_EQ(manager->extendedAttribute("assetID", original.string()).hasValue(), !usesNewMetadata);
        if (c.backupName) {
            auto backup = folder / *c.backupName;
            EXPECT_EQ(fs::exists(backup), c.expectBackup);
            if (c.expectBackup) {
                EXPECT_EQ(OsFileManagerTestsDetail::readText(c.folder ? backup / "content" : backup), "old");
            }
        }
        // Nothing else is left beside the item.
        size_t entries = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
        EXPECT_EQ(entries, 2u + (c.expectBackup ? 1u : 0u)) << "item, staging folder and the backup";
    }

    // A missing original is simply replaced.
    auto lonely = root / "lonely";
    OsFileManagerTestsDetail::writeText(lonely / "new", "fresh");
    ASSERT_TRUE(manager->replaceItemAtPath((lonely / "absent").string(), (lonely / "new").string()));
    EXPECT_EQ(OsFileManagerTestsDetail::readText(lonely / "absent"), "fresh");
    // A missing new item is an error that leaves the original alone.
    auto status = manager->replaceItemAtPath((lonely / "absent").string(), (lonely / "gone").string());
    EXPECT_EQ(status.error().code(), ENOENT);
    EXPECT_EQ(OsFileManagerTestsDetail::readText(lonely / "absent"), "fresh");
}

TEST(OsFileManager, AtomicWritesLeaveTheOldOrTheNewFileWhenTheWriterIsKilled)
{
    auto path = (OsTestMakeTemporaryFolder("atomic") / "library.plist").string();
    // Two property lists large enough that a write takes a while.
    auto makeList = [](char const* marker) {
        OsArray entries;
        for (int i = 0; i < 4000; ++i)
            entries.push_back(OsDictionary { { "marker", marker }, { "index", i }, { "title", std::string(40, 'x') } });
        return *OsPropertyListSerialize(OsValue(OsDictionary { { "Books", entries } }), OsPropertyListFormat::XML);
    };
    auto first = makeList("first");
    auto second = makeList("second");
    ASSERT_TRUE(OsAtomicWriteFile(path, first));

    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            for (int i = 0;; ++i) {
                (void)OsAtomicWriteFile(path, i % 2 ? first : second);
                if (i == 0)
                    (void)!::write(ready[1], "r", 1);
            }
        }
        ::close(ready[1]);
        char signal;
        ASSERT_EQ(::read(ready[0], &signal, 1), 1);
        ::close(ready[0]);
        // Kill it somewhere inside a later write.
        ::usleep(useconds_t(200 + round * 700));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        auto contents = OsReadFile(path);
        ASSERT_TRUE(contents);
        EXPECT_TRUE(*contents == first || *contents == second) << "a torn file of " << contents->size() << " bytes";
        EXPECT_TRUE(OsPropertyListParse(*contents));
    }
}

TEST(OsFileLock, ExcludesOtherHoldersUntilReleased)
{
    auto path = (OsTestMakeTemporaryFolder("locks") / "sub/library.lock").string();
    auto first = OsFileLock::create(path);
    auto second = OsFileLock::create(path);
    ASSERT_TRUE(first->lock());
    EXPECT_TRUE(first->isLocked());
    auto attempt = second->tryLock();
    ASSERT_TRUE(attempt);
    EXPECT_FALSE(*attempt);
    // Another process is kept out as well.
    pid_t child = ::fork();
    if (child == 0) {
        int fd = ::open(path.c_str(), O_RDWR);
        _exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    first->unlock();
    EXPECT_TRUE(*second->tryLock());
    second->unlock();
}
