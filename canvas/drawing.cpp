// The canvas paint: background, picture, grid, calibration marks, packages, selection.
//
// Everything is drawn in image pixels of the shown bitmap (the units of m_calibScreen and of the
// packages' screenPoints) and scaled by the zoom, pen widths, marker sizes and the label font
// included.
//
// The window paint renders the client area into an image first and then copies that image to the
// window unscaled, in one go (double buffering): the window never shows a half-drawn canvas, and
// the rasterising happens here rather than in the display server. Two ways give the same image:
// - plain: the whole canvas through a graphics context on the image, as Draw draws it;
// - fast: the base (background, picture, grid, calibration marks) through a graphics context as
//   well, but leaving out what lies outside the view and handing over only the part of the
//   picture in view (placed so that the scaling samples it as it samples the whole picture);
//   then the packages over a copy of the base, and the selection squares over a copy of that, in
//   bands of whole rows, several at once. The bands call cairo directly with exactly the calls
//   that the library's cairo graphics context makes for these shapes (its pens, brushes and paths
//   are not for other threads); each band is an image over its own rows of the same pixels, its
//   origin moved by whole pixels, so cairo rasterises every shape there as it would over the
//   whole image. The base, and the base with the packages, are kept between paints and reused
//   while nothing they show has changed; each is keyed on everything it shows, compared on every
//   paint, so no operation of the canvas has to say what it changed. The selection squares,
//   which lie over everything, are drawn afresh on every paint.
#include <cairo.h>
#include <sys/mman.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "canvas/guipanel.h"
#include "persist/function.h"

