// Worker threads the system refuses: every place that starts them goes on with the threads it got
// (none at all included) and gives the result of a run with all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <vector>

#include <wx/image.h>

#include <sched.h>

#include "canvas/workers.h"
#include "core/parallel.h"
#include "core/rotation.h"
#include "persist/pdfpages.h"
#include "persist/scratch.h"
#include "picturefiles.h"

namespace {

// From its making on, the launches after the first `allowed` fail; negative for none failing.
class LaunchLimit
{
public:
    explicit LaunchLimit(long allowed) { parallel::g_launchesAllowed = allowed; }
    ~LaunchLimit() { parallel::g_launchesAllowed = -1; }
    LaunchLimit(const LaunchLimit&) = delete;
    LaunchLimit& operator=(const LaunchLimit&) = delete;
};

// No thread, the first only, a few, and more than any job here asks for.
const long kLimits[] = {0, 1, 3, 1000};

bool SameImage(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk())
        return false;
    const size_t pixels = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    return a.GetSize() == b.GetSize() && a.HasAlpha() == b.HasAlpha() &&
           std::memcmp(a.GetData(), b.GetData(), 3 * pixels) == 0 &&
           (!a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0);
}

// From its making on, the calling thread (and every thread it starts) may run on the first
// `cores` of the CPUs it had, as under taskset; the CPUs it had come back when it goes.
class Affinity
{
public:
    explicit Affinity(int cores)
    {
        CPU_ZERO(&m_had);
        m_ok = sched_getaffinity(0, sizeof m_had, &m_had) == 0;
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &m_had)) {
                CPU_SET(cpu, &fewer);
                ++taken;
            }
        m_ok = m_ok && taken == cores && sched_setaffinity(0, sizeof fewer, &fewer) == 0;
    }
    ~Affinity() { sched_setaffinity(0, sizeof m_had, &m_had); }
    Affinity(const Affinity&) = delete;
    Affinity& operator=(const Affinity&) = delete;
    bool Ok() const { return m_ok; }

private:
    cpu_set_t m_had;
    bool m_ok = false;
};

// The threads job() launched, counted by a limit higher than any job here reaches.
template <typename Job> long Launches(const Job& job)
{
    constexpr long kMany = 1000000;
    LaunchLimit counting(kMany);
    job();
    return kMany - parallel::g_launchesAllowed.load();
}

} // namespace

TEST(ThreadLaunch, ARefusedThreadLeavesTheJobToTheOthersAndTheTeamJoinsWhatItStarted)
{
    for (long limit : kLimits) {
        LaunchLimit refusing(limit);
        std::atomic<int> ran{0};
        parallel::Team team;
        const int started = team.Launch(8, [&] { ++ran; });
        team.Join();
        EXPECT_EQ(started, std::min(8L, limit)) << "limit " << limit;
        EXPECT_EQ(team.Size(), 0);
        EXPECT_EQ(ran.load(), started) << "limit " << limit;
    }
}

