// A PDF page drawn in a helper process, within a budget of time and memory.
//
// Why a process: poppler's C++ interface (poppler::page_renderer::render_page) draws a whole
// page in one call with no way to stop it, and its glib interface has none either. A page of a
// few hundred bytes (a tiling pattern of a tiny step, 10^8 fills through nested forms) keeps it
// busy for hours; one of a hundred kilobytes (two million line segments) makes it ask for 10 GB,
// and poppler ends the process when an allocation fails ("Out of memory", then abort). Only the
// system can stop such a call, and only for a whole process: the helper is killed when it runs
// over its time or when the user cancels, and the system refuses it memory beyond its
// address-space limit (RLIMIT_AS, counted from what it holds once started), so that it ends,
// not the program.
//
// Why a program of its own, started with posix_spawn, rather than fork: the window's process has
// threads (GTK's, the canvas's workers) that may hold locks at the moment of a fork, fontconfig's
// and the allocator's among them, which poppler then waits for in the child for ever; and the
// forked child's address space holds the whole program and its picture, so a limit on it says
// nothing about the page. The helper starts clean, links only the display-free core, and its
// limit measures the page's own needs. It writes the pixels (RGB rows) to a pipe that the caller
// reads straight into the picture.
#include "persist/pdfpages.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// What the helper's exit code says.
enum HelperExit { kDrawn = 0, kUnusable = 2, kOutOfMemory = 3, kBadArguments = 4 };

// The first bytes the helper writes, then the width and the height as native 32-bit numbers.
const char kMagic[4] = {'T', 'P', 'D', 'F'};

// The helper program: installed under libexec beside the program's own folder, or found where
// the build put it.
std::string HelperPath()
{
    char exe[4096];
    const ssize_t got = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::vector<std::string> candidates;
    if (got > 0) {
        exe[got] = '\0';
        std::string folder(exe);
        folder.erase(folder.rfind('/') + 1);
#ifdef TOLVEK_PDF_HELPER_FROM_BINDIR
        candidates.push_back(folder + TOLVEK_PDF_HELPER_FROM_BINDIR);
#endif
        candidates.push_back(folder + "tolvek-pdf-page");
    }
#ifdef TOLVEK_PDF_HELPER_BUILT
    candidates.push_back(TOLVEK_PDF_HELPER_BUILT);
#endif
    for (const std::string& path : candidates)
        if (access(path.c_str(), X_OK) == 0)
            return path;
    return std::string();
}

wxString Gigabytes(std::uint64_t bytes)
{
    return wxString::Format("%.1f GB", double(bytes) / double(1u << 30));
}