namespace
{

// Grid lines lie at every multiple of this many image pixels.
constexpr int kGridSpacing = 100;

// Calibration mark: a circle of this radius and a cross of this half-length; the label starts
// this far right of the point.
constexpr double kCalibRadius = 10.0;
constexpr double kCalibCross = 12.0;
constexpr double kCalibLabelOffset = 15.0;
constexpr int kCalibFontPoints = 12;

// Package markers are circles of this diameter; selected points get a square of this side.
constexpr double kMarkerSize = 8.0;
constexpr double kSelectionSize = 14.0;
constexpr int kPackagePenWidth = 2;

// The fast paint's tiles are bands of this many rows (device pixels), the last one smaller: a few
// per core, so that cores that finish early take more.
constexpr int kTileRows = 32;

bool ValidPackage(int index, const std::vector<DataPackage>& packages)
{
    return index >= 0 && index < static_cast<int>(packages.size());
}

// The part of the canvas in view, in image pixels, grown by a margin that covers a shape's pen
// and its anti-aliased edge: a shape whose box lies outside changes no pixel in view.
class View
{
public:
    View(const wxRect2DDouble& view, double zoom)
        // Half the widest pen, plus half a device pixel for cairo's rounding of positions to
        // 1/256 pixel: a shape touches the pixels its outline reaches into and no others (its
        // flattened outline lies within the true one).
        : m_margin(kPackagePenWidth / 2.0 + 0.5 / zoom),
          m_left(view.m_x - m_margin),
          m_top(view.m_y - m_margin),
          m_right(view.m_x + view.m_width + m_margin),
          m_bottom(view.m_y + view.m_height + m_margin)
    {
    }
    // Whether the square of half-side r around (x, y) reaches into view.
    bool Near(const wxRealPoint& p, double r) const
    {
        return p.x + r >= m_left && p.x - r <= m_right && p.y + r >= m_top && p.y - r <= m_bottom;
    }
    bool Segment(const wxRealPoint& a, const wxRealPoint& b) const
    {
        return std::max(a.x, b.x) >= m_left && std::min(a.x, b.x) <= m_right && std::max(a.y, b.y) >= m_top &&
               std::min(a.y, b.y) <= m_bottom;
    }

private:
    double m_margin;
    double m_left, m_top, m_right, m_bottom;
};

// Everything in view: what the plain paint and Draw use.
wxRect2DDouble Everything()
{
    const double everything = 1e300;
    return wxRect2DDouble(-everything / 2, -everything / 2, everything, everything);
}

// The image pixels that the device pixels of rect show at this zoom and scroll position.
wxRect2DDouble InView(const wxRect& rect, const wxPoint& scroll, double zoom)
{
    return wxRect2DDouble((scroll.x + rect.x) / zoom, (scroll.y + rect.y) / zoom, rect.width / zoom,
                          rect.height / zoom);
}

void DrawPackage(wxGraphicsContext& gc, const DataPackage& package, const View& view)
{
    gc.SetPen(wxPen(package.groupColour, kPackagePenWidth, wxPENSTYLE_SOLID));
    gc.SetBrush(wxBrush(package.markerColour, wxBRUSHSTYLE_SOLID));
    const bool line = package.dataType == 0;
    const std::vector<wxRealPoint>& points = package.screenPoints;
    // Each segment goes over the markers at its ends and under the next marker.
    for (size_t j = 0; j < points.size(); ++j) {
        const wxRealPoint& p = points[j];
        if (view.Near(p, kMarkerSize / 2))
            gc.DrawEllipse(p.x - kMarkerSize / 2, p.y - kMarkerSize / 2, kMarkerSize, kMarkerSize);
        if (j > 0 && line && view.Segment(points[j - 1], p))
            gc.StrokeLine(points[j - 1].x, points[j - 1].y, p.x, p.y);
    }
    if (package.polygonType == 1 && points.size() >= 2 && line && view.Segment(points.front(), points.back()))
        gc.StrokeLine(points.front().x, points.front().y, points.back().x, points.back().y);
}

// The packages that the paint shows, in drawing order: the selected one (when valid) for
// "Selected", all for "All Package", none otherwise.
std::vector<const DataPackage*> ShownPackages(const std::vector<DataPackage>& packages, int shown, int selected)
{
    std::vector<const DataPackage*> result;
    if (shown == 0 && ValidPackage(selected, packages))
        result.push_back(&packages[selected]);
    else if (shown == 1)
        for (const DataPackage& package : packages) result.push_back(&package);
    return result;
}

// --- cairo, called directly ---------------------------------------------------------------

// A colour as the library's cairo pens and brushes hold it; an invalid colour draws nothing.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba ToRgba(const wxColour& c)
{
    if (!c.IsOk())
        return Rgba();
    return Rgba{c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0, c.Alpha() / 255.0};
}

// Draws the packages' shapes and the selection squares with cairo, in the very calls that the
// library's cairo graphics context makes for DrawEllipse, StrokeLine and DrawRectangle with a
// solid pen of width kPackagePenWidth (no half-pixel offset for an even width) and a solid or
// transparent brush: so the pixels are the same. It uses no wx object, so any thread may use its
// own painter.
class ShapePainter
{
public:
    ShapePainter()
        : m_scratchTarget(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
          m_scratch(cairo_create(m_scratchTarget))
    {
    }
    ~ShapePainter()
    {
        cairo_destroy(m_scratch);
        cairo_surface_destroy(m_scratchTarget);
    }
    ShapePainter(const ShapePainter&) = delete;
    ShapePainter& operator=(const ShapePainter&) = delete;

    // DrawEllipse with a brush: the library builds the ellipse in a path of its own, where cairo
    // rounds its points to fixed point at scale 1, then fills that path (even-odd) with the brush
    // and strokes it with the pen.
    void Ellipse(cairo_t* cr, double x, double y, double w, double h, const Rgba& brush, const Rgba& pen)
    {
        if (w <= 0 || h <= 0)
            return;
        cairo_new_path(m_scratch);
        cairo_move_to(m_scratch, x + w, y + h / 2.0);
        w /= 2.0;
        h /= 2.0;
        cairo_save(m_scratch);
        cairo_translate(m_scratch, x + w, y + h);
        cairo_scale(m_scratch, w, h);
        cairo_arc(m_scratch, 0.0, 0.0, 1.0, 0.0, 2 * M_PI);
        cairo_restore(m_scratch);
        cairo_close_path(m_scratch);
        cairo_path_t* path = cairo_copy_path(m_scratch);
        cairo_append_path(cr, path);
        cairo_set_source_rgba(cr, brush.r, brush.g, brush.b, brush.a);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
        cairo_append_path(cr, path);
        ApplyPen(cr, pen);
        cairo_stroke(cr);
        cairo_path_destroy(path);
    }

    // StrokeLine: a path of its own with the two points, stroked with the pen.
    void Line(cairo_t* cr, double x1, double y1, double x2, double y2, const Rgba& pen)
    {
        cairo_new_path(m_scratch);
        cairo_move_to(m_scratch, x1, y1);
        cairo_line_to(m_scratch, x2, y2);
        cairo_path_t* path = cairo_copy_path(m_scratch);
        cairo_append_path(cr, path);
        ApplyPen(cr, pen);
        cairo_stroke(cr);
        cairo_path_destroy(path);
    }

    // DrawRectangle with a transparent brush: the rectangle straight on the context, stroked.
    void Frame(cairo_t* cr, double x, double y, double w, double h, const Rgba& pen)
    {
        ApplyPen(cr, pen);
        cairo_rectangle(cr, x, y, w, h);
        cairo_stroke(cr);
    }

private:
    // A solid pen of the packages' width with the library's default round cap and join.
    static void ApplyPen(cairo_t* cr, const Rgba& pen)
    {
        cairo_set_source_rgba(cr, pen.r, pen.g, pen.b, pen.a);
        cairo_set_line_width(cr, kPackagePenWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_dash(cr, nullptr, 0, 0);
    }

    cairo_surface_t* m_scratchTarget;
    cairo_t* m_scratch;
};

// The painter of the calling thread.
ShapePainter& ThreadPainter()
{
    thread_local ShapePainter painter;
    return painter;
}

// An RGB image the size of the client area.
class Image
{
public:
    Image() = default;
    ~Image()
    {
        if (m_surface)
            cairo_surface_destroy(m_surface);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    void Resize(const wxSize& size)
    {
        if (m_surface && size == m_size)
            return;
        if (m_surface)
            cairo_surface_destroy(m_surface);
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.x, size.y);
        m_size = size;
    }
    cairo_surface_t* Surface() const { return m_surface; }
    const wxSize& Size() const { return m_size; }
    unsigned char* Data() const { return cairo_image_surface_get_data(m_surface); }
    int Stride() const { return cairo_image_surface_get_stride(m_surface); }
    // A cairo image over the device pixels of rect of this image, with the same pixel memory.
    cairo_surface_t* Part(const wxRect& rect) const
    {
        return cairo_image_surface_create_for_data(Data() + rect.y * Stride() + rect.x * 4, CAIRO_FORMAT_RGB24,
                                                   rect.width, rect.height, Stride());
    }
    // Copies the pixels of rect from source, an image of the same size.
    void CopyFrom(const Image& source, const wxRect& rect)
    {
        for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
            std::memcpy(Data() + y * Stride() + rect.x * 4, source.Data() + y * source.Stride() + rect.x * 4,
                        static_cast<size_t>(rect.width) * 4);
    }

private:
    cairo_surface_t* m_surface = nullptr;
    wxSize m_size;
};

// A context on rect of image, set up as the plain paint's context on the whole image after the
// scroll translation and the zoom scale: user (x, y) lands at device (x * zoom - sx, y * zoom - sy)
// of the whole image, whole pixels away from the same place on the part.
class PartContext
{
public:
    PartContext(const Image& image, const wxRect& rect, const wxPoint& scroll, double zoom)
        : m_surface(image.Part(rect)), m_cr(cairo_create(m_surface))
    {
        cairo_translate(m_cr, -scroll.x - rect.x, -scroll.y - rect.y);
        cairo_scale(m_cr, zoom, zoom);
    }
    ~PartContext()
    {
        cairo_destroy(m_cr);
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
    }
    PartContext(const PartContext&) = delete;
    PartContext& operator=(const PartContext&) = delete;
    cairo_t* Get() const { return m_cr; }

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// The packages in drawing order, as DrawPackage draws them, leaving out what lies outside view.
void PaintPackages(cairo_t* cr, const std::vector<const DataPackage*>& packages, const View& view)
{
    ShapePainter& painter = ThreadPainter();
    for (const DataPackage* package : packages) {
        const Rgba pen = ToRgba(package->groupColour);
        const Rgba brush = ToRgba(package->markerColour);
        const bool line = package->dataType == 0;
        const std::vector<wxRealPoint>& points = package->screenPoints;
        for (size_t j = 0; j < points.size(); ++j) {
            const wxRealPoint& p = points[j];
            if (view.Near(p, kMarkerSize / 2))
                painter.Ellipse(cr, p.x - kMarkerSize / 2, p.y - kMarkerSize / 2, kMarkerSize, kMarkerSize, brush, pen);
            if (j > 0 && line && view.Segment(points[j - 1], p))
                painter.Line(cr, points[j - 1].x, points[j - 1].y, p.x, p.y, pen);
        }
        if (package->polygonType == 1 && points.size() >= 2 && line && view.Segment(points.front(), points.back()))
            painter.Line(cr, points.front().x, points.front().y, points.back().x, points.back().y, pen);
    }
}

// The selection squares of package, as the paint's last step draws them.
void PaintSelection(cairo_t* cr, const DataPackage& package, const View& view)
{
    ShapePainter& painter = ThreadPainter();
    const Rgba red = ToRgba(wxColour(255, 0, 0));
    for (int k : package.selectedRows) {
        if (k < 0 || k >= static_cast<int>(package.screenPoints.size()))
            continue;
        const wxRealPoint& p = package.screenPoints[k];
        if (view.Near(p, kSelectionSize / 2))
            painter.Frame(cr, p.x - kSelectionSize / 2, p.y - kSelectionSize / 2, kSelectionSize, kSelectionSize, red);
    }
}

// Threads that run the tiles of a paint. The calling thread takes tiles too and returns when all
// are done; the threads wait between paints.
class Workers
{
public:
    Workers()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned extra = std::min(cores, 32u) - 1;
        for (unsigned i = 0; i < extra; ++i) m_threads.emplace_back([this] { Loop(); });
    }
    ~Workers()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Runs job(0) ... job(count - 1), each once, spread over the threads.
    void Run(int count, const std::function<void(int)>& job)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = &job;
            m_count = count;
            m_next = 0;
            m_running = static_cast<int>(m_threads.size());
            ++m_round;
        }
        m_wake.notify_all();
        Take();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_running == 0; });
        m_job = nullptr;
    }

