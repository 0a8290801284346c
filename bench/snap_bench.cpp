// Snapping: the time of one snap beside the floor of reading the pixels it looks at, and the
// accuracy figures against the truth of drawn charts (the same figures the accuracy test checks).
//
// Run: build/bench/tolvek-snap-bench   (no display needed; the usual Google Benchmark flags work)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/init.h>

#include "core/snap.h"
#include "tests/snapcharts.h"

namespace {

// Mouse positions near the chart's markers and curves, as picks land: the true place plus up to
// 3 pixels.
struct Picks {
    wxImage picture;
    std::vector<wxRealPoint> mice;
};

// Draws the chart on the first call and returns the same object afterwards, so both benchmarks
// work on identical picks. They call it before their timing loops, which keeps the drawing out of
// the measured time. The fixed seeds make the picks repeat from run to run.
const Picks& ChartPicks()
{
    static Picks picks;
    if (picks.mice.empty()) {
        const snapcharts::Chart chart = snapcharts::DrawChart(11);
        picks.picture = chart.picture;
        std::mt19937 random(5);
        for (const wxRealPoint& m : chart.markers) picks.mice.push_back(m + snapcharts::Offset(random, 3.0));
        // Takes every 23rd curve point but stays 40 points away from both ends. A curve of 200
        // points gives six picks, at 40, 63, 86, 109, 132 and 155; one of 80 points or fewer gives
        // none.
        for (const auto& curve : chart.curves)
            for (size_t k = 40; k + 40 < curve.size(); k += 23)
                picks.mice.push_back(curve[k] + snapcharts::Offset(random, 3.0));
    }
    return picks;
}

void BM_Snap(benchmark::State& state)
{
    const Picks& picks = ChartPicks();
    size_t next = 0;
    for (auto _ : state) {
        // Goes round the picks, one per iteration, so the time is an average over markers and
        // curves. The modulo needs at least one pick.
        const wxRealPoint& m = picks.mice[next++ % picks.mice.size()];
        benchmark::DoNotOptimize(snap::ToFeature(picks.picture, m.x, m.y));
    }
}
// This name is the key under which main looks up the time; change both together.
BENCHMARK(BM_Snap)->Name("snap");

// The floor: only reading the window of pixels a snap looks at, and summing them.
void BM_ReadWindow(benchmark::State& state)
{
    const Picks& picks = ChartPicks();
    const unsigned char* data = picks.picture.GetData();
    const int width = picks.picture.GetWidth(), height = picks.picture.GetHeight();
    size_t next = 0;
    for (auto _ : state) {
        const wxRealPoint& m = picks.mice[next++ % picks.mice.size()];
        // Clipping to the picture keeps the reads below inside the pixel data for picks near an
        // edge. GetBottom and GetRight are inclusive, hence the + 1 in the loops: y 10 with height
        // 5 covers rows 10 to 14.
        const wxRect window = snap::Window(m.x, m.y).Intersect(wxRect(0, 0, width, height));
        unsigned sum = 0;
        for (int y = window.y; y < window.GetBottom() + 1; ++y)
            for (int x = window.x; x < window.GetRight() + 1; ++x)
                for (int c = 0; c < 3; ++c) sum += data[(static_cast<size_t>(y) * width + x) * 3 + c];
        // Makes the sum count as used; otherwise the compiler could remove the reading loops.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadWindow)->Name("snap/read-window");

// Prints the usual console output and also keeps each time for the table main prints afterwards.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    // Milliseconds per iteration, by benchmark name.
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates, failed runs and runs without iterations are left out. The accumulated time
        // is in seconds for all iterations together: 0.5 s over 1000 iterations is stored as 0.5
        // ms. A later run with the same name replaces the earlier one.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                ms[run.benchmark_name()] = run.real_accumulated_time * 1000.0 / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const snapcharts::Figures drawn = snapcharts::MeasureAccuracy(false);
    const snapcharts::Figures jpeg = snapcharts::MeasureAccuracy(true);
    int failed = 0;
    std::printf("\nSnapping\n\n%-52s %12s %14s  %-18s %s\n", "figure", "ours", "beside", "goal", "met");
    // Prints one line and counts a missed goal. The caller decides met; the goal text is only
    // printed, so a changed limit must be changed in both.
    auto row = [&](const char* figure, double ours, const char* unit, double beside, const char* besideName,
                   const char* goal, bool met) {
        if (!met)
            ++failed;
        // A negative beside means there is nothing to compare with, and the dash stays.
        char besideText[40] = "-";
        if (beside >= 0)
            std::snprintf(besideText, sizeof besideText, "%.3f %s", beside, besideName);
        std::printf("%-52s %8.4f %-3s %14s  %-18s %s\n", figure, ours, unit, besideText, goal, met ? "yes" : "NO");
    };
    // Asking count first matters: operator[] alone would insert 0 for a benchmark that was
    // filtered out, and 0 ms would pass the goal. With -1 the row is reported as not met.
    const double snapMs = reporter.ms.count("snap") ? reporter.ms["snap"] : -1;
    const double floorMs = reporter.ms.count("snap/read-window") ? reporter.ms["snap/read-window"] : -1;
    // The window reading time is shown for comparison only; the verdict rests on the 1 ms limit.
    row("a snap (beside: reading its window of pixels)", snapMs, "ms", floorMs, "ms", "<= 1 ms",
        snapMs >= 0 && snapMs <= 1.0);
    row("marker centres, RMS to the truth", drawn.markerRms, "px", drawn.markerWholePixelRms, "whole", "<= 0.1 px",
        drawn.markerRms <= 0.1);
    row("marker centres, JPEG q75, RMS to the truth", jpeg.markerRms, "px", jpeg.markerWholePixelRms, "whole",
        "<= 0.2 px", jpeg.markerRms <= 0.2);
    row("line cross-sections, RMS to the true curve", drawn.lineRms, "px", drawn.lineWholePixelRms, "whole",
        "<= 0.2 px", drawn.lineRms <= 0.2);
    row("line cross-sections, JPEG q75, RMS to the curve", jpeg.lineRms, "px", jpeg.lineWholePixelRms, "whole",
        "<= 0.2 px", jpeg.lineRms <= 0.2);
    // Adds the drawn and JPEG counts, so a single wrong feature in either misses the goal.
    row("snaps on the wrong feature (of all picks)", drawn.wrongFeature + jpeg.wrongFeature, "", -1, "", "0",
        drawn.wrongFeature + jpeg.wrongFeature == 0);
    std::printf("(whole: whole-pixel clicks at the true places, per pick; %d marker and %d line picks each)\n",
                drawn.markerPicks, drawn.linePicks);
    std::printf("\n%s\n", failed == 0 ? "Every goal is met." : "Some goals are not met.");
    benchmark::Shutdown();
    // Missed goals show in the printed text, not in the exit status.
    return 0;
}
