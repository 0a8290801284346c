// The speed of tolvek-batch as a user meets it from a shell, each figure beside its floor from
// the same run:
//
//   apply    100 generated 2-megapixel charts at -j <cores>, against one chart's time x 100 /
//            cores (the perfect spread of the same work over the cores; goal <= 1.3 x). One
//            chart's time is taken two ways: a run on one picture (process start and template
//            included, as the user meets a single run) and the per-picture time of a run of ten
//            pictures at -j 1 (the work alone, the stricter floor). A third floor is the same
//            pictures split over one -j 1 process per core, all at once: what the machine gives
//            right now, other load included.
//   export   a project of 1,000,000 points written as CSV and as wide CSV, against the tab form
//            of the same project (goal <= 2 x): end to end through tolvek-batch (the project
//            read included) and the writers alone, in this process.
//
// Run: build/bench/tolvek-batch-bench [pictures]   (no display needed)
// Shared machines drift in absolute times; the ratios of the same run are what count.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include "persist/exportformats.h"
#include "persist/project.h"
#include "persist/textformats.h"

namespace {

constexpr int kWidth = 1632; // 2.0 megapixels, 4:3
constexpr int kHeight = 1224;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A scanned chart: white paper with a little grain, a grid, axes and four curves.
wxImage MakeChart(unsigned seed)
{
    wxImage image(kWidth, kHeight, false);
    unsigned char* data = image.GetData();
    std::mt19937 random(seed);
    for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i) {
        const unsigned bits = random();
        const unsigned char grey = (bits & 15) == 0 ? static_cast<unsigned char>(200 + ((bits >> 4) & 31)) : 255;
        data[3 * i] = data[3 * i + 1] = data[3 * i + 2] = grey;
    }
    auto plot = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return;
        unsigned char* p = data + (static_cast<size_t>(y) * kWidth + x) * 3;
        p[0] = r, p[1] = g, p[2] = b;
    };
    for (int x = 100; x < kWidth; x += 120)
        for (int y = 0; y < kHeight; ++y) plot(x, y, 190, 190, 190);
    for (int y = 100; y < kHeight; y += 120)
        for (int x = 0; x < kWidth; ++x) plot(x, y, 190, 190, 190);
    for (int curve = 0; curve < 4; ++curve)
        for (int x = 100; x < kWidth - 50; ++x) {
            const double t = static_cast<double>(x) / kWidth;
            const int y =
                static_cast<int>(kHeight * (0.2 + 0.6 * t * (curve + 1) / 4 + 0.05 * std::sin(20 * t + curve)));
            for (int d = -1; d <= 1; ++d) plot(x, y + d, 40 * curve, 20, 200 - 40 * curve);
        }
    return image;
}

double RunBatch(const std::string& args)
{
    const std::string command = "'" TOLVEK_BATCH "' " + args + " >/dev/null";
    const double start = Now();
    const int status = std::system(command.c_str());
    const double elapsed = Now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "batch-bench: failed: %s\n", command.c_str());
        std::exit(1);
    }
    return elapsed;
}

// The least of a few runs: the figure least disturbed by the rest of the machine.
template <typename F> double Least(int runs, F f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) best = std::min(best, f());
    return best;
}