private:
    void Loop()
    {
        unsigned seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || m_round != seen; });
                if (m_stop)
                    return;
                seen = m_round;
            }
            Take();
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_running == 0)
                m_done.notify_one();
        }
    }
    void Take()
    {
        for (int i = m_next++; i < m_count; i = m_next++) (*m_job)(i);
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(int)>* m_job = nullptr;
    int m_count = 0;
    std::atomic<int> m_next{0};
    int m_running = 0;
    unsigned m_round = 0;
    bool m_stop = false;
};

// The tiles that cover an image of this size: bands of whole rows, the full width each. The
// bands' top and bottom edges cut every shape along whole pixel rows, which leaves cairo's
// coverage of the pixels on either side as it is over the whole image; cuts along columns
// would not (cairo clips edges there at rounded heights and may then sample those rows
// differently), so the tiles are never split across.
std::vector<wxRect> Tiles(const wxSize& size)
{
    std::vector<wxRect> tiles;
    for (int y = 0; y < size.y; y += kTileRows) tiles.emplace_back(0, y, size.x, std::min(kTileRows, size.y - y));
    return tiles;
}

bool SamePoints(const std::vector<wxRealPoint>& a, const std::vector<wxRealPoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

// The bytes of a converted picture part, for comparing one paint's with the next one's.
bool SameSurface(cairo_surface_t* a, cairo_surface_t* b)
{
    if (!a || !b)
        return a == b;
    const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
    if (cairo_image_surface_get_format(a) != cairo_image_surface_get_format(b) ||
        width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b))
        return false;
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    for (int y = 0; y < height; ++y)
        if (std::memcmp(pa + static_cast<size_t>(y) * sa, pb + static_cast<size_t>(y) * sb,
                        static_cast<size_t>(width) * 4) != 0)
            return false;
    return true;
}

