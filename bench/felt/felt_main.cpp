// The speed the user feels: the real program as a separate process on the X server given by
// DISPLAY (run.sh starts an Xvfb of its own), input sent with XTest, the canvas watched with
// XDamage and read back with XShm. A figure is the time from the input to the last change of the
// canvas's pixels after which they stay unchanged for a quiet time (300 ms by default; longer for
// opening a project, whose picture arrives after a silent decode). The quiet wait itself is never
// counted. Floors are measured in the same run: one finished view of the canvas's size put on the
// screen (XShmPutImage into a plain window over the canvas, timed the same way), and for open and
// save the codec alone (libpng decoding the picture; libpng encoding it at the program's
// settings). Engauge and g3data, where installed, get the same pictures and the same steps.
//
// See README.md beside this file for the method and run.sh for the way it is started.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <png.h>
#include <zlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

double Now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void Sleep(double ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(ms * 1000)));
}

double Median(std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool g_verbose = false;
#define LOG(...)                                                                                                       \
    do {                                                                                                               \
        if (g_verbose)                                                                                                 \
            std::fprintf(stderr, __VA_ARGS__);                                                                         \
    } while (0)

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Intersects(int ax, int ay, int aw, int ah) const
    {
        return ax < x + w && ax + aw > x && ay < y + h && ay + ah > y;
    }
};

// --- The X server: damage on the root window, XShm read-back, XTest input ---

class Screen
{
public:
    bool Open()
    {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) {
            std::fprintf(stderr, "felt: cannot open display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "");
            return false;
        }
        root_ = DefaultRootWindow(dpy_);
        // Windows of other processes come and go between a query and the next request.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        int a, b, c, d;
        if (!XTestQueryExtension(dpy_, &a, &b, &c, &d) || !XDamageQueryExtension(dpy_, &damageEvent_, &a) ||
            !XShmQueryExtension(dpy_)) {
            std::fprintf(stderr, "felt: the X server lacks XTest, DAMAGE or MIT-SHM\n");
            return false;
        }
        // Every drawing on the screen is reported as rectangles of the root window (there is no
        // compositor under Xvfb, so windows draw straight into the screen).
        damage_ = XDamageCreate(dpy_, root_, XDamageReportRawRectangles);
        XSync(dpy_, False);
        return true;
    }
    Display* dpy() const { return dpy_; }
    Window root() const { return root_; }

    // The pixels of r as they are on the screen now.
    void Grab(const Rect& r, std::vector<unsigned char>& out)
    {
        XImage* image = Shm(r.w, r.h, grab_);
        XShmGetImage(dpy_, root_, image, r.x, r.y, AllPlanes);
        const size_t bytes = static_cast<size_t>(image->bytes_per_line) * r.h;
        out.assign(image->data, image->data + bytes);
    }

