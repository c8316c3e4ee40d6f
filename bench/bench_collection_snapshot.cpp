// Links: folira_platform
// A diffable snapshot of 10,000 items with 500 of them moved, applied to a
// collection view and laid out, beside the bare difference computation (the
// floor) between the same two snapshots.
#include "OsCollectionViewDiffableDataSource.h"

#include <benchmark/benchmark.h>

#include <random>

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
    auto source = Source::create(collection, [](OsCollectionView& view, OsIndexPath path, int) {
        return view.dequeueReusableCellWithReuseIdentifier("cell", path);
    });
    source->applySnapshot(a, false);
    collection->layoutIfNeeded();
    bool forward = true;
    size_t moves = 0;
    for (auto _ : state) {
        source->applySnapshot(forward ? b : a, false);
        collection->layoutIfNeeded();
        forward = !forward;
        moves += collection->visibleCells().size();
    }
    benchmark::DoNotOptimize(moves);
}

} // namespace

BENCHMARK(bareDifference)->Unit(benchmark::kMillisecond);
BENCHMARK(applyAndLayOut)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
