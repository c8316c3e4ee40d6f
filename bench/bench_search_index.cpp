// The library's system search index beside raw SQLite FTS5 doing the same
// work: indexing 10,000 books (committed in batches of 25 with a client state)
// and answering a one-word query (p95 over repeated queries).

#include "RDLibrary.h"
#include "RDLibraryDataSource.h"
#include "RDLibraryIndexer.h"

#include "OsDispatch.h"
#include "OsSearchableIndex.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int bookCount = 10000;
constexpr int queryRuns = 400;
char const* const words[] = { "river", "garden", "winter", "harbour", "lantern", "meadow", "orchard", "summit" };

std::string temporaryFolder()
{
    char pattern[] = "/tmp/folira-bench-index-XXXXXX";
    char const* path = mkdtemp(pattern);
    return path ? path : "/tmp";
}

class BenchSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<BenchSource> create() { return std::shared_ptr<BenchSource>(new BenchSource); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }

private:
    BenchSource() : RDLibraryDataSource("com.kestrane.folira.bench.index") { }
};

std::vector<RDLibraryAsset> books()
{
    std::vector<RDLibraryAsset> assets;
    for (int i = 0; i < bookCount; ++i) {
        RDLibraryAsset asset;
        asset.assetID = "asset-" + std::to_string(i);
        asset.title = std::string("The ") + words[i % 8] + " of " + words[(i / 8) % 8] + " " + std::to_string(i);
        asset.author = std::string("Author ") + words[(i / 64) % 8];
        asset.genre = "Fiction";
        asset.state = 1;
        asset.contentType = 1;
        asset.path = "/books/" + asset.assetID + ".epub";
        asset.creationDate = OsDate::fromTimeIntervalSince1970(1000 + i);
        assets.push_back(std::move(asset));
    }
    return assets;
}

// The indexer's whole launch run over a library of bookCount books. Without
// cached covers every book goes to the retry list that each batch's client
// state carries; with them, none does.
std::string indexLibrary(std::shared_ptr<RDLibrary> const& library, bool coversCached = false)
{
    auto folder = temporaryFolder();
    RDLibraryIndexer::Configuration configuration;
    configuration.library = library;
    configuration.indexFolder = folder;
    if (coversCached)
        configuration.coverFilePath = [](std::string const& assetID) -> std::optional<std::string> { return "/covers/" + assetID + ".png"; };
    auto indexer = RDLibraryIndexer::create(configuration);
    RDLibraryIndexer::setSharedInstance(indexer);
    auto done = OsDispatchSemaphore::create(0);
    indexer->continueIndexing([done](std::optional<OsError>) { done->signal(); });
    done->wait();
    indexer->waitUntilIdle();
    RDLibraryIndexer::setSharedInstance(nullptr);
    return folder;
}

