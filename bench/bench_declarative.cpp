// Links: folira_platform
// A declarative tree of about 2,000 views (100 rows of 20): one state value
// changed and the tree brought up to date and laid out again, beside building
// and laying out the same tree from scratch (the floor).
#include "OsDeclDriver.h"
#include "OsDeclGraph.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int rowCount = 100;

struct Row : OsDeclComponentOf<Row> {
    int index;
    explicit Row(int i) : index(i) { }
    bool operator==(Row const& o) const { return index == o.index; }
    OsDeclView body(OsDeclContext& context) const override
    {
        auto progress = context.state<int>(index % 100);
        auto bump = [progress] { progress.set(progress.value() + 1); };
        return OsDeclHStack({
            OsDeclRoundedRectangle(4, OsColor::grayColor()).frame(40.0, 60.0),
            OsDeclVStack({ OsDeclText("Book number " + std::to_string(index)).font(OsDeclFont::style(OsDeclTextStyle::Headline)),
                             OsDeclText("An Author").foregroundColor(OsColor::secondaryLabelColor()),
                             OsDeclHStack({ OsDeclText(std::to_string(progress.value()) + "% read"), OsDeclSpacer(),
                                 OsDeclImage("ellipsis") }) },
                OsDeclHorizontalAlignment::Leading, 2.0),
            OsDeclSpacer(),
            OsDeclButton("More " + std::to_string(index), bump),
        })
            .padding(8)
            .background(OsColor::whiteColor());
    }
};

OsDeclView makeTree()
{
    OsDeclViews rows;
    for (int i = 0; i < rowCount; ++i)
        rows.push_back(OsDeclMake<Row>(i).id("row" + std::to_string(i)));
    return OsDeclScrollView(OsDeclLazyVStack(std::move(rows), OsDeclHorizontalAlignment::Leading, 0.0));
}

size_t elementCount(OsDeclGraph& graph)
{
    size_t n = 0;
    graph.root()->forEach([&](OsDeclElement&) { ++n; });
    return n;
}

void BM_DeclarativeLayoutFromScratch(benchmark::State& state)
{
    size_t elements = 0;
    for (auto _ : state) {
        auto graph = OsDeclGraph::create(makeTree());
        graph->update();
        graph->layout({ 820, 1180 });
        elements = elementCount(*graph);
        benchmark::DoNotOptimize(graph);
    }
    state.counters["elements"] = double(elements);
}

void BM_DeclarativeUpdateOneState(benchmark::State& state)
{
    auto graph = OsDeclGraph::create(makeTree());
    OsDeclDriver driver(graph, { 820, 1180 });
    // The tap's look-up is not part of what is measured: hold the button.
    auto* label = driver.find("More 50");
    if (!label) {
        state.SkipWithError("the button was not found");
        return;
    }
    auto* button = label->parent();
    size_t measured = 0;
    for (auto _ : state) {
        button->node().performPrimaryAction(*button);
        graph->update();
        graph->layout({ 820, 1180 });
        measured = graph->lastLayoutMeasureCount();
    }
    state.counters["elements"] = double(elementCount(*graph));
    state.counters["measured"] = double(measured);
}

} // namespace

BENCHMARK(BM_DeclarativeLayoutFromScratch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeclarativeUpdateOneState)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