void Row(const char* what, double ours, const char* floorName, double floor, double goal)
{
    std::printf("%-46s %9.3f s   %-34s %9.3f s   %5.2f x  (goal <= %.1f x)\n", what, ours, floorName, floor,
                ours / floor, goal);
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    wxInitAllImageHandlers();
    const int pictures = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    char pattern[] = "/tmp/tolvek-batch-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    std::printf("batch-bench: %d pictures of %d x %d, %d cores, in %s\n", pictures, kWidth, kHeight, cores,
                dir.c_str());

    // The template: the first chart, calibrated, with three (empty) packages.
    std::string list;
    for (int i = 0; i < pictures; ++i) {
        const std::string path = dir + "/chart-" + std::to_string(i) + ".png";
        if (!SavePicturePng(MakeChart(1000 + i), path))
            return 1;
        list += " '" + path + "'";
    }
    {
        CalibrationSettings settings;
        settings.calibScreen = {wxRealPoint(100, 1180), wxRealPoint(1540, 100)};
        settings.calibReal = {wxRealPoint(0, 0), wxRealPoint(12, 9)};
        std::vector<DataPackage> packages(3);
        for (int k = 0; k < 3; ++k) {
            packages[k].name = "Curve " + std::to_string(k + 1);
            packages[k].groupColour = wxColour(40 * k, 20, 200);
            packages[k].markerColour = *wxBLACK;
        }
        wxImage picture;
        if (!LoadPictureFile(dir + "/chart-0.png", picture) ||
            !WriteProjectArchive(dir + "/template.tdp", dir, packages, settings, picture))
            return 1;
    }
    const std::string tmpl = " '" + dir + "/template.tdp' ";

    const int ten = std::min(pictures, 10);
    std::string firstTen;
    for (int i = 0; i < ten; ++i) firstTen += " '" + dir + "/chart-" + std::to_string(i) + ".png'";
    const double one = Least(3, [&] {
        return RunBatch("apply" + tmpl + "'" + dir + "/chart-0.png' -o '" + dir + "/one' -j 1 --overwrite");
    });
    const double perPicture =
        Least(3, [&] { return RunBatch("apply" + tmpl + firstTen + " -o '" + dir + "/ten' -j 1 --overwrite"); }) / ten;
    const double all = Least(2, [&] {
        return RunBatch("apply" + tmpl + list + " -o '" + dir + "/all' --overwrite -j " + std::to_string(cores));
    });

    // The machine's own spread of the same work: one process at -j 1 per core, each given its
    // share of the pictures, all started at once (what this machine gives right now, other
    // users' load included).
    const double spread = Least(2, [&] {
        std::string script;
        for (int c = 0; c < cores; ++c) {
            std::string share;
            for (int i = c; i < pictures; i += cores) share += " '" + dir + "/chart-" + std::to_string(i) + ".png'";
            if (share.empty())
                continue;
            script +=
                "'" TOLVEK_BATCH "' apply" + tmpl + share + " -o '" + dir + "/spread' -j 1 --overwrite >/dev/null & ";
        }
        script += "wait";
        const double start = Now();
        if (std::system(script.c_str()) != 0)
            std::exit(1);
        return Now() - start;
    });

    // A million points in ten packages, on a logarithmic Y axis as measurements often are.
    std::vector<DataPackage> packages(10);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    for (int k = 0; k < 10; ++k) {
        packages[k].name = "Series " + std::to_string(k + 1);
        packages[k].groupColour = *wxRED;
        packages[k].markerColour = *wxBLUE;
        for (int i = 0; i < 100000; ++i)
            packages[k].screenPoints.push_back(
                {100 + i * 0.0144 + jitter(random), 600 - 400.0 * i / 100000 + jitter(random)});
        packages[k].realPoints = packages[k].screenPoints;
    }
    CalibrationSettings settings;
    settings.yLog = true;
    settings.calibScreen = {wxRealPoint(100, 1180), wxRealPoint(1540, 100)};
    settings.calibReal = {wxRealPoint(0, 0.001), wxRealPoint(12, 1000)};
    const std::string project = dir + "/million.tdp";
    if (!WriteProjectArchive(project, dir, packages, settings, wxImage()))
        return 1;
    const std::string p = " '" + project + "' ";
    const double tab = Least(3, [&] { return RunBatch("export" + p + "--format tab -o '" + dir + "/m.txt'"); });
    const double csv = Least(3, [&] { return RunBatch("export" + p + "--format csv -o '" + dir + "/m.csv'"); });
    const double wide = Least(3, [&] { return RunBatch("export" + p + "--format wide -o '" + dir + "/w.csv'"); });

    // The writers alone, on the real points the program computes.
    for (DataPackage& package : packages)
        for (wxRealPoint& point : package.realPoints) point.y = 0.001 * std::pow(10.0, 6 * (1180 - point.y) / 1080);
    auto writer = [&](ExportFormat format, const char* name) {
        return Least(3, [&] {
            const double start = Now();
            ExportChoice choice;
            choice.format = format;
            if (!WriteExport(dir + "/" + name, packages, settings, choice))
                std::exit(1);
            return Now() - start;
        });
    };
    const double tabWriter = writer(ExportFormat::Tab, "wt.txt");
    const double csvWriter = writer(ExportFormat::Csv, "wc.csv");
    const double wideWriter = writer(ExportFormat::Wide, "ww.csv");

    std::printf("\n%-46s %11s   %-34s %11s   %s\n", "figure", "ours", "floor", "", "ratio");
    Row(("apply, " + std::to_string(pictures) + " charts, -j " + std::to_string(cores)).c_str(), all,
        "one-chart run x N / cores", one * pictures / cores, 1.3);
    Row(("apply, " + std::to_string(pictures) + " charts, -j " + std::to_string(cores)).c_str(), all,
        "per chart of 10 at -j 1, x N / cores", perPicture * pictures / cores, 1.3);
    Row(("apply, " + std::to_string(pictures) + " charts, -j " + std::to_string(cores)).c_str(), all,
        "cores processes at -j 1 at once", spread, 1.3);
    Row("export 1,000,000 points, CSV (tolvek-batch)", csv, "tab export (tolvek-batch)", tab, 2.0);
    Row("export 1,000,000 points, wide CSV (tolvek-batch)", wide, "tab export (tolvek-batch)", tab, 2.0);
    Row("export 1,000,000 points, CSV (writer alone)", csvWriter, "tab writer alone", tabWriter, 2.0);
    Row("export 1,000,000 points, wide (writer alone)", wideWriter, "tab writer alone", tabWriter, 2.0);
    std::printf("\none chart alone: %.3f s; per chart in a run of %d at -j 1: %.3f s\n", one, ten, perPicture);

    // TOLVEK_BENCH_KEEP=1 keeps the pictures and projects for a closer look.
    if (!std::getenv("TOLVEK_BENCH_KEEP"))
        std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
