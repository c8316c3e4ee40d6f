// Links: folira_bookepub
// In-book search of a common word in a 30 MB book (60 documents of about
// 500 KB), beside the floor: a plain scan of the same documents' text that
// reads each file, drops the markup and walks the words with ICU word
// breaks, counting the term. The search is timed from its start to its end
// (every batch of a hundred fetched as soon as the search pauses) and to
// its first hit shown; once cold (documents read for the first time) and
// once more on the same controller (texts kept).

#include "BEProtocolCacheItem.h"
#include "BESearchControlling.h"
#include "BookEntity.h"
#include "DocumentEntity.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsRunLoop.h"
#include "OsTextLayout.h"
#include "OsUTF16.h"
#include "RDSearchController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace BenchBookSearchDetail {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int documentCount = 60;
constexpr size_t documentBytes = 512 * 1024;

struct Book {
    fs::path root;
    std::shared_ptr<BookEntity> entity;
    size_t bytes { 0 };
};

Book makeBook()
{
    Book book;
    book.root = fs::temp_directory_path() / ("folira-bench-search-" + std::to_string(::getpid()));
    fs::create_directories(book.root);
    std::vector<std::string> const words { "the", "whale", "sea", "ship", "captain", "white", "harpoon", "ocean", "of", "and", "a", "to",
        "in", "that", "his", "was", "it", "with", "as", "he", "Ishmael", "Queequeg", "Ahab", "voyage", "deck", "sail", "wind", "night" };
    std::mt19937 random(7);
    BookEntity::Properties p;
    for (int i = 0; i < documentCount; ++i) {
        std::string href = "ch" + std::to_string(i + 1) + ".xhtml";
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter "
            + std::to_string(i + 1) + "</title></head><body>\n";
        while (text.size() < documentBytes) {
            text += "<p>";
            for (int w = 0; w < 60; ++w) {
                auto const& word = words[random() % words.size()];
                text += (w == 0 ? std::string() : std::string(" ")) + (random() % 9 == 0 ? "<em>" + word + "</em>" : word);
            }
            text += ".</p>\n";
        }
        text += "</body></html>\n";
        std::ofstream(book.root / href) << text;
        book.bytes += text.size();
        p.linearDocuments.push_back(DocumentEntity::create(href, i, false, "c" + std::to_string(i + 1)));
    }
    p.allDocuments = p.linearDocuments;
    p.assetID = "BENCH-SEARCH";
    auto item = BEProtocolCacheItem::create();
    item->setRootPath(book.root.string() + "/");
    book.entity = BookEntity::create(p);
    book.entity->setProtocolCacheItem(item);
    return book;
}

// The floor: file bytes, markup dropped, ICU words compared ignoring case.
std::pair<double, int64_t> floorScan(Book const& book, std::string const& term)
{
    auto foldedTerm = OsTextCaseFolded(OsUTF8ToUTF16(term));
    auto start = Clock::now();
    int64_t count = 0;
    for (int i = 0; i < documentCount; ++i) {
        std::ifstream file(book.root / ("ch" + std::to_string(i + 1) + ".xhtml"), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        auto markup = bytes.str();
        std::string text;
        text.reserve(markup.size());
        bool inTag = false;
        for (char c : markup) {
            if (c == '<')
                inTag = true;
            else if (c == '>')
                inTag = false;
            else if (!inTag)
                text += c;
        }
        auto text16 = OsTextCaseFolded(OsUTF8ToUTF16(text));
        for (auto const& range : OsTextWordRanges(text)) {
            if (range.length == term.size() && OsTextCaseFolded(OsUTF8ToUTF16(text.substr(range.location, range.length))) == foldedTerm)
                ++count;
        }
    }
    return { std::chrono::duration<double, std::milli>(Clock::now() - start).count(), count };
}

struct Watcher : BESearchControllerDelegate {
    Clock::time_point firstResult {};
    bool sawFirst { false };
    std::shared_ptr<RDSearchController> controller;
    void searchControllerResultsChanged(BESearchControlling& c) override
    {
        if (!sawFirst && !c.results().empty()) {
            sawFirst = true;
            firstResult = Clock::now();
        }
    }
    void searchControllerWillBeginSearching(BESearchControlling&, bool) override { }
    void searchControllerDidFinishSearching(BESearchControlling& c) override
    {
        // Every batch is fetched as soon as the search pauses.
        if (c.hasPartialResults()) {
            std::weak_ptr<RDSearchController> weak = controller;
            OsDispatchQueue::main()->async([weak] {
                if (auto strong = weak.lock())
                    strong->loadMore();
            });
        }
    }
    void searchControllerFinishedSearchingChapter(BESearchControlling&) override { }
};

struct Run {
    double total { 0 };
    double first { 0 };
    size_t results { 0 };
};

Run search(std::shared_ptr<RDSearchController> const& controller, std::string const& term)
{
    auto watcher = std::make_shared<Watcher>();
    watcher->controller = controller;
    controller->setDelegate(watcher);
    controller->cancelSearch();
    controller->setSearchString(term);
    auto start = Clock::now();
    controller->beginSearchWithReportAnalytics(false);
    OsRunLoop::main().runUntil([&] { return controller->searchWasCompleted(); }, std::chrono::duration_cast<OsDuration>(std::chrono::seconds(600)));
    auto end = Clock::now();
    return { std::chrono::duration<double, std::milli>(end - start).count(),
        watcher->sawFirst ? std::chrono::duration<double, std::milli>(watcher->firstResult - start).count() : -1, controller->results().size() };
}

} // namespace BenchBookSearchDetail

int main(int argc, char** argv)
{
    using namespace BenchBookSearchDetail;
    OsRunLoop::main();
    OsLogStore::setStandardErrorLevel(OsLogLevel::Fault);
    auto book = makeBook();
    std::string term = "the";
    auto [floorMs, floorCount] = floorScan(book, term);
    auto controller = RDSearchController::create(book.entity);
    auto cold = search(controller, term);
    auto warm = search(controller, "whale");
    auto warmSame = search(controller, term);
    std::printf("in-book search: %d documents, %.1f MB, term \"%s\"\n", documentCount, double(book.bytes) / (1024.0 * 1024.0), term.c_str());
    std::printf("  floor (read, strip, ICU words)  %9.0f ms  (%lld words)\n", floorMs, (long long)floorCount);
    std::printf("  search, cold                    %9.0f ms  (%zu hits; first shown after %.0f ms)\n", cold.total, cold.results, cold.first);
    std::printf("  search, texts kept (\"whale\")    %9.0f ms  (%zu hits; first shown after %.0f ms)\n", warm.total, warm.results, warm.first);
    std::printf("  search, texts kept (\"%s\")      %9.0f ms  (%zu hits)\n", term.c_str(), warmSame.total, warmSame.results);
    std::printf("  cold / floor  %.2f  (goal <= 2.00); first hit before the end: %s\n", floorMs > 0 ? cold.total / floorMs : 0.0,
        cold.first >= 0 && cold.first < cold.total ? "yes" : "NO");
    fs::remove_all(book.root);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
