#include "OsAtomicFile.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace OsAtomicFileTestsDetail {
std::vector<std::string> folderListing(std::filesystem::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace OsAtomicFileTestsDetail

TEST(OsAtomicFile, WritesReplacesAndReadsBack)
{
    auto folder = OsTestMakeTemporaryFolder("atomic");
    auto path = (folder / "Settings.plist").string();

    ASSERT_TRUE(OsAtomicWriteFile(path, "first"));
    EXPECT_EQ(*OsReadFile(path), (OsData { 'f', 'i', 'r', 's', 't' }));

    OsData big(300000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 31);
    ASSERT_TRUE(OsAtomicWriteFile(path, big, 0600));
    EXPECT_EQ(*OsReadFile(path), big);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(OsAtomicWriteFile(path, std::string_view()));
    EXPECT_TRUE(OsReadFile(path)->empty());
    // No temporary file is left behind.
    EXPECT_EQ(OsAtomicFileTestsDetail::folderListing(folder), std::vector<std::string> { "Settings.plist" });
}

TEST(OsAtomicFile, FailedWriteKeepsOldFileAndLeavesNoTemporary)
{
    auto folder = OsTestMakeTemporaryFolder("atomic");
    auto keep = (folder / "keep.txt").string();
    ASSERT_TRUE(OsAtomicWriteFile(keep, "old contents"));
    // The destination is a non-empty folder: the rename fails after the data
    // was written to the temporary file.
    std::filesystem::create_directories(folder / "occupied" / "inner");

    struct Case {
        std::string path;
        int expectedErrno;
    } cases[] = {
        { (folder / "occupied").string(), EISDIR },
        { (folder / "missing" / "file.txt").string(), ENOENT },
        { (folder / "keep.txt" / "child").string(), ENOTDIR },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        auto status = OsAtomicWriteFile(c.path, "new contents");
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().domain(), OsPOSIXErrorDomain);
        EXPECT_EQ(status.error().code(), c.expectedErrno);
        EXPECT_EQ(status.error().userInfo()[OsFilePathErrorKey].stringValue(), c.path);
    }
    auto old = OsReadFile(keep);
    EXPECT_EQ(std::string(old->begin(), old->end()), "old contents");
    EXPECT_EQ(OsAtomicFileTestsDetail::folderListing(folder), (std::vector<std::string> { "keep.txt", "occupied" }));
}

TEST(OsAtomicFile, ReadErrorsNameTheCause)
{
    auto folder = OsTestMakeTemporaryFolder("atomic");
    struct Case {
        std::string path;
        int expectedErrno;
    } cases[] = {
        { (folder / "absent").string(), ENOENT },
        { folder.string(), EISDIR },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        auto result = OsReadFile(c.path);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().is(OsPOSIXErrorDomain, c.expectedErrno)) << result.error();
        EXPECT_NE(result.error().localizedDescription().find(c.path), std::string::npos);
    }
}