    struct Settled {
        double last = -1; // ms from t0 to the last change of the pixels, -1 when none
        int changes = 0;  // read-backs that found new pixels
        bool timedOut = false;
    };
    // Waits until the pixels of r have not changed for quiet ms (counted from the last change,
    // or from t0 when there was none), or until timeout ms after t0. pixels holds the content
    // before the input and is left holding the content at the end. A damage report in r is
    // followed by a read-back; when its pixels differ, the change is dated at the arrival of
    // the reports it followed.
    Settled WaitSettled(const Rect& r, double t0, double quiet, double timeout, std::vector<unsigned char>& pixels)
    {
        Settled s;
        std::vector<unsigned char> now;
        for (;;) {
            const double reference = s.last >= 0 ? t0 + s.last : t0;
            const double deadline = std::min(reference + quiet, t0 + timeout);
            double t = Now();
            if (t >= deadline) {
                s.timedOut = t0 + timeout <= deadline && t >= t0 + timeout;
                break;
            }
            if (!XPending(dpy_)) {
                pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
                poll(&p, 1, std::max(1, static_cast<int>(deadline - t)));
            }
            bool dirty = false;
            double arrived = 0;
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == damageEvent_ + XDamageNotify) {
                    const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
                    if (r.Intersects(d->area.x, d->area.y, d->area.width, d->area.height)) {
                        dirty = true;
                        arrived = Now();
                    }
                }
            }
            if (!dirty)
                continue;
            Grab(r, now);
            if (now != pixels) {
                s.last = arrived - t0;
                ++s.changes;
                pixels.swap(now);
            }
        }
        return s;
    }
    // Drops the reports received so far.
    void Drain()
    {
        XSync(dpy_, False);
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
        }
    }

    void Move(int x, int y)
    {
        XTestFakeMotionEvent(dpy_, -1, x, y, 0);
        XFlush(dpy_);
    }
    void Button(unsigned button)
    {
        XTestFakeButtonEvent(dpy_, button, True, 0);
        XTestFakeButtonEvent(dpy_, button, False, 0);
        XFlush(dpy_);
    }
    void Press(unsigned button, bool down)
    {
        XTestFakeButtonEvent(dpy_, button, down ? True : False, 0);
        XFlush(dpy_);
    }
    void Key(const char* keysymName, std::vector<const char*> modifiers = {})
    {
        KeySym ks = XStringToKeysym(keysymName);
        KeyCode kc = XKeysymToKeycode(dpy_, ks);
        if (!kc) {
            std::fprintf(stderr, "felt: no key for %s\n", keysymName);
            return;
        }
        bool shift = XkbKeycodeToKeysym(dpy_, kc, 0, 0) != ks && XkbKeycodeToKeysym(dpy_, kc, 0, 1) == ks;
        if (shift)
            modifiers.push_back("Shift_L");
        for (const char* m : modifiers) XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XStringToKeysym(m)), True, 0);
        XTestFakeKeyEvent(dpy_, kc, True, 0);
        XTestFakeKeyEvent(dpy_, kc, False, 0);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XStringToKeysym(*it)), False, 0);
        XFlush(dpy_);
    }
    void Type(const std::string& text, double delayMs)
    {
        for (char c : text) {
            std::string name;
            if (std::isalnum(static_cast<unsigned char>(c)))
                name = std::string(1, c);
            else if (c == '/')
                name = "slash";
            else if (c == '.')
                name = "period";
            else if (c == '-')
                name = "minus";
            else if (c == '_')
                name = "underscore";
            else if (c == ' ')
                name = "space";
            else {
                std::fprintf(stderr, "felt: cannot type '%c'\n", c);
                continue;
            }
            Key(name.c_str());
            Sleep(delayMs);
        }
    }

    // Top-level windows (children of the root) that are mapped.
    std::vector<Window> Toplevels()
    {
        std::vector<Window> out;
        Window r, parent, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(dpy_, root_, &r, &parent, &children, &n)) {
            for (unsigned i = 0; i < n; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable)
                    out.push_back(children[i]);
            }
            XFree(children);
        }
        return out;
    }
    std::string Title(Window w)
    {
        char* name = nullptr;
        std::string out;
        if (XFetchName(dpy_, w, &name) && name) {
            out = name;
            XFree(name);
        }
        return out;
    }
    long Pid(Window w)
    {
        Atom atom = XInternAtom(dpy_, "_NET_WM_PID", True);
        if (atom == None)
            return -1;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(dpy_, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                Success &&
            data) {
            if (count == 1)
                pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
            XFree(data);
        }
        return pid;
    }
    Rect Geometry(Window w)
    {
        XWindowAttributes a;
        Rect r;
        if (XGetWindowAttributes(dpy_, w, &a)) {
            Window child;
            XTranslateCoordinates(dpy_, w, root_, 0, 0, &r.x, &r.y, &child);
            r.w = a.width;
            r.h = a.height;
        }
        return r;
    }
    // The largest mapped top-level window of process pid whose title matches (empty: any).
    Window WaitWindow(long pid, const std::string& title, double timeoutMs)
    {
        const double end = Now() + timeoutMs;
        while (Now() < end) {
            Window best = 0;
            long bestArea = 0;
            for (Window w : Toplevels()) {
                if (pid > 0 && Pid(w) != pid)
                    continue;
                if (!title.empty() && Title(w) != title)
                    continue;
                const Rect g = Geometry(w);
                if (g.w < 50 || g.h < 50)
                    continue;
                if (static_cast<long>(g.w) * g.h > bestArea) {
                    best = w;
                    bestArea = static_cast<long>(g.w) * g.h;
                }
            }
            if (best)
                return best;
            Sleep(50);
        }
        return 0;
    }
    bool Mapped(Window w)
    {
        XWindowAttributes a;
        XSync(dpy_, False);
        return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
    }

    // An XShm image of w x h in one of the segments kept here (grab_ for read-back, or others).
    struct Segment {
        XShmSegmentInfo info{};
        XImage* image = nullptr;
    };
    XImage* Shm(int w, int h, Segment& seg)
    {
        if (seg.image && seg.image->width == w && seg.image->height == h)
            return seg.image;
        if (seg.image) {
            XShmDetach(dpy_, &seg.info);
            XDestroyImage(seg.image);
            shmdt(seg.info.shmaddr);
        }
        Visual* visual = DefaultVisual(dpy_, DefaultScreen(dpy_));
        seg.image =
            XShmCreateImage(dpy_, visual, DefaultDepth(dpy_, DefaultScreen(dpy_)), ZPixmap, nullptr, &seg.info, w, h);
        seg.info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(seg.image->bytes_per_line) * h, IPC_CREAT | 0600);
        seg.info.shmaddr = seg.image->data = static_cast<char*>(shmat(seg.info.shmid, nullptr, 0));
        seg.info.readOnly = False;
        XShmAttach(dpy_, &seg.info);
        XSync(dpy_, False);
        shmctl(seg.info.shmid, IPC_RMID, nullptr);
        return seg.image;
    }

private:
    Display* dpy_ = nullptr;
    Window root_ = 0;
    int damageEvent_ = 0;
    Damage damage_ = 0;
    Segment grab_;
};

Screen g_screen;

// --- Processes ---

