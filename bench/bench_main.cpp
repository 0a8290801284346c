// Speed of the program's own code on big pictures and many points, each figure beside a floor
// measured in the same run (what the libraries underneath need for the same work).
//
// Run: xvfb-run -a build/bench/tolvek-bench   (the usual Google Benchmark flags work too)
//
// It drives a real TolvekDigitizerFrame where a window is involved, and prints a table of
// figure, ours, floor, ratio and goal at the end. Shared machines drift in absolute times; the
// ratios to floors of the same run are what count.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/config.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/wx.h>
#include <wx/zipstrm.h>

#include "app/tolvekdigitizerapp.h"
#include "app/tolvekdigitizerframe.h"
#include "bench/inputs.h"
#include "examples/accuracy.h"
#include "canvas/guipanel.h"
#include "canvas/magnifier.h"
#include "app/extractpanel.h"
#include "document/extraction.h"
#include "persist/exportformats.h"
#include "core/snap.h"
#include "tests/extractcharts.h"

namespace {

constexpr int kBigWidth = 6000;
constexpr int kBigHeight = 4000;
constexpr int kSmallWidth = 1224; // about one megapixel, the same shape
constexpr int kSmallHeight = 816;
constexpr int kCanvasWidth = 1000;
constexpr int kCanvasHeight = 700;

// The benchmark's application: as the program's, but it makes no main window of its own.
class BenchApp : public TolvekDigitizerApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};

struct Inputs {
    wxString dir;          // everything the run writes lives below it
    wxString bigPicture;   // 6000 x 4000 PNG
    wxString smallPicture; // about 1 MP PNG
    wxImage bigImage;      // the big picture as decoded, white as mask colour (as the canvas holds it)
    wxString project;      // the big picture with 10 x 1000 points, saved by the program
    wxString exportFile;
    wxString dataFile; // 1,000,000 points, project form, written by the program
    std::vector<DataPackage> paintPackages;
    // The same points where picks at zoom 1 put them: on whole image pixels.
    std::vector<DataPackage> pickedPackages;
    std::vector<DataPackage> millionPackages;
};

Inputs g_in;
TolvekDigitizerFrame* g_frame = nullptr;
int g_paints = 0;

GUIPanel& Canvas()
{
    return *g_frame->m_canvas;
}

void Fresh()
{
    g_frame->ResetProject();
    Canvas().Scroll(0, 0);
    PumpEvents();
}

// --- paint -----------------------------------------------------------------------------------

// Paints the canvas and waits for the paint: the first after the window is mapped comes through
// the event loop; later ones come at once from Update.
void FirstPaint()
{
    GUIPanel& canvas = Canvas();
    const int before = g_paints;
    canvas.Refresh();
    canvas.Update();
    for (int i = 0; i < 100 && g_paints == before; ++i) {
        wxMilliSleep(10);
        wxYield();
    }
}

void PaintSetUp(const wxString& picture, int zoomSteps, const std::vector<DataPackage>& packages = g_in.paintPackages)
{
    Fresh();
    GUIPanel& canvas = Canvas();
    g_frame->GetContext().LoadPicture(picture);
    InstallPackages(*g_frame, packages);
    g_frame->GetDocument().SetPackageShown(static_cast<PackageShown>(1));
    g_frame->GetDocument().SetGridMode(static_cast<GridMode>(0));
    g_frame->GetDocument().SetSelectedPoints(0, {10, 20, 30, 40, 50});
    for (int i = 0; i < zoomSteps; ++i) canvas.ZoomIn();
    for (int i = 0; i < -zoomSteps; ++i) canvas.ZoomOut();
    // Look at the middle of the points: at zoom 1 the points fill the window.
    const double zoom = canvas.GetZoom();
    const int sx = std::max(0, static_cast<int>((kCanvasWidth / 2.0) * zoom - kCanvasWidth / 2.0));
    const int sy = std::max(0, static_cast<int>((kCanvasHeight / 2.0) * zoom - kCanvasHeight / 2.0));
    canvas.Scroll(sx, sy);
    canvas.SetSize(kCanvasWidth, kCanvasHeight);
    PumpEvents();
    FirstPaint();
}

// cold: before every paint, an edit that changes both the base and the packages' look (the label
// decimals, under the packages, and a package colour), so the grid and calibration marks and the
// packages are drawn again; the picture and the points stay where they are, so the scaled
// picture and the shapes' places and coverage, which depend on nothing else, are reused, as after
// any edit that moves no point. Otherwise the same canvas is painted again and again, as on an
// expose.
// The first paint at a zoom: before every paint the canvas is zoomed out a step and painted
// there, then zoomed back (untimed), so nothing of the last paint at this zoom is left, neither
// the images nor the shapes' places and coverage. With the points anywhere, every marker lies at
// a sub-pixel position of its own and has coverage of its own to be made; with the points where
// picks put them, markers share their coverage.
void BM_PaintNewZoom(benchmark::State& state, const wxString* picture, int zoomSteps,
                     const std::vector<DataPackage>* packages)
{
    PaintSetUp(*picture, zoomSteps, *packages);
    GUIPanel& canvas = Canvas();
    const int before = g_paints;
    for (auto _ : state) {
        state.PauseTiming();
        canvas.ZoomOut();
        canvas.Refresh();
        canvas.Update();
        canvas.ZoomIn();
        state.ResumeTiming();
        canvas.Refresh();
        canvas.Update();
    }
    if (g_paints - before < 2 * static_cast<int>(state.iterations()))
        state.SkipWithError("the canvas was not painted on every Update");
}

void BM_Paint(benchmark::State& state, const wxString* picture, int zoomSteps, bool cold)
{
    PaintSetUp(*picture, zoomSteps);
    GUIPanel& canvas = Canvas();
    const wxColour colours[2] = {g_frame->GetDocument().Packages()[0].groupColour, wxColour(1, 2, 3)};
    int flip = 0;
    const int before = g_paints;
    for (auto _ : state) {
        if (cold) {
            flip = 1 - flip;
            g_frame->GetDocument().SetDecimals(2 + flip);
            g_frame->GetDocument().SetGroupColour(0, colours[flip]);
        }
        canvas.Refresh();
        canvas.Update();
    }
    if (g_paints - before < static_cast<int>(state.iterations()))
        state.SkipWithError("the canvas was not painted on every Update");
    state.counters["size"] = canvas.GetSize().x * 10000.0 + canvas.GetSize().y;
}

// --- rotation --------------------------------------------------------------------------------

double Radians(double degrees)
{
    return (degrees / 180.0) * 22.0 / 7.0;
}

// Largest channel difference between two images of equal size, a transparent pixel (mask
// colour) of one standing for a transparent pixel of the other; -1 when the sizes differ, 256 when
// a pixel is transparent in one only.
int MaxChannelDifference(const wxImage& a, const wxImage& b)
{
    if (a.GetSize() != b.GetSize())
        return -1;
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    const size_t n = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    auto masked = [](const wxImage& image, const unsigned char* rgb) {
        return image.HasMask() && rgb[0] == image.GetMaskRed() && rgb[1] == image.GetMaskGreen() &&
               rgb[2] == image.GetMaskBlue();
    };
    int worst = 0;
    for (size_t i = 0; i < n; ++i, p += 3, q += 3) {
        const bool mp = masked(a, p), mq = masked(b, q);
        if (mp != mq)
            return 256;
        if (mp)
            continue;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(static_cast<int>(p[c]) - static_cast<int>(q[c])));
    }
    return worst;
}

