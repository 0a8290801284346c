// Benchmarks of the program's own code. Run: build/bench/tolvek-bench (under xvfb-run when
// no display is there, for the figures that need a window).
#include <benchmark/benchmark.h>

#include <wx/init.h>

#include "persist/function.h"

static void BM_FormatNumber(benchmark::State& state)
{
    double value = 1234.5678;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatNumber(value, 10));
        value += 0.001;
    }
}
BENCHMARK(BM_FormatNumber);

int main(int argc, char** argv)
{
    wxInitializer initializer;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