pid_t Launch(const std::vector<std::string>& argv, const std::string& log)
{
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        FILE* f = std::fopen(log.c_str(), "a");
        if (f) {
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    for (int i = 0; i < 40; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        Sleep(50);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Peak resident memory of pid (VmHWM), in MB; -1 when it cannot be read.
double PeakMemoryMB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

bool FileIdentity(const std::string& path, ino_t& inode)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    inode = st.st_ino;
    return true;
}

// --- Codec floors: libpng alone ---

// The PNG file at path decoded by libpng's simplified reader into 8-bit RGB rows; false when it
// cannot be read.
bool ReadRgb(const std::string& path, std::vector<unsigned char>& pixels, int& width, int& height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

double DecodeMs(const std::string& path)
{
    const double t0 = Now();
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    if (!ReadRgb(path, pixels, w, h))
        return -1;
    return Now() - t0;
}

// The encoder settings a PNG was written with, as far as the file shows them: the zlib level's
// class (from the stream header) and the row filters used.
struct PngSettings {
    int level = -1;     // -1: libpng's default
    int filterMask = 0; // 0: libpng's default (adaptive over every filter)
    std::string text = "libpng defaults";
};

// Reads the settings from the image.png inside a project the program saved. The level is the
// lowest of the class the zlib header names (1; 2-5; 6; 7-9), the filters those the rows carry,
// so that an encoder set up this way does no more work than the program's.
bool DetectPngSettings(const std::string& archive, const std::string& scratch, PngSettings& out)
{
    const std::string png = scratch + "/saved-image.png";
    if (std::system(("unzip -p '" + archive + "' image.png > '" + png + "' 2>/dev/null").c_str()) != 0)
        return false;
    std::ifstream in(png, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 33 || std::memcmp(file.data(), "\x89PNG", 4) != 0)
        return false;
    auto be32 = [&](size_t o) {
        return (uint32_t(file[o]) << 24) | (uint32_t(file[o + 1]) << 16) | (uint32_t(file[o + 2]) << 8) | file[o + 3];
    };
    uint32_t width = 0, height = 0;
    int channels = 3, depth = 8;
    std::vector<unsigned char> idat;
    for (size_t o = 8; o + 12 <= file.size();) {
        const uint32_t len = be32(o);
        const std::string type(reinterpret_cast<const char*>(&file[o + 4]), 4);
        if (o + 12 + len > file.size())
            break;
        const unsigned char* data = &file[o + 8];
        if (type == "IHDR") {
            width = be32(o + 8);
            height = be32(o + 12);
            depth = data[8];
            const int colour = data[9];
            channels = colour == 2 ? 3 : colour == 6 ? 4 : colour == 0 ? 1 : colour == 4 ? 2 : 1;
        } else if (type == "IDAT") {
            idat.insert(idat.end(), data, data + len);
        }
        o += 12 + len;
    }
    if (idat.size() < 2 || !width || !height || depth != 8)
        return false;
    const int flevel = (idat[1] >> 6) & 3;
    const int levels[] = {1, 2, 6, 7};
    out.level = levels[flevel];
    const size_t rowBytes = 1 + static_cast<size_t>(width) * channels;
    std::vector<unsigned char> raw(rowBytes * height);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, idat.data(), idat.size()) != Z_OK || rawSize != raw.size())
        return false;
    bool used[5] = {false, false, false, false, false};
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char f = raw[y * rowBytes];
        if (f < 5)
            used[f] = true;
    }
    const int masks[5] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
    const char* names[5] = {"None", "Sub", "Up", "Average", "Paeth"};
    out.filterMask = 0;
    std::string filters;
    for (int i = 0; i < 5; ++i)
        if (used[i]) {
            out.filterMask |= masks[i];
            filters += std::string(filters.empty() ? "" : "+") + names[i];
        }
    out.text = "zlib level " + std::to_string(out.level) +
               (flevel == 1   ? "-5"
                : flevel == 3 ? "-9"
                              : "") +
               ", filters " + filters + (channels == 4 ? ", RGBA" : ", RGB");
    return true;
}

// Encodes the picture's pixels into memory with libpng set up as given: 8-bit RGB (the
// generated pictures have no alpha), the zlib level and the row filters.
double EncodeMs(const std::string& path, const PngSettings& settings)
{
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    if (!ReadRgb(path, pixels, w, h))
        return -1;

    const double t0 = Now();
    std::vector<unsigned char> out;
    out.reserve(pixels.size() / 2);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return -1;
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (settings.level >= 0)
        png_set_compression_level(png, settings.level);
    if (settings.filterMask)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filterMask);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, pixels.data() + static_cast<size_t>(y) * w * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return Now() - t0;
}

// --- Settings of the run ---

struct Options {
    std::string program;
    std::string inputs; // folder with the pictures and projects (run.sh makes them)
    std::string work;   // logs and copies that are saved over
    std::vector<int> sizes{1, 6, 24};
    std::vector<long> points{1000, 100000};
    int reps = 7;
    double quiet = 300;
    double openQuiet = 3000;
    double stepTimeout = 15000;
    double bigTimeout = 90000;
    int windowW = 1500, windowH = 1000;
    bool peers = true;
};
Options g_opt;