void BM_SetBitmapAngle(benchmark::State& state)
{
    Fresh();
    GUIPanel& canvas = Canvas();
    g_frame->GetContext().LoadPicture(g_in.bigPicture);
    int angle = 0;
    for (auto _ : state) g_frame->GetDocument().SetAngle(++angle % 360);

    // Same output as the library: size and every channel within 1 of wxImage::Rotate.
    g_frame->GetDocument().SetAngle(7);
    const wxImage& image = g_frame->GetDocument().Picture();
    if (!image.IsOk() || !canvas.GetBitmap().IsOk()) {
        state.SkipWithError("the canvas holds no picture");
        return;
    }
    const wxImage reference = image.Rotate(Radians(7), wxPoint(image.GetWidth() / 2, image.GetHeight() / 2), true);
    const wxImage shown = canvas.GetBitmap().ConvertToImage();
    const int difference = MaxChannelDifference(shown, reference);
    state.counters["maxdiff"] = difference;
    if (difference < 0 || difference > 1)
        state.SkipWithError("the rotated bitmap differs from wxImage::Rotate");
}

void BM_LibraryRotate(benchmark::State& state)
{
    const wxImage& image = g_in.bigImage;
    const wxPoint centre(image.GetWidth() / 2, image.GetHeight() / 2);
    int angle = 0;
    for (auto _ : state) {
        wxImage rotated = image.Rotate(Radians(++angle % 360), centre, true, nullptr);
        benchmark::DoNotOptimize(rotated.GetData());
    }
}

// --- open and save ---------------------------------------------------------------------------

void BM_OpenProject(benchmark::State& state)
{
    if (!wxFileName::FileExists(g_in.project)) {
        state.SkipWithError("the program wrote no project archive");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Fresh();
        state.ResumeTiming();
        OpenProjectFile(*g_frame, g_in.project, g_in.dir);
    }
}

// The codec alone: libpng decoding the project's picture, already in memory, into RGB rows.
void BM_OpenFloor(benchmark::State& state)
{
    if (!wxFileName::FileExists(g_in.project)) {
        state.SkipWithError("the program wrote no project archive");
        return;
    }
    std::vector<unsigned char> bytes;
    {
        wxFFileInputStream file(g_in.project);
        wxZipInputStream zip(file);
        std::unique_ptr<wxZipEntry> entry;
        while (entry.reset(zip.GetNextEntry()), entry) {
            if (entry->GetName() != "image.png")
                continue;
            wxMemoryOutputStream out;
            zip.Read(out);
            bytes.resize(out.GetSize());
            out.CopyTo(bytes.data(), bytes.size());
        }
    }
    struct Source {
        const std::vector<unsigned char>* bytes;
        size_t at;
    };
    for (auto _ : state) {
        Source source{&bytes, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
            Source* s = static_cast<Source*>(png_get_io_ptr(p));
            std::memcpy(data, s->bytes->data() + s->at, length);
            s->at += length;
        });
        png_read_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
        const size_t stride = png_get_rowbytes(png, info);
        std::vector<unsigned char> pixels(stride * height);
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels.data() + y * stride, nullptr);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
        (void)width;
    }
}

void BM_SaveProject(benchmark::State& state)
{
    Fresh();
    OpenProjectFile(*g_frame, g_in.project, g_in.dir);
    const wxString target = g_in.dir + "/saved.tdp";
    for (auto _ : state) SaveProjectFile(*g_frame, target);
}

// The codec alone: libpng encoding the picture's pixels into memory at the settings the program
// chooses for its picture entry (8-bit RGB, no row filter, zlib's run-length strategy).
void BM_SaveFloor(benchmark::State& state)
{
    const wxImage& image = g_in.bigImage;
    const int width = image.GetWidth(), height = image.GetHeight();
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<unsigned char> out;
        out.reserve(static_cast<size_t>(width) * height);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, png_size_t length) {
                auto* o = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
                o->insert(o->end(), data, data + length);
            },
            [](png_structp) {});
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_strategy(png, Z_RLE);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, const_cast<png_bytep>(image.GetData() + static_cast<size_t>(y) * width * 3));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        bytes = out.size();
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// A scroll step and a zoom step as the window takes them: the view moves (or the zoom changes)
// and the canvas is painted at once, the picture scaled again for the new view. Scroll steps go
// down and up by one scroll unit in turn; zoom steps in and out in turn.
// How a view step is taken: a scroll of 50 pixels, the Zoom In and Zoom Out buttons, or
// Ctrl + wheel at the middle of the canvas.
enum class ViewStep { Scroll, ZoomButton, ZoomWheel };

void BM_ViewStep(benchmark::State& state, const wxString* picture, int zoomSteps, ViewStep kind)
{
    PaintSetUp(*picture, zoomSteps);
    GUIPanel& canvas = Canvas();
    int x = 0, y = 0;
    canvas.GetViewStart(&x, &y);
    int step = 0;
    const int before = g_paints;
    for (auto _ : state) {
        const bool in = step++ % 2 == 0;
        if (kind == ViewStep::ZoomButton) {
            if (in)
                canvas.ZoomIn();
            else
                canvas.ZoomOut();
        } else if (kind == ViewStep::ZoomWheel) {
            wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
            wheel.SetPosition(wxPoint(kCanvasWidth / 2, kCanvasHeight / 2));
            wheel.m_wheelRotation = in ? 120 : -120;
            wheel.m_wheelDelta = 120;
            wheel.SetControlDown(true);
            wheel.SetEventObject(&canvas);
            canvas.GetEventHandler()->ProcessEvent(wheel);
        } else {
            canvas.Scroll(x, y + (in ? 50 : 0));
        }
        canvas.Refresh();
        canvas.Update();
    }
    if (g_paints - before < static_cast<int>(state.iterations()))
        state.SkipWithError("a step was not painted");
}

// A snap where a pick lands on the 24-megapixel chart: the window of pixels taken from the shown
// bitmap and the feature found in it. The floor takes the same window from the bitmap alone.
void BM_CanvasSnap(benchmark::State& state, bool floorOnly)
{
    PaintSetUp(g_in.bigPicture, 0);
    GUIPanel& canvas = Canvas();
    const wxBitmap& bitmap = canvas.GetBitmap();
    int serial = 0;
    for (auto _ : state) {
        ++serial;
        const double x = 100 + (serial * 37) % (kBigWidth - 200) + 0.3,
                     y = 100 + (serial * 53) % (kBigHeight - 200) + 0.6;
        if (floorOnly) {
            const wxRect window = snap::Window(x, y).Intersect(wxRect(bitmap.GetSize()));
            benchmark::DoNotOptimize(bitmap.GetSubBitmap(window).ConvertToImage());
        } else {
            benchmark::DoNotOptimize(canvas.SnapPosition(x, y));
        }
    }
}

// --- picking and deleting --------------------------------------------------------------------