TEST(ThreadLaunch, EveryPlaceThatStartsThreadsGivesTheSameResultWithFewer)
{
    // parallel::For: every item once.
    const long count = 1 << 22;
    const auto visits = [&] {
        std::vector<unsigned char> seen(count, 0);
        parallel::For(count, 4096, 1, [&](long begin, long end) {
            for (long i = begin; i < end; ++i) ++seen[i];
        });
        return seen;
    };
    // The rotation: a picture of several threads' worth of pixels, with alpha.
    wxImage noise(1400, 1000, false);
    noise.SetAlpha();
    std::mt19937 random(7);
    for (long i = 0; i < 3L * 1400 * 1000; ++i) noise.GetData()[i] = static_cast<unsigned char>(random());
    for (long i = 0; i < 1400L * 1000; ++i) noise.GetAlpha()[i] = static_cast<unsigned char>(random());
    const auto turned = [&] { return RotateImage(noise, 0.3, wxPoint(700, 500)); };
    // The canvas's workers, made while launches fail.
    const auto parts = [&] {
        Workers workers;
        std::vector<int> done(100, 0);
        workers.Run(100, [&](int i) { done[i] += i; });
        return done;
    };
    // A PDF page of about four million pixels, converted by bands.
    scratch::Folder folder;
    const wxString path = folder / "page.pdf";
    WriteChartPdf(path, {{595, 842}});
    const PdfPages pdf(path);
    ASSERT_TRUE(pdf.IsOk()) << pdf.Error();
    // The drawing itself, as the helper program runs it on its threads.
    const auto page = [&] {
        const wxImage picture = pdf.RenderUnchecked(0, 170);
        EXPECT_TRUE(picture.IsOk());
        return picture;
    };

    const std::vector<unsigned char> allVisits = visits();
    ASSERT_EQ(std::count(allVisits.begin(), allVisits.end(), 1), count);
    const wxImage allTurned = turned();
    const std::vector<int> allParts = parts();
    const wxImage allPage = page();
    for (long limit : kLimits) {
        // Each job with the same number of launches left.
        const auto under = [limit](const auto& job) {
            LaunchLimit refusing(limit);
            return job();
        };
        EXPECT_EQ(under(visits), allVisits) << "limit " << limit;
        EXPECT_TRUE(SameImage(under(turned), allTurned)) << "limit " << limit;
        EXPECT_EQ(under(parts), allParts) << "limit " << limit;
        EXPECT_TRUE(SameImage(under(page), allPage)) << "limit " << limit;
    }
}

TEST(ThreadLaunch, EveryPlaceThatStartsThreadsTakesNoMoreThanTheCoresItMayUse)
{
    const long count = 1 << 22;
    const auto visits = [&] {
        std::vector<unsigned char> seen(count, 0);
        parallel::For(count, 4096, 1, [&](long begin, long end) {
            for (long i = begin; i < end; ++i) ++seen[i];
        });
        return seen;
    };
    wxImage noise(1400, 1000, false);
    std::mt19937 random(11);
    for (long i = 0; i < 3L * 1400 * 1000; ++i) noise.GetData()[i] = static_cast<unsigned char>(random());
    const auto turned = [&] { return RotateImage(noise, 0.3, wxPoint(700, 500)); };
    scratch::Folder folder;
    const wxString path = folder / "page.pdf";
    WriteChartPdf(path, {{595, 842}});
    const PdfPages pdf(path);
    ASSERT_TRUE(pdf.IsOk()) << pdf.Error();
    const auto page = [&] {
        wxImage picture;
        wxString error;
        EXPECT_TRUE(pdf.Render(0, 170, picture, &error)) << error;
        return picture;
    };

    // All the cores first, so that nothing sized once at the first job passes for right.
    const long all = parallel::Cores();
    const std::vector<unsigned char> allVisits = visits();
    const wxImage allTurned = turned();
    const wxImage allPage = page();
    for (int cores : {1, 2}) {
        if (cores > all)
            continue;
        Affinity fewer(cores);
        ASSERT_TRUE(fewer.Ok()) << cores << " cores";
        EXPECT_EQ(parallel::Cores(), cores);
        EXPECT_EQ(parallel::Threads(count, 1), cores);
        EXPECT_EQ(Workers().Count(), cores);
        EXPECT_EQ(parallel::Pool().Count(), cores);
        std::vector<unsigned char> someVisits;
        EXPECT_LE(Launches([&] { someVisits = visits(); }), cores - 1) << cores << " cores";
        EXPECT_EQ(someVisits, allVisits) << cores << " cores";
        wxImage someTurned, somePage;
        EXPECT_LE(Launches([&] { someTurned = turned(); }), cores - 1) << cores << " cores";
        EXPECT_TRUE(SameImage(someTurned, allTurned)) << cores << " cores";
        EXPECT_LE(Launches([&] { somePage = page(); }), cores - 1) << cores << " cores";
        EXPECT_TRUE(SameImage(somePage, allPage)) << cores << " cores";
    }
    EXPECT_EQ(parallel::Cores(), all) << "the affinity is restored";
}