cairo_surface_t* SurfaceOf(const wxGraphicsBitmap& bitmap)
{
    if (bitmap.IsNull())
        return nullptr;
    cairo_surface_t* surface = static_cast<cairo_surface_t*>(bitmap.GetNativeBitmap());
    return surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE ? surface : nullptr;
}

// What the base shows. The picture enters as the very pixels that are drawn: its part in view,
// as the library converts it for drawing. (The bitmap object itself would not do as a key: a new
// bitmap often takes the place in memory of the one it replaces, and holding on to the old one
// would keep two full-size bitmaps alive while the picture is rebuilt.)
struct BaseKey {
    wxSize client, window;
    wxPoint scroll;
    double zoom = 0;
    wxSize bitmapSize;
    wxRect part;
    wxGraphicsBitmap picture;
    int gridMode = 0;
    // A calibration mark: where, whether it has a label, and the label's numbers.
    struct Mark {
        wxRealPoint at;
        bool labelled;
        wxRealPoint real;
        bool operator!=(const Mark& o) const
        {
            return at.x != o.at.x || at.y != o.at.y || labelled != o.labelled || real.x != o.real.x ||
                   real.y != o.real.y;
        }
    };
    std::vector<Mark> calib;
    int decimals = 0;
    wxColour background;

    bool operator==(const BaseKey& o) const
    {
        if (!(client == o.client && window == o.window && scroll == o.scroll && zoom == o.zoom &&
              bitmapSize == o.bitmapSize && part == o.part && gridMode == o.gridMode && decimals == o.decimals &&
              background == o.background && calib.size() == o.calib.size()))
            return false;
        for (size_t i = 0; i < calib.size(); ++i)
            if (calib[i] != o.calib[i])
                return false;
        return SameSurface(SurfaceOf(picture), SurfaceOf(o.picture));
    }
};

// What a package shows.
struct PackageLook {
    wxColour group, marker;
    int dataType = 0, polygonType = 0;
    std::vector<wxRealPoint> points;

