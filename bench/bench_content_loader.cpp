// Links: folira_bookepub
// Request-to-loaded time of a 300 KB chapter through the content loader:
// with a reset web view waiting in the reuse pool (warm), with a web view the
// factory builds for the request (fresh, web process already running), and
// beside them the engine alone loading the same chapter in a reused view (the
// floor), all in one process and one run. Prints medians and ratios.

#include "BEProtocolCacheItem.h"
#include "BEStyleManaging.h"
#include "BEWebViewFactory.h"
#include "BEWebViewFactoryStylesheetSet.h"
#include "BookContentLayoutProviding.h"
#include "ContentLoader.h"
#include "ContentLoaderViewReusePool.h"
#include "DocumentEntityType.h"
#include "OsLog.h"
#include "OsRunLoop.h"
#include "OsUserDefaults.h"
#include "OsWebView.h"
#include "NonPaginatingService.h"
#include "StylesheetProvider.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace BenchContentLoaderDetail {

namespace fs = std::filesystem;
constexpr int width = 600;
constexpr int height = 800;

std::string makeChapter(int number)
{
    std::string html = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter "
        + std::to_string(number) + "</title></head><body>";
    int i = 0;
    while (html.size() < 300 * 1024) {
        html += "<p id=\"p" + std::to_string(i++) + "\">It was a bright cold day in April, and the clocks were striking thirteen. "
                "Winston Smith, his chin nuzzled into his breast in an effort to escape the vile wind, slipped quickly through "
                "the glass doors, though not quickly enough to prevent a swirl of gritty dust from entering along with him.</p>\n";
    }
    return html + "</body></html>";
}

double now() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

bool spin(std::function<bool()> const& done, double seconds = 60)
{
    return OsRunLoop::main().runUntil(done, std::chrono::duration_cast<OsDuration>(std::chrono::duration<double>(seconds)));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Document : DocumentEntityType {
    std::string m_href, m_id, m_mime { "application/xhtml+xml" };
    int64_t m_ordinal { 0 };
    std::string const& href() const override { return m_href; }
    int64_t ordinal() const override { return m_ordinal; }
    std::string const& manifestId() const override { return m_id; }
    int64_t fileSize() const override { return 0; }
    std::string const& mime() const override { return m_mime; }
    bool isLinear() const override { return true; }
};

struct StyleManager : BEStyleManaging {
    std::string font() const override { return {}; }
    void setFont(std::string const&) override { }
    float fontSizeForFont(std::string const&, std::string const&) const override { return 17; }
    std::vector<std::shared_ptr<BEFont>> fonts() const override { return {}; }
    std::shared_ptr<BEFont> fontForFontFamily(std::string const&) const override { return nullptr; }
};

constexpr int chapters = 24;

struct Book {
    fs::path root;
    std::shared_ptr<BEProtocolCacheItem> item;
    std::vector<std::shared_ptr<ContentLoaderDocument>> documents;
};

Book makeBook()
{
    Book book;
    book.root = fs::temp_directory_path() / ("bench-content-loader-" + std::to_string(::getpid())) / "OEBPS";
    fs::create_directories(book.root);
    OsDictionary manifest;
    for (int i = 0; i < chapters; ++i) {
        std::string href = "chapter" + std::to_string(i) + ".xhtml";
        auto text = makeChapter(i);
        std::ofstream(book.root / href) << text;
        manifest.set(href, OsDictionary { { "href", href }, { "mime", "application/xhtml+xml" }, { "fileSize", int64_t(text.size()) } });
        auto entity = std::make_shared<Document>();
        entity->m_href = href;
        entity->m_id = "c" + std::to_string(i);
        entity->m_ordinal = i;
        auto document = std::make_shared<ContentLoaderDocument>();
        document->m_assetID = "BENCH-BOOK";
        document->m_href = href;
        document->m_manifestID = entity->m_id;
        document->m_ordinal = i;
        document->m_documentEntity = entity;
        book.documents.push_back(document);
    }
    book.item = BEProtocolCacheItem::create();
    book.item->setBookID("BENCH-BOOK");
    book.item->setRootPath(book.root.string() + "/");
    book.item->setDocuments(manifest);
    for (auto& document : book.documents)
        document->m_protocolCacheItem = book.item;
    return book;
}

struct Reader {
    std::shared_ptr<NonPaginatingService> service = std::make_shared<NonPaginatingService>();
    std::shared_ptr<BookContentLayout> layout = std::make_shared<BookContentLayout>();
    std::shared_ptr<StylesheetProvider> stylesheets;
    std::shared_ptr<ContentLoaderViewReusePool> pool;
    std::shared_ptr<ContentLoader> loader;

    Reader()
    {
        layout->size = { double(width), double(height) };
        stylesheets = StylesheetProvider::create(nullptr, nullptr, nullptr, nullptr, std::make_shared<StyleManager>(), nullptr);
        pool = ContentLoaderViewReusePool::create(BookType::reflowable, service, layout, stylesheets, BEContentBlockingRuleRemoteContentBlocked, [] { });
        loader = ContentLoader::create(layout, service, stylesheets, pool);
    }
    // Milliseconds from the request to the loaded answer.
    double load(std::shared_ptr<ContentLoaderDocument> const& document)
    {
        std::optional<ContentLoadingOutcome> outcome;
        double start = now();
        loader->load(document, layout, stylesheets->stylesheetSet(), nullptr, [&](ContentLoadingOutcome o) { outcome = o; });
        if (!spin([&] { return outcome.has_value(); }) || !std::holds_alternative<ContentLoadingResult>(*outcome))
            return -1;
        return now() - start;
    }
};

struct Bare {
    WebKitWebView* view { nullptr };
    GtkWidget* window { nullptr };
    int finished { 0 };

    static void serve(WebKitURISchemeRequest* request, gpointer)
    {
        static std::string const text = makeChapter(0);
        GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(text.data(), text.size()), gssize(text.size()), g_free);
        webkit_uri_scheme_request_finish(request, stream, gint64(text.size()), "application/xhtml+xml");
        g_object_unref(stream);
    }
    void make()
    {
        WebKitWebContext* context = webkit_web_context_new();
        webkit_web_context_set_sandbox_enabled(context, TRUE);
        webkit_web_context_register_uri_scheme(context, "benchbook", serve, nullptr, nullptr);
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
            if (event == WEBKIT_LOAD_FINISHED)
                static_cast<Bare*>(self)->finished++;
        }), this);
        window = gtk_offscreen_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window), width, height);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);
    }
    double load(int number)
    {
        int before = finished;
        double start = now();
        webkit_web_view_load_uri(view, ("benchbook://book/chapter" + std::to_string(number) + ".xhtml").c_str());
        spin([&] { return finished > before; });
        return now() - start;
    }
};

} // namespace BenchContentLoaderDetail

