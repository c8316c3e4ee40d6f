// Links: folira_platform
// 2,000 layout constraints (a row of 1,000 boxes between two edges of a
// container: each box's leading edge at the previous box's trailing edge,
// each box's width preferred at 10 points), solved after one change of the
// container's width: incrementally in the live solver, against building and
// solving the whole system from scratch.
#include "OsLinearSolver.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int boxCount = 1000;
using Expression = OsLinearSolver::Expression;
using Relation = OsLinearSolver::Relation;

struct Row {
    OsLinearSolver solver;
    OsLinearSolver::Variable containerWidth {};
    OsLinearSolver::ConstraintID widthConstraint {};
    std::vector<OsLinearSolver::Variable> left, width;

    explicit Row(double container)
    {
        containerWidth = solver.newVariable();
        widthConstraint = *solver.addConstraint(Expression { { { containerWidth, 1 } }, -container }, Relation::Equal, OsLinearSolver::required);
        for (int i = 0; i < boxCount; ++i) {
            left.push_back(solver.newVariable());
            width.push_back(solver.newVariable());
            // Required: the box starts where the previous one ends (the first
            // at the container's leading edge).
            Expression adjacent { { { left[i], 1 } }, 0 };
            if (i > 0) {
                adjacent.add(left[i - 1], -1).add(width[i - 1], -1);
            }
            solver.addConstraint(adjacent, Relation::Equal, OsLinearSolver::required);
            // Preferred: ten points wide.
            solver.addConstraint(Expression { { { width[i], 1 } }, -10 }, Relation::Equal, 1000);
        }
        // The last box ends at the container's trailing edge (the 2,001st).
        solver.addConstraint(Expression { { { left.back(), 1 }, { width.back(), 1 }, { containerWidth, -1 } }, 0 }, Relation::Equal, OsLinearSolver::required);
    }
};

void incremental(benchmark::State& state)
{
    Row row(10000);
    double container = 10000;
    for (auto _ : state) {
        container = container == 10000 ? 12000 : 10000;
        row.solver.setConstant(row.widthConstraint, -container);
        benchmark::DoNotOptimize(row.solver.valueOf(row.width.back()));
    }
}

void fromScratch(benchmark::State& state)
{
    double container = 10000;
    for (auto _ : state) {
        container = container == 10000 ? 12000 : 10000;
        Row row(container);
        benchmark::DoNotOptimize(row.solver.valueOf(row.width.back()));
    }
}

} // namespace

BENCHMARK(incremental)->Unit(benchmark::kMicrosecond);
BENCHMARK(fromScratch)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