    explicit PackageLook(const DataPackage& p)
        : group(p.groupColour),
          marker(p.markerColour),
          dataType(p.dataType),
          polygonType(p.polygonType),
          points(p.screenPoints)
    {
    }
    bool Shows(const DataPackage& p) const
    {
        return group == p.groupColour && marker == p.markerColour && dataType == p.dataType &&
               polygonType == p.polygonType && SamePoints(points, p.screenPoints);
    }
};

// What the packages over the base show, the base aside.
struct SceneKey {
    wxSize client;
    wxPoint scroll;
    double zoom = 0;
    std::vector<PackageLook> packages;

    bool Shows(const wxSize& c, const wxPoint& s, double z, const std::vector<const DataPackage*>& shown) const
    {
        if (c != client || s != scroll || z != zoom || shown.size() != packages.size())
            return false;
        for (size_t i = 0; i < shown.size(); ++i)
            if (!packages[i].Shows(*shown[i]))
                return false;
        return true;
    }
};

// A graphics context on all of image, set up as the window's own for the paint: half-pixel
// offset for odd pen widths (the library enables it on window contexts) and the scroll
// translation. The image starts out in the window's background colour, as the window does
// beneath the paint.
class ImageGraphics
{
public:
    ImageGraphics(const Image& image, const wxColour& background, const wxPoint& scroll)
        : m_cr(cairo_create(image.Surface()))
    {
        cairo_set_source_rgb(m_cr, background.Red() / 255.0, background.Green() / 255.0, background.Blue() / 255.0);
        cairo_paint(m_cr);
        m_gc.reset(wxGraphicsContext::CreateFromNative(m_cr));
        if (m_gc) {
            m_gc->EnableOffset(true);
            m_gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            m_gc->Translate(-scroll.x, -scroll.y);
        }
    }
    ~ImageGraphics()
    {
        m_gc.reset();
        cairo_surface_t* target = cairo_get_target(m_cr);
        cairo_destroy(m_cr);
        cairo_surface_flush(target);
    }
    ImageGraphics(const ImageGraphics&) = delete;
    ImageGraphics& operator=(const ImageGraphics&) = delete;
    wxGraphicsContext* Get() const { return m_gc.get(); }

private:
    cairo_t* m_cr;
    std::unique_ptr<wxGraphicsContext> m_gc;
};

// Draws converted, the part of a bitmap of bitmapSize inside part as the library converts it for
// drawing, as the graphics context draws the whole bitmap at (0, 0): to the same bytes wherever
// the scaling filter reads only pixels of part.
//
// Drawing the part as a bitmap of its own at its place would not do: cairo turns the picture's
// placement and the zoom into the scaling filter's fixed-point sampling positions in a way that
// depends on where the picture's origin lies, so those positions, and with them some pixels, come
// out a little different. Here the library converts only the part, as it would convert those
// pixels of the whole bitmap, and the result goes at its place into a picture of the whole
// bitmap's size whose memory outside the part is never written, so never actually taken from
// the system: the scaling sees the very picture that the plain paint draws.
void DrawPicturePart(wxGraphicsContext& gc, const wxGraphicsBitmap& converted, const wxRect& part,
                     const wxSize& bitmapSize)
{
    cairo_surface_t* piece = SurfaceOf(converted);
    if (!piece) {
        gc.DrawBitmap(converted, part.x, part.y, part.width, part.height);
        return;
    }
    cairo_surface_flush(piece);
    const cairo_format_t format = cairo_image_surface_get_format(piece);
    const int width = bitmapSize.x, height = bitmapSize.y;
    const int stride = cairo_format_stride_for_width(format, width);
    const size_t bytes = static_cast<size_t>(stride) * height;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) {
        gc.DrawBitmap(converted, part.x, part.y, part.width, part.height);
        return;
    }
    unsigned char* whole = static_cast<unsigned char*>(memory);
    const unsigned char* from = cairo_image_surface_get_data(piece);
    const int fromStride = cairo_image_surface_get_stride(piece);
    for (int y = 0; y < part.height; ++y)
        std::memcpy(whole + static_cast<size_t>(part.y + y) * stride + static_cast<size_t>(part.x) * 4,
                    from + static_cast<size_t>(y) * fromStride, static_cast<size_t>(part.width) * 4);
    // The memory goes when cairo lets go of the surface.
    struct Mapping {
        void* memory;
        size_t bytes;
    };
    const auto release = [](void* data) {
        const Mapping* mapping = static_cast<Mapping*>(data);
        munmap(mapping->memory, mapping->bytes);
        delete mapping;
    };
    Mapping* mapping = new Mapping{memory, bytes};
    cairo_surface_t* surface = cairo_image_surface_create_for_data(whole, format, width, height, stride);
    static cairo_user_data_key_t key;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &key, mapping, release) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        release(mapping);
        gc.DrawBitmap(converted, part.x, part.y, part.width, part.height);
        return;
    }
    // The library's bitmap takes over the surface's reference.
    const wxGraphicsBitmap shown = gc.GetRenderer()->CreateBitmapFromNativeBitmap(surface);
    gc.DrawBitmap(shown, 0, 0, width, height);
}

}  // namespace

