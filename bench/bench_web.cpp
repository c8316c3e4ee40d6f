// Links: folira_platform
// The web engine layer beside a bare engine program doing the same loads (the
// floor), in one process and one run: cold first load of a 300 KB chapter in
// a new view (new web process), warm reload in a reused view, and
// repagination after a font-size change. Prints medians and ratios.

#include "OsRunLoop.h"
#include "OsURLSchemeHandler.h"
#include "OsUserContentController.h"
#include "OsWebProcessPool.h"
#include "OsWebView.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace BenchWebDetail {

constexpr int width = 600;
constexpr int height = 800;
constexpr int gap = 40;

std::string makeChapter()
{
    std::string html = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Bench</title>"
                       "</head><body>";
    int i = 0;
    while (html.size() < 300 * 1024) {
        html += "<p id=\"p" + std::to_string(i++) + "\">It was a bright cold day in April, and the clocks were striking thirteen. "
                "Winston Smith, his chin nuzzled into his breast in an effort to escape the vile wind, slipped quickly through "
                "the glass doors, though not quickly enough to prevent a swirl of gritty dust from entering along with him.</p>\n";
    }
    return html + "</body></html>";
}

std::string const& chapter()
{
    static std::string text = makeChapter();
    return text;
}

double now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool spin(std::function<bool()> const& done, double seconds = 60)
{
    return OsRunLoop::main().runUntil(done, std::chrono::duration_cast<OsDuration>(std::chrono::duration<double>(seconds)));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// --- ours ------------------------------------------------------------------

class BookHandler : public OsURLSchemeHandler {
public:
    void startURLSchemeTask(OsWebView&, std::shared_ptr<OsURLSchemeTask> task) override
    {
        task->respondWithData(OsData(chapter().begin(), chapter().end()), "application/xhtml+xml");
    }
};

class FinishCounter : public OsWebNavigationDelegate {
public:
    int finished { 0 };
    void didFinishNavigation(OsWebView&) override { ++finished; }
    void didFailNavigation(OsWebView&, OsError const&) override { ++finished; }
    void didFailProvisionalNavigation(OsWebView&, OsError const&) override { ++finished; }
};

struct Ours {
    std::shared_ptr<OsWebView> view;
    std::shared_ptr<FinishCounter> counter { std::make_shared<FinishCounter>() };

    void make(std::shared_ptr<OsWebProcessPool> pool, bool paginated)
    {
        OsWebViewConfiguration configuration;
        configuration.processPool = std::move(pool);
        (void)configuration.setURLSchemeHandler(std::make_shared<BookHandler>(), "folira");
        view = OsWebView::create(OsRect(0, 0, width, height), configuration).value();
        view->setNavigationDelegate(counter);
        if (paginated) {
            view->setPaginationMode(OsWebPaginationMode::LeftToRight);
            view->setGapBetweenPages(gap);
        }
    }
    void load()
    {
        int before = counter->finished;
        view->loadURL("folira://book/chapter.xhtml");
        spin([&] { return counter->finished > before; });
    }
    int64_t repaginate(double zoom)
    {
        view->setTextZoomFactor(zoom);
        std::optional<OsResult<int64_t>> count;
        view->updatePageCount([&](OsResult<int64_t> result) { count = result; });
        spin([&] { return count.has_value(); });
        return *count ? **count : -1;
    }
};

// --- the floor: the engine alone ----------------------------------------------

struct Bare {
    WebKitWebContext* context { nullptr };
    WebKitWebView* view { nullptr };
    GtkWidget* window { nullptr };
    int finished { 0 };

    static void serve(WebKitURISchemeRequest* request, gpointer)
    {
        GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(chapter().data(), chapter().size()),
            gssize(chapter().size()), g_free);
        webkit_uri_scheme_request_finish(request, stream, gint64(chapter().size()), "application/xhtml+xml");
        g_object_unref(stream);
    }

    void make(bool paginated, std::string const& dataPath)
    {
        WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", dataPath.c_str(),
            "base-cache-directory", (dataPath + "-cache").c_str(), nullptr);
        context = webkit_web_context_new_with_website_data_manager(data);
        g_object_unref(data);
        webkit_web_context_set_sandbox_enabled(context, TRUE);
        webkit_web_context_register_uri_scheme(context, "folira", serve, nullptr, nullptr);
        WebKitUserContentManager* manager = webkit_user_content_manager_new();
        if (paginated) {
            std::string css = "html { margin: 0 !important; padding: 0 !important; overflow: hidden !important; column-fill: auto !important;"
                              " column-gap: " + std::to_string(gap) + "px !important; column-width: " + std::to_string(width) + "px !important;"
                              " width: " + std::to_string(width) + "px !important; height: " + std::to_string(height) + "px !important; }";
            WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
            webkit_user_content_manager_add_style_sheet(manager, sheet);
            webkit_user_style_sheet_unref(sheet);
        }
        WebKitSettings* settings = webkit_settings_new();
        webkit_settings_set_zoom_text_only(settings, TRUE);
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager,
            "settings", settings, nullptr));
        g_object_unref(manager);
        g_object_unref(settings);
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
            if (event == WEBKIT_LOAD_FINISHED)
                static_cast<Bare*>(self)->finished++;
        }), this);
        window = gtk_offscreen_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window), width, height);
        gtk_widget_set_size_request(GTK_WIDGET(view), width, height);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);
    }
    void load()
    {
        int before = finished;
        webkit_web_view_load_uri(view, "folira://book/chapter.xhtml");
        spin([&] { return finished > before; });
    }
    int64_t repaginate(double zoom)
    {
        webkit_web_view_set_zoom_level(view, zoom);
        struct Call {
            bool done { false };
            int64_t pages { -1 };
        } call;
        char const* body = "let s = document.getElementById('sentinel'); if (!s) { s = document.createElement('div'); s.id = 'sentinel';"
                           " document.body.appendChild(s); } const r = s.getBoundingClientRect();"
                           " return Math.round((r.left + scrollX) / (innerWidth + gap)) + 1;";
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&builder, "{sv}", "gap", g_variant_new_int32(gap));
        webkit_web_view_call_async_javascript_function(view, body, -1, g_variant_builder_end(&builder), "bench", nullptr, nullptr,
            [](GObject* object, GAsyncResult* result, gpointer data) {
                auto* call = static_cast<Call*>(data);
                JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
                if (value) {
                    call->pages = int64_t(jsc_value_to_double(value));
                    g_object_unref(value);
                }
                call->done = true;
            },
            &call);
        spin([&] { return call.done; });
        return call.pages;
    }
    ~Bare()
    {
        if (window)
            gtk_widget_destroy(window);
        if (context)
            g_object_unref(context);
    }
};