int main()
{
    using namespace BenchContentLoaderDetail;
    OsRunLoop::main();
    OsLogStore::setStandardErrorLevel(OsLogLevel::Fault);
    if (!OsWebView::isAvailable()) {
        std::printf("bench_content_loader: no display, skipped\n");
        return 0;
    }
    OsUserDefaults::standardUserDefaults()->setBool(true, "YQT.UseWebViewReusePool");
    auto book = makeBook();
    int const runs = 9;

    Bare bare;
    bare.make();
    bare.load(0);
    std::vector<double> floor;
    for (int i = 1; i <= runs; ++i)
        floor.push_back(bare.load(i));

    // Warm: the previous chapter's view is reset and idle in the pool.
    Reader warmReader;
    warmReader.load(book.documents[0]);
    std::vector<double> warm;
    for (int i = 1; i <= runs; ++i) {
        warmReader.loader->prepareForReuse();
        spin([&] { return !warmReader.pool->contentViews().empty(); });
        warm.push_back(warmReader.load(book.documents[size_t(i)]));
    }

    // Fresh: a new pool per request, so the factory builds the view (the
    // book's web process stays up through the warm reader's views).
    std::vector<double> fresh;
    for (int i = 0; i < runs; ++i) {
        Reader reader;
        fresh.push_back(reader.load(book.documents[size_t(10 + i)]));
    }

    double f = median(floor), w = median(warm), n = median(fresh);
    std::printf("content loader, 300 KB chapter, request to loaded (median of %d):\n", runs);
    std::printf("  floor (engine alone, reused view): %8.1f ms\n", f);
    std::printf("  warm pool (reset view reused):     %8.1f ms  %.2fx floor\n", w, f > 0 ? w / f : 0);
    std::printf("  fresh web view (factory build):    %8.1f ms  %.2fx floor\n", n, f > 0 ? n / f : 0);
    std::error_code ec;
    fs::remove_all(book.root.parent_path(), ec);
    return 0;
}