void BM_IndexerIndex10k(benchmark::State& state)
{
    auto source = BenchSource::create();
    source->hold(books());
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    for (auto _ : state) {
        auto folder = indexLibrary(library);
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bookCount);
}
BENCHMARK(BM_IndexerIndex10k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_IndexerIndex10kCoversCached(benchmark::State& state)
{
    auto source = BenchSource::create();
    source->hold(books());
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    for (auto _ : state) {
        auto folder = indexLibrary(library, true);
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bookCount);
}
BENCHMARK(BM_IndexerIndex10kCoversCached)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void exec(sqlite3* db, char const* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        abort();
}

// The floor: the same rows into the same tables with prepared statements,
// committed 25 at a time with a client-state row.
std::string rawInsert()
{
    auto folder = temporaryFolder();
    sqlite3* db = nullptr;
    sqlite3_open((folder + "/raw.sqlite").c_str(), &db);
    exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
             "CREATE TABLE items(id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, domain TEXT NOT NULL DEFAULT '', added REAL, attributes TEXT NOT NULL);"
             "CREATE VIRTUAL TABLE items_text USING fts5(title, displayName, contributors, genre, containerTitle, contentDescription, tokenize = 'unicode61 remove_diacritics 2');"
             "CREATE TABLE client_state(id INTEGER PRIMARY KEY, data BLOB);");
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* text = nullptr;
    sqlite3_stmt* client = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO items(uid, added, attributes) VALUES (?, ?, ?)", -1, &item, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO items_text(rowid, title, displayName, contributors, genre, containerTitle, contentDescription) VALUES (?, ?, ?, ?, ?, '', '')", -1, &text, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO client_state(id, data) VALUES (1, ?)", -1, &client, nullptr);
    auto assets = books();
    for (size_t i = 0; i < assets.size(); ++i) {
        if (i % 25 == 0)
            exec(db, "BEGIN IMMEDIATE");
        auto const& asset = assets[i];
        std::string attributes = "{\"title\":\"" + asset.title + "\"}";
        sqlite3_bind_text(item, 1, asset.assetID.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(item, 2, asset.creationDate->timeIntervalSince1970());
        sqlite3_bind_text(item, 3, attributes.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(item);
        sqlite3_reset(item);
        sqlite3_bind_int64(text, 1, sqlite3_last_insert_rowid(db));
        sqlite3_bind_text(text, 2, asset.title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(text, 3, asset.title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(text, 4, asset.author.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(text, 5, asset.genre.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(text);
        sqlite3_reset(text);
        if (i % 25 == 24 || i + 1 == assets.size()) {
            sqlite3_bind_text(client, 1, "{}", -1, SQLITE_STATIC);
            sqlite3_step(client);
            sqlite3_reset(client);
            exec(db, "COMMIT");
        }
    }
    sqlite3_finalize(item);
    sqlite3_finalize(text);
    sqlite3_finalize(client);
    sqlite3_close(db);
    return folder;
}

void BM_RawFTS5Insert10k(benchmark::State& state)
{
    for (auto _ : state) {
        auto folder = rawInsert();
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bookCount);
}
BENCHMARK(BM_RawFTS5Insert10k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double percentile95(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[size_t(double(samples.size() - 1) * 0.95)];
}

void BM_IndexQueryP95(benchmark::State& state)
{
    auto source = BenchSource::create();
    source->hold(books());
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    auto folder = indexLibrary(library);
    auto index = *OsSearchableIndex::open("Library", folder);
    std::vector<double> samples;
    for (auto _ : state) {
        samples.clear();
        for (int run = 0; run < queryRuns; ++run) {
            auto start = std::chrono::steady_clock::now();
            auto found = index->searchItems(words[run % 8], 50);
            benchmark::DoNotOptimize(found);
            samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    state.counters["p95_us"] = percentile95(samples);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_IndexQueryP95)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RawFTS5QueryP95(benchmark::State& state)
{
    auto folder = rawInsert();
    sqlite3* db = nullptr;
    sqlite3_open((folder + "/raw.sqlite").c_str(), &db);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT items.uid, items.domain, items.attributes FROM items_text JOIN items ON items.id = items_text.rowid "
                           "WHERE items_text MATCH ? ORDER BY rank LIMIT 50", -1, &query, nullptr);
    std::vector<double> samples;
    for (auto _ : state) {
        samples.clear();
        for (int run = 0; run < queryRuns; ++run) {
            auto start = std::chrono::steady_clock::now();
            std::string match = std::string("\"") + words[run % 8] + "\"*";
            sqlite3_bind_text(query, 1, match.c_str(), -1, SQLITE_TRANSIENT);
            std::vector<std::string> rows;
            while (sqlite3_step(query) == SQLITE_ROW) {
                rows.emplace_back(reinterpret_cast<char const*>(sqlite3_column_text(query, 0)));
                rows.emplace_back(reinterpret_cast<char const*>(sqlite3_column_text(query, 2)));
            }
            sqlite3_reset(query);
            benchmark::DoNotOptimize(rows);
            samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    state.counters["p95_us"] = percentile95(samples);
    sqlite3_finalize(query);
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RawFTS5QueryP95)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}

BENCHMARK_MAIN();
