// Reading a 1,000-book library list into assets (lock, parse, join, one asset
// per entry), and one rewrite of that list.
#include "QXJLibraryPlist.h"
#include "RDLibraryDataSourcePlist.h"

#include "OsDispatch.h"
#include "OsPropertyList.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int bookCount = 1000;

struct LibraryFixture {
    std::string directory;
    std::shared_ptr<RDLibraryDataSourcePlist> source;
    OsDictionary contents;

    LibraryFixture()
    {
        char pattern[] = "/tmp/folira-bench-plist-XXXXXX";
        std::string root = mkdtemp(pattern);
        setenv("FOLIRA_HOME", root.c_str(), 1);
        directory = root + "/Documents/Books";
        OsArray books;
        for (int i = 0; i < bookCount; ++i) {
            auto name = "Book " + std::to_string(i) + ".epub";
            std::filesystem::create_directories(directory + "/" + name);
            books.emplace_back(OsDictionary {
                { "Inserted-By-Folira", true },
                { "Path", name },
                { "artistName", "Author " + std::to_string(i % 97) },
                { "itemName", "Title " + std::to_string(i) },
                { "uniqueId", "urn:uuid:book-" + std::to_string(i) },
                { "importDate", OsDate { 700000000.0 + i } },
            });
        }
        contents.set("Books", std::move(books));
        auto list = QXJLibraryPlist::create(directory + "/Books.plist", directory);
        if (!list->writeContents(contents))
            std::abort();
        source = RDLibraryDataSourcePlist::createWithTestPlist(list, "bench.plist");
    }
};

LibraryFixture& fixture()
{
    static LibraryFixture instance;
    return instance;
}

void BM_ReadLibraryListIntoAssets(benchmark::State& state)
{
    auto& stage = fixture();
    auto done = OsDispatchSemaphore::create();
    for (auto _ : state) {
        size_t count = 0;
        stage.source->fetchAssetIDsWithCompletion([&](std::optional<std::vector<std::string>> ids, std::optional<OsError>) {
            count = ids ? ids->size() : 0;
            done->signal();
        });
        done->wait();
        if (count != bookCount)
            state.SkipWithError("not every book was listed");
    }
    state.SetItemsProcessed(state.iterations() * bookCount);
}
BENCHMARK(BM_ReadLibraryListIntoAssets)->Unit(benchmark::kMillisecond);

void BM_RewriteLibraryList(benchmark::State& state)
{
    auto& stage = fixture();
    for (auto _ : state) {
        if (!stage.source->q_rewritePlistDictionary(stage.contents, stage.directory + "/Books.plist", false))
            state.SkipWithError("rewrite failed");
    }
}
BENCHMARK(BM_RewriteLibraryList)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
