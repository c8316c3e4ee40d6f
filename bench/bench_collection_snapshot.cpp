// Links: folira_platform
// A diffable snapshot of 10,000 items with 500 of them moved, applied to a
// collection view and laid out, beside the bare difference computation (the
// floor) between the same two snapshots. Both alternate between the same two
// snapshots, so each iteration computes one full difference; the apply
// benchmark checks that the cells on screen show the applied order, so it
// cannot pass by skipping the work. Run with repetitions and interleaving
// (the defaults below) on a busy machine: a single run of each in turn
// measures the load as much as the code.
#include "OsCollectionViewDiffableDataSource.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int itemCount = 10000;
constexpr int moveCount = 500;
using Source = OsCollectionViewDiffableDataSource<int, int>;
using Snapshot = Source::Snapshot;

Snapshot snapshotOf(std::vector<int> const& items)
{
    Snapshot snapshot;
    snapshot.appendSectionsWithIdentifiers({ 0 });
    snapshot.appendItemsWithIdentifiers(items);
    return snapshot;
}

std::pair<Snapshot, Snapshot> snapshots()
{
    std::vector<int> items(itemCount);
    for (int i = 0; i < itemCount; ++i)
        items[size_t(i)] = i;
    std::vector<int> moved = items;
    std::mt19937 random(17);
    for (int i = 0; i < moveCount; ++i) {
        size_t from = random() % moved.size();
        int item = moved[from];
        moved.erase(moved.begin() + ptrdiff_t(from));
        moved.insert(moved.begin() + ptrdiff_t(random() % (moved.size() + 1)), item);
    }
    return { snapshotOf(items), snapshotOf(moved) };
}

void bareDifference(benchmark::State& state)
{
    auto [a, b] = snapshots();
    bool forward = true;
    for (auto _ : state) {
        auto updates = forward ? OsCollectionDifference(a, b) : OsCollectionDifference(b, a);
        forward = !forward;
        benchmark::DoNotOptimize(updates.movedItems.size());
    }
}

void applyAndLayOut(benchmark::State& state)
{
    auto [a, b] = snapshots();
    auto layout = OsCollectionViewFlowLayout::create();
    layout->itemSize = { 100, 140 };
    auto collection = OsCollectionView::create(OsRect(0, 0, 1180, 820), layout);
    collection->registerCell("cell", [] { return OsCollectionViewCell::create(); });
    auto source = Source::create(collection, [](OsCollectionView& view, OsIndexPath path, int item) {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("cell", path);
        cell->setTag(item);
        return cell;
    });
    source->applySnapshot(a, false);
    collection->layoutIfNeeded();
    // The items the first cells must show after each apply.
    auto firstItems = [](Snapshot const& snapshot) {
        auto items = snapshot.itemIdentifiers();
        items.resize(20);
        return items;
    };
    auto expectedB = firstItems(b);
    auto expectedA = firstItems(a);
    bool forward = true;
    size_t moves = 0;
    for (auto _ : state) {
        source->applySnapshot(forward ? b : a, false);
        collection->layoutIfNeeded();
        state.PauseTiming();
        // The cells on screen, in order, show the applied snapshot.
        auto const& expected = forward ? expectedB : expectedA;
        for (size_t i = 0; i < expected.size(); ++i) {
            auto cell = collection->cellForItemAtIndexPath({ 0, int64_t(i) });
            if (!cell || cell->tag() != expected[i]) {
                state.SkipWithError("the collection view does not show the applied snapshot");
                break;
            }
        }
        state.ResumeTiming();
        forward = !forward;
        moves += collection->visibleCells().size();
    }
    benchmark::DoNotOptimize(moves);
}

} // namespace

// Medians of interleaved repetitions, so that a burst of load elsewhere
// falls on both alike.
BENCHMARK(bareDifference)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(applyAndLayOut)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