void PickSetUp(int points, bool shown = false)
{
    Fresh();
    InstallPackages(*g_frame, MakePackages(1, points, 900, 600, 17));
    GUIPanel& canvas = Canvas();
    // The canvas repaints with the grid (GTK paints the whole window on Update). Unless shown,
    // it shows no package and the figure is the pick and the grid; shown, the figure is what a
    // user waits for, the package drawn again with its new point.
    g_frame->GetDocument().SetPackageShown(static_cast<PackageShown>(shown ? 0 : 2));
    canvas.SetTool(ToolKind::Pick);
    g_frame->m_dataGrid->SelectRow(points / 2);
    PumpEvents();
    // As for a user, the window has been painted once: before its first paint GTK paints nothing
    // on Update, and the figure would leave out the grid's repainting (it did when this figure
    // ran before the paint figures).
    const int before = g_paints;
    g_frame->Refresh();
    g_frame->Update();
    for (int i = 0; i < 100 && g_paints == before; ++i) {
        wxMilliSleep(10);
        wxYield();
    }
}

void MouseTo(int x, int y)
{
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(wxPoint(x, y));
    motion.SetEventObject(&Canvas());
    Canvas().GetEventHandler()->ProcessEvent(motion);
}

void Pick(int serial)
{
    MouseTo(100 + serial % 700, 100 + (serial / 700) % 500);
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetEventObject(&Canvas());
    Canvas().GetEventHandler()->ProcessEvent(release);
    g_frame->m_dataGrid->Update();
}

void Delete()
{
    g_frame->GetDocument().DeleteSelectedPoints();
    g_frame->m_dataGrid->Update();
}

void BM_Pick(benchmark::State& state, bool shown)
{
    PickSetUp(static_cast<int>(state.range(0)), shown);
    const size_t before = g_frame->GetDocument().Packages()[0].screenPoints.size();
    int serial = 0;
    for (auto _ : state) {
        Pick(++serial);
        state.PauseTiming();
        Delete();
        state.ResumeTiming();
    }
    Pick(++serial);
    if (g_frame->GetDocument().Packages()[0].screenPoints.size() != before + 1)
        state.SkipWithError("a pick added no point");
}

void BM_DeletePoint(benchmark::State& state)
{
    PickSetUp(static_cast<int>(state.range(0)));
    const size_t before = g_frame->GetDocument().Packages()[0].screenPoints.size();
    int serial = 0;
    for (auto _ : state) {
        Delete();
        state.PauseTiming();
        Pick(++serial);
        state.ResumeTiming();
    }
    Delete();
    if (g_frame->GetDocument().Packages()[0].screenPoints.size() != before - 1)
        state.SkipWithError("a deletion removed no point");
}

// The status bar paints a new position text with the window's next frame, not during the move.
// A burst is the moves of one frame of a 500 Hz mouse at 60 frames a second, then the one paint of
// what they changed (the position field); the figure is the burst's time divided by its moves. The
// floor column is one move followed by its own paint, the cost when every move gets a frame.
constexpr int kMovesPerFrame = 8;

// Deleting 50,000 of 100,000 points (mode 0), undoing that deletion (1) and redoing it (2), each
// until the data grid and the canvas (showing the package) have been painted again. The points
// are the middle half, selected as a user selects them in the grid: a click and a Shift+click.
void HalfSetUp()
{
    PickSetUp(100000);
    g_frame->GetDocument().SetPackageShown(ShowSelected);
    PumpEvents();
}

void SelectHalf()
{
    std::vector<int> rows;
    for (int i = 25000; i < 75000; ++i) rows.push_back(i);
    g_frame->GetDocument().SetSelectedPoints(0, rows);
}

void ShowNow()
{
    g_frame->m_dataGrid->Update();
    Canvas().Refresh();
    Canvas().Update();
}

void BM_DeleteHalf(benchmark::State& state, int mode)
{
    HalfSetUp();
    Document& doc = g_frame->GetDocument();
    for (auto _ : state) {
        state.PauseTiming();
        SelectHalf();
        if (mode >= 1) {
            doc.DeleteSelectedPoints();
            ShowNow();
        }
        if (mode == 2) {
            doc.Undo();
            ShowNow();
        }
        state.ResumeTiming();
        if (mode == 0)
            doc.DeleteSelectedPoints();
        else if (mode == 1)
            doc.Undo();
        else
            doc.Redo();
        ShowNow();
        state.PauseTiming();
        if (mode != 1)
            doc.Undo();
        ShowNow();
        state.ResumeTiming();
    }
    if (doc.Packages()[0].screenPoints.size() != 100000)
        state.SkipWithError("the points did not come back");
}

// The history's memory after 1,000 picks into a package of 1,000,000 points: what the allocator
// holds more than before, less the 1,000 points themselves (a screen and a real position each).
// The package's vectors have room for the picks beforehand, so that no growth of theirs counts.
double HistoryMegabytesAfterPicks()
{
    DataPackage package = MakePackages(1, 1000000, 900, 600, 3)[0];
    package.screenPoints.reserve(1001000);
    package.realPoints.reserve(1001000);
    std::vector<DataPackage> packages;
    packages.push_back(std::move(package));
    Document doc;
    doc.Load(std::move(packages), CalibrationSettings(), wxImage(), wxString());
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 1000; ++i) doc.PickPoint(1 + i * 0.5, 2 + i * 0.25);
    const size_t after = mallinfo2().uordblks;
    const double points = 1000.0 * 2 * sizeof(wxRealPoint);
    return (static_cast<double>(after) - static_cast<double>(before) - points) / 1e6;
}

void BM_MouseMove(benchmark::State& state, int moves)
{
    PaintSetUp(g_in.bigPicture, 0);
    int serial = 0;
    for (auto _ : state) {
        for (int i = 0; i < moves; ++i) {
            ++serial;
            MouseTo(serial % 997, serial % 691);
        }
        g_frame->m_statusBar->Update();
    }
    state.counters["moves"] = moves;
}

// A mouse move with the magnifier on, until the magnifier is painted.
void BM_MagnifierMove(benchmark::State& state)
{
    PaintSetUp(g_in.bigPicture, 0);
    Canvas().SetMagnifier(true);
    int serial = 0;
    // The pointer itself over the canvas, as a user's is.
    Canvas().WarpPointer(300, 300);
    PumpEvents();
    MouseTo(300, 300);
    PumpEvents();
    Magnifier* magnifier = Canvas().GetMagnifier();
    if (!magnifier) {
        state.SkipWithError("no magnifier");
        return;
    }
    long paints = 0;
    const auto count = [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    };
    magnifier->Bind(wxEVT_PAINT, count);
    for (auto _ : state) {
        ++serial;
        const long before = paints;
        MouseTo(200 + serial % 397, 200 + serial % 291);
        magnifier->Update();
        // The toolkit paints the window at its next frame: wait for that paint.
        for (int i = 0; i < 2000 && paints == before; ++i) {
            wxTheApp->Yield(true);
            if (paints == before)
                wxMicroSleep(50);
        }
    }
    magnifier->Unbind(wxEVT_PAINT, count);
    // Every move must have painted it, or the figure measures nothing.
    if (!Canvas().IsMagnifierShown() || paints < static_cast<long>(state.iterations()))
        state.SkipWithError("the magnifier was not painted at every move");
    Canvas().SetMagnifier(false);
}

