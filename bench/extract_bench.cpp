// Extraction on a 24-megapixel chart (6000 x 4000): the colour-difference plane computed once
// per colour, Find for a line and for markers on the whole plot area, and what the user waits for
// after picking a colour and pressing Find (both together); beside them a floor measured in the
// same run, reading every byte of the picture once on all cores. Then Order Along Path on a million
// points, all at one place or spread out.
//
// Run: build/bench/tolvek-extract-bench   (no display needed; the usual Google Benchmark flags work)
#include <benchmark/benchmark.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/extract/extract.h"
#include "tests/extractcharts.h"

namespace {

using namespace extractcharts;

const int kWidth = 6000, kHeight = 4000;
const double kDistance = 30.0;

// A chart, the colour picked from it for its first series (as a user picks it), and the request.
struct Case {
    Chart chart;
    wxColour colour;
    extract::Request request;
};

extract::Request RequestFor(const Chart& chart, bool markers)
{
    extract::Request request;
    request.distance = kDistance;
    const extract::Polygon area = extract::PlotArea(chart.settings);
    if (!area.empty())
        request.region.include.push_back(area);
    if (markers) {
        request.kind = extract::Request::Markers;
        request.sizes.smallest = 3;
        request.sizes.largest = 12;
    } else {
        request.kind = extract::Request::Line;
        request.hasSeed = true;
        request.seed = chart.series[0].seed;
        request.sampling.kind = extract::Sampling::EveryPixels;
        request.sampling.step = 3;
    }
    return request;
}

// The chart of a line or of markers, the colour picked on its first series and the request.
Case MakeCase(bool markers)
{
    Case made;
    made.chart = Draw(markers ? Figure{"markers", true, 0, false} : Figure{"line 2 px", false, 2, false},
                      Variant{"plain", false, false}, kWidth, kHeight);
    made.colour = PickColour(made.chart.picture, made.chart.series[0]);
    made.request = RequestFor(made.chart, markers);
    return made;
}

// The charts are drawn once, on first use.
const Case& LineCase()
{
    static const Case c = MakeCase(false);
    return c;
}

const Case& MarkerCase()
{
    static const Case c = MakeCase(true);
    return c;
}

extract::DistancePlane PlaneOf(const Case& c)
{
    return extract::DistancePlane::Compute(c.chart.picture, extract::ColourMode::Colour, c.colour);
}

void BM_DistancePlane(benchmark::State& state, const Case& (*which)())
{
    const Case& c = which();
    for (auto _ : state) benchmark::DoNotOptimize(PlaneOf(c));
}

void BM_Find(benchmark::State& state, const Case& (*which)())
{
    const Case& c = which();
    const extract::DistancePlane plane = PlaneOf(c);
    size_t points = 0;
    for (auto _ : state) {
        const extract::Outcome outcome = extract::Find(c.chart.picture, plane, c.request, c.chart.settings);
        points = outcome.points.size();
        benchmark::DoNotOptimize(outcome.points.data());
    }
    state.counters["points"] = static_cast<double>(points);
}

// What the user waits for: the plane of the picked colour, then Find.
void BM_Total(benchmark::State& state, const Case& (*which)())
{
    const Case& c = which();
    for (auto _ : state) {
        const extract::DistancePlane plane = PlaneOf(c);
        const extract::Outcome outcome = extract::Find(c.chart.picture, plane, c.request, c.chart.settings);
        benchmark::DoNotOptimize(outcome.points.data());
    }
}

// The floor: one plain pass reading every byte of the picture (summed eight at a time, as 64-bit
// words), its parts shared out over all cores on threads started for the pass (as a pass of the
// program's own would).
void BM_ReadPixels(benchmark::State& state)
{
    const wxImage& picture = LineCase().chart.picture;
    const unsigned char* data = picture.GetData();
    const size_t words = static_cast<size_t>(picture.GetWidth()) * picture.GetHeight() * 3 / 8;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<uint64_t> sums(cores);
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < cores; ++t)
            threads.emplace_back([&, t] {
                const size_t begin = words * t / cores, end = words * (t + 1) / cores;
                uint64_t sum = 0;
                for (size_t k = begin; k < end; ++k) {
                    uint64_t word;
                    std::memcpy(&word, data + k * 8, 8);
                    sum += word;
                }
                sums[t] = sum;
            });
        for (std::thread& thread : threads) thread.join();
        uint64_t total = 0;
        for (uint64_t s : sums) total += s;
        benchmark::DoNotOptimize(total);
    }
}

// Order Along Path over count points: all at one place (a package of points clicked on one spot,
// or pasted), or spread at random over a 6000 x 4000 picture.
std::vector<wxRealPoint> OrderCase(int count, bool identical)
{
    std::vector<wxRealPoint> points;
    points.reserve(count);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight);
    for (int k = 0; k < count; ++k)
        points.push_back(identical ? wxRealPoint(1234.5, 987.25) : wxRealPoint(x(random), y(random)));
    return points;
}

void BM_Order(benchmark::State& state, bool identical)
{
    const std::vector<wxRealPoint> points = OrderCase(static_cast<int>(state.range(0)), identical);
    for (auto _ : state) {
        const std::vector<int> order = extract::OrderAlongPath(points);
        benchmark::DoNotOptimize(order.data());
    }
}

