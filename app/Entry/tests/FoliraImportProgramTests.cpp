// The import road as a person takes it: the built program run on a fresh
// device folder, with book files on its command line.
#include "OsTestChildProcess.h"
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace FoliraImportProgramTestsDetail {
struct Run {
    int status { -1 };
    std::string out;
    std::string err;
};

std::string slurp(std::filesystem::path const& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program beside this test executable; a run that does not end in
// two minutes is killed and fails.
Run runProgram(std::filesystem::path const& home, std::vector<std::string> arguments)
{
    auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "folira";
    auto logs = OsTestMakeTemporaryFolder("run");
    OsTestSpawnOptions options;
    options.extraEnvironment = { "FOLIRA_HOME=" + home.string() };
    options.standardOutputPath = (logs / "out").string();
    options.standardErrorPath = (logs / "err").string();
    pid_t pid = OsTestSpawnProgram(program.string(), arguments, options);
    Run run;
    if (pid < 0)
        return run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (waitpid(pid, &run.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &run.status, 0);
            run.status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.out = slurp(logs / "out");
    run.err = slurp(logs / "err");
    return run;
}

std::filesystem::path writeBook(std::filesystem::path const& folder, std::string const& name, std::string const& identifier, std::string const& title)
{
    OsTestEpubBuilder builder;
    builder.setMetadata("<dc:title>" + title + "</dc:title><dc:creator>Ann Author</dc:creator><dc:language>en</dc:language>"
        "<dc:identifier id=\"bookid\">" + identifier + "</dc:identifier>");
    builder.writeZip(folder / name);
    return folder / name;
}

int lineCount(std::string const& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}
}

TEST(FoliraImportProgram, ImportListReimportAndDamagedFile)
{
    using namespace FoliraImportProgramTestsDetail;
    auto home = OsTestMakeTemporaryFolder("device");
    auto books = OsTestMakeTemporaryFolder("books");
    auto book = writeBook(books, "Some.epub", "urn:uuid:e2e-1", "Some Book");

    auto first = runProgram(home, { book.string() });
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(std::filesystem::exists(book)) << "the user's file stays where it was";

    auto listed = runProgram(home, { "--dump-library" });
    ASSERT_EQ(listed.status, 0) << listed.err;
    ASSERT_EQ(lineCount(listed.out), 1) << listed.out;
    EXPECT_NE(listed.out.find("\"assetID\":\"urn:uuid:e2e-1\""), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\"title\":\"Some Book\""), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\"author\":\"Ann Author\""), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\"dataSource\":\"com.kestrane.folira.plist.untethered\""), std::string::npos) << listed.out;

    // The same book again imports nothing.
    auto again = runProgram(home, { book.string(), "--dump-library" });
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, listed.out);
    EXPECT_NE(again.err.find("already exists, not importing"), std::string::npos);

    // A damaged file is reported and leaves the library as it was.
    std::ofstream(books / "Damaged.epub") << "this is not an EPUB archive";
    auto damaged = runProgram(home, { (books / "Damaged.epub").string(), "--dump-library" });
    ASSERT_EQ(damaged.status, 0) << damaged.err;
    EXPECT_NE(damaged.err.find("folira: could not import Damaged.epub: not an EPUB\n"), std::string::npos) << damaged.err;
    EXPECT_EQ(damaged.out, listed.out);

    // Refusals say why, in words a person can act on.
    OsTestEpubBuilder escaping;
    escaping.setFile("../outside.txt", "x");
    escaping.writeZip(books / "Escaping.epub");
    OsTestEpubBuilder unreadable;
    unreadable.removePackageDocument();
    unreadable.writeZip(books / "Unreadable.epub");
    auto refused = runProgram(home, { (books / "Escaping.epub").string(), (books / "Unreadable.epub").string(), "--dump-library" });
    ASSERT_EQ(refused.status, 0) << refused.err;
    EXPECT_NE(refused.err.find("folira: could not import Escaping.epub: unsafe path\n"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("folira: could not import Unreadable.epub: unreadable package\n"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, listed.out);
}

TEST(FoliraImportProgram, ManyFilesInOneRunWithProgress)
{
    using namespace FoliraImportProgramTestsDetail;
    auto home = OsTestMakeTemporaryFolder("device");
    auto books = OsTestMakeTemporaryFolder("books");
    std::vector<std::string> arguments;
    for (int i = 1; i <= 6; ++i)
        arguments.push_back(writeBook(books, "Book" + std::to_string(i) + ".epub", "urn:uuid:many-" + std::to_string(i), "Book " + std::to_string(i)).string());
    arguments.push_back("--dump-library");
    auto run = runProgram(home, arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lineCount(run.out), 6) << run.out;
    // Progress shows once the batch holds more than a few files.
    EXPECT_NE(run.err.find("folira: imported "), std::string::npos) << run.err;
}

// Two programs importing different books that share file names into one
// device folder: every book is listed once, under a folder of its own that
// holds that very book.
TEST(FoliraImportProgram, TwoProgramsImportingSameNamedBooksLoseNone)
{
    using namespace FoliraImportProgramTestsDetail;
    auto home = OsTestMakeTemporaryFolder("device");
    constexpr int booksEach = 20;
    std::vector<std::string> arguments[2];
    for (int program = 0; program < 2; ++program) {
        auto books = OsTestMakeTemporaryFolder("books" + std::to_string(program));
        for (int i = 1; i <= booksEach; ++i) {
            std::string id = "urn:uuid:race-" + std::to_string(program) + "-" + std::to_string(i);
            arguments[program].push_back(writeBook(books, "Book" + std::to_string(i) + ".epub", id, id).string());
        }
    }
    FoliraImportProgramTestsDetail::Run runs[2];
    std::thread other([&] { runs[1] = runProgram(home, arguments[1]); });
    runs[0] = runProgram(home, arguments[0]);
    other.join();
    for (auto const& run : runs) {
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("could not import"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("failed"), std::string::npos) << run.err;
    }

    auto listed = runProgram(home, { "--dump-library" });
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(lineCount(listed.out), 2 * booksEach) << listed.out;
    std::set<std::string> paths;
    std::istringstream lines(listed.out);
    std::string line;
    while (std::getline(lines, line)) {
        auto value = [&](std::string const& key) {
            auto start = line.find("\"" + key + "\":\"");
            if (start == std::string::npos)
                return std::string();
            start += key.size() + 4;
            return line.substr(start, line.find('"', start) - start);
        };
        std::string id = value("assetID");
        std::string path = value("path");
        SCOPED_TRACE(id);
        EXPECT_TRUE(paths.insert(path).second) << "two entries share " << path;
        EXPECT_NE(slurp(std::filesystem::path(path) / "OEBPS/content.opf").find(id), std::string::npos) << "the folder holds another book";
    }
    for (int program = 0; program < 2; ++program) {
        for (int i = 1; i <= booksEach; ++i)
            EXPECT_NE(listed.out.find("\"urn:uuid:race-" + std::to_string(program) + "-" + std::to_string(i) + "\""), std::string::npos);
    }
}