std::string PictureName(int mp)
{
    return "picture-" + std::to_string(mp) + "mp.png";
}
std::string ProjectName(int mp, long points)
{
    return "project-" + std::to_string(mp) + "mp-" + std::to_string(points) + ".tdp";
}

// Every measured value by name, in ms (MB for memory).
std::map<std::string, double> g_results;
std::map<std::string, std::string> g_notes;

void Put(const std::string& name, double value)
{
    g_results[name] = value;
    LOG("felt: %-40s %10.2f\n", name.c_str(), value);
}
double Get(const std::string& name)
{
    auto it = g_results.find(name);
    return it == g_results.end() ? -1 : it->second;
}

// --- Finding the canvas ---

// The canvas: the largest white area right of the side panel, found on the row through the
// window's middle and then on the column through that run's middle.
bool FindCanvas(const Rect& window, Rect& canvas)
{
    std::vector<unsigned char> px;
    g_screen.Grab(window, px);
    const int stride = window.w * 4;
    auto white = [&](int x, int y) {
        const unsigned char* p = px.data() + static_cast<size_t>(y) * stride + x * 4;
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    };
    int bestStart = -1, bestLen = 0;
    const int midY = window.h / 2;
    for (int x = window.w / 5, start = -1; x <= window.w; ++x) {
        const bool w = x < window.w && white(x, midY);
        if (w && start < 0)
            start = x;
        if (!w && start >= 0) {
            if (x - start > bestLen) {
                bestLen = x - start;
                bestStart = start;
            }
            start = -1;
        }
    }
    if (bestLen < 200)
        return false;
    const int midX = bestStart + bestLen / 2;
    int top = midY, bottom = midY;
    while (top > 0 && white(midX, top - 1)) --top;
    while (bottom + 1 < window.h && white(midX, bottom + 1)) ++bottom;
    canvas = Rect{window.x + bestStart, window.y + top, bestLen, bottom - top + 1};
    return canvas.h >= 200;
}

// --- One step: input, then the time until the region settles ---

struct StepResult {
    double ms = -1;
    int changes = 0;
};

StepResult Step(const Rect& region, const std::function<void()>& input, double quiet, double timeout,
                std::vector<unsigned char>& pixels, double* lastInputAt = nullptr)
{
    g_screen.Drain();
    g_screen.Grab(region, pixels);
    const double t0 = Now();
    input();
    double offset = 0;
    if (lastInputAt)
        offset = *lastInputAt - t0; // the figure counts from the last event of the input
    Screen::Settled s = g_screen.WaitSettled(region, t0, quiet, timeout, pixels);
    StepResult r;
    r.changes = s.changes;
    if (s.last >= 0)
        r.ms = std::max(0.0, s.last - offset);
    if (s.timedOut)
        std::fprintf(stderr, "felt: a step did not settle within %.0f ms\n", timeout);
    return r;
}

void Settle(const Rect& region, double quiet = 300, double timeout = 10000)
{
    std::vector<unsigned char> px;
    Step(
        region, [] {}, quiet, timeout, px);
}

