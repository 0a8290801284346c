// The canvas paint: background, picture, grid, calibration marks, packages, selection.
//
// Everything is drawn in image pixels of the shown bitmap (the units of m_doc->Settings().calibScreen and of the
// packages' screenPoints) and scaled by the zoom, pen widths, marker sizes and the label font
// included.
//
// The window paint renders the client area into an image first and then copies that image to the
// window unscaled, in one go (double buffering): the window never shows a half-drawn canvas, and
// the rasterising happens here rather than in the display server. Two ways give the same image:
// - plain: the whole canvas through a graphics context on the image, as Draw draws it;
// - fast: the base (background, picture, grid, calibration marks) through a graphics context as
//   well, but leaving out what lies outside the view and handing over only the part of the
//   picture in view (placed so that the scaling samples it as it samples the whole picture, and
//   converted again only when the bitmap or the part changes); then the packages over a copy of
//   the base, and the selection squares over a copy of that, in bands of whole rows, several at
//   once. The packages' markers and segments are placed on the frame as cairo places them, and
//   each is composited from its coverage, which canvas/shapes.* makes with cairo once and keeps
//   for every shape with the same path to the whole pixel (see there why that gives cairo's
//   bytes); what has no coverage, and the selection squares, the bands draw with cairo directly,
//   in exactly the calls that the library's cairo graphics context makes for these shapes (its
//   pens, brushes and paths are not for other threads). Each band is an image over its own rows
//   of the same pixels, its origin moved by whole pixels, so cairo rasterises every shape there
//   as it would over the whole image. The base, and the base with the packages, are kept between
//   paints and reused while nothing they show has changed; each is keyed on everything it shows,
//   compared on every paint, so that no operation of the canvas has to say what it changed (the
//   bitmap, only, by a count the canvas keeps). A package's placed shapes are kept while its
//   points, its types and the view stay, whatever its colours. The selection squares, which lie
//   over everything, are drawn afresh on every paint.
#include <cairo.h>
#include <sys/mman.h>
#include <wx/bitmap.h>
#ifdef __WXGTK3__
#include <gdk-pixbuf/gdk-pixbuf.h>
#endif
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
#include "canvas/shapes.h"
#include "core/numbers.h"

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
constexpr int kPackagePenWidth = shapes::kPenWidth;

// The fast paint's tiles are bands of this many rows (device pixels), the last one smaller: a few
// per core, so that cores that finish early take more.
constexpr int kTileRows = 32;

// Shapes are placed in runs of this many, a run at a time on each core.
constexpr int kShapeChunk = 256;

// The coverage kept between paints is dropped when it holds more than this.
constexpr size_t kCoverageBytes = 64u << 20;

// The part of the canvas in view, in image pixels, grown by a margin that covers a shape's pen
// and its anti-aliased edge: a shape whose box lies outside changes no pixel in view.
class View
{
public:
    View(const wxRect2DDouble& view, double zoom)
        // Half the widest pen, plus half a device pixel for cairo's rounding of positions to
        // 1/256 pixel: a shape touches the pixels its outline reaches into and no others (its
        // flattened outline lies within the true one).
        : m_zoom(zoom),
          m_margin(kPackagePenWidth / 2.0 + 0.5 / zoom),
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
    // Where a package's point is drawn: on the nearest quarter of a device pixel. Markers and
    // segments at the same quarters share their coverage whatever the points' own fractions,
    // and no point is drawn more than an eighth of a device pixel from where it is.
    wxRealPoint Drawn(const wxRealPoint& p) const
    {
        return wxRealPoint(std::round(p.x * m_zoom * 4) / 4 / m_zoom, std::round(p.y * m_zoom * 4) / 4 / m_zoom);
    }

private:
    double m_zoom;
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
    wxRealPoint previous;
    for (size_t j = 0; j < points.size(); ++j) {
        const wxRealPoint p = view.Drawn(points[j]);
        if (view.Near(p, kMarkerSize / 2))
            gc.DrawEllipse(p.x - kMarkerSize / 2, p.y - kMarkerSize / 2, kMarkerSize, kMarkerSize);
        if (j > 0 && line && view.Segment(previous, p))
            gc.StrokeLine(previous.x, previous.y, p.x, p.y);
        previous = p;
    }
    if (package.polygonType == 1 && points.size() >= 2 && line) {
        const wxRealPoint first = view.Drawn(points.front()), last = view.Drawn(points.back());
        if (view.Segment(first, last))
            gc.StrokeLine(first.x, first.y, last.x, last.y);
    }
}