struct GUIPanel::PaintBuffers {
    Image frame;  // what the window gets
    Image base;   // background, picture, grid and calibration marks
    Image scene;  // the base with the packages
    bool baseValid = false;
    bool sceneValid = false;
    BaseKey baseKey;
    SceneKey sceneKey;
    Workers workers;
};

wxString GUIPanel::CalibrationLabel(const wxRealPoint& real, int decimals)
{
    return "(" + FormatNumber(real.x, decimals) + "," + FormatNumber(real.y, decimals) + ")";
}

void GUIPanel::OnDraw(wxDC&)
{
    // The DC handed in is not drawn on: the canvas paints through a graphics context of its own.
    wxPaintDC dc(this);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    int sx = 0, sy = 0;
    CalcUnscrolledPosition(0, 0, &sx, &sy);
    const wxSize client = GetClientSize();
#ifdef __WXGTK3__
    // With GTK 3 both paint DCs of one paint share the toolkit's cairo context, so the origin
    // that the scrolled window set on the DC handed in (minus the scroll position) applies here
    // too: the client area's top-left pixel is at (sx, sy). The rendered image is copied there
    // whole pixel for whole pixel; on a scaled display it would be enlarged, so there the canvas
    // is drawn straight onto the window instead.
    cairo_t* window = static_cast<cairo_t*>(gc->GetNativeContext());
    if (window && client.x > 0 && client.y > 0 && GetContentScaleFactor() == 1.0) {
        RenderFrame(client, wxPoint(sx, sy), m_fastPaint);
        cairo_save(window);
        cairo_set_source_surface(window, m_paintBuffers->frame.Surface(), sx, sy);
        cairo_pattern_set_filter(cairo_get_source(window), CAIRO_FILTER_NEAREST);
        cairo_rectangle(window, sx, sy, client.x, client.y);
        cairo_fill(window);
        cairo_restore(window);
        return;
    }
#else
    // Other toolkits start a new paint DC at the window's origin: shift by the scroll
    // position before the zoom scale, so that image (x, y) lands at (x * zoom - sx, y * zoom - sy).
    gc->Translate(-sx, -sy);
#endif
    DrawInView(*gc, GetSize(), InView(wxRect(client), wxPoint(sx, sy), m_zoom));
}