void report(char const* name, std::vector<double> const& ours, std::vector<double> const& bare)
{
    double o = median(ours);
    double b = median(bare);
    std::printf("%-34s ours %8.1f ms   floor %8.1f ms   ratio %.2f\n", name, o, b, b > 0 ? o / b : 0);
}

} // namespace BenchWebDetail

int main(int argc, char** argv)
{
    using namespace BenchWebDetail;
    std::string home = (std::filesystem::temp_directory_path() / ("folira-bench-web-" + std::to_string(getpid()))).string();
    setenv("FOLIRA_HOME", home.c_str(), 1);
    OsRunLoop::main();
    if (!OsWebView::isAvailable()) {
        std::fprintf(stderr, "bench_web: no display\n");
        return 1;
    }
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> coldOurs, coldBare, warmOurs, warmBare, pageOurs, pageBare;
    for (int round = 0; round < rounds; ++round) {
        // Cold: a new process pool (web process) and view for each load, alternating sides.
        {
            double t = now();
            Ours ours;
            ours.make(OsWebProcessPool::create(OsWebsiteDataStore::dataStoreNamed("bench" + std::to_string(round))), false);
            ours.load();
            coldOurs.push_back(now() - t);
        }
        {
            double t = now();
            Bare bare;
            bare.make(false, home + "/bare" + std::to_string(round));
            bare.load();
            coldBare.push_back(now() - t);
        }
    }
    Ours ours;
    ours.make(OsWebProcessPool::create(), true);
    ours.load();
    Bare bare;
    bare.make(true, home + "/bare-warm");
    bare.load();
    for (int round = 0; round < rounds * 2; ++round) {
        double t = now();
        ours.load();
        warmOurs.push_back(now() - t);
        t = now();
        bare.load();
        warmBare.push_back(now() - t);
    }
    int64_t oursPages = 0, barePages = 0;
    for (int round = 0; round < rounds * 2; ++round) {
        double zoom = round % 2 ? 1.0 : 1.25;
        double t = now();
        oursPages = ours.repaginate(zoom);
        pageOurs.push_back(now() - t);
        t = now();
        barePages = bare.repaginate(zoom);
        pageBare.push_back(now() - t);
    }
    std::printf("web engine, 300 KB chapter, %d x %d, %d rounds (pages: ours %lld, floor %lld)\n", width, height, rounds,
        (long long)oursPages, (long long)barePages);
    report("cold first load in a new view", coldOurs, coldBare);
    report("warm reload in a reused view", warmOurs, warmBare);
    report("repaginate after font-size change", pageOurs, pageBare);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
