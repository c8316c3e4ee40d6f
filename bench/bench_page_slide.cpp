// A slide turn at the tablet size (1180 x 820 points at scale 2): each frame
// lays out the page-turn view around the live page with the leaving page's
// snapshot, the scrim and the shadows at a progress that moves through the
// turn, and draws the window. The floor is the same window with the page at
// rest (the page-turn view idle). Frames per second are the items per
// second; the ratio of the two is the turn's cost over the floor.
#include "ChromeStyle.h"
#include "OsDeclHostingController.h"
#include "OsLabel.h"
#include "OsRenderer.h"
#include "OsView.h"
#include "OsWindow.h"
#include "PageTurnView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr double pageWidth = 1180;
constexpr double pageHeight = 820;

std::shared_ptr<OsView> slidePage(double shade)
{
    auto page = OsView::create({ 0, 0, pageWidth, pageHeight });
    page->setBackgroundColor(OsColor::colorWithRGBA(0.98, 0.96, 0.9 - shade));
    for (int line = 0; line < 30; ++line) {
        auto text = OsView::create({ 110, 70 + line * 23.0, 960.0 - (line * 37) % 180, 9 });
        text->setBackgroundColor(OsColor::colorWithWhite(0.15));
        page->addSubview(text);
    }
    return page;
}

struct SlideStage {
    std::shared_ptr<PageTurnViewModel> model { PageTurnViewModel::create(PageProgressDirection::leftToRight, PageTurnStyle::slide) };
    std::shared_ptr<OsWindow> window { OsWindow::create({ 0, 0, pageWidth, pageHeight }) };
    std::shared_ptr<OsDeclHostingView> host;
    std::shared_ptr<OsView> live { slidePage(0.1) };
    std::shared_ptr<OsView> leaving { slidePage(0) };

    SlideStage()
    {
        auto view = std::make_shared<PageTurnView>();
        view->chromeStyle = ChromeStyle::create();
        view->geometry.size = { pageWidth, pageHeight };
        view->cornerRadius = 18;
        std::weak_ptr<OsView> content = live;
        view->content = OsDeclViewRepresentable("BookContent", [content] { return content.lock(); });
        host = OsDeclHostingView::create(OsDeclView(view).environmentObject(model), { 0, 0, pageWidth, pageHeight });
        window->addSubview(host);
        window->makeKeyAndVisible();
    }
    void at(std::optional<double> progress)
    {
        if (!progress) {
            model->setState(PageTurnViewModel::State::idle());
        } else {
            auto spread = SpreadPaginationEntity::nonInitial({ PageLocation(1, 1) }, 1, "config");
            PageTurnControllerState::Turn turn { spread, leaving, LocationMovement::Direction::forward, spread, nullptr, 0, *progress };
            model->setState(PageTurnViewModel::State::active({ pageWidth, false, turn, std::nullopt }));
        }
        host->setNeedsLayout();
        host->layoutIfNeeded();
    }
};

void BM_StillPageInTurnView(benchmark::State& state)
{
    SlideStage stage;
    stage.at(std::nullopt);
    for (auto _ : state) {
        stage.host->setNeedsLayout();
        stage.host->layoutIfNeeded();
        auto image = OsRenderer::imageOfWindow(*stage.window, 2);
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StillPageInTurnView)->Unit(benchmark::kMillisecond);

void BM_PageSlideTurn(benchmark::State& state)
{
    SlideStage stage;
    int step = 0;
    OsImage image;
    for (auto _ : state) {
        // Thirty frames across the turn, round and round.
        stage.at(0.05 + 0.9 * double(step++ % 30) / 29.0);
        image = OsRenderer::imageOfWindow(*stage.window, 2);
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations());
    if (char const* out = std::getenv("FOLIRA_BENCH_SLIDE_PNG"))
        (void)image.writePNGToFile(out);
}
BENCHMARK(BM_PageSlideTurn)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