void GUIPanel::RenderFrame(const wxSize& client, const wxPoint& scroll, bool fast)
{
    if (!m_paintBuffers)
        m_paintBuffers = std::make_shared<PaintBuffers>();
    PaintBuffers& buffers = *m_paintBuffers;
    buffers.frame.Resize(client);
    const wxSize window = GetSize();
    const wxColour background = GetBackgroundColour();

    if (!fast) {
        // Everything, through the graphics context, in one go.
        ImageGraphics graphics(buffers.frame, background, scroll);
        if (graphics.Get())
            Draw(*graphics.Get(), window);
        return;
    }

    const wxRect2DDouble inView = InView(wxRect(client), scroll, m_zoom);
    BaseKey baseKey;
    baseKey.client = client;
    baseKey.window = window;
    baseKey.scroll = scroll;
    baseKey.zoom = m_zoom;
    if (m_bitmap.IsOk()) {
        baseKey.bitmapSize = m_bitmap.GetSize();
        baseKey.part = PicturePart(inView);
        if (!baseKey.part.IsEmpty())
            baseKey.picture = wxGraphicsRenderer::GetDefaultRenderer()->CreateBitmap(
                baseKey.part == wxRect(baseKey.bitmapSize) ? m_bitmap : m_bitmap.GetSubBitmap(baseKey.part));
    }
    baseKey.gridMode = m_gridMode;
    for (size_t i = 0; i < m_calibScreen.size(); ++i)
        baseKey.calib.push_back(
            {m_calibScreen[i], i < m_calibReal.size(), i < m_calibReal.size() ? m_calibReal[i] : wxRealPoint()});
    baseKey.decimals = m_decimals;
    baseKey.background = background;
    if (!buffers.baseValid || !(baseKey == buffers.baseKey)) {
        buffers.base.Resize(client);
        {
            ImageGraphics graphics(buffers.base, background, scroll);
            if (graphics.Get()) {
                graphics.Get()->Scale(m_zoom, m_zoom);
                DrawBase(*graphics.Get(), window, inView, &baseKey.picture);
            }
        }
        // A whole picture far larger than the view is not kept for the next comparison.
        const bool keep = baseKey.part.width * static_cast<double>(baseKey.part.height) <= 4.0 * client.x * client.y;
        buffers.baseKey = std::move(baseKey);
        buffers.baseValid = keep;
        buffers.sceneValid = false;
    }

    const std::vector<const DataPackage*> shown = ShownPackages(m_packages, m_packageShown, m_selectedPackage);
    const bool drawScene = !buffers.sceneValid || !buffers.sceneKey.Shows(client, scroll, m_zoom, shown);
    if (drawScene) {
        buffers.sceneValid = false;
        buffers.scene.Resize(client);
        buffers.sceneKey.client = client;
        buffers.sceneKey.scroll = scroll;
        buffers.sceneKey.zoom = m_zoom;
        buffers.sceneKey.packages.clear();
        for (const DataPackage* package : shown) buffers.sceneKey.packages.emplace_back(*package);
    }
    // The selection squares of the selected package, whatever packages are shown.
    const DataPackage* selection =
        ValidPackage(m_selectedPackage, m_packages) ? &m_packages[m_selectedPackage] : nullptr;
    const bool anySelected = selection && !selection->selectedRows.empty();

    // The tiles: the scene's part (a copy of the base with the packages over it) when the
    // scene must be drawn anew, then the frame's part (a copy of the scene with the selection).
    const std::vector<wxRect> tiles = Tiles(client);
    const double zoom = m_zoom;
    buffers.workers.Run(static_cast<int>(tiles.size()), [&](int i) {
        const wxRect& tile = tiles[i];
        const View view(InView(tile, scroll, zoom), zoom);
        if (drawScene) {
            buffers.scene.CopyFrom(buffers.base, tile);
            if (!shown.empty()) {
                PartContext cr(buffers.scene, tile, scroll, zoom);
                PaintPackages(cr.Get(), shown, view);
            }
        }
        buffers.frame.CopyFrom(buffers.scene, tile);
        if (anySelected) {
            PartContext cr(buffers.frame, tile, scroll, zoom);
            PaintSelection(cr.Get(), *selection, view);
        }
    });
    buffers.sceneValid = true;
    cairo_surface_mark_dirty(buffers.scene.Surface());
    cairo_surface_mark_dirty(buffers.frame.Surface());
}

wxImage GUIPanel::FrameImage() const
{
    if (!m_paintBuffers || !m_paintBuffers->frame.Surface())
        return wxImage();
    const Image& frame = m_paintBuffers->frame;
    cairo_surface_flush(frame.Surface());
    wxImage image(frame.Size().x, frame.Size().y, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < frame.Size().y; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(frame.Data() + y * frame.Stride());
        for (int x = 0; x < frame.Size().x; ++x) {
            *out++ = static_cast<unsigned char>(row[x] >> 16);
            *out++ = static_cast<unsigned char>(row[x] >> 8);
            *out++ = static_cast<unsigned char>(row[x]);
        }
    }
    return image;
}

void GUIPanel::Draw(wxGraphicsContext& gc, const wxSize& windowSize) const
{
    DrawInView(gc, windowSize, Everything());
}

void GUIPanel::DrawInView(wxGraphicsContext& gc, const wxSize& windowSize, const wxRect2DDouble& inView) const
{
    const View view(inView, m_zoom);
    gc.Scale(m_zoom, m_zoom);
    DrawBase(gc, windowSize, inView, nullptr);

    // Packages: 0 the selected one (nothing more when none is), 1 all in list order, so later
    // ones lie over earlier ones, other values none.
    const bool haveSelected = ValidPackage(m_selectedPackage, m_packages);
    if (m_packageShown == 0) {
        if (!haveSelected)
            return;
        DrawPackage(gc, m_packages[m_selectedPackage], view);
    } else if (m_packageShown == 1) {
        for (const DataPackage& package : m_packages) DrawPackage(gc, package, view);
    }

    // The selected points of the selected package, whether its package is shown or not. Rows
    // the data grid reported that are no longer points are passed over.
    if (!haveSelected)
        return;
    const DataPackage& selected = m_packages[m_selectedPackage];
    gc.SetPen(wxPen(wxColour(255, 0, 0), kPackagePenWidth, wxPENSTYLE_SOLID));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (int k : selected.selectedRows) {
        if (k < 0 || k >= static_cast<int>(selected.screenPoints.size()))
            continue;
        const wxRealPoint& p = selected.screenPoints[k];
        if (view.Near(p, kSelectionSize / 2))
            gc.DrawRectangle(p.x - kSelectionSize / 2, p.y - kSelectionSize / 2, kSelectionSize, kSelectionSize);
    }
}

