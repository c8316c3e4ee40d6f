// The library dump of the built program after an import: each book's store
// state, progress text and cover source, and the system search index it
// brought up to date, read back with a query of the test's own.
#include "OsStoreDatabase.h"
#include "OsTestChildProcess.h"
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace FoliraLibraryDumpTestsDetail {
// The program on the device folder; a run that outlasts 3 minutes is killed and fails.
OsTestProgramRun runFolira(std::filesystem::path const& home, std::vector<std::string> arguments)
{
    return OsTestRunFoliraHeadless(home, std::move(arguments), 180);
}

std::filesystem::path writeCoveredBook(std::filesystem::path const& folder, std::string const& name, std::string const& identifier,
    std::string const& title, std::string const& author)
{
    OsTestEpubBuilder builder;
    builder.setMetadata("<dc:title>" + title + "</dc:title><dc:creator>" + author + "</dc:creator><dc:language>en</dc:language>"
        "<dc:identifier id=\"bookid\">" + identifier + "</dc:identifier>");
    std::string png { "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16 };
    builder.addItem("cover", "cover.png", "image/png", png, "properties=\"cover-image\"");
    builder.writeZip(folder / name);
    return folder / name;
}

// The asset identifiers whose indexed text matches, by SQL of this test.
std::vector<std::string> indexedMatches(std::filesystem::path const& home, std::string const& column, std::string const& word)
{
    auto database = OsStoreDatabase::open((home / "Library" / "SearchIndex" / "Library.sqlite").string(), { .readOnly = true, .create = false });
    EXPECT_TRUE(database) << (database ? "" : database.error().description());
    std::vector<std::string> found;
    if (!database)
        return found;
    auto statement = (*database)->prepare("SELECT json_extract(items.attributes, '$.identifier') FROM items_text JOIN items ON items.id = items_text.rowid "
                                          "WHERE items_text MATCH ? ORDER BY 1");
    EXPECT_TRUE(statement);
    (*statement)->bind(1, OsValue(column + " : " + word));
    while (true) {
        auto row = (*statement)->step();
        if (!row || !*row)
            break;
        found.push_back((*statement)->text(0));
    }
    return found;
}
}

TEST(FoliraLibraryDump, ShowsStatesProgressCoversAndIndexesTheBooks)
{
    using namespace FoliraLibraryDumpTestsDetail;
    auto home = OsTestMakeTemporaryFolder("device");
    auto books = OsTestMakeTemporaryFolder("books");
    auto first = writeCoveredBook(books, "Harbour.epub", "urn:uuid:dump-1", "Harbour Lights", "Mara Quill");
    auto second = writeCoveredBook(books, "Meadow.epub", "urn:uuid:dump-2", "Meadow Songs", "Tobias Fenn");

    auto run = runFolira(home, { first.string(), second.string(), "--dump-library" });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"itemState\":{\"library\":\"sideloaded\",\"download\":\"local\""), std::string::npos) << run.out;
    // Never opened: the launch's new-flag pass marks both books new.
    EXPECT_NE(run.out.find("\"progress\":\"New\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"cover\":\"book\""), std::string::npos) << run.out;

    EXPECT_EQ(indexedMatches(home, "title", "harbour"), std::vector<std::string> { "urn:uuid:dump-1" });
    EXPECT_EQ(indexedMatches(home, "contributors", "fenn"), std::vector<std::string> { "urn:uuid:dump-2" });
    EXPECT_TRUE(indexedMatches(home, "title", "fenn").empty());
}
