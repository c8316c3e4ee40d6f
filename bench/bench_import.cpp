// Importing 1,000 generated EPUB files one after another into a fresh
// device folder, through the program's library build and import
// coordinator. Reports books per second overall, over the first 100 and
// over the last 100 books: a library must not slow down as it grows.
#include "BenchImportSupport.h"

#include <benchmark/benchmark.h>

#include <numeric>
#include <unistd.h>

static void BM_ImportOneThousandBooks(benchmark::State& state)
{
    auto root = std::filesystem::temp_directory_path() / ("folira-bench-import-" + std::to_string(getpid()));
    for (auto _ : state) {
        auto durations = BenchImportSupport::importBooks(root / "sources", int(state.range(0)));
        for (double seconds : durations) {
            if (seconds < 0) {
                state.SkipWithError("an import failed");
                return;
            }
        }
        auto rate = [&](size_t from, size_t to) {
            double total = std::accumulate(durations.begin() + from, durations.begin() + to, 0.0);
            return double(to - from) / total;
        };
        size_t n = durations.size();
        state.counters["books_per_second"] = rate(0, n);
        state.counters["first_100_per_second"] = rate(0, std::min<size_t>(100, n));
        state.counters["last_100_per_second"] = rate(n - std::min<size_t>(100, n), n);
        state.counters["last_vs_first"] = rate(n - std::min<size_t>(100, n), n) / rate(0, std::min<size_t>(100, n));
        state.SetIterationTime(std::accumulate(durations.begin(), durations.end(), 0.0));
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_ImportOneThousandBooks)->Arg(1000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    // The whole run works in a device folder of its own.
    auto home = std::filesystem::temp_directory_path() / ("folira-bench-import-home-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    ::setenv("FOLIRA_HOME", home.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