wxRect GUIPanel::PicturePart(const wxRect2DDouble& inView) const
{
    // The part in view, with a few pixels around it that the scaling filter reads for the pixels
    // at the view's edges (more when zoomed out, where it averages 1 / zoom pixels); the whole
    // bitmap when that is all of it.
    const int bw = m_bitmap.IsOk() ? m_bitmap.GetWidth() : 0;
    const int bh = m_bitmap.IsOk() ? m_bitmap.GetHeight() : 0;
    const double margin = 2.0 + 2.0 / m_zoom;
    const int left = static_cast<int>(std::max(0.0, std::floor(inView.m_x - margin)));
    const int top = static_cast<int>(std::max(0.0, std::floor(inView.m_y - margin)));
    const int right = static_cast<int>(std::min<double>(bw, std::ceil(inView.m_x + inView.m_width + margin)));
    const int bottom = static_cast<int>(std::min<double>(bh, std::ceil(inView.m_y + inView.m_height + margin)));
    if (left >= right || top >= bottom)
        return wxRect();
    return wxRect(left, top, right - left, bottom - top);
}

void GUIPanel::DrawBase(wxGraphicsContext& gc, const wxSize& windowSize, const wxRect2DDouble& inView,
                        const wxGraphicsBitmap* converted) const
{
    // Background. The window size is taken as image pixels and so scaled with the rest; below
    // zoom 1 the window's own white background shows beyond it.
    gc.SetBrush(*wxWHITE_BRUSH);
    gc.SetPen(*wxWHITE_PEN);
    gc.DrawRectangle(0, 0, windowSize.x, windowSize.y);

    // Picture.
    const bool havePicture = m_bitmap.IsOk();
    const int bw = havePicture ? m_bitmap.GetWidth() : 0;
    const int bh = havePicture ? m_bitmap.GetHeight() : 0;
    if (havePicture) {
        const wxRect part = PicturePart(inView);
        if (part == wxRect(0, 0, bw, bh)) {
            if (converted && !converted->IsNull())
                gc.DrawBitmap(*converted, 0, 0, bw, bh);
            else
                gc.DrawBitmap(m_bitmap, 0, 0, bw, bh);
        } else if (!part.IsEmpty()) {
            if (converted && !converted->IsNull())
                DrawPicturePart(gc, *converted, part, m_bitmap.GetSize());
            else
                gc.DrawBitmap(m_bitmap.GetSubBitmap(part), part.x, part.y, part.width, part.height);
        }
    }

    // Grid: mode 0 both families, 1 the vertical lines only, 2 the horizontal ones only, others
    // none. The extent compares the window size (device pixels) with the bitmap size (image
    // pixels) as they are, so that the grid covers both.
    if (m_gridMode >= 0 && m_gridMode <= 2) {
        gc.SetPen(*wxLIGHT_GREY_PEN);
        const int extent = std::max(std::max(windowSize.x, windowSize.y), std::max(bw, bh));
        const bool vertical = m_gridMode == 0 || m_gridMode == 1;
        const bool horizontal = m_gridMode == 0 || m_gridMode == 2;
        for (int t = 0; t < extent; t += kGridSpacing) {
            if (vertical)
                gc.StrokeLine(t, 0, t, extent);
            if (horizontal)
                gc.StrokeLine(0, t, extent, t);
        }
    }

    // Calibration marks with their real coordinates.
    gc.SetPen(*wxRED_PEN);
    gc.SetFont(
        wxFont(kCalibFontPoints, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString),
        *wxRED);
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (size_t i = 0; i < m_calibScreen.size(); ++i) {
        const wxRealPoint& p = m_calibScreen[i];
        gc.DrawEllipse(p.x - kCalibRadius, p.y - kCalibRadius, 2 * kCalibRadius, 2 * kCalibRadius);
        gc.StrokeLine(p.x - kCalibCross, p.y, p.x + kCalibCross, p.y);
        gc.StrokeLine(p.x, p.y - kCalibCross, p.x, p.y + kCalibCross);
        // The two lists are kept the same length; a mark without a real point gets no label.
        if (i < m_calibReal.size())
            gc.DrawText(CalibrationLabel(m_calibReal[i], m_decimals), p.x + kCalibLabelOffset, p.y);
    }
}