class TableReporter : public benchmark::ConsoleReporter
{
public:
    // By the name registered (without the "/real_time" the library adds).
    std::map<std::string, double> ms;
    std::map<std::string, double> points;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                const std::string name = run.run_name.function_name;
                ms[name] = run.real_accumulated_time * 1000.0 / static_cast<double>(run.iterations);
                const auto counter = run.counters.find("points");
                if (counter != run.counters.end())
                    points[name] = counter->second.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

// What Find returned on the big chart, against its truth: a line's RMS distance to the true
// curve, markers found of the true ones; so that a fast row is also a right one.
void PrintResults()
{
    {
        const Case& c = LineCase();
        const extract::Outcome outcome = extract::Find(c.chart.picture, PlaneOf(c), c.request, c.chart.settings);
        double sum = 0;
        int off = 0;
        for (const wxRealPoint& p : outcome.points) {
            const double d = DistanceToCurve(p, c.chart.series[0].curve);
            if (d > 2)
                ++off;
            else
                sum += d * d;
        }
        const size_t on = outcome.points.size() - off;
        std::printf("line: %zu points, RMS %.3f px to the true curve, %d farther than 2 px\n", outcome.points.size(),
                    on > 0 ? std::sqrt(sum / on) : 0.0, off);
    }
    {
        const Case& c = MarkerCase();
        const extract::Outcome outcome = extract::Find(c.chart.picture, PlaneOf(c), c.request, c.chart.settings);
        const std::vector<wxRealPoint>& truth = c.chart.series[0].markers;
        // The true centres by row of 64 pixels, to look up the nearest quickly.
        std::map<int, std::vector<size_t>> rows;
        for (size_t m = 0; m < truth.size(); ++m) rows[static_cast<int>(truth[m].y) / 64].push_back(m);
        std::vector<bool> taken(truth.size(), false);
        int matched = 0, other = 0;
        double sum = 0;
        for (const wxRealPoint& p : outcome.points) {
            double best = 1e300;
            size_t nearest = 0;
            for (int r = static_cast<int>(p.y) / 64 - 1; r <= static_cast<int>(p.y) / 64 + 1; ++r) {
                const auto row = rows.find(r);
                if (row == rows.end())
                    continue;
                for (size_t m : row->second) {
                    const double d = std::hypot(p.x - truth[m].x, p.y - truth[m].y);
                    if (d < best) {
                        best = d;
                        nearest = m;
                    }
                }
            }
            if (best <= 2 && !taken[nearest]) {
                taken[nearest] = true;
                ++matched;
                sum += best * best;
            } else {
                ++other;
            }
        }
        std::printf("markers: %zu true, %d found within 2 px (RMS %.3f px), %d other points\n", truth.size(), matched,
                    matched > 0 ? std::sqrt(sum / matched) : 0.0, other);
    }
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    benchmark::Initialize(&argc, argv);
    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("extract/24MP/distance-plane", BM_DistancePlane, LineCase)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("extract/24MP/find/line", BM_Find, LineCase)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("extract/24MP/find/markers", BM_Find, MarkerCase)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("extract/24MP/total/line", BM_Total, LineCase)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("extract/24MP/total/markers", BM_Total, MarkerCase)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("extract/24MP/floor/read-pixels", BM_ReadPixels)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("extract/order/identical", BM_Order, true)->Arg(1000000)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("extract/order/spread", BM_Order, false)->Arg(1000000)->Unit(ms)->UseRealTime();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nExtraction, 24 MP (%d x %d)\n\n%-44s %10s %10s %8s  %-10s %s\n", kWidth, kHeight, "figure", "ours",
                "floor", "ratio", "goal", "met");
    const double floorMs =
        reporter.ms.count("extract/24MP/floor/read-pixels") ? reporter.ms["extract/24MP/floor/read-pixels"] : -1;
    int failed = 0;
    auto row = [&](const char* figure, const char* name, double goal) {
        if (!reporter.ms.count(name)) {
            std::printf("%-44s %10s\n", figure, "not run");
            if (goal > 0)
                ++failed;
            return;
        }
        const double ours = reporter.ms[name];
        // A Find that returns nothing has done no work worth timing.
        const bool empty = reporter.points.count(name) && reporter.points[name] == 0;
        const bool met = goal <= 0 || (ours <= goal && !empty);
        if (!met)
            ++failed;
        char goalText[24] = "-";
        if (goal > 0)
            std::snprintf(goalText, sizeof goalText, "<= %.0f ms", goal);
        std::printf("%-44s %7.1f ms %7.1f ms %8.1f  %-10s %s\n", figure, ours, floorMs,
                    floorMs > 0 ? ours / floorMs : 0.0, goalText,
                    goal > 0 ? (met     ? "yes"
                                : empty ? "NO (no points)"
                                        : "NO")
                             : "");
    };
    row("colour-difference plane (once per colour)", "extract/24MP/distance-plane", 0);
    row("Find, line, whole plot area", "extract/24MP/find/line", 300);
    row("Find, markers, whole plot area", "extract/24MP/find/markers", 300);
    row("plane + Find, line (the user's wait)", "extract/24MP/total/line", 0);
    row("plane + Find, markers (the user's wait)", "extract/24MP/total/markers", 0);
    std::printf("(floor: reading every byte of the picture once on all cores)\n\n");
    for (const char* kind : {"identical", "spread"}) {
        const std::string name = std::string("extract/order/") + kind;
        if (reporter.ms.count(name))
            std::printf("Order Along Path, 1,000,000 points %-9s %7.1f ms\n", kind, reporter.ms[name]);
    }
    std::printf("\n");
    PrintResults();
    std::printf("\n%s\n", failed == 0 ? "Every goal is met." : "Some goals are not met.");
    benchmark::Shutdown();
    return 0;
}
