// A page curl at the tablet size (1180 x 820 points at scale 2): each frame
// draws the page being turned from its picture, rolled at a progress that
// moves through the turn, over the page it uncovers. The floor is the same
// frame with the page drawn flat (the still page). Frames per second are the
// items per second; the ratio of the two is the curl's cost over the floor.
#include "OsGraphicsContext.h"
#include "OsImage.h"
#include "PageCurlRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr double pageWidth = 1180;
constexpr double pageHeight = 820;
constexpr double pageScale = 2;

// A page of text lines on a cream page, as a picture.
OsImage benchPage(double shade)
{
    OsImageContext picture({ pageWidth, pageHeight }, pageScale, true);
    auto& g = picture.context();
    g.setFillColor(OsColor::colorWithRGBA(0.98, 0.96, 0.9 - shade));
    g.fillRect({ 0, 0, pageWidth, pageHeight });
    g.setFillColor(OsColor::colorWithWhite(0.15));
    for (int line = 0; line < 30; ++line) {
        double width = 960 - (line * 37) % 180;
        g.fillRect({ 110, 70 + line * 23.0, width, 9 });
    }
    return picture.image();
}

void BM_StillPage(benchmark::State& state)
{
    auto page = benchPage(0);
    OsImageContext frame({ pageWidth, pageHeight }, pageScale, true);
    for (auto _ : state) {
        frame.context().drawImage(page, { 0, 0, pageWidth, pageHeight });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StillPage)->Unit(benchmark::kMillisecond);

void BM_PageCurlTurn(benchmark::State& state)
{
    PageCurlRenderer curl;
    curl.front = benchPage(0);
    curl.under = benchPage(0.1);
    curl.backColor = OsColor::colorWithRGBA(0.98, 0.96, 0.9);
    OsImageContext frame({ pageWidth, pageHeight }, pageScale, true);
    int step = 0;
    for (auto _ : state) {
        // Thirty frames across the turn, round and round.
        double progress = 0.05 + 0.9 * double(step++ % 30) / 29.0;
        curl.draw(frame.context(), { 0, 0, pageWidth, pageHeight }, progress);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    if (char const* out = std::getenv("FOLIRA_BENCH_CURL_PNG"))
        (void)frame.image().writePNGToFile(out);
}
BENCHMARK(BM_PageCurlTurn)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
