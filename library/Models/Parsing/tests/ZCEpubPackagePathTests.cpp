#include "OsTestSupport.h"
#include "ZCEpubPackagePath.h"

#include <fstream>
#include <gtest/gtest.h>

TEST(ZCEpubPackagePath, ResolvesInsideAndRefusesEscapes)
{
    auto folder = OsTestMakeTemporaryFolder().string() + "/book/";
    struct Case { std::string relativeFolder, path; std::optional<std::string> expected; };
    Case const cases[] = {
        { "", "OEBPS/content.opf", folder + "OEBPS/content.opf" },
        { "OEBPS/", "Text/../Images/a.png", folder + "OEBPS/Images/a.png" },
        { "OEBPS/Text/", "../Images/a.png", folder + "OEBPS/Images/a.png" },
        { "OEBPS/", "./a//b.xhtml", folder + "OEBPS/a/b.xhtml" },
        { "OEBPS/", "../../etc/passwd", std::nullopt },
        { "", "../book2/x", std::nullopt },
        { "", "/etc/passwd", std::nullopt },
        { "OEBPS/", "a/../../../x", std::nullopt },
        { "", std::string("a\0b", 3), std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.relativeFolder + "|" + c.path);
        EXPECT_EQ(ZCEpubPackagePath::resolve(folder, c.relativeFolder, c.path), c.expected);
    }
}

TEST(ZCEpubPackagePath, RefusesSymbolicLinksLeavingThePackage)
{
    auto root = OsTestMakeTemporaryFolder();
    std::filesystem::create_directories(root / "book" / "OEBPS");
    std::filesystem::create_directories(root / "outside");
    std::ofstream(root / "outside" / "secret.txt") << "secret";
    std::ofstream(root / "book" / "OEBPS" / "real.xhtml") << "x";
    std::filesystem::create_symlink(root / "outside" / "secret.txt", root / "book" / "OEBPS" / "leak.xhtml");
    std::filesystem::create_directory_symlink(root / "outside", root / "book" / "OEBPS" / "dir");
    std::filesystem::create_symlink("real.xhtml", root / "book" / "OEBPS" / "alias.xhtml");
    auto book = (root / "book").string();

    EXPECT_TRUE(ZCEpubPackagePath::resolve(book, "OEBPS/", "real.xhtml"));
    EXPECT_TRUE(ZCEpubPackagePath::resolve(book, "OEBPS/", "alias.xhtml"));
    EXPECT_FALSE(ZCEpubPackagePath::resolve(book, "OEBPS/", "leak.xhtml"));
    EXPECT_FALSE(ZCEpubPackagePath::resolve(book, "OEBPS/", "dir/secret.txt"));
    // Without following links only the lexical test applies.
    EXPECT_TRUE(ZCEpubPackagePath::resolve(book, "OEBPS/", "leak.xhtml", false));
}
