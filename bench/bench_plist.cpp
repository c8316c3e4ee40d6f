// Links: folira_platform
// Binary property-list read and write of a 10,000-entry array of dictionaries,
// through our OsValue codec and, for a ratio, through raw libplist calls on
// its own node tree (no conversion to or from OsValue).
#include "OsPropertyList.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdlib>

namespace {

constexpr int entryCount = 10000;

OsValue makeLibrary()
{
    OsArray entries;
    entries.reserve(entryCount);
    for (int i = 0; i < entryCount; ++i) {
        entries.push_back(OsDictionary {
            { "title", "Book number " + std::to_string(i) },
            { "pageCount", 100 + i % 900 },
            { "progress", double(i % 100) / 100.0 },
            { "dateAdded", OsDate { 700000000.0 + i * 60.5 } },
            { "isFinished", i % 3 == 0 },
        });
    }
    return OsValue(std::move(entries));
}

plist_t makeRawLibrary()
{
    plist_t array = plist_new_array();
    for (int i = 0; i < entryCount; ++i) {
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "title", plist_new_string(("Book number " + std::to_string(i)).c_str()));
        plist_dict_set_item(dict, "pageCount", plist_new_uint(uint64_t(100 + i % 900)));
        plist_dict_set_item(dict, "progress", plist_new_real(double(i % 100) / 100.0));
        plist_dict_set_item(dict, "dateAdded", plist_new_date(700000000 + i * 60, (i % 2) * 500000));
        plist_dict_set_item(dict, "isFinished", plist_new_bool(i % 3 == 0));
        plist_array_append_item(array, dict);
    }
    return array;
}

void BM_OsPropertyListWriteBinary(benchmark::State& state)
{
    auto library = makeLibrary();
    size_t size = 0;
    for (auto _ : state) {
        auto bytes = OsPropertyListSerialize(library, OsPropertyListFormat::Binary);
        size = bytes->size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(size);
}

void BM_OsPropertyListReadBinary(benchmark::State& state)
{
    auto bytes = *OsPropertyListSerialize(makeLibrary(), OsPropertyListFormat::Binary);
    for (auto _ : state) {
        auto value = OsPropertyListParse(bytes);
        if (!value || value->count() != entryCount)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(value);
    }
}

void BM_RawLibplistWriteBinary(benchmark::State& state)
{
    plist_t library = makeRawLibrary();
    uint32_t size = 0;
    for (auto _ : state) {
        char* bytes = nullptr;
        plist_to_bin(library, &bytes, &size);
        benchmark::DoNotOptimize(bytes);
        free(bytes);
    }
    state.counters["bytes"] = double(size);
    plist_free(library);
}

void BM_RawLibplistReadBinary(benchmark::State& state)
{
    plist_t library = makeRawLibrary();
    char* bytes = nullptr;
    uint32_t size = 0;
    plist_to_bin(library, &bytes, &size);
    plist_free(library);
    for (auto _ : state) {
        plist_t parsed = nullptr;
        plist_from_bin(bytes, size, &parsed);
        if (!parsed || plist_array_get_size(parsed) != entryCount)
            state.SkipWithError("read failed");
        plist_free(parsed);
    }
    free(bytes);
}

void BM_OsPropertyListWriteXML(benchmark::State& state)
{
    auto library = makeLibrary();
    for (auto _ : state)
        benchmark::DoNotOptimize(OsPropertyListSerialize(library, OsPropertyListFormat::XML));
}

void BM_OsPropertyListReadXML(benchmark::State& state)
{
    auto bytes = *OsPropertyListSerialize(makeLibrary(), OsPropertyListFormat::XML);
    for (auto _ : state)
        benchmark::DoNotOptimize(OsPropertyListParse(bytes));
}

} // namespace

BENCHMARK(BM_OsPropertyListWriteBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibplistWriteBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OsPropertyListReadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibplistReadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OsPropertyListWriteXML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OsPropertyListReadXML)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