// The packages that the paint shows, in drawing order: the selected one (when valid) for
// "Selected", all for "All Package", none otherwise.
std::vector<const DataPackage*> ShownPackages(const std::vector<DataPackage>& packages, int shown, int selected)
{
    std::vector<const DataPackage*> result;
    if (shown == 0 && IsPackageIndex(selected, packages))
        result.push_back(&packages[selected]);
    else if (shown == 1)
        for (const DataPackage& package : packages) result.push_back(&package);
    return result;
}

// --- cairo, called directly ---------------------------------------------------------------

shapes::Rgba ToRgba(const wxColour& c)
{
    if (!c.IsOk())
        return shapes::Rgba();
    return shapes::Rgba{c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0, c.Alpha() / 255.0};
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
    cairo_surface_t* Surface() const { return m_surface; }

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

bool SamePoints(const std::vector<wxRealPoint>& a, const std::vector<wxRealPoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

// A marker or a segment of a package, with where its coverage goes on the frame and that
// coverage; without coverage it is drawn by cairo directly, tile by tile.
struct Shape {
    shapes::Kind kind;
    wxRealPoint a, b;     // the marker's centre, or the segment's ends
    bool placed = false;  // the placement is known
    bool cached = false;  // it takes its coverage from the cache (when its colours are opaque)
    shapes::Placement placement;
    const shapes::Coverage* coverage = nullptr;
};

// The shapes of one shown package in view, in drawing order, with what they were made from: they
// serve every paint at the same zoom, scroll position and client size while the package's points
// and types stay as they are, whatever its colours.
struct PackageShapes {
    std::vector<wxRealPoint> points;
    int dataType = 0, polygonType = 0;
    wxSize client;
    wxPoint scroll;
    double zoom = 0;
    std::vector<Shape> shapes;

    bool MadeFrom(const DataPackage& p, const wxSize& c, const wxPoint& s, double z) const
    {
        return c == client && s == scroll && z == zoom && p.dataType == dataType && p.polygonType == polygonType &&
               SamePoints(points, p.screenPoints);
    }
};

// The shapes of a package in drawing order, as DrawPackage draws them (at the points' drawn
// places), leaving out what lies outside view.
std::vector<Shape> CollectShapes(const DataPackage& package, const View& view)
{
    std::vector<Shape> result;
    const auto add = [&](shapes::Kind kind, const wxRealPoint& a, const wxRealPoint& b) {
        result.emplace_back();
        Shape& shape = result.back();
        shape.kind = kind;
        shape.a = a;
        shape.b = b;
    };
    const bool line = package.dataType == 0;
    const std::vector<wxRealPoint>& points = package.screenPoints;
    wxRealPoint previous;
    for (size_t j = 0; j < points.size(); ++j) {
        const wxRealPoint p = view.Drawn(points[j]);
        if (view.Near(p, kMarkerSize / 2))
            add(shapes::Kind::Marker, p, p);
        if (j > 0 && line && view.Segment(previous, p))
            add(shapes::Kind::Segment, previous, p);
        previous = p;
    }
    if (package.polygonType == 1 && points.size() >= 2 && line) {
        const wxRealPoint first = view.Drawn(points.front()), last = view.Drawn(points.back());
        if (view.Segment(first, last))
            add(shapes::Kind::Segment, first, last);
    }
    return result;
}

cairo_path_t* ShapePath(shapes::Painter& painter, const Shape& shape)
{
    if (shape.kind == shapes::Kind::Marker)
        return painter.EllipsePath(shape.a.x - kMarkerSize / 2, shape.a.y - kMarkerSize / 2, kMarkerSize, kMarkerSize);
    return painter.LinePath(shape.a.x, shape.a.y, shape.b.x, shape.b.y);
}

// Places a shape on the frame (any thread), cut to the frame's columns. A large shape keeps no
// coverage and is drawn by cairo.
void PlaceShape(Shape& shape, cairo_t* device, double zoom, int frameWidth)
{
    shapes::Painter& painter = shapes::ThreadPainter();
    cairo_path_t* path = ShapePath(painter, shape);
    shape.placed = shapes::CoverageCache::Place(device, path, shape.kind, zoom, &shape.placement);
    if (path)
        cairo_path_destroy(path);
    shape.cached = shape.placed && shapes::CoverageCache::Small(shape.placement) &&
                   shapes::CoverageCache::CutToColumns(&shape.placement, frameWidth);
}

// A package's colours as the shapes are drawn in them. Coverage is blended only for opaque
// colours (the blend is cairo's for those); others are drawn by cairo.
struct Colours {
    shapes::Rgba brush, pen;
    uint32_t brushPixel, penPixel;
    bool opaque;

    explicit Colours(const DataPackage& package)
        : brush(ToRgba(package.markerColour)),
          pen(ToRgba(package.groupColour)),
          brushPixel(brush.Pixel()),
          penPixel(pen.Pixel()),
          opaque(brush.Opaque() && pen.Opaque())
    {
    }
    bool Blend(const Shape& shape) const
    {
        return shape.coverage && (shape.kind == shapes::Kind::Marker ? opaque : pen.Opaque());
    }
};

// Draws a shape with cairo, as DrawPackage does.
void PaintShape(cairo_t* cr, const Shape& shape, const Colours& colours)
{
    shapes::Painter& painter = shapes::ThreadPainter();
    if (shape.kind == shapes::Kind::Marker)
        painter.Ellipse(cr, shape.a.x - kMarkerSize / 2, shape.a.y - kMarkerSize / 2, kMarkerSize, kMarkerSize,
                        colours.brush, colours.pen);
    else
        painter.Line(cr, shape.a.x, shape.a.y, shape.b.x, shape.b.y, colours.pen);
}

// The packages' shapes over the rows of tile of image, in order: their coverage composited where
// they have one, cairo drawing the others.
void PaintShapes(const Image& image, const wxRect& tile, const wxPoint& scroll, double zoom,
                 const std::vector<PackageShapes>& packages, const std::vector<Colours>& colours)
{
    std::unique_ptr<PartContext> cr;
    bool cairoDrew = false;
    const int rowEnd = tile.y + tile.height;
    for (size_t i = 0; i < packages.size(); ++i) {
        const Colours& colour = colours[i];
        for (const Shape& shape : packages[i].shapes) {
            if (shape.placed && (shape.placement.bottom <= tile.y || shape.placement.top >= rowEnd))
                continue;
            if (colour.Blend(shape)) {
                if (cairoDrew) {
                    cairo_surface_flush(cr->Surface());
                    cairoDrew = false;
                }
                shapes::Composite(image.Data(), image.Stride(), tile.y, rowEnd, shape.placement, *shape.coverage,
                                  colour.brushPixel, colour.penPixel);
            } else {
                if (!cr)
                    cr = std::make_unique<PartContext>(image, tile, scroll, zoom);
                else if (!cairoDrew)
                    cairo_surface_mark_dirty(cr->Surface());
                PaintShape(cr->Get(), shape, colour);
                cairoDrew = true;
            }
        }
    }
    if (cairoDrew)
        cairo_surface_flush(cr->Surface());
}

// The selection squares of package, as the paint's last step draws them.
void PaintSelection(cairo_t* cr, const DataPackage& package, const View& view)
{
    shapes::Painter& painter = shapes::ThreadPainter();
    const shapes::Rgba red = ToRgba(wxColour(255, 0, 0));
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

// Places the shapes on the frame and finds their coverage in the cache, making what it lacks,
// on all the workers.
void PlaceShapes(const std::vector<Shape*>& fresh, Workers& workers, shapes::CoverageCache& cache,
                 const wxPoint& scroll, double zoom, int frameWidth)
{
    const int count = static_cast<int>(fresh.size());
    const int chunks = (count + kShapeChunk - 1) / kShapeChunk;
    workers.Run(chunks, [&](int chunk) {
        cairo_t* device = shapes::ThreadPainter().Device(-scroll.x, -scroll.y, zoom);
        for (int i = chunk * kShapeChunk; i < std::min(count, (chunk + 1) * kShapeChunk); ++i) {
            Shape& shape = *fresh[i];
            PlaceShape(shape, device, zoom, frameWidth);
            if (shape.cached)
                shape.coverage = cache.Look(shape.placement);
        }
    });
    // The entries missing, each made once, in every shard at once.
    using Made = std::vector<std::pair<const shapes::Placement*, shapes::Coverage*>>;
    std::vector<Made> madeIn(shapes::CoverageCache::kShards);
    workers.Run(shapes::CoverageCache::kShards, [&](int shard) {
        for (Shape* shape : fresh) {
            if (!shape->cached || shape->coverage || shapes::CoverageCache::ShardOf(shape->placement) != shard)
                continue;
            bool isNew = false;
            shapes::Coverage* coverage = cache.Make(shape->placement, &isNew);
            if (isNew)
                madeIn[shard].emplace_back(&shape->placement, coverage);
            shape->coverage = coverage;
        }
    });
    Made made;
    for (const Made& some : madeIn) made.insert(made.end(), some.begin(), some.end());
    workers.Run(static_cast<int>(made.size()),
                [&](int i) { shapes::CoverageCache::Fill(*made[i].first, zoom, made[i].second); });
}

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


cairo_surface_t* SurfaceOf(const wxGraphicsBitmap& bitmap)
{
    if (bitmap.IsNull())
        return nullptr;
    cairo_surface_t* surface = static_cast<cairo_surface_t*>(bitmap.GetNativeBitmap());
    return surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE ? surface : nullptr;
}

// What the base shows. The picture enters as its generation, which the canvas counts up whenever
// it replaces the shown bitmap, and the part of it in view. (The bitmap object itself would not
// do as a key: a new bitmap often takes the place in memory of the one it replaces, and holding
// on to the old one would keep two full-size bitmaps alive while the picture is rebuilt.)
struct BaseKey {
    wxSize client, window;
    wxPoint scroll;
    double zoom = 0;
    wxSize bitmapSize;
    wxRect part;
    unsigned generation = 0;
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

    // Whether the background and the picture are the same (what DrawUnder draws).
    bool SameUnder(const BaseKey& o) const
    {
        return client == o.client && window == o.window && scroll == o.scroll && zoom == o.zoom &&
               bitmapSize == o.bitmapSize && part == o.part && generation == o.generation && background == o.background;
    }
    bool operator==(const BaseKey& o) const
    {
        if (!(client == o.client && window == o.window && scroll == o.scroll && zoom == o.zoom &&
              bitmapSize == o.bitmapSize && part == o.part && generation == o.generation &&
              gridMode == o.gridMode && decimals == o.decimals &&
              background == o.background && calib.size() == o.calib.size()))
            return false;
        for (size_t i = 0; i < calib.size(); ++i)
            if (calib[i] != o.calib[i])
                return false;
        return true;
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
// beneath the paint, unless it is to be drawn over.
class ImageGraphics
{
public:
    // clear false leaves the image as it is, to draw over.
    ImageGraphics(const Image& image, const wxColour& background, const wxPoint& scroll, bool clear = true)
        : m_cr(cairo_create(image.Surface()))
    {
        if (clear) {
            cairo_set_source_rgb(m_cr, background.Red() / 255.0, background.Green() / 255.0,
                                 background.Blue() / 255.0);
            cairo_paint(m_cr);
        }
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

// A cairo image of the given size whose memory is taken from the system only where it is written:
// a picture of a whole bitmap's size that holds only the part in view costs what that part costs.
// Null when the memory cannot be had.
cairo_surface_t* SparseSurface(cairo_format_t format, const wxSize& size)
{
    const int stride = cairo_format_stride_for_width(format, size.x);
    if (stride <= 0 || size.y <= 0)
        return nullptr;
    const size_t bytes = static_cast<size_t>(stride) * size.y;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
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
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(memory), format, size.x, size.y, stride);
    static cairo_user_data_key_t key;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &key, mapping, release) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        release(mapping);
        return nullptr;
    }
    return surface;
}

// The picture to draw at (0, 0) with the bitmap's size, made from converted, the part of the
// bitmap inside part as the library converts it for drawing: drawn like the whole converted
// bitmap, it gives the same bytes wherever the scaling filter reads only pixels of part. Null
// when the memory for it cannot be had.
//
// Drawing the part as a bitmap of its own at its place would not do: cairo turns the picture's
// placement and the zoom into the scaling filter's fixed-point sampling positions in a way that
// depends on where the picture's origin lies, so those positions, and with them some pixels, come
// out a little different. Here the library converts only the part, as it would convert those
// pixels of the whole bitmap, and the result goes at its place into a picture of the whole
// bitmap's size whose memory outside the part is never written: the scaling sees the very
// picture that the plain paint draws.
wxGraphicsBitmap WholeSizePicture(const wxGraphicsBitmap& converted, const wxRect& part, const wxSize& bitmapSize)
{
    cairo_surface_t* piece = SurfaceOf(converted);
    if (!piece)
        return wxGraphicsBitmap();
    cairo_surface_flush(piece);
    cairo_surface_t* surface = SparseSurface(cairo_image_surface_get_format(piece), bitmapSize);
    if (!surface)
        return wxGraphicsBitmap();
    unsigned char* whole = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* from = cairo_image_surface_get_data(piece);
    const int fromStride = cairo_image_surface_get_stride(piece);
    for (int y = 0; y < part.height; ++y)
        std::memcpy(whole + static_cast<size_t>(part.y + y) * stride + static_cast<size_t>(part.x) * 4,
                    from + static_cast<size_t>(y) * fromStride, static_cast<size_t>(part.width) * 4);
    cairo_surface_mark_dirty(surface);
    // The library's bitmap takes over the surface's reference.
    return wxGraphicsRenderer::GetDefaultRenderer()->CreateBitmapFromNativeBitmap(surface);
}

#ifdef __WXGTK3__
// The same picture as WholeSizePicture makes, converted here, straight from the bitmap's pixels
// and mask and on all the workers, for the kind of bitmap the canvas shows: 24-bit pixels and a
// mask of 0 and 255, which the library turns into premultiplied pixels, opaque or all zero. Null
// for another kind of bitmap (or a mask of other values), which the library converts.
wxGraphicsBitmap ConvertedPart(const wxBitmap& bitmap, const wxRect& part, Workers& workers)
{
    wxMask* mask = bitmap.GetMask();
    if (!mask || bitmap.HasAlpha())
        return wxGraphicsBitmap();
    cairo_surface_t* maskSurface = *mask;
    GdkPixbuf* pixbuf = bitmap.GetPixbufNoMask();
    if (!maskSurface || !pixbuf || cairo_surface_get_type(maskSurface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(maskSurface) != CAIRO_FORMAT_A8 || gdk_pixbuf_get_has_alpha(pixbuf) ||
        gdk_pixbuf_get_n_channels(pixbuf) != 3 || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
        gdk_pixbuf_get_width(pixbuf) != bitmap.GetWidth() || gdk_pixbuf_get_height(pixbuf) != bitmap.GetHeight() ||
        cairo_image_surface_get_width(maskSurface) != bitmap.GetWidth() ||
        cairo_image_surface_get_height(maskSurface) != bitmap.GetHeight())
        return wxGraphicsBitmap();
    cairo_surface_t* surface = SparseSurface(CAIRO_FORMAT_ARGB32, bitmap.GetSize());
    if (!surface)
        return wxGraphicsBitmap();
    cairo_surface_flush(maskSurface);
    const unsigned char* pixels = gdk_pixbuf_read_pixels(pixbuf);
    const int pixelStride = gdk_pixbuf_get_rowstride(pixbuf);
    const unsigned char* maskData = cairo_image_surface_get_data(maskSurface);
    const int maskStride = cairo_image_surface_get_stride(maskSurface);
    unsigned char* out = cairo_image_surface_get_data(surface);
    const int outStride = cairo_image_surface_get_stride(surface);
    std::atomic<bool> otherMask{false};
    constexpr int kRows = 64;
    workers.Run((part.height + kRows - 1) / kRows, [&](int band) {
        for (int y = part.y + band * kRows; y < std::min(part.GetBottom() + 1, part.y + (band + 1) * kRows); ++y) {
            const unsigned char* from = pixels + static_cast<size_t>(y) * pixelStride + static_cast<size_t>(part.x) * 3;
            const unsigned char* m = maskData + static_cast<size_t>(y) * maskStride + part.x;
            uint32_t* to = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outStride) + part.x;
            for (int x = 0; x < part.width; ++x, from += 3) {
                if (m[x] == 255)
                    to[x] = 0xff000000u | static_cast<uint32_t>(from[0]) << 16 | static_cast<uint32_t>(from[1]) << 8 |
                            from[2];
                else if (m[x] == 0)
                    to[x] = 0;
                else
                    otherMask = true;
            }
        }
    });
    cairo_surface_mark_dirty(surface);
    const wxGraphicsBitmap converted = wxGraphicsRenderer::GetDefaultRenderer()->CreateBitmapFromNativeBitmap(surface);
    return otherMask ? wxGraphicsBitmap() : converted;
}
#endif

}  // namespace

struct GUIPanel::PaintBuffers {
    Image frame;  // what the window gets
    Image under;  // background and picture
    Image base;   // those with the grid and calibration marks
    Image scene;  // the base with the packages
    bool underValid = false;
    bool baseValid = false;
    bool sceneValid = false;
    BaseKey baseKey;
    SceneKey sceneKey;
    // The picture as the base draws it (see WholeSizePicture), for the base key's generation and
    // part; kept with the base.
    wxGraphicsBitmap picture;
    shapes::CoverageCache coverage;            // of the packages' markers and segments
    std::vector<PackageShapes> packageShapes;  // of the last scene drawn
    shapes::Disposal disposal;                 // of the shapes no longer needed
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
        baseKey.generation = m_bitmapGeneration;
    }
    baseKey.gridMode = m_doc->Settings().gridMode;
    for (size_t i = 0; i < m_doc->Settings().calibScreen.size(); ++i)
        baseKey.calib.push_back(
            {m_doc->Settings().calibScreen[i], i < m_doc->Settings().calibReal.size(), i < m_doc->Settings().calibReal.size() ? m_doc->Settings().calibReal[i] : wxRealPoint()});
    baseKey.decimals = m_doc->Settings().decimals;
    baseKey.background = background;
    // The base is drawn again when anything it shows changed; its background and picture (the
    // costly part when zoomed out, where the whole picture is scaled down) only when they did.
    const bool drawBase = !buffers.baseValid || !(baseKey == buffers.baseKey);
    const bool drawUnder = drawBase && (!buffers.underValid || !baseKey.SameUnder(buffers.baseKey));
    if (drawUnder) {
        // The picture is converted again only when it or its part in view changed.
        const BaseKey& old = buffers.baseKey;
        if (!buffers.underValid || buffers.picture.IsNull() || old.generation != baseKey.generation ||
            old.part != baseKey.part || old.bitmapSize != baseKey.bitmapSize) {
            buffers.picture = wxGraphicsBitmap();
            const bool whole = baseKey.part == wxRect(baseKey.bitmapSize);
#ifdef __WXGTK3__
            if (!baseKey.part.IsEmpty() && !whole)
                buffers.picture = ConvertedPart(m_bitmap, baseKey.part, buffers.workers);
#endif
            if (!baseKey.part.IsEmpty() && buffers.picture.IsNull()) {
                const wxGraphicsBitmap converted = wxGraphicsRenderer::GetDefaultRenderer()->CreateBitmap(
                    whole ? m_bitmap : m_bitmap.GetSubBitmap(baseKey.part));
                buffers.picture = whole ? converted : WholeSizePicture(converted, baseKey.part, baseKey.bitmapSize);
            }
        }
    }
    if (drawBase)
        buffers.sceneValid = false;

    const std::vector<const DataPackage*> shown = ShownPackages(m_doc->Packages(), m_doc->Settings().packageShown, m_doc->SelectedPackage());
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
    const DataPackage* selection = m_doc->Package(m_doc->SelectedPackage());
    const bool anySelected = selection && !selection->selectedRows.empty();

    // The packages' shapes when the scene must be drawn anew: those of a package whose points,
    // types and view are as at the last paint are taken as they are; the others are collected,
    // placed on the frame and their coverage found or made, several at once. That goes on on the
    // workers while this thread draws the base (through the library's graphics context, which
    // stays on this thread).
    const double zoom = m_zoom;
    std::vector<PackageShapes> packageShapes;
    std::vector<Colours> colours;
    std::thread shaping;
    if (drawScene && !shown.empty()) {
        if (buffers.coverage.Begin(zoom, kCoverageBytes)) {
            // The coverage they point to is gone.
            buffers.disposal.Later(std::move(buffers.packageShapes));
            buffers.packageShapes.clear();
        }
        std::vector<PackageShapes>& last = buffers.packageShapes;
        std::vector<size_t> rebuilt;
        for (const DataPackage* package : shown) {
            colours.emplace_back(*package);
            packageShapes.emplace_back();
            PackageShapes& made = packageShapes.back();
            const auto reusable = std::find_if(last.begin(), last.end(), [&](const PackageShapes& old) {
                return old.zoom != 0 && old.MadeFrom(*package, client, scroll, zoom);
            });
            if (reusable != last.end()) {
                made = std::move(*reusable);
                reusable->zoom = 0;  // taken
            } else {
                rebuilt.push_back(packageShapes.size() - 1);
                made.points = package->screenPoints;
                made.dataType = package->dataType;
                made.polygonType = package->polygonType;
                made.client = client;
                made.scroll = scroll;
                made.zoom = zoom;
            }
        }
        if (!rebuilt.empty())
            shaping = std::thread([&buffers, &packageShapes, &shown, rebuilt, inView, scroll, zoom, client] {
                buffers.workers.Run(static_cast<int>(rebuilt.size()), [&](int i) {
                    packageShapes[rebuilt[i]].shapes = CollectShapes(*shown[rebuilt[i]], View(inView, zoom));
                });
                std::vector<Shape*> fresh;
                for (size_t i : rebuilt)
                    for (Shape& shape : packageShapes[i].shapes) fresh.push_back(&shape);
                PlaceShapes(fresh, buffers.workers, buffers.coverage, scroll, zoom, client.x);
            });
    }

    if (drawUnder) {
        buffers.under.Resize(client);
        {
            ImageGraphics graphics(buffers.under, background, scroll);
            if (graphics.Get()) {
                graphics.Get()->Scale(m_zoom, m_zoom);
                DrawUnder(*graphics.Get(), window, inView, &buffers.picture);
            }
        }
        buffers.underValid = true;
        // A converted picture far larger than the view is not kept.
        if (baseKey.part.width * static_cast<double>(baseKey.part.height) > 4.0 * client.x * client.y)
            buffers.picture = wxGraphicsBitmap();
    }
    if (drawBase) {
        // The grid and the marks over a copy of the background and the picture: the same steps on
        // the same pixels as in one go.
        buffers.base.Resize(client);
        buffers.base.CopyFrom(buffers.under, wxRect(client));
        cairo_surface_mark_dirty(buffers.base.Surface());
        {
            ImageGraphics graphics(buffers.base, background, scroll, false);
            if (graphics.Get()) {
                graphics.Get()->Scale(m_zoom, m_zoom);
                DrawOver(*graphics.Get(), window);
            }
        }
        buffers.baseKey = std::move(baseKey);
        buffers.baseValid = true;
    }
    if (shaping.joinable())
        shaping.join();

    // The tiles: the scene's part (a copy of the base with the packages over it) when the
    // scene must be drawn anew, then the frame's part (a copy of the scene with the selection).
    const std::vector<wxRect> tiles = Tiles(client);
    buffers.workers.Run(static_cast<int>(tiles.size()), [&](int i) {
        const wxRect& tile = tiles[i];
        if (drawScene) {
            buffers.scene.CopyFrom(buffers.base, tile);
            PaintShapes(buffers.scene, tile, scroll, zoom, packageShapes, colours);
        }
        buffers.frame.CopyFrom(buffers.scene, tile);
        if (anySelected) {
            PartContext cr(buffers.frame, tile, scroll, zoom);
            PaintSelection(cr.Get(), *selection, View(InView(tile, scroll, zoom), zoom));
        }
    });
    buffers.sceneValid = true;
    if (drawScene) {
        buffers.disposal.Later(std::move(buffers.packageShapes));
        buffers.packageShapes = std::move(packageShapes);
    }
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
    const bool haveSelected = m_doc->Package(m_doc->SelectedPackage()) != nullptr;
    if (m_doc->Settings().packageShown == 0) {
        if (!haveSelected)
            return;
        DrawPackage(gc, m_doc->Packages()[m_doc->SelectedPackage()], view);
    } else if (m_doc->Settings().packageShown == 1) {
        for (const DataPackage& package : m_doc->Packages()) DrawPackage(gc, package, view);
    }

    // The selected points of the selected package, whether its package is shown or not. Rows
    // the data grid reported that are no longer points are passed over.
    if (!haveSelected)
        return;
    const DataPackage& selected = m_doc->Packages()[m_doc->SelectedPackage()];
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
    DrawUnder(gc, windowSize, inView, converted);
    DrawOver(gc, windowSize);
}

void GUIPanel::DrawUnder(wxGraphicsContext& gc, const wxSize& windowSize, const wxRect2DDouble& inView,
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
        if (converted && !converted->IsNull())
            gc.DrawBitmap(*converted, 0, 0, bw, bh);
        else if (part == wxRect(0, 0, bw, bh))
            gc.DrawBitmap(m_bitmap, 0, 0, bw, bh);
        else if (!part.IsEmpty())
            gc.DrawBitmap(m_bitmap.GetSubBitmap(part), part.x, part.y, part.width, part.height);
    }
}

void GUIPanel::DrawOver(wxGraphicsContext& gc, const wxSize& windowSize) const
{
    const int bw = m_bitmap.IsOk() ? m_bitmap.GetWidth() : 0;
    const int bh = m_bitmap.IsOk() ? m_bitmap.GetHeight() : 0;

    // Grid: mode 0 both families, 1 the vertical lines only, 2 the horizontal ones only, others
    // none. The extent compares the window size (device pixels) with the bitmap size (image
    // pixels) as they are, so that the grid covers both.
    if (m_doc->Settings().gridMode >= 0 && m_doc->Settings().gridMode <= 2) {
        gc.SetPen(*wxLIGHT_GREY_PEN);
        const int extent = std::max(std::max(windowSize.x, windowSize.y), std::max(bw, bh));
        const bool vertical = m_doc->Settings().gridMode == 0 || m_doc->Settings().gridMode == 1;
        const bool horizontal = m_doc->Settings().gridMode == 0 || m_doc->Settings().gridMode == 2;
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
    for (size_t i = 0; i < m_doc->Settings().calibScreen.size(); ++i) {
        const wxRealPoint& p = m_doc->Settings().calibScreen[i];
        gc.DrawEllipse(p.x - kCalibRadius, p.y - kCalibRadius, 2 * kCalibRadius, 2 * kCalibRadius);
        gc.StrokeLine(p.x - kCalibCross, p.y, p.x + kCalibCross, p.y);
        gc.StrokeLine(p.x, p.y - kCalibCross, p.x, p.y + kCalibCross);
        // The two lists are kept the same length; a mark without a real point gets no label.
        if (i < m_doc->Settings().calibReal.size())
            gc.DrawText(CalibrationLabel(m_doc->Settings().calibReal[i], m_doc->Settings().decimals), p.x + kCalibLabelOffset, p.y);
    }
    DrawAxesOverlay(gc);
}
