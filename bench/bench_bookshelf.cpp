// The library shelf at scale. Launch to a drawn shelf: process start to the
// end of a headless run that draws the shelf into a picture, on an empty
// device folder and on one whose library lists 10,000 books (the library's
// list and package folders are written directly, so that building the
// folder takes seconds). Scrolling: a shelf of 10,000 books in a window of
// the device's size is scrolled from top to bottom a screen at a time, and
// every screen is drawn; the counter "ms_per_screen" is beside the 16.7 ms
// of one frame, and the floor draws the same window with an empty shelf.
#include "RDLibraryBookshelfCollectionViewController.h"

#include "OsRenderer.h"
#include "OsRunLoop.h"
#include "OsWindow.h"

#include "BenchProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace BenchBookshelfDetail {
// A device folder whose imported-books list names `count` books.
void writeLibrary(std::filesystem::path const& home, int count)
{
    auto books = home / "Documents" / "Books";
    std::filesystem::create_directories(books);
    std::ofstream list(books / "Books.plist");
    list << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Books</key><array>\n";
    for (int i = 0; i < count; ++i) {
        std::string name = "book" + std::to_string(i) + ".epub";
        std::filesystem::create_directories(books / name / "META-INF");
        list << "<dict><key>Inserted-By-Folira</key><true/><key>Path</key><string>" << name << "</string><key>artistName</key><string>Author "
             << (i % 97) << "</string><key>itemName</key><string>Book " << i << "</string><key>uniqueId</key><string>urn:bench:" << i
             << "</string></dict>\n";
    }
    list << "</array></dict></plist>\n";
}

// Seconds from spawning a headless run that pictures the shelf to its end.
double launchToPicture(std::filesystem::path const& home)
{
    std::string picture = (home / "shelf.png").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = BenchProgram::spawn({ BenchProgram::foliraPath().string(), "--headless", "--screenshot", picture }, { "FOLIRA_HOME=" + home.string() }, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(picture) ? seconds : -1;
}

void timeLaunches(benchmark::State& state, int books)
{
    auto home = std::filesystem::temp_directory_path() / ("folira-bench-shelf-" + std::to_string(getpid()) + "-" + std::to_string(books));
    std::filesystem::create_directories(home);
    if (books > 0)
        writeLibrary(home, books);
    for (auto _ : state) {
        double seconds = launchToPicture(home);
        if (seconds < 0) {
            state.SkipWithError("the program did not draw the shelf");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

std::vector<RDLibraryShelfItem> shelfItems(int count)
{
    std::vector<RDLibraryShelfItem> items;
    for (int i = 0; i < count; ++i) {
        RDLibraryShelfItem item;
        item.asset.edit().assetID = "urn:bench:" + std::to_string(i);
        item.asset.edit().title = "Book " + std::to_string(i);
        item.asset.edit().author = "Author " + std::to_string(i % 97);
        item.asset.edit().state = 1;
        items.push_back(std::move(item));
    }
    return items;
}

void scrollShelf(benchmark::State& state, int books)
{
    auto items = shelfItems(books);
    auto supplementary = RDLibraryBookshelfSupplementaryDataSource::create("BenchShelf", "Library", RDLibrarySortByMode::librarySortModes(),
        RDLibrarySortModeTitle);
    auto source = RDLibraryBookshelfBooksDataSource::initWithSortModeProvider(supplementary, false, [&] { return items; });
    auto adaptor = RDLibraryDataSourceAdaptor::create(source, supplementary);
    adaptor->setCoverLoader([](RDLibraryAsset const&, std::function<void(std::optional<OsImage>)> done) { done(std::nullopt); });
    auto shelf = RDLibraryBookshelfCollectionViewController::create("BenchShelf", adaptor);
    auto window = OsWindow::create(OsRect(0, 0, 1180, 820));
    window->setRootViewController(shelf);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto collection = shelf->collectionView();
    int64_t screens = 0;
    double milliseconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double height = collection->bounds().size.height;
        double end = std::max(0.0, collection->contentSize().height - height);
        for (double y = 0;; y += height) {
            collection->setContentOffset({ 0, std::min(y, end) });
            benchmark::DoNotOptimize(OsRenderer::imageOfWindow(*window));
            ++screens;
            if (y >= end)
                break;
        }
        milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["screens"] = double(screens);
    state.counters["ms_per_screen"] = screens ? milliseconds / double(screens) : 0;
}
} // namespace BenchBookshelfDetail

static void BM_LaunchToDrawnEmptyShelf(benchmark::State& state)
{
    BenchBookshelfDetail::timeLaunches(state, 0);
}
BENCHMARK(BM_LaunchToDrawnEmptyShelf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_LaunchToDrawnShelfWith10000Books(benchmark::State& state)
{
    BenchBookshelfDetail::timeLaunches(state, 10000);
}
BENCHMARK(BM_LaunchToDrawnShelfWith10000Books)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Floor: the same window drawn with an empty shelf, one screen per iteration.
static void BM_DrawEmptyShelfScreen(benchmark::State& state)
{
    BenchBookshelfDetail::scrollShelf(state, 0);
}
BENCHMARK(BM_DrawEmptyShelfScreen)->Unit(benchmark::kMillisecond);

static void BM_ScrollShelfOf10000BooksTopToBottom(benchmark::State& state)
{
    BenchBookshelfDetail::scrollShelf(state, 10000);
}
BENCHMARK(BM_ScrollShelfOf10000BooksTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
