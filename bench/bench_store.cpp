// Links: folira_platform
// The object-graph store beside the same work done with raw SQLite prepared
// statements: inserting 100,000 objects in one save, and fetching single
// objects by an indexed attribute.

#include "OsFetchRequest.h"
#include "OsManagedObject.h"
#include "OsManagedObjectContext.h"
#include "OsManagedObjectModel.h"
#include "OsPersistentStoreCoordinator.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int objectCount = 100000;
constexpr int lookups = 1000;

std::string temporaryFolder()
{
    char pattern[] = "/tmp/folira-bench-store-XXXXXX";
    char const* path = mkdtemp(pattern);
    return path ? path : "/tmp";
}

std::shared_ptr<OsManagedObjectModel> recordModel()
{
    auto model = OsManagedObjectModel::create("1");
    auto& record = model->addEntity("Record");
    record.addAttribute(OsAttributeDescription::string("key").setIndexed(true));
    record.addAttribute(OsAttributeDescription::string("title"));
    record.addAttribute(OsAttributeDescription::integer64("value"));
    record.addAttribute(OsAttributeDescription::doubleAttribute("score"));
    return model;
}

std::string keyFor(int i)
{
    return "key-" + std::to_string(i);
}

struct StoreStack {
    std::shared_ptr<OsPersistentStoreCoordinator> coordinator;
    std::shared_ptr<OsManagedObjectContext> context;
};

StoreStack openStore(std::string const& path)
{
    StoreStack stack;
    stack.coordinator = OsPersistentStoreCoordinator::create(recordModel());
    auto store = stack.coordinator->addPersistentStoreWithType(OsSQLiteStoreType, {}, OsURL::fileURL(path));
    if (!store)
        abort();
    stack.context = OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::Confinement);
    stack.context->setPersistentStoreCoordinator(stack.coordinator);
    return stack;
}

void insertWithStore(OsManagedObjectContext& context)
{
    for (int i = 0; i < objectCount; ++i) {
        auto object = context.insertNewObjectForEntityForName("Record");
        object->setValueForKey("key", keyFor(i));
        object->setValueForKey("title", "Title of record " + std::to_string(i));
        object->setValueForKey("value", int64_t(i));
        object->setValueForKey("score", i * 0.5);
    }
    if (!context.save())
        abort();
}

// The same table the store makes, so both sides write the same bytes.
sqlite3* openRaw(std::string const& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
        "PRAGMA journal_mode = WAL;"
        "CREATE TABLE IF NOT EXISTS \"Record\" (\"_pk\" INTEGER PRIMARY KEY AUTOINCREMENT, \"_opt\" INTEGER NOT NULL DEFAULT 1,"
        " \"key\" TEXT, \"title\" TEXT, \"value\" INTEGER, \"score\" REAL);"
        "CREATE INDEX IF NOT EXISTS \"__i_Record_key\" ON \"Record\" (\"key\");",
        nullptr, nullptr, nullptr);
    return db;
}

void insertRaw(sqlite3* db)
{
    sqlite3_stmt* insert = nullptr;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO \"Record\" (\"_pk\", \"_opt\", \"key\", \"title\", \"value\", \"score\") VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < objectCount; ++i) {
        std::string key = keyFor(i);
        std::string title = "Title of record " + std::to_string(i);
        sqlite3_bind_int64(insert, 1, i + 1);
        sqlite3_bind_int64(insert, 2, 1);
        sqlite3_bind_text(insert, 3, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, title.c_str(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 5, i);
        sqlite3_bind_double(insert, 6, i * 0.5);
        if (sqlite3_step(insert) != SQLITE_DONE)
            abort();
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_StoreInsert100k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = temporaryFolder();
        {
            auto stack = openStore(folder + "/store.sqlite");
            state.ResumeTiming();
            insertWithStore(*stack.context);
            state.PauseTiming();
        }
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * objectCount);
}
BENCHMARK(BM_StoreInsert100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawSQLiteInsert100k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = temporaryFolder();
        auto db = openRaw(folder + "/raw.sqlite");
        state.ResumeTiming();
        insertRaw(db);
        state.PauseTiming();
        sqlite3_close(db);
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * objectCount);
}
BENCHMARK(BM_RawSQLiteInsert100k)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string const& fixtureFolder()
{
    static std::string const folder = [] {
        auto path = temporaryFolder();
        auto stack = openStore(path + "/store.sqlite");
        insertWithStore(*stack.context);
        auto db = openRaw(path + "/raw.sqlite");
        insertRaw(db);
        sqlite3_close(db);
        return path;
    }();
    return folder;
}

void BM_StoreFetchByIndexedAttribute(benchmark::State& state)
{
    auto stack = openStore(fixtureFolder() + "/store.sqlite");
    int64_t total = 0;
    for (auto _ : state) {
        for (int i = 0; i < lookups; ++i) {
            OsFetchRequest request("Record");
            request.setPredicate(OsPredicate::predicateWithFormat("key == %@", { keyFor((i * 7919) % objectCount) }));
            auto result = stack.context->executeFetchRequest(request);
            if (!result || result->size() != 1)
                abort();
            total += result->front()->integerForKey("value");
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * lookups);
}
BENCHMARK(BM_StoreFetchByIndexedAttribute)->Unit(benchmark::kMillisecond);

void BM_RawSQLiteFetchByIndexedAttribute(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open((fixtureFolder() + "/raw.sqlite").c_str(), &db);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"_pk\", \"_opt\", \"key\", \"title\", \"value\", \"score\" FROM \"Record\" WHERE \"key\" = ?", -1, &select, nullptr);
    int64_t total = 0;
    for (auto _ : state) {
        for (int i = 0; i < lookups; ++i) {
            std::string key = keyFor((i * 7919) % objectCount);
            sqlite3_bind_text(select, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
            int rows = 0;
            while (sqlite3_step(select) == SQLITE_ROW) {
                std::string title(reinterpret_cast<char const*>(sqlite3_column_text(select, 3)));
                total += sqlite3_column_int64(select, 4) + int64_t(title.size());
                ++rows;
            }
            sqlite3_reset(select);
            if (rows != 1)
                abort();
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * lookups);
}
BENCHMARK(BM_RawSQLiteFetchByIndexedAttribute)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
