// Links: folira_platform
// The key window of a tablet-sized tree of 100 views (50 rounded cards, each
// holding one label) drawn by the renderer and written as PNG, beside the same
// drawing made with raw cairo and pango calls (the floor). The pairs without
// PNG encoding show the drawing alone.
#include "OsFont.h"
#include "OsLabel.h"
#include "OsRenderer.h"
#include "OsWindow.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr double windowWidth = 1180;
constexpr double windowHeight = 820;
constexpr int columns = 5;
constexpr int rows = 10;
constexpr double cardWidth = 220;
constexpr double cardHeight = 72;
constexpr double fontSize = 17;

OsRect cardFrame(int index)
{
    int column = index % columns, row = index / columns;
    return { 10 + column * (cardWidth + 12), 10 + row * (cardHeight + 8), cardWidth, cardHeight };
}

std::string cardTitle(int index)
{
    return "Book number " + std::to_string(index) + " by an author";
}

OsColor cardColor(int index)
{
    return OsColor::colorWithHSB((index % 12) / 12.0, 0.25, 0.95);
}

std::string outputPath(char const* name)
{
    return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()) + ".png")).string();
}

std::shared_ptr<OsWindow> makeWindow()
{
    auto window = OsWindow::create({ 0, 0, windowWidth, windowHeight });
    window->setBackgroundColor(OsColor::whiteColor());
    for (int i = 0; i < columns * rows; ++i) {
        auto card = OsView::create(cardFrame(i));
        card->setBackgroundColor(cardColor(i));
        card->layer()->setCornerRadius(10);
        auto label = OsLabel::create(cardTitle(i), { 12, 0, cardWidth - 24, cardHeight });
        label->setFont(OsFont::systemFontOfSize(fontSize));
        card->addSubview(label);
        window->addSubview(card);
    }
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
}

void roundedRect(cairo_t* cr, OsRect r, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The same picture with cairo and pango alone: white, rounded cards, one
// line of text each, truncated at the end and centred vertically.
cairo_surface_t* drawRaw(PangoFontDescription const* font)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(windowWidth), int(windowHeight));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int i = 0; i < columns * rows; ++i) {
        OsRect frame = cardFrame(i);
        OsColor color = cardColor(i);
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
        roundedRect(cr, frame, 10);
        cairo_fill(cr);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        std::string title = cardTitle(i);
        pango_layout_set_text(layout, title.c_str(), int(title.size()));
        pango_layout_set_width(layout, int((cardWidth - 24) * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, frame.minX() + 12, frame.minY() + (cardHeight - height) / 2);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

PangoFontDescription* rawFont()
{
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, OsFontCatalog::systemFamilyName().c_str());
    pango_font_description_set_absolute_size(font, fontSize * PANGO_SCALE);
    return font;
}

void BM_RendererKeyWindowToPNG(benchmark::State& state)
{
    auto window = makeWindow();
    auto path = outputPath("bench-render");
    // Fonts and glyph caches are warm in both, whichever runs first.
    (void)OsRenderer::writeKeyWindowPNG(path);
    for (auto _ : state) {
        auto status = OsRenderer::writeKeyWindowPNG(path);
        if (!status)
            state.SkipWithError("the picture was not written");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_RendererKeyWindowToPNG)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_FloorRawCairoPangoToPNG(benchmark::State& state)
{
    PangoFontDescription* font = rawFont();
    auto path = outputPath("bench-raw");
    cairo_surface_destroy(drawRaw(font));
    for (auto _ : state) {
        cairo_surface_t* surface = drawRaw(font);
        if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
            state.SkipWithError("the picture was not written");
        cairo_surface_destroy(surface);
    }
    pango_font_description_free(font);
    std::filesystem::remove(path);
}
BENCHMARK(BM_FloorRawCairoPangoToPNG)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_RendererKeyWindowImage(benchmark::State& state)
{
    auto window = makeWindow();
    (void)OsRenderer::imageOfWindow(*window);
    for (auto _ : state) {
        auto image = OsRenderer::imageOfWindow(*window);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RendererKeyWindowImage)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_FloorRawCairoPangoImage(benchmark::State& state)
{
    PangoFontDescription* font = rawFont();
    cairo_surface_destroy(drawRaw(font));
    for (auto _ : state) {
        cairo_surface_t* surface = drawRaw(font);
        benchmark::DoNotOptimize(surface);
        cairo_surface_destroy(surface);
    }
    pango_font_description_free(font);
}
BENCHMARK(BM_FloorRawCairoPangoImage)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

BENCHMARK_MAIN();
