// Links: folira_bookepub
// Pagination of a whole book by the pagination service: cold, beside the
// floor of the engine's own layout passes, and reopened from the cache (see
// below). Then the book pagination entity on a large book: 200 documents of
// 25 pages (5,000 pages) in a two-column layout. Measures building the
// entity from its document results, and turning through every spread
// forwards and then backwards the way page turning does (one spread
// movement per step).

#include "BEProtocolCacheItem.h"
#include "BEStyleManaging.h"
#include "BEWebViewContentState.h"
#include "BEWebViewFactory.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "BEWebViewFactoryStylesheetSet.h"
#include "BENavigationHandler.h"
#include "BookContentLayoutProviding.h"
#include "BookEntity.h"
#include "BookPaginationEntity.h"
#include "BookProviding.h"
#include "ChapterEntity.h"
#include "DocumentEntity.h"
#include "DocumentPaginationEntity.h"
#include "HistoryEntity.h"
#include "LocationMovement.h"
#include "OsImage.h"
#include "OsLog.h"
#include "OsRunLoop.h"
#include "OsURL.h"
#include "OsUserDefaults.h"
#include "OsWebView.h"
#include "PagePaginationEntity.h"
#include "PaginatingService.h"
#include "PaginationCache.h"
#include "StylesheetProvider.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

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


// --- whole-book pagination ----------------------------------------------------
//
// A 60-chapter book of about 27 MB (text and pictures) paginated by the
// pagination service at 600x800: cold (empty cache), beside the floor (the
// sum of single warm layout passes of every document in one reused web view
// of the same configuration, each a load plus one page count), and a warm
// reopen from the cache beside the cold run. Page numbers must be identical
// in all three. Goals: cold at most 1.5x the floor; warm at most 0.1x cold.

