// Book folders looked up in a shared library list: matching by identifiers,
// skipping entries without folder, and never leaving the list's directory.
#include "QXJLibraryPlist.h"
#include "RDLibrarySharedContainerManager.h"

#include "OsTestSupport.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

TEST(RDLibrarySharedContainerManager, FindsFoldersOnlyInsideTheSharedList)
{
    EXPECT_FALSE(RDLibrarySharedContainerManager::sharedInstance());
    auto folder = OsTestMakeTemporaryFolder("shared");
    auto plist = QXJLibraryPlist::create((folder / "Books.plist").string(), folder.string());
    OsArray books {
        OsValue(OsDictionary { { "assetID", "A1" }, { "Path", "" } }),
        OsValue(OsDictionary { { "assetID", "A1" }, { "Path", "A1.epub" } }),
        OsValue(OsDictionary { { "temporaryItemIdentifier", "T2" }, { "Path", "T2.epub" } }),
        OsValue(OsDictionary { { "permlink", "P3" }, { "Path", "../../etc" } }),
        OsValue(OsDictionary { { "assetID", "A4" }, { "Path", "nested/A4.epub" } }),
    };
    ASSERT_TRUE(plist->writeContents(OsDictionary { { "Books", books } }));
    auto manager = RDLibrarySharedContainerManager::createWithPlist(plist);

    struct Case {
        OsDictionary entry;
        std::optional<std::string> expected;
    };
    for (auto const& c : std::vector<Case> {
             { OsDictionary { { "assetID", "A1" } }, (folder / "A1.epub").string() },
             { OsDictionary { { "assetID", "" }, { "temporaryItemIdentifier", "T2" } }, (folder / "T2.epub").string() },
             { OsDictionary { { "permlink", "P3" } }, std::nullopt },
             { OsDictionary { { "assetID", "A4" } }, std::nullopt },
             { OsDictionary { { "assetID", "Z9" } }, std::nullopt },
             { OsDictionary {}, std::nullopt } }) {
        auto url = manager->sharedURLForEntry(c.entry);
        EXPECT_EQ(url ? std::optional(url->path()) : std::nullopt, c.expected) << OsValue(c.entry).debugDescription();
    }
}

TEST(RDLibrarySharedContainerManager, AManagerOnlyOnASharedDevice)
{
    EXPECT_FALSE(RDLibrarySharedContainerManager::init());
    OsUserDefaults::standardUserDefaults()->setBool(true, "DWLibraryIsMultiUser");
    auto manager = RDLibrarySharedContainerManager::init();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->plist()->path(), QXJLibraryPlist::libraryPlistWithKind(4)->path());
    EXPECT_FALSE(manager->sharedURLForEntry(OsDictionary { { "assetID", "A1" } }));   // no list written yet
}
