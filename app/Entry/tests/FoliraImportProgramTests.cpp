// The import road as a person takes it: the built program run on a fresh
// device folder, with book files on its command line.
#include "OsTestChildProcess.h"
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"

#include <regex>
#include <gtest/gtest.h>

#include <algorithm>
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
// The program on the device folder; a run that outlasts 2 minutes is killed and fails.
OsTestProgramRun runProgram(std::filesystem::path const& home, std::vector<std::string> arguments)
{
    return OsTestRunFoliraHeadless(home, std::move(arguments), 120);
}

std::filesystem::path writeBook(std::filesystem::path const& folder, std::string const& name, std::string const& identifier, std::string const& title)
{
    OsTestEpubBuilder builder;
    builder.setMetadata("<dc:title>" + title + "</dc:title><dc:creator>Ann Author</dc:creator><dc:language>en</dc:language>"
        "<dc:identifier id=\"bookid\">" + identifier + "</dc:identifier>");
    builder.writeZip(folder / name);
    return folder / name;
}

// Opening a book records where the reader is; whether that lands before a run
// ends is not what these tests are about, so the progress field is left out.
std::string withoutProgress(std::string text)
{
    static std::regex const progress("\"progress\":\"[^\"]*\",?");
    return std::regex_replace(text, progress, "");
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
    EXPECT_EQ(withoutProgress(again.out), withoutProgress(listed.out));
    EXPECT_NE(again.err.find("already exists, not importing"), std::string::npos);

    // A damaged file is reported and leaves the library as it was.
    std::ofstream(books / "Damaged.epub") << "this is not an EPUB archive";
    auto damaged = runProgram(home, { (books / "Damaged.epub").string(), "--dump-library" });
    ASSERT_EQ(damaged.status, 0) << damaged.err;
    EXPECT_NE(damaged.err.find("folira: could not import Damaged.epub: not an EPUB\n"), std::string::npos) << damaged.err;
    EXPECT_EQ(withoutProgress(damaged.out), withoutProgress(listed.out));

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
    EXPECT_EQ(withoutProgress(refused.out), withoutProgress(listed.out));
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
    OsTestProgramRun runs[2];
    std::thread other([&] { runs[1] = runProgram(home, arguments[1]); });
    runs[0] = runProgram(home, arguments[0]);
    other.join();
    for (auto const& run : runs) {
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("could not import"), std::string::npos) << run.err;
        // A completion may run before the library lists the book (it says so
        // and goes on with the import's own record); a failed import is a fault.
        EXPECT_EQ(run.err.find("importCompletion: import failed"), std::string::npos) << run.err;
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
        EXPECT_NE(OsTestReadTextFile(std::filesystem::path(path) / "OEBPS/content.opf").find(id), std::string::npos) << "the folder holds another book";
    }
    for (int program = 0; program < 2; ++program) {
        for (int i = 1; i <= booksEach; ++i)
            EXPECT_NE(listed.out.find("\"urn:uuid:race-" + std::to_string(program) + "-" + std::to_string(i) + "\""), std::string::npos);
    }
}

// Two programs importing the same books at the same moment: each book is
// listed once, in one folder, and neither program reports a failure (the one
// that comes second finds the book already in the library).
TEST(FoliraImportProgram, TwoProgramsImportingTheSameBooksListEachOnce)
{
    using namespace FoliraImportProgramTestsDetail;
    auto home = OsTestMakeTemporaryFolder("device");
    constexpr int bookCount = 5;
    std::vector<std::string> arguments[2];
    for (int program = 0; program < 2; ++program) {
        auto books = OsTestMakeTemporaryFolder("books" + std::to_string(program));
        for (int i = 1; i <= bookCount; ++i) {
            std::string id = "urn:uuid:same-" + std::to_string(i);
            arguments[program].push_back(writeBook(books, "Book" + std::to_string(i) + ".epub", id, "Same " + std::to_string(i)).string());
        }
    }
    OsTestProgramRun runs[2];
    std::thread other([&] { runs[1] = runProgram(home, arguments[1]); });
    runs[0] = runProgram(home, arguments[0]);
    other.join();
    for (auto const& run : runs) {
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("could not import"), std::string::npos) << run.err;
    }

    auto listed = runProgram(home, { "--dump-library" });
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(lineCount(listed.out), bookCount) << listed.out;
    for (int i = 1; i <= bookCount; ++i) {
        std::string key = "\"assetID\":\"urn:uuid:same-" + std::to_string(i) + "\"";
        auto first = listed.out.find(key);
        EXPECT_NE(first, std::string::npos) << key;
        EXPECT_EQ(listed.out.find(key, first + 1), std::string::npos) << "listed twice: " << key;
    }
    // Nothing but the listed folders (and the list itself) stays behind. The
    // program that came second may have copied under a numbered name before it
    // found the book listed, so the names are those of the list.
    std::set<std::string> expected { "Books.plist" };
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        auto start = line.find("\"path\":\"");
        ASSERT_NE(start, std::string::npos) << line;
        start += 8;
        expected.insert(std::filesystem::path(line.substr(start, line.find('"', start) - start)).filename().string());
    }
    std::set<std::string> items;
    for (auto const& entry : std::filesystem::directory_iterator(home / "Documents" / "Books"))
        items.insert(entry.path().filename().string());
    EXPECT_EQ(items, expected);
    EXPECT_EQ(items.size(), size_t(bookCount + 1));
}