namespace BenchWholeBookDetail {

namespace fs = std::filesystem;
constexpr int chapterCount = 60;
constexpr size_t chapterBytes = 330 * 1024;

double nowMs() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

bool spin(std::function<bool()> const& done, double seconds)
{
    return OsRunLoop::main().runUntil(done, std::chrono::duration_cast<OsDuration>(std::chrono::duration<double>(seconds)));
}

struct Layout : BookContentLayout {
    std::string key() const override { return "benchbook-reflowable-" + BookContentLayout::key(); }
};

struct Provider : BookProviding {
    std::shared_ptr<BookEntity> book;
    std::shared_ptr<BookEntity> bookEntity() const override { return book; }
};

struct StyleManager : BEStyleManaging {
    std::string font() const override { return {}; }
    void setFont(std::string const&) override { }
    float fontSizeForFont(std::string const&, std::string const&) const override { return 17; }
    std::vector<std::shared_ptr<BEFont>> fonts() const override { return {}; }
    std::shared_ptr<BEFont> fontForFontFamily(std::string const&) const override { return nullptr; }
};

struct History : NavigationHistoryProviding {
    std::vector<HistoryEntity> historyList() const override { return {}; }
};

// A picture of a few hundred kilobytes: noise does not compress.
OsData makePicture(int seed)
{
    auto bitmap = OsBitmap::make(240, 160);
    uint32_t state = uint32_t(seed) * 2654435761u + 1;
    for (int y = 0; y < bitmap->height; ++y)
        for (int x = 0; x < bitmap->width; ++x) {
            state = state * 1664525u + 1013904223u;
            uint8_t* pixel = &bitmap->pixels[size_t(y * bitmap->stride + x * 4)];
            pixel[0] = uint8_t(state >> 24);
            pixel[1] = uint8_t(state >> 16);
            pixel[2] = uint8_t(state >> 8);
            pixel[3] = 0xff;
        }
    return OsImage::imageWithBitmap(bitmap).pngData().valueOr(OsData {});
}

struct Book {
    fs::path root;
    std::shared_ptr<BookEntity> entity;
    size_t bytes { 0 };
};

Book makeBook()
{
    Book book;
    book.root = fs::temp_directory_path() / ("folira-bench-pagination-" + std::to_string(::getpid()));
    fs::remove_all(book.root);
    fs::create_directories(book.root);
    BookEntity::Properties p;
    p.assetID = "benchbook";
    p.baseURL = *OsURL::parse("folira://benchbook/");
    p.bookLanguage = "en";
    OsDictionary documents;
    for (int c = 0; c < chapterCount; ++c) {
        std::string href = "chapter" + std::to_string(c + 1) + ".xhtml";
        std::string picture = "picture" + std::to_string(c + 1) + ".png";
        OsData png = makePicture(c);
        std::ofstream(book.root / picture, std::ios::binary).write(reinterpret_cast<char const*>(png.data()), std::streamsize(png.size()));
        book.bytes += png.size();
        std::string html = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter "
            + std::to_string(c + 1) + "</title></head><body><h1 id=\"c" + std::to_string(c + 1) + "\">Chapter " + std::to_string(c + 1)
            + "</h1><p><img src=\"" + picture + "\" alt=\"\" style=\"width: 240px; height: 160px\"/></p>";
        int paragraph = 0;
        while (html.size() < chapterBytes) {
            html += "<p>It was a bright cold day in April, and the clocks were striking thirteen; the reader turned page after page "
                    "of the long book, paragraph "
                + std::to_string(paragraph++) + ", while the evening light faded over the town and the lamps were lit.</p>\n";
        }
        html += "</body></html>";
        std::ofstream(book.root / href) << html;
        book.bytes += html.size();
        auto document = DocumentEntity::create(href, c, false, "c" + std::to_string(c + 1));
        p.linearDocuments.push_back(document);
        p.allDocuments.push_back(document);
        p.chapters.push_back(ChapterEntity::create(href, "Chapter " + std::to_string(c + 1), 0, c));
        documents.set(href, OsDictionary { { "href", href }, { "mime", "application/xhtml+xml" }, { "fileSize", int64_t(html.size()) } });
        documents.set(picture, OsDictionary { { "href", picture }, { "mime", "image/png" }, { "fileSize", int64_t(png.size()) } });
    }
    book.entity = BookEntity::create(std::move(p));
    auto item = BEProtocolCacheItem::create();
    item->setBookID("benchbook");
    item->setRootPath(book.root.string() + "/");
    item->setDocuments(documents);
    book.entity->setProtocolCacheItem(item);
    return book;
}

struct Run {
    double milliseconds { -1 };
    std::map<int64_t, int64_t> pageCounts;
    int64_t loads { 0 };
};

Run paginate(std::shared_ptr<Provider> const& provider, std::shared_ptr<Layout> const& layout, std::string const& cacheFolder)
{
    Run run;
    auto stylesheets = StylesheetProvider::create(nullptr, nullptr, nullptr, nullptr, std::make_shared<StyleManager>(), nullptr);
    double start = nowMs();
    auto cache = PaginationCacheProvider::create(PaginationCacheProvider::StorageType::objectra, OsUserDefaults::standardUserDefaults(),
        cacheFolder);
    auto service = PaginatingService::create(provider, nullptr, layout, stylesheets, std::make_shared<History>(), cache);
    std::vector<int64_t> ordinals;
    for (auto const& document : provider->book->documents())
        ordinals.push_back(document->ordinal());
    bool done = false;
    service->paginate(ordinals, [&] { done = true; });
    if (!spin([&] { return done && service->isPaginationComplete(); }, 900))
        return run;
    run.milliseconds = nowMs() - start;
    for (auto const& document : service->bookPaginationEntity()->documents())
        run.pageCounts[document->ordinal()] = document->paginationFailed() ? -1 : document->pageCount();
    run.loads = service->operationsStarted();
    return run;
}

// One warm layout pass per document in one reused web view of the same
// configuration: load, then count the pages.
Run floor(std::shared_ptr<Provider> const& provider, std::shared_ptr<Layout> const& layout)
{
    Run run;
    auto book = provider->book;
    auto options = PaginatingService::makePaginationJSOptions(*layout, BookType::reflowable, PageProgressDirection::leftToRight, false, false);
    auto made = BEWebViewFactory::viewConfiguredForPagination(OsRect { { 0, 0 }, layout->contentSize() }, book->protocolCacheItem(), options,
        PaginatingService::makeCleanupJSOptions(*layout, BookType::reflowable, std::string("en")),
        PaginatingService::makeCFIUtilityJSOptions(book->assetID(), 0, nullptr), BEWebViewFactoryStylesheetSet::create(), nullptr);
    if (!made)
        return run;
    std::shared_ptr<OsWebView> view = *made;
    view->setPageLength(options->pageLength());
    auto pass = [&](DocumentEntityType const& document) -> std::pair<double, int64_t> {
        double start = nowMs();
        bool loaded = false;
        view->loadURL(book->urlForDocumentEntity(document)->absoluteString());
        be_navigationHandler(*view)->performAfterLoadCompleteOrFailure([&](std::optional<OsError>, std::function<void()> next) {
            loaded = true;
            next();
        });
        if (!spin([&] { return loaded; }, 60))
            return { -1, -1 };
        std::optional<int64_t> pages;
        view->updatePageCount([&](OsResult<int64_t> count) { pages = count ? *count : -1; });
        spin([&] { return pages.has_value(); }, 60);
        return { nowMs() - start, pages.value_or(-1) };
    };
    pass(*book->documents().front());   // warms the view and its process
    run.milliseconds = 0;
    for (auto const& document : book->documents()) {
        auto [ms, pages] = pass(*document);
        if (ms < 0)
            return Run {};
        run.milliseconds += ms;
        run.pageCounts[document->ordinal()] = pages;
    }
    return run;
}

} // namespace BenchWholeBookDetail