// The address space the helper may have: the page's pixels as poppler holds them and as the
// picture they become (8 bytes a pixel, as PdfPages::CheckRender counts them), and the budget's
// allowance for poppler's own work and its threads.
std::uint64_t AddressLimit(const PdfDrawing& d)
{
    return 8 * std::uint64_t(std::max(0, d.size.x)) * std::uint64_t(std::max(0, d.size.y)) + d.budget.workBytes;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// The memory the process holds now (resident), from /proc; 0 when it cannot be read.
std::uint64_t ResidentBytes(pid_t pid)
{
    unsigned long long pages = 0, resident = 0;
    const std::string statm = "/proc/" + std::to_string(pid) + "/statm";
    if (FILE* file = std::fopen(statm.c_str(), "r")) {
        if (std::fscanf(file, "%llu %llu", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return std::uint64_t(resident) * std::uint64_t(sysconf(_SC_PAGESIZE));
}

// Reads the helper's output until size bytes are in, the helper closes the pipe, the time runs
// out, a cancel comes or the helper holds more memory than limit. Returns the bytes read.
size_t ReadFor(int fd, unsigned char* out, size_t size, std::chrono::steady_clock::time_point deadline,
               const std::atomic<bool>* cancel, pid_t helper, std::uint64_t limit, PdfStop& stop)
{
    size_t done = 0;
    while (done < size) {
        if (cancel && cancel->load()) {
            stop = PdfStop::Cancelled;
            return done;
        }
        // The address-space limit stops the helper first where it applies; this is the limit
        // where it cannot (a build with AddressSanitizer, which reserves terabytes at start).
        if (ResidentBytes(helper) > limit) {
            stop = PdfStop::TooLarge;
            return done;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            stop = PdfStop::TooSlow;
            return done;
        }
        // A cancel is seen within a twentieth of a second.
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(std::min<long long>(left.count(), 50)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return done;
        if (ready == 0)
            continue;
        const ssize_t n = read(fd, out + done, size - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return done;
        done += size_t(n);
    }
    return done;
}

} // namespace

PdfBudget& PdfPageBudget()
{
    static PdfBudget budget{120, std::uint64_t(1) << 30};
    return budget;
}

PdfBudget& PdfThumbnailBudget()
{
    static PdfBudget budget{20, std::uint64_t(1) << 30};
    return budget;
}

bool DrawPdfPage(const PdfDrawing& d, wxImage& picture, wxString* error, const std::atomic<bool>* cancel,
                 PdfStop* stopped)
{
    PdfStop stop = PdfStop::None;
    const auto fail = [&](const wxString& why) {
        if (error)
            *error = why;
        if (stopped)
            *stopped = stop;
        return false;
    };
    const wxString unrendered =
        wxString::Format("Page %d of the PDF file '%s' could not be rendered.", d.page + 1, d.name);
    if (d.size.x < 1 || d.size.y < 1 || !(d.dpi > 0))
        return fail(unrendered);
    const std::string helper = HelperPath();
    if (helper.empty())
        return fail(unrendered + " Its helper program tolvek-pdf-page is missing; install Tolvek Digitizer again.");

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return fail(unrendered);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    // poppler's complaints and its "Out of memory" go nowhere: the messages here say it.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string path(d.path.fn_str());
    const std::string page = std::to_string(d.page), dpi = wxString::FromCDouble(d.dpi, 6).ToStdString(),
                      limit = std::to_string(AddressLimit(d)), seconds = std::to_string(d.budget.seconds);
    std::vector<char*> argv = {const_cast<char*>(helper.c_str()),
                               const_cast<char*>(path.c_str()),
                               const_cast<char*>(page.c_str()),
                               const_cast<char*>(dpi.c_str()),
                               const_cast<char*>(limit.c_str()),
                               const_cast<char*>(seconds.c_str()),
                               nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, helper.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return fail(unrendered);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(d.budget.seconds);
    unsigned char head[12];
    wxImage drawn;
    bool whole = false;
    const std::uint64_t memory = AddressLimit(d);
    if (ReadFor(pipeFds[0], head, sizeof head, deadline, cancel, child, memory, stop) == sizeof head &&
        std::memcmp(head, kMagic, 4) == 0) {
        std::uint32_t width, height;
        std::memcpy(&width, head + 4, 4);
        std::memcpy(&height, head + 8, 4);
        // poppler rounds the page's size its own way; a pixel more or less is its, more is not.
        if (width >= 1 && height >= 1 && width <= std::uint32_t(d.size.x) + 1 &&
            height <= std::uint32_t(d.size.y) + 1 && drawn.Create(int(width), int(height), false)) {
            const size_t bytes = size_t(width) * height * 3;
            whole = ReadFor(pipeFds[0], drawn.GetData(), bytes, deadline, cancel, child, memory, stop) == bytes;
        }
    }
    close(pipeFds[0]);
    if (!whole)
        kill(child, SIGKILL); // stopped, or of no more use
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (whole && WIFEXITED(status) && WEXITSTATUS(status) == kDrawn) {
        picture = drawn;
        if (stopped)
            *stopped = PdfStop::None;
        return true;
    }
    if (stop == PdfStop::None && WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        stop = PdfStop::TooSlow;
    // poppler aborts when an allocation fails; the helper's own allocations end it with its code.
    if (stop == PdfStop::None && ((WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) ||
                                  (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemory)))
        stop = PdfStop::TooLarge;
    switch (stop) {
    case PdfStop::Cancelled:
        return fail(wxString::Format("The drawing of page %d of the PDF file '%s' was cancelled.", d.page + 1, d.name));
    case PdfStop::TooSlow:
        return fail(wxString::Format("Page %d of the PDF file '%s' takes more than %d seconds to draw, so it was "
                                     "stopped.",
                                     d.page + 1, d.name, d.budget.seconds));
    case PdfStop::TooLarge:
        return fail(wxString::Format("Page %d of the PDF file '%s' needs more than %s of memory to draw at %.0f dpi, "
                                     "so it was stopped. Choose a lower resolution.",
                                     d.page + 1, d.name, Gigabytes(AddressLimit(d)), d.dpi));
    case PdfStop::None:
        break;
    }
    return fail(unrendered);
}

namespace {

// The bytes of address space this process has mapped now, from /proc.
std::uint64_t AddressSpaceInUse()
{
    unsigned long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return std::uint64_t(pages) * std::uint64_t(sysconf(_SC_PAGESIZE));
}

} // namespace

int RunPdfHelper(int argc, char** argv)
{
    if (argc != 6)
        return kBadArguments;
    // The helper does not outlive the program that waits for it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const long page = std::strtol(argv[2], nullptr, 10);
    const unsigned long long limit = std::strtoull(argv[4], nullptr, 10);
    const long seconds = std::strtol(argv[5], nullptr, 10);
    double dpi = 0;
    if (!wxString(argv[3]).ToCDouble(&dpi) || !(dpi > 0) || page < 0 || limit == 0 || seconds <= 0)
        return kBadArguments;
    // One allocator arena: each thread's own would take 64 MB of the address space.
    mallopt(M_ARENA_MAX, 1);
    // The limit is what the page may take beyond what the helper holds once started: its code
    // and libraries (a few hundred MB of mappings, little of it memory), or, in a build with
    // AddressSanitizer, the terabytes of address space it reserves at start and fills only as
    // memory is used.
    const rlim_t started = rlim_t(AddressSpaceInUse());
    const rlimit space{started + rlim_t(limit), started + rlim_t(limit)};
    const rlimit cpu{rlim_t(seconds) + 1, rlim_t(seconds) + 2};
    const rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    if (setrlimit(RLIMIT_CPU, &cpu) != 0)
        return kBadArguments;
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's allocator takes its memory from the space it reserved at start and
    // reports a refusal as an error of its own: there the caller's watch of the memory held is
    // the limit.
    if (setrlimit(RLIMIT_AS, &space) != 0)
        return kBadArguments;
#else
    (void)space;
#endif
    try {
        const PdfPages pdf(wxString(argv[1], *wxConvFileName));
        if (!pdf.IsOk() || page >= pdf.PageCount())
            return kUnusable;
        const wxImage picture = pdf.RenderUnchecked(int(page), dpi);
        if (!picture.IsOk())
            return kUnusable;
        unsigned char head[12];
        const std::uint32_t width = std::uint32_t(picture.GetWidth()), height = std::uint32_t(picture.GetHeight());
        std::memcpy(head, kMagic, 4);
        std::memcpy(head + 4, &width, 4);
        std::memcpy(head + 8, &height, 4);
        if (!WriteAll(1, head, sizeof head) || !WriteAll(1, picture.GetData(), size_t(width) * height * 3))
            return kUnusable;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return kDrawn;
}