namespace FoliraImportProgramTestsDetail {
// The items of the device's library folder, by name.
std::vector<std::string> libraryFolderItems(std::filesystem::path const& home)
{
    std::vector<std::string> items;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(home / "Documents" / "Books", error))
        items.push_back(entry.path().filename().string());
    std::sort(items.begin(), items.end());
    return items;
}

// Every book folder of the dump, checking that no identifier and no folder
// is listed twice.
std::set<std::string> listedFolderNames(std::string const& dump)
{
    std::set<std::string> names;
    std::set<std::string> identifiers;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line)) {
        auto value = [&](std::string const& key) {
            auto start = line.find("\"" + key + "\":\"");
            if (start == std::string::npos)
                return std::string();
            start += key.size() + 4;
            return line.substr(start, line.find('"', start) - start);
        };
        EXPECT_TRUE(identifiers.insert(value("assetID")).second) << "listed twice: " << line;
        EXPECT_TRUE(names.insert(std::filesystem::path(value("path")).filename().string()).second) << "folder listed twice: " << line;
    }
    return names;
}
}

// A program killed while it imports, then started again: every book folder
// it left is listed once or gone, nothing half-made stays, and importing the
// same books again makes no second copies.
TEST(FoliraImportProgram, AKilledImportLeavesNothingUnlisted)
{
    using namespace FoliraImportProgramTestsDetail;
    auto home = OsTestMakeTemporaryFolder("device");
    auto books = OsTestMakeTemporaryFolder("books");
    constexpr int bookCount = 8;
    std::vector<std::string> arguments;
    for (int i = 1; i <= bookCount; ++i)
        arguments.push_back(writeBook(books, "Book" + std::to_string(i) + ".epub", "urn:uuid:killed-" + std::to_string(i), "Killed " + std::to_string(i)).string());

    auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "folira";
    auto logs = OsTestMakeTemporaryFolder("killed-run");
    OsTestSpawnOptions options;
    options.extraEnvironment = { "FOLIRA_HOME=" + home.string() };
    options.standardOutputPath = (logs / "out").string();
    options.standardErrorPath = (logs / "err").string();
    auto spawned = arguments;
    spawned.insert(spawned.begin(), "--headless");
    pid_t pid = OsTestSpawnProgram(program.string(), spawned, options);
    ASSERT_GT(pid, 0);
    // Killed once the first book is in the library folder, with the others
    // still to come.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    bool started = false;
    while (!started && std::chrono::steady_clock::now() < deadline) {
        for (auto const& item : libraryFolderItems(home))
            started = started || item.find(".epub") != std::string::npos;
        if (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    OsTestWaitForChild(pid);
    ASSERT_TRUE(started) << OsTestReadTextFile(logs / "err");

    auto relaunched = runProgram(home, { "--dump-library" });
    ASSERT_EQ(relaunched.status, 0) << relaunched.err;
    auto listed = listedFolderNames(relaunched.out);
    for (auto const& item : libraryFolderItems(home)) {
        if (item == "Books.plist")
            continue;
        EXPECT_NE(item[0], '.') << "a half-made item stayed: " << item;
        EXPECT_TRUE(listed.contains(item)) << "no list names " << item;
    }

    auto again = runProgram(home, arguments);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err.find("could not import"), std::string::npos) << again.err;
    auto final = runProgram(home, { "--dump-library" });
    ASSERT_EQ(final.status, 0) << final.err;
    EXPECT_EQ(lineCount(final.out), bookCount) << final.out;
    listedFolderNames(final.out);
    std::vector<std::string> expected { "Books.plist" };
    for (int i = 1; i <= bookCount; ++i)
        expected.push_back("Book" + std::to_string(i) + ".epub");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(libraryFolderItems(home), expected);
}

// The state a kill between moving a book into place and listing it leaves
// (here: the list itself is gone), with a broken unlisted folder and the
// staging folder of a process that is gone: the next start lists the whole
// book in its folder and removes the rest, and a re-import finds it there.
TEST(FoliraImportProgram, UnlistedBooksAreListedAgainAtLaunch)
{
    using namespace FoliraImportProgramTestsDetail;
    auto home = OsTestMakeTemporaryFolder("device");
    auto books = OsTestMakeTemporaryFolder("books");
    auto book = writeBook(books, "Some.epub", "urn:uuid:unlisted-1", "Some Book");
    auto first = runProgram(home, { book.string() });
    ASSERT_EQ(first.status, 0) << first.err;

    pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    OsTestWaitForChild(gone);
    auto library = home / "Documents" / "Books";
    ASSERT_TRUE(std::filesystem::remove(library / "Books.plist"));
    std::filesystem::create_directories(library / (".import.partial-" + std::to_string(gone) + "-AbC123") / "Other.epub" / "OEBPS");
    std::filesystem::create_directories(library / "Broken.epub" / "META-INF");
    std::ofstream(library / "Broken.epub" / "META-INF" / "container.xml") << "<container";

    auto relaunched = runProgram(home, { book.string(), "--dump-library" });
    ASSERT_EQ(relaunched.status, 0) << relaunched.err;
    EXPECT_EQ(relaunched.err.find("could not import"), std::string::npos) << relaunched.err;
    EXPECT_EQ(lineCount(relaunched.out), 1) << relaunched.out;
    EXPECT_NE(relaunched.out.find("\"title\":\"Some Book\""), std::string::npos) << relaunched.out;
    EXPECT_NE(relaunched.out.find("\"path\":\"" + (library / "Some.epub").string() + "\""), std::string::npos) << relaunched.out;
    EXPECT_EQ(libraryFolderItems(home), (std::vector<std::string> { "Books.plist", "Some.epub" }));
}
