// The history's packed pictures: packing and unpacking a 50-MP photo-like and a chart-like
// picture, with the bytes kept, beside the floor of copying the picture once; and a hundred
// imports of such pictures, with the history's bytes and the process's memory.
//
// Run: build/bench/tolvek-history-bench   (no display needed; the usual Google Benchmark flags)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include <wx/image.h>
#include <wx/init.h>

#include "document/document.h"
#include "document/packedpicture.h"

namespace {

constexpr int kWidth = 8660, kHeight = 5774; // 50 MP

// Smooth shading in every channel with sensor noise (sigma 3) and darker patches.
const wxImage& Photo()
{
    static wxImage picture;
    if (!picture.IsOk()) {
        picture.Create(kWidth, kHeight, false);
        std::mt19937 random(1);
        std::normal_distribution<float> noise(0, 3);
        unsigned char* p = picture.GetData();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x, p += 3) {
                const float fx = x / float(kWidth), fy = y / float(kHeight);
                float base[3] = {120 + 80 * std::sin(6 * fx + 2 * fy) + 30 * std::sin(40 * fx * fy),
                                 100 + 70 * std::cos(5 * fy - 3 * fx) + 20 * std::sin(70 * fy),
                                 90 + 60 * std::sin(3 * fx + 7 * fy)};
                if ((x / 900 + y / 700) % 3 == 0) {
                    base[0] *= 0.6f;
                    base[1] *= 0.7f;
                }
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<unsigned char>(std::clamp(base[c] + noise(random), 0.f, 255.f));
            }
    }
    return picture;
}

// White paper, grey grid lines every 400 pixels and four curves 9 pixels thick, as rendered.
const wxImage& Chart()
{
    static wxImage picture;
    if (!picture.IsOk()) {
        picture.Create(kWidth, kHeight, false);
        unsigned char* p = picture.GetData();
        std::memset(p, 255, 3 * size_t(kWidth) * kHeight);
        const auto dot = [&](int x, int y, int r, int g, int b) {
            if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                return;
            unsigned char* q = p + 3 * (size_t(y) * kWidth + x);
            q[0] = r, q[1] = g, q[2] = b;
        };
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (x % 400 < 3 || y % 400 < 3)
                    dot(x, y, 190, 190, 190);
        for (int k = 0; k < 4; ++k)
            for (int x = 0; x < kWidth; ++x) {
                const int y = int(kHeight / 2 + kHeight / 3 * std::sin(x / (800.0 + 300 * k) + k));
                for (int t = -4; t <= 4; ++t) dot(x, y + t, 40 * k, 0, 200 - 40 * k);
            }
    }
    return picture;
}

const wxImage& Picture(int which)
{
    return which == 0 ? Photo() : Chart();
}

void BM_Pack(benchmark::State& state)
{
    const wxImage& picture = Picture(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const PackedPicture packed(picture);
        bytes = packed.Bytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["kept_MB"] = bytes / 1e6;
    state.counters["kept_%"] = 100.0 * bytes / (3.0 * kWidth * kHeight);
}
BENCHMARK(BM_Pack)
    ->Name("history/pack")
    ->Arg(0)
    ->Arg(1)
    ->ArgName("photo0_chart1")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Unpack(benchmark::State& state)
{
    const PackedPicture packed(Picture(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(packed.Unpack());
}
BENCHMARK(BM_Unpack)
    ->Name("history/unpack")
    ->Arg(0)
    ->Arg(1)
    ->ArgName("photo0_chart1")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor: one copy of the picture, as keeping it unpacked costs.
void BM_Copy(benchmark::State& state)
{
    const wxImage& picture = Photo();
    for (auto _ : state) benchmark::DoNotOptimize(picture.Copy());
}
BENCHMARK(BM_Copy)->Name("history/copy")->Unit(benchmark::kMillisecond)->UseRealTime();

// The process's resident memory now, from /proc.
double ResidentMB()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * 4096.0 / 1e6;
}

// A hundred Import Image steps of 50-MP pictures, photos and charts in turn, each one a picture of
// its own (a pixel changed), as a user replacing scans does: the history's bytes and the
// process's memory stay within the budget, whatever the number of imports. The time is what the
// user waits for over the hundred imports (packing each picture the step replaces).
void BM_Imports(benchmark::State& state)
{
    const int imports = int(state.range(0));
    double mostHeld = 0, mostGrowth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Photo(), Chart();
        const double before = ResidentMB();
        state.ResumeTiming();
        {
            Document doc;
            for (int i = 0; i < imports; ++i) {
                wxImage picture = Picture(i % 2).Copy();
                picture.SetRGB(i, 0, 1, 2, 3);
                doc.SetPicture(std::move(picture), wxString::Format("scan-%d.png", i));
                mostHeld = std::max(mostHeld, doc.HistoryBytes() / 1e6);
                mostGrowth = std::max(mostGrowth, ResidentMB() - before);
            }
        }
    }
    state.counters["history_MB_most"] = mostHeld;
    state.counters["budget_MB"] = Document::kHistoryBudget / 1e6;
    state.counters["resident_growth_MB_most"] = mostGrowth;
}
BENCHMARK(BM_Imports)
    ->Name("history/imports")
    ->Arg(100)
    ->ArgName("pictures")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