// The floor: a finished view of the canvas's size, put into a plain window over the canvas with
// XShmPutImage, timed as the program's steps are. Two real views of the canvas alternate, so
// that every put changes the pixels.
double ViewFloor(const Rect& canvas, const std::vector<unsigned char>& viewA, const std::vector<unsigned char>& viewB,
                 int reps)
{
    Display* dpy = g_screen.dpy();
    XSetWindowAttributes attrs;
    attrs.override_redirect = True;
    attrs.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
    Window w = XCreateWindow(dpy, g_screen.root(), canvas.x, canvas.y, canvas.w, canvas.h, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(dpy, w);
    GC gc = XCreateGC(dpy, w, 0, nullptr);
    static Screen::Segment a, b;
    XImage* ia = g_screen.Shm(canvas.w, canvas.h, a);
    XImage* ib = g_screen.Shm(canvas.w, canvas.h, b);
    std::memcpy(ia->data, viewA.data(), std::min(viewA.size(), static_cast<size_t>(ia->bytes_per_line) * canvas.h));
    std::memcpy(ib->data, viewB.data(), std::min(viewB.size(), static_cast<size_t>(ib->bytes_per_line) * canvas.h));
    XSync(dpy, False);
    Settle(canvas, 200);
    std::vector<double> times;
    std::vector<unsigned char> px;
    for (int i = 0; i < reps * 2; ++i) {
        XImage* image = i % 2 ? ib : ia;
        StepResult r = Step(
            canvas,
            [&] {
                XShmPutImage(dpy, w, gc, image, 0, 0, 0, 0, canvas.w, canvas.h, False);
                XFlush(dpy);
            },
            g_opt.quiet, g_opt.stepTimeout, px);
        times.push_back(r.ms);
    }
    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    Settle(canvas, 500);
    return Median(times);
}

// --- Our program ---

struct Session {
    pid_t pid = -1;
    Window main = 0;
    Rect window, canvas;
    int zoomInX = 0, zoomInY = 0, zoomOutX = 0, zoomOutY = 0;
};

void Focus(Window w)
{
    XSetInputFocus(g_screen.dpy(), w, RevertToParent, CurrentTime);
    XSync(g_screen.dpy(), False);
}

bool StartProgram(Session& s, const std::string& log)
{
    s.pid = Launch({g_opt.program}, log);
    s.main = g_screen.WaitWindow(s.pid, "Tolvek Digitizer", 20000);
    if (!s.main) {
        std::fprintf(stderr, "felt: the program's window did not appear\n");
        return false;
    }
    XMoveResizeWindow(g_screen.dpy(), s.main, 0, 0, g_opt.windowW, g_opt.windowH);
    XSync(g_screen.dpy(), False);
    Sleep(300);
    s.window = g_screen.Geometry(s.main);
    Settle(s.window, 500);
    if (!FindCanvas(s.window, s.canvas)) {
        std::fprintf(stderr, "felt: the canvas was not found in the program's window\n");
        return false;
    }
    // The zoom buttons stand in a column right of the canvas, Zoom In first.
    s.zoomInX = s.zoomOutX = s.canvas.x + s.canvas.w + 50;
    s.zoomInY = s.canvas.y + 16;
    s.zoomOutY = s.canvas.y + 60;
    LOG("felt: canvas %dx%d+%d+%d\n", s.canvas.w, s.canvas.h, s.canvas.x, s.canvas.y);
    return true;
}

// File > the item `downs` rows below the first, by keys: Alt+F opens the menu on its first item.
void FileMenu(Window main, int downs)
{
    Focus(main);
    g_screen.Key("f", {"Alt_L"});
    Sleep(400);
    for (int i = 0; i < downs; ++i) {
        g_screen.Key("Down");
        Sleep(120);
    }
}

// File > Open Project, the path typed into the file chooser; the figure runs from the Return.
double OpenProject(Session& s, const std::string& path)
{
    FileMenu(s.main, 1);
    g_screen.Key("Return");
    Window dialog = g_screen.WaitWindow(s.pid, "Open project file", 10000);
    if (!dialog) {
        std::fprintf(stderr, "felt: the Open Project dialog did not appear\n");
        return -1;
    }
    Sleep(500);
    Focus(dialog);
    g_screen.Key("l", {"Control_L"});
    Sleep(300);
    g_screen.Type(path, 40);
    Sleep(600);
    std::vector<unsigned char> px;
    StepResult r = Step(
        s.canvas, [] { g_screen.Key("Return"); }, g_opt.openQuiet, g_opt.bigTimeout, px);
    if (g_screen.Mapped(dialog)) {
        std::fprintf(stderr, "felt: the Open Project dialog stayed open\n");
        return -1;
    }
    return r.ms;
}

// File > Save Project, timed from the Return to the new archive replacing the file.
double SaveProject(Session& s, const std::string& path)
{
    ino_t before = 0, after = 0;
    FileIdentity(path, before);
    FileMenu(s.main, 2);
    const double t0 = Now();
    g_screen.Key("Return");
    double ms = -1;
    while (Now() - t0 < g_opt.bigTimeout) {
        if (FileIdentity(path, after) && after != before) {
            ms = Now() - t0;
            break;
        }
        Sleep(1);
    }
    Settle(s.window, 500, 20000);
    return ms;
}

struct Steps {
    std::vector<double> scroll, zoomIn, zoomOut, spin, open, save;
    std::vector<unsigned char> viewA, viewB;
};

// Wheel steps with the pointer over the region, down then up; steps that moved nothing (the
// end of the picture) are not counted.
void WheelSteps(const Rect& region, int reps, std::vector<double>& out, std::vector<unsigned char>* viewA = nullptr,
                std::vector<unsigned char>* viewB = nullptr)
{
    std::vector<unsigned char> px;
    g_screen.Move(region.x + region.w / 2, region.y + region.h / 2);
    Settle(region);
    for (int i = 0; i < reps; ++i) {
        for (unsigned button : {5u, 4u}) {
            if (viewA && i == 0 && button == 5)
                g_screen.Grab(region, *viewA);
            StepResult r = Step(
                region, [&] { g_screen.Button(button); }, g_opt.quiet, g_opt.stepTimeout, px);
            if (viewB && i == 0 && button == 5)
                *viewB = px;
            if (r.changes > 0)
                out.push_back(r.ms);
        }
    }
}

// Ten wheel events 10 ms apart from the top of the picture; the lag counts from the last event.
void Spins(const Rect& region, int reps, std::vector<double>& out)
{
    std::vector<unsigned char> px;
    g_screen.Move(region.x + region.w / 2, region.y + region.h / 2);
    for (int k = 0; k < 30; ++k) {
        g_screen.Button(4);
        Sleep(10);
    }
    Settle(region, g_opt.quiet, g_opt.stepTimeout);
    for (int i = 0; i < reps; ++i) {
        double last = 0;
        StepResult r = Step(
            region,
            [&] {
                for (int k = 0; k < 10; ++k) {
                    if (k)
                        Sleep(10);
                    last = Now();
                    g_screen.Button(5);
                }
            },
            g_opt.quiet, g_opt.stepTimeout, px, &last);
        if (r.changes > 0)
            out.push_back(r.ms);
        // Back to the top, untimed.
        for (int k = 0; k < 12; ++k) {
            g_screen.Button(4);
            Sleep(10);
        }
        Settle(region, g_opt.quiet, g_opt.stepTimeout);
    }
}

void Click(int x, int y)
{
    g_screen.Move(x, y);
    Sleep(100);
    g_screen.Press(1, true);
    Sleep(30);
}

void OurSession(int mp, long points, bool withSave)
{
    const std::string tag = std::to_string(mp) + "MP/" + std::to_string(points);
    const std::string project = g_opt.work + "/" + ProjectName(mp, points);
    // A copy that the save may replace; the inputs stay as they were made.
    {
        std::ifstream in(g_opt.inputs + "/" + ProjectName(mp, points), std::ios::binary);
        std::ofstream out(project, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    }
    Session s;
    if (!StartProgram(s, g_opt.work + "/program.log")) {
        Stop(s.pid);
        return;
    }
    Put("open/" + tag, OpenProject(s, project));
    if (Get("open/" + tag) < 0) {
        Stop(s.pid);
        return;
    }
    const Rect& c = s.canvas;

    std::vector<double> scroll, zin, zout, spin;
    std::vector<unsigned char> viewA, viewB, px;
    WheelSteps(c, g_opt.reps, scroll, &viewA, &viewB);
    Put("scroll/" + tag, Median(scroll));

    for (int i = 0; i < g_opt.reps; ++i) {
        Click(s.zoomInX, s.zoomInY);
        StepResult r = Step(
            c, [] { g_screen.Press(1, false); }, g_opt.quiet, g_opt.stepTimeout, px);
        zin.push_back(r.changes ? r.ms : -1);
        Click(s.zoomOutX, s.zoomOutY);
        r = Step(
            c, [] { g_screen.Press(1, false); }, g_opt.quiet, g_opt.stepTimeout, px);
        zout.push_back(r.changes ? r.ms : -1);
    }
    Put("zoomin/" + tag, Median(zin));
    Put("zoomout/" + tag, Median(zout));

    Spins(c, std::max(3, g_opt.reps / 2), spin);
    Put("spin/" + tag, Median(spin));

    Put("floor-view/" + tag, ViewFloor(c, viewA, viewB, g_opt.reps));
    Put("memory/" + tag, PeakMemoryMB(s.pid));

    if (withSave) {
        std::vector<double> saves;
        for (int i = 0; i < 2; ++i) saves.push_back(SaveProject(s, project));
        Put("save/" + tag, Median(saves));
        PngSettings settings;
        if (DetectPngSettings(project, g_opt.work, settings)) {
            g_notes["encoder settings read from the saved project (" + std::to_string(mp) + " MP)"] = settings.text;
        } else {
            g_notes["encoder settings (" + std::to_string(mp) + " MP)"] =
                "not readable from the saved project; libpng defaults";
        }
        const std::string picture = g_opt.inputs + "/" + PictureName(mp);
        std::vector<double> enc;
        for (int i = 0; i < (mp >= 24 ? 3 : 2); ++i) enc.push_back(EncodeMs(picture, settings));
        Put("floor-encode/" + std::to_string(mp), Median(enc));
    }
    g_results["canvas-w"] = c.w;
    g_results["canvas-h"] = c.h;
    Stop(s.pid);
}

// --- The peers: the same picture given on their command line, the same wheel steps ---

// The peer's view: where a wheel step with the pointer at (x, y) changes the screen, as the
// bounding box of the damage it causes inside the window. An empty rectangle when nothing moved.
Rect ProbeView(const Rect& window, int x, int y)
{
    g_screen.Move(x, y);
    Settle(window, 500);
    std::vector<unsigned char> before, after;
    g_screen.Grab(window, before);
    g_screen.Button(5);
    Settle(window, 500);
    g_screen.Grab(window, after);
    const int stride = window.w * 4;
    int x0 = window.w, y0 = window.h, x1 = -1, y1 = -1;
    for (int yy = 0; yy < window.h; ++yy)
        for (int xx = 0; xx < window.w; ++xx) {
            const size_t o = static_cast<size_t>(yy) * stride + xx * 4;
            if (std::memcmp(&before[o], &after[o], 3) != 0) {
                x0 = std::min(x0, xx);
                y0 = std::min(y0, yy);
                x1 = std::max(x1, xx);
                y1 = std::max(y1, yy);
            }
        }
    g_screen.Button(4);
    Settle(window, 500);
    if (x1 < 0)
        return Rect{};
    return Rect{window.x + x0, window.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

void PeerSession(const std::string& peer, const std::vector<std::string>& argv, int mp, double pointerFx,
                 double pointerFy)
{
    const std::string tag = peer + "/" + std::to_string(mp) + "MP";
    pid_t pid = Launch(argv, g_opt.work + "/" + peer + ".log");
    Window main = g_screen.WaitWindow(pid, "", 20000);
    if (!main) {
        g_notes[peer] = "n/a, its window did not appear";
        Stop(pid);
        return;
    }
    Sleep(1500); // a peer may still be building its window
    // Engauge greets a new picture with its checklist wizard; Escape closes it.
    if (Window wizard = g_screen.WaitWindow(pid, "Checklist Guide Wizard", peer == "engauge" ? 40000 : 0)) {
        Focus(wizard);
        g_screen.Key("Escape");
        Sleep(500);
        if (g_screen.Mapped(wizard)) {
            g_notes[peer] = "n/a, its checklist wizard did not close";
            Stop(pid);
            return;
        }
    }
    main = g_screen.WaitWindow(pid, "", 5000);
    XMoveResizeWindow(g_screen.dpy(), main, 0, 0, g_opt.windowW, g_opt.windowH);
    XSync(g_screen.dpy(), False);
    Rect window = g_screen.Geometry(main);
    Settle(window, 1000, 30000);
    const int px = window.x + static_cast<int>(window.w * pointerFx);
    const int py = window.y + static_cast<int>(window.h * pointerFy);
    Rect view = ProbeView(window, px, py);
    if (view.w < 100 || view.h < 100) {
        g_notes[peer] = "n/a, a wheel step over its picture changed nothing on the screen";
        Stop(pid);
        return;
    }
    LOG("felt: %s view %dx%d+%d+%d\n", peer.c_str(), view.w, view.h, view.x, view.y);
    std::vector<double> scroll, spin;
    WheelSteps(view, g_opt.reps, scroll);
    Put("scroll/" + tag, Median(scroll));
    Spins(view, std::max(3, g_opt.reps / 2), spin);
    Put("spin/" + tag, Median(spin));
    Put("memory/" + tag, PeakMemoryMB(pid));
    Stop(pid);
}

bool Installed(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// --- The table ---

void PrintTable()
{
    const int cw = static_cast<int>(Get("canvas-w")), ch = static_cast<int>(Get("canvas-h"));
    std::printf("\nTolvek Digitizer, felt benchmark: the real program under Xvfb, input by XTest, canvas %d x %d\n", cw,
                ch);
    std::printf("(times from the input to the canvas's last change; median of the repeats; ratio = ours / floor;\n"
                " peers: their time and ours / theirs)\n\n");
    std::printf("%-50s %11s %11s %8s  %-20s %-20s\n", "figure", "ours", "floor", "ratio", "Engauge", "g3data");
    auto fmt = [](double v, const char* unit) {
        char b[40] = "n/a";
        if (v >= 0)
            std::snprintf(b, sizeof b, v >= 100 ? "%.0f %s" : "%.1f %s", v, unit);
        return std::string(b);
    };
    double floorOfRow = -1;
    auto peer = [&](double ours, double theirs, const char* unit) {
        if (theirs < 0)
            return std::string("n/a");
        std::string s = fmt(theirs, unit);
        if (ours >= 0 && theirs > 0 && theirs >= floorOfRow) {
            char b[24];
            std::snprintf(b, sizeof b, " (%.1fx)", ours / theirs);
            s += b;
        } else if (ours >= 0) {
            s += " (< floor)"; // a ratio to a time below the floor says nothing
        }
        return s;
    };
    auto row = [&](const std::string& figure, double ours, double floor, const char* unit, double engauge,
                   double g3data) {
        floorOfRow = floor;
        char ratio[16] = "-";
        if (ours >= 0 && floor > 0)
            std::snprintf(ratio, sizeof ratio, "%.1f", ours / floor);
        std::printf("%-50s %11s %11s %8s  %-20s %-20s\n", figure.c_str(), fmt(ours, unit).c_str(),
                    floor > 0 ? fmt(floor, unit).c_str() : "-", ratio, peer(ours, engauge, unit).c_str(),
                    peer(ours, g3data, unit).c_str());
    };
    auto points = [](long p) {
        char b[32];
        if (p >= 1000)
            std::snprintf(b, sizeof b, "%ld,%03ld", p / 1000, p % 1000);
        else
            std::snprintf(b, sizeof b, "%ld", p);
        return std::string(b);
    };
    struct Config {
        int mp;
        long points;
    };
    std::vector<Config> configs;
    for (int mp : g_opt.sizes) configs.push_back({mp, g_opt.points.front()});
    for (size_t i = 1; i < g_opt.points.size(); ++i) configs.push_back({g_opt.sizes.back(), g_opt.points[i]});

    for (const char* kind : {"scroll", "zoomin", "zoomout", "spin"}) {
        for (const Config& c : configs) {
            const std::string tag = std::to_string(c.mp) + "MP/" + std::to_string(c.points);
            const std::string k = kind;
            std::string figure = k == "scroll"    ? "wheel scroll step, zoom 1"
                                 : k == "zoomin"  ? "Zoom In step (button)"
                                 : k == "zoomout" ? "Zoom Out step (button)"
                                                  : "lag after a wheel spin (10 x 10 ms)";
            figure += ", " + std::to_string(c.mp) + " MP, " + points(c.points) + " pts";
            const bool peerRow = (k == "scroll" || k == "spin") && c.points == g_opt.points.front();
            const std::string pt = std::to_string(c.mp) + "MP";
            row(figure, Get(k + "/" + tag), Get("floor-view/" + tag), "ms", peerRow ? Get(k + "/engauge/" + pt) : -1,
                peerRow ? Get(k + "/g3data/" + pt) : -1);
        }
    }
    const int big = g_opt.sizes.back();
    for (const Config& c : configs) {
        const std::string tag = std::to_string(c.mp) + "MP/" + std::to_string(c.points);
        row("Open Project, " + std::to_string(c.mp) + " MP, " + points(c.points) + " pts (libpng decode)",
            Get("open/" + tag), Get("floor-decode/" + std::to_string(c.mp)), "ms", -1, -1);
    }
    for (const Config& c : configs) {
        const std::string tag = std::to_string(c.mp) + "MP/" + std::to_string(c.points);
        if (Get("save/" + tag) < 0 && c.mp != big)
            continue;
        row("Save Project, " + std::to_string(c.mp) + " MP, " + points(c.points) + " pts (libpng encode)",
            Get("save/" + tag), Get("floor-encode/" + std::to_string(c.mp)), "ms", -1, -1);
    }
    for (const Config& c : configs) {
        const std::string tag = std::to_string(c.mp) + "MP/" + std::to_string(c.points);
        const std::string pt = std::to_string(c.mp) + "MP";
        const bool peerRow = c.points == g_opt.points.front();
        row("peak memory after the session, " + std::to_string(c.mp) + " MP, " + points(c.points) + " pts",
            Get("memory/" + tag), -1, "MB", peerRow ? Get("memory/engauge/" + pt) : -1,
            peerRow ? Get("memory/g3data/" + pt) : -1);
    }
    for (const auto& n : g_notes) std::printf("\n%s: %s", n.first.c_str(), n.second.c_str());
    std::printf("\n");
}

std::vector<std::string> Split(const std::string& s)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string::npos)
            end = s.size();
        if (end > start)
            out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--program")
            g_opt.program = value();
        else if (a == "--inputs")
            g_opt.inputs = value();
        else if (a == "--work")
            g_opt.work = value();
        else if (a == "--sizes") {
            g_opt.sizes.clear();
            for (auto& s : Split(value())) g_opt.sizes.push_back(std::atoi(s.c_str()));
        } else if (a == "--points") {
            g_opt.points.clear();
            for (auto& s : Split(value())) g_opt.points.push_back(std::atol(s.c_str()));
        } else if (a == "--reps")
            g_opt.reps = std::atoi(value().c_str());
        else if (a == "--quiet")
            g_opt.quiet = std::atof(value().c_str());
        else if (a == "--no-peers")
            g_opt.peers = false;
        else if (a == "--verbose")
            g_verbose = true;
        else {
            std::fprintf(stderr,
                         "usage: %s --program PATH --inputs DIR --work DIR [--sizes 1,6,24] [--points 1000,100000]\n"
                         "          [--reps N] [--quiet MS] [--no-peers] [--verbose]\n",
                         argv[0]);
            return 2;
        }
    }
    if (g_opt.program.empty() || g_opt.inputs.empty() || g_opt.work.empty() || g_opt.sizes.empty() ||
        g_opt.points.empty()) {
        std::fprintf(stderr, "felt: --program, --inputs and --work are needed\n");
        return 2;
    }
    if (!g_screen.Open())
        return 1;

    // Codec floors first, while nothing else runs.
    for (int mp : g_opt.sizes) {
        const std::string picture = g_opt.inputs + "/" + PictureName(mp);
        std::vector<double> dec;
        for (int i = 0; i < 3; ++i) dec.push_back(DecodeMs(picture));
        Put("floor-decode/" + std::to_string(mp), Median(dec));
    }

    for (int mp : g_opt.sizes) OurSession(mp, g_opt.points.front(), true);
    for (size_t i = 1; i < g_opt.points.size(); ++i) OurSession(g_opt.sizes.back(), g_opt.points[i], true);

    if (g_opt.peers) {
        for (int mp : g_opt.sizes) {
            const std::string picture = g_opt.inputs + "/" + PictureName(mp);
            if (Installed("engauge"))
                PeerSession("engauge", {"engauge", picture}, mp, 0.5, 0.5);
            else
                g_notes["engauge"] = "n/a, not installed (Debian package engauge-digitizer)";
            if (Installed("g3data"))
                PeerSession("g3data", {"g3data", picture}, mp, 0.6, 0.6);
            else
                g_notes["g3data"] = "n/a, not installed (Debian package g3data)";
        }
    }
    PrintTable();
    return 0;
}