static void benchWholeBookPagination()
{
    using namespace BenchWholeBookDetail;
    OsRunLoop::main();
    OsLogStore::setStandardErrorLevel(OsLogLevel::Fault);
    if (!OsWebView::isAvailable()) {
        std::printf("whole-book pagination: no display, skipped\n");
        return;
    }
    auto book = makeBook();
    auto provider = std::make_shared<Provider>();
    provider->book = book.entity;
    auto layout = std::make_shared<Layout>();
    layout->size = { 600, 800 };
    std::string cacheFolder = (book.root / "cache").string();

    Run cold = paginate(provider, layout, cacheFolder);
    Run warm = paginate(provider, layout, cacheFolder);
    Run bare = floor(provider, layout);
    int64_t pages = 0;
    for (auto const& [ordinal, count] : cold.pageCounts)
        pages += count;
    bool identical = cold.pageCounts == warm.pageCounts && cold.pageCounts == bare.pageCounts && cold.milliseconds > 0;
    std::printf("whole-book pagination: %d chapters, %.1f MB, %lld pages at 600x800\n", chapterCount, double(book.bytes) / (1024.0 * 1024.0),
        (long long)pages);
    std::printf("  cold (empty cache)          %9.0f ms  (%lld documents loaded)\n", cold.milliseconds, (long long)cold.loads);
    std::printf("  floor (warm layout passes)  %9.0f ms\n", bare.milliseconds);
    std::printf("  warm reopen (cache)         %9.0f ms  (%lld documents loaded)\n", warm.milliseconds, (long long)warm.loads);
    std::printf("  cold / floor  %.2f  (goal <= 1.50)\n", bare.milliseconds > 0 ? cold.milliseconds / bare.milliseconds : 0.0);
    std::printf("  warm / cold   %.3f (goal <= 0.10)\n", cold.milliseconds > 0 ? warm.milliseconds / cold.milliseconds : 0.0);
    std::printf("  page numbers identical in cold, warm and floor: %s\n", identical ? "yes" : "NO");
    if (!identical)
        for (auto const& [ordinal, count] : cold.pageCounts)
            if (warm.pageCounts[ordinal] != count || bare.pageCounts[ordinal] != count)
                std::printf("    document %lld: cold %lld warm %lld floor %lld\n", (long long)ordinal, (long long)count,
                    (long long)warm.pageCounts[ordinal], (long long)bare.pageCounts[ordinal]);
    fs::remove_all(book.root);
}

int main(int argc, char** argv)
{
    benchWholeBookPagination();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
