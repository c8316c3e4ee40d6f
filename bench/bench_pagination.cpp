// Links: folira_bookepub
// The book pagination entity on a large book: 200 documents of 25 pages
// (5,000 pages) in a two-column layout. Measures building the entity from
// its document results, and turning through every spread forwards and then
// backwards the way page turning does (one spread movement per step).

#include "BookPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "LocationMovement.h"
#include "PagePaginationEntity.h"

#include <benchmark/benchmark.h>

namespace BenchPaginationDetail {

constexpr int64_t documentCount = 200;
constexpr int64_t pagesPerDocument = 25;
constexpr double pageStride = 700;

BookPaginationEntity::Documents makeDocuments()
{
    BookPaginationEntity::Documents documents;
    documents.reserve(documentCount);
    for (int64_t ordinal = 0; ordinal < documentCount; ++ordinal) {
        DocumentPaginationEntity::Properties p;
        p.ordinal = ordinal;
        p.pageSize = { pageStride - 50, 1000 };
        p.pageWidthIncludingGutter = pageStride;
        p.paginationComplete = true;
        p.pageCount = pagesPerDocument;
        p.contentSize = { pageStride * pagesPerDocument, 1000 };
        p.configurationKey = "bench";
        for (int64_t page = 0; page < pagesPerDocument; ++page)
            p.pages.push_back(PagePaginationEntity::create(page,
                { DocumentEntityID(ordinal), OsRect { double(page) * pageStride, 0, pageStride, 1000 } }));
        // A few annotations per document, placed on their pages.
        for (int64_t i = 0; i < 4; ++i) {
            double x = double(i * 6) * pageStride + 100;
            p.highlightEntities.push_back(HighlightPaginationEntity::create("h" + std::to_string(ordinal) + "." + std::to_string(i),
                { { DocumentEntityID(ordinal), OsRect { x, 100, 400, 20 } } }));
        }
        auto document = DocumentPaginationEntity::create(std::move(p));
        document->updateDerivedValues();
        documents.push_back(document);
    }
    return documents;
}

std::shared_ptr<BookPaginationEntity> makeBook(BookPaginationEntity::Documents documents)
{
    return BookPaginationEntity::create(false, 0, 2, std::move(documents), {}, BookNavigationDirection::leftToRight,
        false, "bench");
}

} // namespace BenchPaginationDetail

static void BM_BuildBookPaginationEntity(benchmark::State& state)
{
    for (auto _ : state) {
        auto book = BenchPaginationDetail::makeBook(BenchPaginationDetail::makeDocuments());
        benchmark::DoNotOptimize(book->pageCount());
    }
}
BENCHMARK(BM_BuildBookPaginationEntity)->Unit(benchmark::kMillisecond);

// Only the entity itself, from document results that already exist.
static void BM_CreateBookPaginationEntityFromDocuments(benchmark::State& state)
{
    auto documents = BenchPaginationDetail::makeDocuments();
    for (auto _ : state) {
        auto book = BenchPaginationDetail::makeBook(documents);
        benchmark::DoNotOptimize(book->pageCount());
    }
}
BENCHMARK(BM_CreateBookPaginationEntityFromDocuments)->Unit(benchmark::kMicrosecond);

static void BM_WalkEverySpreadForwardAndBack(benchmark::State& state)
{
    auto book = BenchPaginationDetail::makeBook(BenchPaginationDetail::makeDocuments());
    auto first = *book->spreads().begin();
    int64_t steps = 0;
    for (auto _ : state) {
        auto spread = first;
        while (auto next = book->spreadByMoving(spread, LocationMovement::spreadForward)) {
            spread = std::move(*next);
            ++steps;
        }
        while (auto previous = book->spreadByMoving(spread, LocationMovement::spreadBackward)) {
            spread = std::move(*previous);
            ++steps;
        }
        benchmark::DoNotOptimize(spread);
    }
    state.counters["steps_per_walk"] = double(2 * (book->spreads().count() - 1));
    // Seconds per spread step (printed with its unit, such as "180ns").
    state.counters["time_per_step"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkEverySpreadForwardAndBack)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
