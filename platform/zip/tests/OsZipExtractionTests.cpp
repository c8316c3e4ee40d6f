#include "OsZipArchive.h"

#include "OsTestSupport.h"
#include "OsTestZipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace OsZipExtractionTestsDetail {

std::string readText(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every path below a folder, relative, sorted; links are listed, not followed.
std::vector<std::string> listing(fs::path const& folder)
{
    std::vector<std::string> out;
    if (!fs::exists(folder))
        return out;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        out.push_back(it->path().lexically_relative(folder).string() + (it->is_symlink() ? "@" : it->is_directory() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

OsTestZipWriter epub()
{
    OsTestZipWriter writer;
    writer.addStored("mimetype", "application/epub+zip")
        .addDirectory("META-INF")
        .addDeflated("META-INF/container.xml", "<container/>")
        .addDeflated("OEBPS/text/ch1.xhtml", "<html>one</html>");
    return writer;
}

} // namespace OsZipExtractionTestsDetail

TEST(OsZipExtraction, ExtractsFoldersFilesAndInsideLinks)
{
    auto writer = OsZipExtractionTestsDetail::epub();
    writer.addStored("OEBPS/images/cover.jpg", std::string(5000, '\xFF'))
        .addSymlink("OEBPS/current", "text/ch1.xhtml")
        .addSymlink("OEBPS/text/up", "../images")
        .addDeflated("caf\xC3\xA9.txt", "unicode");
    auto folder = OsTestMakeTemporaryFolder("extract");
    ASSERT_TRUE(writer.writeToFile(folder / "book.epub"));
    auto archive = OsZipArchive::open((folder / "book.epub").string());
    ASSERT_TRUE(archive);

    std::vector<double> progress;
    OsZipArchive::ExtractOptions options;
    options.progress = [&](double fraction) {
        progress.push_back(fraction);
        return true;
    };
    auto destination = folder / "library" / "book";
    auto status = (*archive)->extractToDirectory(destination.string(), options);
    ASSERT_TRUE(status) << status.error().description();

    std::vector<std::string> expected = { "META-INF/", "META-INF/container.xml", "OEBPS/", "OEBPS/current@", "OEBPS/images/",
        "OEBPS/images/cover.jpg", "OEBPS/text/", "OEBPS/text/ch1.xhtml", "OEBPS/text/up@", "caf\xC3\xA9.txt", "mimetype" };
    EXPECT_EQ(OsZipExtractionTestsDetail::listing(destination), expected);
    EXPECT_EQ(OsZipExtractionTestsDetail::readText(destination / "OEBPS/current"), "<html>one</html>");
    EXPECT_EQ(OsZipExtractionTestsDetail::readText(destination / "OEBPS/text/up/cover.jpg").size(), 5000u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "library"), {}), 1) << "no temporary folder is left beside it";
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    struct stat info;
    ASSERT_EQ(stat((destination / "mimetype").c_str(), &info), 0);
    auto expectedTime = (*archive)->entryNamed("mimetype")->modificationDate.timeIntervalSince1970();
    EXPECT_EQ(double(info.st_mtime), expectedTime);
}

TEST(OsZipExtraction, HostileArchivesLeaveNothingBehind)
{
    std::string big(2'000'000, 'a');
    struct Case {
        char const* name;
        std::function<void(OsTestZipWriter&)> add;
        OsZipError expected;
        std::function<void(OsZipArchive::ExtractOptions&)> configure = nullptr;
    };
    Case cases[] = {
        { "zip-slip with ../", [](OsTestZipWriter& w) { w.addDeflated("../evil.txt", "x"); }, OsZipError::UnsafePath },
        { "zip-slip deeper", [](OsTestZipWriter& w) { w.addDeflated("OEBPS/../../evil.txt", "x"); }, OsZipError::UnsafePath },
        { "backslash steps", [](OsTestZipWriter& w) { w.addDeflated("..\\evil.txt", "x"); }, OsZipError::UnsafePath },
        { "backslash separator", [](OsTestZipWriter& w) { w.addDeflated("a\\b", "x"); }, OsZipError::UnsafePath },
        { "absolute path", [](OsTestZipWriter& w) { w.addDeflated("/tmp/evil.txt", "x"); }, OsZipError::UnsafePath },
        { "drive letter", [](OsTestZipWriter& w) { w.addDeflated("C:/evil.txt", "x"); }, OsZipError::UnsafePath },
        { "NUL in a name", [](OsTestZipWriter& w) { w.addDeflated(std::string("ok\0/../../x", 11), "x"); }, OsZipError::UnsafePath },
        { "link escaping with ..", [](OsTestZipWriter& w) { w.addSymlink("OEBPS/link", "../../outside"); }, OsZipError::UnsafePath },
        { "link to an absolute path", [](OsTestZipWriter& w) { w.addSymlink("link", "/etc/passwd"); }, OsZipError::UnsafePath },
        { "links that escape together",
            [](OsTestZipWriter& w) {
                w.addSymlink("here", ".");
                w.addSymlink("away", "here/..");
            },
            OsZipError::UnsafePath },
        { "link loop", [](OsTestZipWriter& w) { w.addSymlink("a", "b").addSymlink("b", "a/x"); }, OsZipError::UnsafePath },
        { "member behind a link",
            [](OsTestZipWriter& w) {
                w.addSymlink("up", "OEBPS");
                w.addDeflated("up/evil.txt", "x");
            },
            OsZipError::UnsafePath },
        { "bad CRC after good members",
            [](OsTestZipWriter& w) {
                OsTestZipMember m;
                m.name = "OEBPS/z-bad.xhtml";
                m.data = OsData(1000, 'z');
                m.crc = 42;
                w.add(m);
            },
            OsZipError::BadCRC },
        { "a size that lies",
            [&](OsTestZipWriter& w) {
                OsTestZipMember m;
                m.name = "OEBPS/lie.xhtml";
                m.data = OsData(big.begin(), big.end());
                m.uncompressedSize = 1000;
                w.add(m);
            },
            OsZipError::SizeMismatch },
        { "zip bomb by ratio",
            [](OsTestZipWriter& w) {
                OsTestZipMember m;
                m.name = "zeros.bin";
                m.data = OsData(20'000'000, 0);
                m.compressionLevel = 9;
                w.add(m);
            },
            OsZipError::TooLarge, [](OsZipArchive::ExtractOptions& o) { o.ratioExemptSize = 1 << 20; } },
        { "declares more than the cap",
            [](OsTestZipWriter& w) {
                OsTestZipMember m;
                m.name = "huge.bin";
                m.data = OsData(10, 0);
                m.uncompressedSize = 5'000'000'000ull;
                m.zip64 = true;
                w.add(m);
            },
            OsZipError::TooLarge },
        { "unsupported method", [](OsTestZipWriter& w) {
                OsTestZipMember m;
                m.name = "OEBPS/x.xhtml";
                m.data = OsData(10, 'x');
                m.methodCode = 14;
                w.add(m);
            },
            OsZipError::UnsupportedMethod },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto writer = OsZipExtractionTestsDetail::epub();
        c.add(writer);
        auto folder = OsTestMakeTemporaryFolder("hostile");
        auto library = folder / "library";
        fs::create_directories(library / "sibling");
        ASSERT_TRUE(writer.writeToFile(folder / "book.epub"));
        auto archive = OsZipArchive::open((folder / "book.epub").string());
        ASSERT_TRUE(archive) << archive.error().description();
        OsZipArchive::ExtractOptions options;
        options.synchronize = false;
        if (c.configure)
            c.configure(options);

        auto status = (*archive)->extractToDirectory((library / "book").string(), options);
        ASSERT_FALSE(status);
        EXPECT_TRUE(status.error().is(OsZipErrorDomain, int64_t(c.expected))) << status.error().description();
        EXPECT_EQ(OsZipExtractionTestsDetail::listing(folder), (std::vector<std::string> { "book.epub", "library/", "library/sibling/" }))
            << "neither the destination, a partial folder nor anything outside was written";
    }

    // A truncated archive does not even open.
    auto folder = OsTestMakeTemporaryFolder("hostile-truncated");
    auto writer = OsZipExtractionTestsDetail::epub();
    ASSERT_TRUE(writer.writeToFile(folder / "cut.epub", writer.data().size() - 30));
    auto cut = OsZipArchive::open((folder / "cut.epub").string());
    ASSERT_FALSE(cut);
    EXPECT_TRUE(cut.error().is(OsZipErrorDomain, int64_t(OsZipError::Truncated)));
}

TEST(OsZipExtraction, ExistingDestinations)
{
    auto folder = OsTestMakeTemporaryFolder("existing");
    auto writer = OsZipExtractionTestsDetail::epub();
    ASSERT_TRUE(writer.writeToFile(folder / "book.epub"));
    auto archive = *OsZipArchive::open((folder / "book.epub").string());
    OsZipArchive::ExtractOptions options;

    // An empty folder is simply filled.
    fs::create_directories(folder / "empty");
    ASSERT_TRUE(archive->extractToDirectory((folder / "empty").string(), options));
    EXPECT_EQ(OsZipExtractionTestsDetail::readText(folder / "empty/mimetype"), "application/epub+zip");

    // A folder with content is left alone unless replacing was asked for.
    fs::create_directories(folder / "full");
    std::ofstream(folder / "full/old.txt") << "old";
    auto refused = archive->extractToDirectory((folder / "full").string(), options);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(OsZipErrorDomain, int64_t(OsZipError::IOError)));
    EXPECT_EQ(OsZipExtractionTestsDetail::listing(folder / "full"), (std::vector<std::string> { "old.txt" }));

    // A failed replacement keeps the old content.
    OsTestZipMember bad;
    bad.name = "z.xhtml";
    bad.data = OsData(100, 'x');
    bad.crc = 7;
    auto badWriter = OsZipExtractionTestsDetail::epub();
    badWriter.add(bad);
    ASSERT_TRUE(badWriter.writeToFile(folder / "bad.epub"));
    options.replaceExisting = true;
    EXPECT_FALSE((*OsZipArchive::open((folder / "bad.epub").string()))->extractToDirectory((folder / "full").string(), options));
    EXPECT_EQ(OsZipExtractionTestsDetail::listing(folder / "full"), (std::vector<std::string> { "old.txt" }));

    ASSERT_TRUE(archive->extractToDirectory((folder / "full").string(), options));
    EXPECT_FALSE(fs::exists(folder / "full/old.txt"));
    EXPECT_EQ(OsZipExtractionTestsDetail::readText(folder / "full/OEBPS/text/ch1.xhtml"), "<html>one</html>");
    for (auto const& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
}

TEST(OsZipExtraction, CancellingLeavesNothing)
{
    auto writer = OsZipExtractionTestsDetail::epub();
    writer.addDeflated("OEBPS/more.xhtml", std::string(100'000, 'm'));
    auto folder = OsTestMakeTemporaryFolder("cancel");
    ASSERT_TRUE(writer.writeToFile(folder / "book.epub"));
    auto archive = *OsZipArchive::open((folder / "book.epub").string());
    OsZipArchive::ExtractOptions options;
    int calls = 0;
    options.progress = [&](double) { return ++calls < 2; };
    auto status = archive->extractToDirectory((folder / "book").string(), options);
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().is(OsZipErrorDomain, int64_t(OsZipError::Cancelled)));
    EXPECT_EQ(OsZipExtractionTestsDetail::listing(folder), (std::vector<std::string> { "book.epub" }));
}