// --- automatic extraction --------------------------------------------------------------------

} // namespace

// The main window keeps its extraction panel private.
struct ExtractTestAccess {
    static ExtractPanel* Panel(TolvekDigitizerFrame& f) { return f.m_extractPanel; }
};

namespace {

// Digitizer > Extract Automatically, as the menu sends it; the panel, or null when it did not come.
ExtractPanel* OpenExtractPanel()
{
    const int id = g_frame->GetMenuBar()->FindMenuItem("Digitizer", wxString::FromUTF8("Extract Automatically\u2026"));
    if (id == wxNOT_FOUND)
        return nullptr;
    wxCommandEvent open(wxEVT_MENU, id);
    open.SetEventObject(g_frame);
    g_frame->ProcessWindowEvent(open);
    PumpEvents();
    return ExtractTestAccess::Panel(*g_frame);
}

void CloseExtractPanel()
{
    ExtractPanel* panel = ExtractTestAccess::Panel(*g_frame);
    if (!panel)
        return;
    wxCommandEvent close(wxEVT_BUTTON, panel->m_closeButton->GetId());
    close.SetEventObject(panel->m_closeButton);
    panel->m_closeButton->ProcessWindowEvent(close);
    PumpEvents();
}

// The 24-MP picture in the window with the bench's packages at 1.4^zoomSteps, the extraction
// panel open and the paper's colour picked, so that the tint covers nearly the whole view, the
// most a paint of it has to draw. Returns the panel, or null when it did not come.
ExtractPanel* PreviewSetUp(int zoomSteps = 0)
{
    PaintSetUp(g_in.bigPicture, zoomSteps);
    ExtractPanel* panel = OpenExtractPanel();
    ExtractionSession* session = Canvas().GetExtraction();
    if (!panel || !session || !session->PickColour(3, 3))
        return nullptr;
    Canvas().SetSize(kCanvasWidth, kCanvasHeight);
    PumpEvents();
    return panel;
}

// A move of the extraction panel's distance slider, until the canvas shows the new tint: the
// slider's event as the toolkit sends it, and the canvas's paint. Zoomed out, each screen pixel
// stands for many of the picture, any of which may match.
void BM_ExtractPreview(benchmark::State& state, int zoomSteps)
{
    ExtractPanel* panel = PreviewSetUp(zoomSteps);
    if (!panel) {
        state.SkipWithError("no extraction panel");
        return;
    }
    ExtractionSession* session = Canvas().GetExtraction();
    wxSlider* slider = panel->m_distanceSlider;
    int serial = 0;
    const int before = g_paints;
    for (auto _ : state) {
        ++serial;
        slider->SetValue(10 + serial % 2);
        wxCommandEvent move(wxEVT_SLIDER, slider->GetId());
        move.SetEventObject(slider);
        move.SetInt(slider->GetValue());
        slider->ProcessWindowEvent(move);
        Canvas().Update();
    }
    if (g_paints - before < static_cast<int>(state.iterations()) || session->Distance() != 10 + serial % 2)
        state.SkipWithError("the slider did not repaint the tint at every move");
    CloseExtractPanel();
}

// The same view drawn anew while the tint shows, as after any edit, zoom or new region: what the
// tint adds to a repaint.
void BM_ExtractRepaint(benchmark::State& state)
{
    if (!PreviewSetUp()) {
        state.SkipWithError("no extraction panel");
        return;
    }
    const int before = g_paints;
    for (auto _ : state) {
        Canvas().Refresh();
        Canvas().Update();
    }
    if (g_paints - before < static_cast<int>(state.iterations()))
        state.SkipWithError("the canvas was not painted on every Update");
    CloseExtractPanel();
}

// The window's paint of the frame it already has (as on an expose): the frame copied to the
// window and nothing drawn. No paint that shows anything new can cost less.
void BM_Expose(benchmark::State& state)
{
    PaintSetUp(g_in.bigPicture, 0);
    GUIPanel& canvas = Canvas();
    const int before = g_paints;
    for (auto _ : state) {
        canvas.wxScrolled<wxWindow>::Refresh();
        canvas.Update();
    }
    if (g_paints - before < static_cast<int>(state.iterations()))
        state.SkipWithError("the canvas was not painted on every Update");
}

// A drawn 24-MP chart with known truth in the window, calibrated, a package selected, the
// extraction panel open; the colour picked (untimed) where a user picks it for the first series.
// Returns the session, or null when the panel did not come; pick is where the colour was picked.
ExtractionSession* ExtractSetUp(bool markers, wxRealPoint* pick = nullptr)
{
    using namespace extractcharts;
    static const Chart lines =
        Draw(Figure{"line 2 px", false, 2, false}, Variant{"plain", false, false}, kBigWidth, kBigHeight);
    static const Chart dots =
        Draw(Figure{"markers", true, 0, false}, Variant{"plain", false, false}, kBigWidth, kBigHeight);
    const Chart& chart = markers ? dots : lines;
    Fresh();
    Document& doc = g_frame->GetDocument();
    doc.SetPicture(chart.picture, "chart.png");
    doc.ApplySettings(chart.settings);
    doc.AddPackage("found");
    ExtractPanel* panel = OpenExtractPanel();
    ExtractionSession* session = Canvas().GetExtraction();
    if (!panel || !session)
        return nullptr;
    const Series& series = chart.series[0];
    wxRealPoint at = series.seed;
    if (markers) {
        const auto largest = std::max_element(series.markerSizes.begin(), series.markerSizes.end());
        at = series.markers[largest - series.markerSizes.begin()];
    }
    wxRadioButton* kind = markers ? panel->m_markersRadio : panel->m_lineRadio;
    kind->SetValue(true);
    wxCommandEvent choose(wxEVT_RADIOBUTTON, kind->GetId());
    choose.SetEventObject(kind);
    kind->ProcessWindowEvent(choose);
    session->SetDistance(30);
    if (pick)
        *pick = at;
    if (!session->PickColour(at.x, at.y))
        return nullptr;
    FirstPaint();
    return session;
}

// Find pressed on the panel, until the canvas shows the points found: the whole plot area of the
// 24-MP chart, a line (a point every 3 pixels) or its markers.
void BM_ExtractFind(benchmark::State& state, bool markers)
{
    ExtractionSession* session = ExtractSetUp(markers);
    if (!session) {
        state.SkipWithError("no extraction panel");
        return;
    }
    ExtractPanel* panel = ExtractTestAccess::Panel(*g_frame);
    const int before = g_paints;
    for (auto _ : state) {
        wxCommandEvent find(wxEVT_BUTTON, panel->m_findButton->GetId());
        find.SetEventObject(panel->m_findButton);
        panel->m_findButton->ProcessWindowEvent(find);
        // The search runs on a thread of its own; its outcome comes back as an event.
        while (session->Finding()) {
            wxYield();
            std::this_thread::yield();
        }
        Canvas().Update();
    }
    if (!session->HasFound() || g_paints - before < static_cast<int>(state.iterations()))
        state.SkipWithError("Find found nothing, or the canvas was not painted");
    else
        state.counters["points"] = static_cast<double>(session->FoundPoints().size());
    CloseExtractPanel();
}

// A colour picked from the 24-MP picture on a marker, until the canvas shows its tint: the
// colour differences of the whole picture and the size of the marker under the click.
void BM_ExtractPick(benchmark::State& state)
{
    wxRealPoint at;
    ExtractionSession* session = ExtractSetUp(true, &at);
    if (!session) {
        state.SkipWithError("no extraction panel");
        return;
    }
    const int before = g_paints;
    for (auto _ : state) {
        session->PickColour(at.x, at.y);
        Canvas().Update();
    }
    if (g_paints - before < static_cast<int>(state.iterations()))
        state.SkipWithError("the canvas was not painted");
    CloseExtractPanel();
}

// --- export and reading data files -----------------------------------------------------------

void MillionSetUp()
{
    Fresh();
    InstallPackages(*g_frame, g_in.millionPackages);
}

void BM_Export(benchmark::State& state)
{
    MillionSetUp();
    for (auto _ : state)
        WriteExport(g_in.exportFile, g_frame->GetDocument().Packages(), g_frame->GetDocument().Settings(),
                    ExportChoice());
}

// The same lines with plain stdio: fprintf of every name and number into a file.
void BM_ExportFloor(benchmark::State& state)
{
    const wxString path = g_in.dir + "/export-floor.txt";
    const int decimals = 2;
    for (auto _ : state) {
        FILE* file = std::fopen(path.fn_str(), "w");
        for (const DataPackage& package : g_in.millionPackages) {
            std::fprintf(file, "%s\n", static_cast<const char*>(package.name.utf8_str()));
            for (const wxRealPoint& p : package.realPoints)
                std::fprintf(file, "%0.*f\t%0.*f\n", decimals, p.x, decimals, p.y);
            std::fputs("\n", file);
        }
        std::fclose(file);
    }
}

void BM_ReadDataFile(benchmark::State& state)
{
    if (!wxFileName::FileExists(g_in.dataFile)) {
        state.SkipWithError("the program wrote no data file");
        return;
    }
    Fresh();
    for (auto _ : state) g_frame->GetContext().ReadDataFile(g_in.dataFile);
    size_t points = 0;
    for (const DataPackage& package : g_frame->GetDocument().Packages()) points += package.screenPoints.size();
    state.counters["points"] = static_cast<double>(points);
}

// The same lines with plain stdio: fgets of every line and strtod of the numbers on it.
void BM_ReadFloor(benchmark::State& state)
{
    if (!wxFileName::FileExists(g_in.dataFile)) {
        state.SkipWithError("the program wrote no data file");
        return;
    }
    for (auto _ : state) {
        FILE* file = std::fopen(g_in.dataFile.fn_str(), "r");
        char line[512];
        double sum = 0;
        while (std::fgets(line, sizeof line, file)) {
            char* end = nullptr;
            sum += std::strtod(line, &end);
            sum += std::strtod(end, nullptr);
        }
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
}

// A value of the calibration edited on a project of 1,000,000 points: every point is converted
// again. axis: a value of an axis calibration on a crooked scan; the floor is the same edit of a
// two-point calibration, the conversion the program has always had.
void BM_Recalibrate(benchmark::State& state, bool axis)
{
    Document doc;
    CalibrationSettings settings;
    settings.calibScreen = {wxRealPoint(0, 1000), wxRealPoint(4000, 0)};
    settings.calibReal = {wxRealPoint(0, 0), wxRealPoint(100, 50)};
    if (axis) {
        settings.axisKind = true;
        AxisPoints& p = settings.axisPoints;
        p.x1 = wxRealPoint(100, 5000);
        p.x2 = wxRealPoint(5900, 5150);
        p.y1 = wxRealPoint(100, 5000);
        p.y2 = wxRealPoint(250, 200);
        p.valueX1 = 0;
        p.valueX2 = 100;
        p.valueY1 = 0;
        p.valueY2 = 50;
        p.threePoints = true;
    }
    doc.Load(g_in.millionPackages, settings, wxImage(), wxString());
    double value = 100;
    for (auto _ : state) {
        value = value == 100 ? 101 : 100;
        if (axis)
            doc.SetAxisValue(1, value);
        else
            doc.SetCalibrationRealPoint(1, value, 50);
        benchmark::DoNotOptimize(doc.Packages()[0].realPoints[0]);
    }
    state.counters["points"] = 1e6;
}

// --- the table -------------------------------------------------------------------------------

// Keeps every run's time per iteration, in milliseconds, by name, and the errors.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> ms;
    std::map<std::string, std::string> errors;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            // The figure's own name, without the suffixes the library adds for the run settings.
            std::string name = run.benchmark_name();
            for (const char* suffix : {"/iterations:", "/min_time:", "/real_time"}) {
                const size_t at = name.find(suffix);
                if (at != std::string::npos)
                    name.erase(at);
            }
            if (run.error_occurred)
                errors[name] = run.error_message;
            else if (run.iterations > 0)
                ms[name] = run.real_accumulated_time * 1000.0 / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

struct Memory {
    double baselineMB = -1;
    double peakMB = -1;
    double historyMB = -1;
};

// Opens the project in a fresh process, so that nothing else of this run raises the peak.
Memory MeasureMemory(const char* self)
{
    Memory memory;
    wxArrayString output, errors;
    const wxString command = wxString::Format("\"%s\" --memory-probe=\"%s\"", self, g_in.project);
    wxExecute(command, output, errors, wxEXEC_SYNC);
    for (const wxString& line : output) {
        double value = 0;
        if (line.StartsWith("baseline=") && line.Mid(9).ToCDouble(&value))
            memory.baselineMB = value;
        if (line.StartsWith("peak=") && line.Mid(5).ToCDouble(&value))
            memory.peakMB = value;
    }
    return memory;
}

void PrintTable(const TableReporter& reporter, const Memory& memory)
{
    auto get = [&](const std::string& name) {
        auto it = reporter.ms.find(name);
        return it == reporter.ms.end() ? -1.0 : it->second;
    };
    int failed = 0;
    std::printf("\nTolvek Digitizer benchmark, %d cores (times per operation)\n\n", wxThread::GetCPUCount());
    std::printf("%-46s %12s %12s %8s  %-34s %s\n", "figure", "ours", "floor", "ratio", "goal", "met");
    auto row = [&](const char* figure, double ours, double floor, const char* unit, const char* goal, double maxOurs,
                   double maxRatio) {
        const bool measured = ours >= 0 && (maxRatio <= 0 || floor > 0);
        const double ratio = measured && floor > 0 ? ours / floor : -1;
        bool met = measured;
        if (measured && maxOurs > 0 && ours > maxOurs)
            met = false;
        if (measured && maxRatio > 0 && ratio > maxRatio)
            met = false;
        if (!met)
            ++failed;
        char oursText[32] = "n/a", floorText[32] = "-", ratioText[32] = "-";
        if (ours >= 0)
            std::snprintf(oursText, sizeof oursText, "%.3f %s", ours, unit);
        if (floor > 0)
            std::snprintf(floorText, sizeof floorText, "%.3f %s", floor, unit);
        if (ratio >= 0)
            std::snprintf(ratioText, sizeof ratioText, "%.3f", ratio);
        std::printf("%-46s %12s %12s %8s  %-34s %s\n", figure, oursText, floorText, ratioText, goal,
                    met ? "yes" : "NO");
    };

    // Figures without a goal of their own, shown beside the others.
    auto info = [&](const char* figure, double ours, double floor, const char* unit) {
        char oursText[32] = "n/a", floorText[32] = "-", ratioText[32] = "-";
        if (ours >= 0)
            std::snprintf(oursText, sizeof oursText, "%.3f %s", ours, unit);
        if (floor > 0)
            std::snprintf(floorText, sizeof floorText, "%.3f %s", floor, unit);
        if (ours >= 0 && floor > 0)
            std::snprintf(ratioText, sizeof ratioText, "%.3f", ours / floor);
        std::printf("%-46s %12s %12s %8s  %-34s %s\n", figure, oursText, floorText, ratioText, "(no goal)", "-");
    };

    row("paint 24 MP, zoom 1 (floor: 1 MP)", get("paint/24MP/zoom1"), get("paint/1MP/zoom1"), "ms",
        "<= 16 ms, ratio <= 1.5", 16, 1.5);
    row("paint 24 MP, zoom 1.4^7 (floor: 1 MP)", get("paint/24MP/zoom1.4^7"), get("paint/1MP/zoom1.4^7"), "ms",
        "<= 16 ms, ratio <= 1.5", 16, 1.5);
    row("first paint at a zoom, 24 MP, zoom 1 (1 MP)", get("paint-new-zoom/24MP/zoom1"),
        get("paint-new-zoom/1MP/zoom1"), "ms", "<= 16 ms, ratio <= 1.5", 16, 1.5);
    row("first paint at a zoom, 24 MP, zoom 1.4^7 (1 MP)", get("paint-new-zoom/24MP/zoom1.4^7"),
        get("paint-new-zoom/1MP/zoom1.4^7"), "ms", "<= 16 ms, ratio <= 1.5", 16, 1.5);
    row("  the same, points as picked, zoom 1 (1 MP)", get("paint-new-zoom/picked/24MP/zoom1"),
        get("paint-new-zoom/picked/1MP/zoom1"), "ms", "<= 16 ms, ratio <= 1.5", 16, 1.5);
    row("  the same, points as picked, zoom 1.4^7 (1 MP)", get("paint-new-zoom/picked/24MP/zoom1.4^7"),
        get("paint-new-zoom/picked/1MP/zoom1.4^7"), "ms", "<= 16 ms, ratio <= 1.5", 16, 1.5);
    info("paint 24 MP, zoom 1.4^-5, whole picture (1 MP)", get("paint/24MP/zoom1.4^-5"), get("paint/1MP/zoom1.4^-5"),
         "ms");
    row("repaint unchanged 24 MP, zoom 1 (floor: 1 MP)", get("repaint/24MP/zoom1"), get("repaint/1MP/zoom1"), "ms",
        "<= 16 ms, ratio <= 1.5", 16, 1.5);
    row("repaint unchanged 24 MP, zoom 1.4^7 (1 MP)", get("repaint/24MP/zoom1.4^7"), get("repaint/1MP/zoom1.4^7"), "ms",
        "<= 16 ms, ratio <= 1.5", 16, 1.5);
    row("Bitmap Angle step (floor: wxImage::Rotate)", get("rotate/SetBitmapAngle"), get("rotate/wxImage::Rotate"), "ms",
        "ratio <= 0.10, equal output", 0, 0.10);
    row("open project 24 MP (floor: libpng decode alone)", get("open/project"), get("open/floor"), "ms", "ratio <= 1.3",
        0, 1.3);
    row("save project 24 MP (floor: libpng encode alone)", get("save/project"), get("save/floor"), "ms",
        "<= 1000 ms, ratio <= 1.5", 1000, 1.5);
    row("data pick, 100000 points (floor: 100)", get("pick/points:100000"), get("pick/points:100"), "ms",
        "<= 16 ms, ratio <= 2", 16, 2);
    row("delete one point, 100000 (floor: 100)", get("delete/points:100000"), get("delete/points:100"), "ms",
        "<= 16 ms, ratio <= 2", 16, 2);
    info("pick, its package shown, 100000 points (1000)", get("pick-shown/points:100000"),
         get("pick-shown/points:1000"), "ms");
    info("scroll step 24 MP, zoom 1, painted", get("scroll-step/24MP/zoom1"), -1, "ms");
    info("scroll step 24 MP, zoom 1.4^-2, painted", get("scroll-step/24MP/zoom1.4^-2"), -1, "ms");
    info("scroll step 24 MP, zoom 1.4^-5, painted", get("scroll-step/24MP/zoom1.4^-5"), -1, "ms");
    info("zoom step 24 MP, zoom 1 and 1.4, painted", get("zoom-step/24MP/zoom1"), -1, "ms");
    row("Ctrl+wheel zoom step 24 MP, painted (floor: button)", get("zoom-step/ctrl-wheel/24MP/zoom1"),
        get("zoom-step/24MP/zoom1"), "ms", "ratio <= 1.2", 0, 1.2);
    row("snap on the canvas, 24 MP (floor: its window)", get("snap/canvas/24MP"), get("snap/canvas/24MP/read-window"),
        "ms", "<= 1 ms", 1, 0);
    const double deleteHalf = get("delete-half");
    for (const char* name : {"undo-delete-half", "redo-delete-half"}) {
        const std::string figure =
            std::string(name[0] == 'u' ? "undo" : "redo") + " of deleting 50000 of 100000 (floor: delete)";
        row(figure.c_str(), get(name), deleteHalf, "ms", "<= 16 ms, ratio <= 2", 16, 2);
    }
    row("history after 1000 picks into 1000000 points", memory.historyMB, -1, "MB", "<= 1 MB", 1, 0);
    const double burst = get("mouse-move");
    const double single = get("mouse-move/painted-each");
    row("mouse move over the canvas (8 a frame; floor: 1)", burst < 0 ? -1 : burst / kMovesPerFrame, single, "ms",
        "<= 0.1 ms", 0.1, 0);
    row("mouse move, magnifier on, 24 MP, painted", get("mouse-move/magnifier"), -1, "ms", "<= 4 ms", 4, 0);
    row("extract preview after slider, 24 MP (expose)", get("extract/preview/24MP"), get("expose/24MP/zoom1"), "ms",
        "<= 50 ms", 50, 0);
    row("extract preview after slider, 24 MP, zoom 1.4^-5 (expose)", get("extract/preview/24MP/zoom1.4^-5"),
        get("expose/24MP/zoom1"), "ms", "<= 50 ms", 50, 0);
    info("repaint 24 MP, zoom 1, tint shown (untinted)", get("extract/repaint/24MP"), get("repaint/24MP/zoom1"), "ms");
    // Find and the colour pick end in a paint as well: the window's paint of a frame it has is
    // their floor too.
    row("extract Find line, 24 MP, painted (expose)", get("extract/find/line/24MP"), get("expose/24MP/zoom1"), "ms",
        "<= 300 ms", 300, 0);
    row("extract Find markers, 24 MP, painted (expose)", get("extract/find/markers/24MP"), get("expose/24MP/zoom1"),
        "ms", "<= 300 ms", 300, 0);
    info("extract colour pick, 24 MP, painted (expose)", get("extract/colour/24MP"), get("expose/24MP/zoom1"), "ms");
    row("export 1,000,000 points (floor: stdio)", get("export/1M"), get("export/stdio"), "ms", "ratio <= 2", 0, 2);
    row("ReadDataFile 1,000,000 points (floor: stdio)", get("read/1M"), get("read/stdio"), "ms", "ratio <= 2", 0, 2);
    row("axis value edit, 1,000,000 points (two-point)", get("recalibrate/axis/1M"), get("recalibrate/two-point/1M"),
        "ms", "ratio <= 1.5", 0, 1.5);
    // The calibration against the truth: charts of known data on turned and sheared scans
    // (examples/accuracy.h), the largest distance between a converted and a true value.
    double worstAxis = 0, worstTwoPoint = 0;
    for (const examples::Chart& chart : examples::AccuracyCharts())
        for (const examples::Crook& crook : examples::Crooks()) {
            worstAxis = std::max(worstAxis,
                                 examples::LargestErrorPixels(chart, crook, examples::AxisCalibrationOf(chart, crook)));
            worstTwoPoint =
                std::max(worstTwoPoint,
                         examples::LargestErrorPixels(chart, crook, examples::TwoPointCalibrationOf(chart, crook)));
        }
    row("axis calibration, crooked scans, worst error", worstAxis, -1, "px", "<= 0.05 px", 0.05, 0);
    info("  two-point calibration of the same scans", worstTwoPoint, -1, "px");
    const double rawMB = kBigWidth * kBigHeight * 3 / 1e6;
    row("peak memory after open, above empty (raw RGB)",
        memory.peakMB >= 0 && memory.baselineMB >= 0 ? memory.peakMB - memory.baselineMB : -1, rawMB, "MB",
        "ratio <= 3", 0, 3);
    for (const auto& error : reporter.errors) std::printf("  %s: %s\n", error.first.c_str(), error.second.c_str());
    std::printf("\n%s\n", failed == 0 ? "Every goal is met." : "Some goals are not met.");
}

void MakeInputs()
{
    g_in.dir = wxFileName::CreateTempFileName(wxStandardPaths::Get().GetTempDir() + "/tolvek-bench");
    wxRemoveFile(g_in.dir);
    wxFileName::Mkdir(g_in.dir, 0777);
    std::fprintf(stderr, "inputs in %s\n", static_cast<const char*>(g_in.dir.utf8_str()));

    g_in.bigPicture = g_in.dir + "/big.png";
    g_in.smallPicture = g_in.dir + "/small.png";
    MakeChartPicture(kBigWidth, kBigHeight, 1).SaveFile(g_in.bigPicture, wxBITMAP_TYPE_PNG);
    MakeChartPicture(kSmallWidth, kSmallHeight, 2).SaveFile(g_in.smallPicture, wxBITMAP_TYPE_PNG);
    g_in.bigImage.LoadFile(g_in.bigPicture, wxBITMAP_TYPE_PNG);
    g_in.bigImage.SetMaskColour(255, 255, 255);

    g_in.paintPackages = MakePackages(10, 1000, kCanvasWidth, kCanvasHeight, 3);
    g_in.pickedPackages = g_in.paintPackages;
    for (DataPackage& package : g_in.pickedPackages) {
        for (wxRealPoint& p : package.screenPoints) p = wxRealPoint(std::floor(p.x), std::floor(p.y));
        package.realPoints = package.screenPoints;
    }
    g_in.millionPackages = MakePackages(10, 100000, kBigWidth, kBigHeight, 4);

    // The project: the big picture and 10 x 1000 points, saved by the program itself.
    Fresh();
    g_frame->GetContext().LoadPicture(g_in.bigPicture);
    InstallPackages(*g_frame, MakePackages(10, 1000, kBigWidth, kBigHeight, 5));
    g_in.project = g_in.dir + "/big.tdp";
    SaveProjectFile(*g_frame, g_in.project);

    MillionSetUp();
    g_in.dataFile = g_in.dir + "/million-data.txt";
    g_in.exportFile = g_in.dir + "/million-export.txt";
    g_frame->GetContext().WriteDataFile(g_in.dataFile);
    Fresh();
}

void RegisterFigures()
{
    using benchmark::RegisterBenchmark;
    const auto ms = benchmark::kMillisecond;
    RegisterBenchmark("recalibrate/axis/1M", BM_Recalibrate, true)->Unit(ms)->UseRealTime();
    RegisterBenchmark("recalibrate/two-point/1M", BM_Recalibrate, false)->Unit(ms)->UseRealTime();
    RegisterBenchmark("paint/24MP/zoom1", BM_Paint, &g_in.bigPicture, 0, true)->Unit(ms)->UseRealTime();
    RegisterBenchmark("paint/1MP/zoom1", BM_Paint, &g_in.smallPicture, 0, true)->Unit(ms)->UseRealTime();
    RegisterBenchmark("paint/24MP/zoom1.4^7", BM_Paint, &g_in.bigPicture, 7, true)->Unit(ms)->UseRealTime();
    RegisterBenchmark("paint/1MP/zoom1.4^7", BM_Paint, &g_in.smallPicture, 7, true)->Unit(ms)->UseRealTime();
    for (const auto& kind : {std::make_pair("", &g_in.paintPackages), std::make_pair("picked/", &g_in.pickedPackages)})
        for (const auto& picture :
             {std::make_pair("24MP", &g_in.bigPicture), std::make_pair("1MP", &g_in.smallPicture)})
            for (const auto& zoom : {std::make_pair("zoom1", 0), std::make_pair("zoom1.4^7", 7)})
                RegisterBenchmark(
                    (std::string("paint-new-zoom/") + kind.first + picture.first + "/" + zoom.first).c_str(),
                    BM_PaintNewZoom, picture.second, zoom.second, kind.second)
                    ->Unit(ms)
                    ->UseRealTime();
    RegisterBenchmark("paint/24MP/zoom1.4^-5", BM_Paint, &g_in.bigPicture, -5, true)->Unit(ms)->UseRealTime();
    RegisterBenchmark("paint/1MP/zoom1.4^-5", BM_Paint, &g_in.smallPicture, -5, true)->Unit(ms)->UseRealTime();
    RegisterBenchmark("repaint/24MP/zoom1", BM_Paint, &g_in.bigPicture, 0, false)->Unit(ms)->UseRealTime();
    RegisterBenchmark("repaint/1MP/zoom1", BM_Paint, &g_in.smallPicture, 0, false)->Unit(ms)->UseRealTime();
    RegisterBenchmark("repaint/24MP/zoom1.4^7", BM_Paint, &g_in.bigPicture, 7, false)->Unit(ms)->UseRealTime();
    RegisterBenchmark("repaint/1MP/zoom1.4^7", BM_Paint, &g_in.smallPicture, 7, false)->Unit(ms)->UseRealTime();
    RegisterBenchmark("rotate/SetBitmapAngle", BM_SetBitmapAngle)->Unit(ms)->UseRealTime()->MinTime(2);
    RegisterBenchmark("rotate/wxImage::Rotate", BM_LibraryRotate)->Unit(ms)->UseRealTime()->Iterations(3);
    RegisterBenchmark("open/project", BM_OpenProject)->Unit(ms)->UseRealTime()->Iterations(3);
    RegisterBenchmark("open/floor", BM_OpenFloor)->Unit(ms)->UseRealTime()->Iterations(3);
    RegisterBenchmark("save/project", BM_SaveProject)->Unit(ms)->UseRealTime()->Iterations(3);
    RegisterBenchmark("save/floor", BM_SaveFloor)->Unit(ms)->UseRealTime()->Iterations(3);
    RegisterBenchmark("pick", BM_Pick, false)->ArgName("points")->Arg(100)->Arg(100000)->Unit(ms)->UseRealTime();
    RegisterBenchmark("pick-shown", BM_Pick, true)->ArgName("points")->Arg(1000)->Arg(100000)->Unit(ms)->UseRealTime();
    for (const int zoomSteps : {0, -2, -5}) {
        const std::string z = zoomSteps == 0 ? "zoom1" : "zoom1.4^" + std::to_string(zoomSteps);
        RegisterBenchmark(("scroll-step/24MP/" + z).c_str(), BM_ViewStep, &g_in.bigPicture, zoomSteps, ViewStep::Scroll)
            ->Unit(ms)
            ->UseRealTime()
            ->MinTime(1);
    }
    RegisterBenchmark("zoom-step/24MP/zoom1", BM_ViewStep, &g_in.bigPicture, 0, ViewStep::ZoomButton)
        ->Unit(ms)
        ->UseRealTime()
        ->MinTime(1);
    RegisterBenchmark("zoom-step/ctrl-wheel/24MP/zoom1", BM_ViewStep, &g_in.bigPicture, 0, ViewStep::ZoomWheel)
        ->Unit(ms)
        ->UseRealTime()
        ->MinTime(1);
    RegisterBenchmark("snap/canvas/24MP", BM_CanvasSnap, false)->Unit(ms)->UseRealTime();
    RegisterBenchmark("snap/canvas/24MP/read-window", BM_CanvasSnap, true)->Unit(ms)->UseRealTime();
    RegisterBenchmark("delete", BM_DeletePoint)->ArgName("points")->Arg(100)->Arg(100000)->Unit(ms)->UseRealTime();
    RegisterBenchmark("delete-half", BM_DeleteHalf, 0)->Unit(ms)->UseRealTime()->Iterations(10);
    RegisterBenchmark("undo-delete-half", BM_DeleteHalf, 1)->Unit(ms)->UseRealTime()->Iterations(10);
    RegisterBenchmark("redo-delete-half", BM_DeleteHalf, 2)->Unit(ms)->UseRealTime()->Iterations(10);
    RegisterBenchmark("mouse-move", BM_MouseMove, kMovesPerFrame)->Unit(ms)->UseRealTime();
    RegisterBenchmark("mouse-move/painted-each", BM_MouseMove, 1)->Unit(ms)->UseRealTime();
    RegisterBenchmark("mouse-move/magnifier", BM_MagnifierMove)->Unit(ms)->UseRealTime();
    RegisterBenchmark("expose/24MP/zoom1", BM_Expose)->Unit(ms)->UseRealTime();
    RegisterBenchmark("extract/preview/24MP", BM_ExtractPreview, 0)->Unit(ms)->UseRealTime();
    RegisterBenchmark("extract/preview/24MP/zoom1.4^-5", BM_ExtractPreview, -5)->Unit(ms)->UseRealTime();
    RegisterBenchmark("extract/repaint/24MP", BM_ExtractRepaint)->Unit(ms)->UseRealTime();
    RegisterBenchmark("extract/find/line/24MP", BM_ExtractFind, false)->Unit(ms)->UseRealTime();
    RegisterBenchmark("extract/find/markers/24MP", BM_ExtractFind, true)->Unit(ms)->UseRealTime();
    RegisterBenchmark("extract/colour/24MP", BM_ExtractPick)->Unit(ms)->UseRealTime();
    RegisterBenchmark("export/1M", BM_Export)->Unit(ms)->UseRealTime()->Iterations(3);
    RegisterBenchmark("export/stdio", BM_ExportFloor)->Unit(ms)->UseRealTime()->Iterations(3);
    RegisterBenchmark("read/1M", BM_ReadDataFile)->Unit(ms)->UseRealTime()->Iterations(3);
    RegisterBenchmark("read/stdio", BM_ReadFloor)->Unit(ms)->UseRealTime()->Iterations(3);
}

// A wx assert is a bug in what is measured: say so on stderr and go on, never open a dialog.
void PrintAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::fprintf(stderr, "wx assert %s:%d in %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
}

bool StartApp(int& argc, char** argv)
{
    // The benchmark keeps no choices in the user's configuration.
    wxConfigBase::DontCreateOnDemand();
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the GUI (no X display? run under xvfb-run -a)\n");
        return false;
    }
    wxSetAssertHandler(PrintAssert);
    if (!wxTheApp->CallOnInit())
        return false;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return true;
}

void MakeFrame()
{
    g_frame = new TolvekDigitizerFrame(nullptr);
    g_frame->SetSize(1260, 980);
    g_frame->Show(true);
    g_frame->m_canvas->Bind(wxEVT_PAINT, [](wxPaintEvent& event) {
        ++g_paints;
        event.Skip();
    });
    PumpEvents();
}

// The child process of MeasureMemory: the empty program's resident size, then the peak while
// and after a project is opened, in MB.
int MemoryProbe(const wxString& project)
{
    MakeFrame();
    PumpEvents();
    const long long baseline = ResidentBytes();
    ResetPeakResident();
    const wxString dir = wxFileName::CreateTempFileName(wxStandardPaths::Get().GetTempDir() + "/tolvek-probe");
    wxRemoveFile(dir);
    wxFileName::Mkdir(dir, 0777);
    OpenProjectFile(*g_frame, project, dir);
    g_frame->m_canvas->Update();
    PumpEvents();
    const long long peak = std::max(PeakResidentBytes(), ResidentBytes());
    std::printf("baseline=%.3f\npeak=%.3f\n", baseline / 1e6, peak / 1e6);
    std::fflush(stdout);
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    wxString probe;
    for (int i = 1; i < argc; ++i) {
        const wxString arg = argv[i];
        if (arg.StartsWith("--memory-probe=", &probe))
            argc = 1;
    }
    if (!StartApp(argc, argv))
        return 1;
    if (!probe.empty()) {
        const int result = MemoryProbe(probe);
        g_frame->Destroy();
        PumpEvents();
        wxEntryCleanup();
        return result;
    }

    benchmark::Initialize(&argc, argv);
    MakeFrame();
    MakeInputs();
    RegisterFigures();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Memory memory = MeasureMemory(argv[0]);
    memory.historyMB = HistoryMegabytesAfterPicks();
    PrintTable(reporter, memory);
    benchmark::Shutdown();

    g_frame->Destroy();
    PumpEvents();
    wxFileName::Rmdir(g_in.dir, wxPATH_RMDIR_RECURSIVE);
    wxEntryCleanup();
    return 0;
}
