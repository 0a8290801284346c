// The packages' shapes (markers, segments, selection squares) drawn with cairo directly, and the
// anti-aliased coverage of markers and segments kept between paints.
//
// Painter makes exactly the cairo calls that the library's cairo graphics context makes for
// DrawEllipse, StrokeLine and DrawRectangle with a solid pen of the packages' width, so the pixels
// are the same; it uses no wx object, so any thread may use its own painter.
//
// CoverageCache holds, for a shape's path as cairo places it on the device (fixed point, 1/256
// pixel), the coverage cairo's rasteriser gives each pixel for the fill and for the stroke. cairo
// rasterises a path moved by whole pixels to the same coverage, and composites an opaque colour
// onto an RGB image through that coverage with a rounding we repeat here, so a cached shape
// composited at its place gives the bytes that drawing it with cairo gives (tests/canvas/
// shapes_test.cpp holds both to it). cairo samples the rows of a shape that an image's left or
// right edge cuts a little differently, so such a shape is rasterised on an image cut at the same
// place, and its key says where. Markers of the same size at the same sub-pixel position share one
// entry; a shape drawn again (after a colour, a label or the selection changed, or a point was
// added elsewhere) costs only its compositing.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace shapes
{

// Pen width of the packages' lines and of the selection squares, in image pixels.
constexpr int kPenWidth = 2;

// A colour as the library's cairo pens and brushes hold it; alpha 0 draws nothing.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
    bool Opaque() const { return a == 1.0; }
    // The pixel cairo composites for this colour on an RGB image (opaque colours).
    uint32_t Pixel() const;
};

class Painter
{
public:
    Painter();
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The path the library builds for an ellipse in the box (x, y, w, h), and for a line from
    // (x1, y1) to (x2, y2), in user space; the caller destroys it. Null for an empty ellipse.
    cairo_path_t* EllipsePath(double x, double y, double w, double h);
    cairo_path_t* LinePath(double x1, double y1, double x2, double y2);

    // DrawEllipse with a brush: the path filled (even-odd) with the brush, then stroked with the pen.
    void Ellipse(cairo_t* cr, double x, double y, double w, double h, const Rgba& brush, const Rgba& pen);
    // StrokeLine: the line's own path, stroked with the pen.
    void Line(cairo_t* cr, double x1, double y1, double x2, double y2, const Rgba& pen);
    // DrawRectangle with a transparent brush: the rectangle straight on the context, stroked.
    void Frame(cairo_t* cr, double x, double y, double w, double h, const Rgba& pen);

    // A solid pen of the packages' width with the library's default round cap and join.
    static void ApplyPen(cairo_t* cr, const Rgba& pen);

    // A context that draws nothing, with the matrix of a paint's context: translated by
    // (tx, ty), then scaled by zoom. For placing paths with CoverageCache::Place.
    cairo_t* Device(double tx, double ty, double zoom);

private:
    cairo_surface_t* m_scratchTarget;
    cairo_t* m_scratch;
    cairo_t* m_device;
};

// The painter of the calling thread.
Painter& ThreadPainter();

enum class Kind : int32_t { Marker = 1, Segment = 2 };

// A shape placed on the device: where its coverage goes, and the key of that coverage.
struct Placement {
    // The path on the device in fixed point, less the whole-pixel origin below, with the kind
    // and the path's element types: equal keys rasterise to equal coverage.
    std::vector<int32_t> key;
    int originX = 0, originY = 0;
    // The device pixels the coverage may touch, [left, right) × [top, bottom).
    int left = 0, top = 0, right = 0, bottom = 0;
    // The columns of those that the image has, [from, to) (see CutToColumns).
    int from = 0, to = 0;
    // The key's hash (KeyHash).
    size_t hash = 0;
};

// The coverage of one shape: width × height bytes for the fill (markers only) and the stroke,
// from (x, y) pixels right of and below the placement's (left, top); outside it, none. It lies
// within the placement's columns [from, to).
struct Coverage {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> fill, stroke;
};

// Destroys what it is handed on a thread of its own: freeing the many small blocks of a paint's
// shapes and coverage would otherwise hold up the paint that replaces them.
class Disposal
{
public:
    Disposal() = default;
    ~Disposal() { Wait(); }
    Disposal(const Disposal&) = delete;
    Disposal& operator=(const Disposal&) = delete;

    template <class T>
    void Later(T&& value)
    {
        Wait();
        m_thread = std::thread([gone = std::forward<T>(value)]() mutable { std::decay_t<T>().swap(gone); });
    }

private:
    void Wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    std::thread m_thread;
};

struct KeyHash {
    size_t operator()(const std::vector<int32_t>& key) const;
};

class CoverageCache
{
public:
    // Readies the cache for a paint at this zoom: the entries of another zoom are dropped, and
    // so is everything once the entries hold more than this many bytes. True when it dropped
    // entries (coverage found before is gone).
    bool Begin(double zoom, size_t limitBytes);

    // Places a shape whose path (user space) the device context draws with its current matrix;
    // any thread, with a context of its own. False when the path is empty or reaches so far that
    // cairo's fixed point cannot hold it.
    static bool Place(cairo_t* device, const cairo_path_t* path, Kind kind, double zoom, Placement* placement);
    // Whether a placed shape is small enough for its coverage to be kept.
    static bool Small(const Placement& placement);
    // Cuts a placed shape to the columns [0, width) of the image it goes on. cairo samples the
    // rows of a shape a little differently where an image's left or right edge cuts it, so a cut
    // shape's coverage is made with an edge at the same place, and its key says where. False
    // when nothing of the shape is left.
    static bool CutToColumns(Placement* placement, int width);

    // The entries are kept in this many parts by their key's hash, each of which one thread may
    // make entries in while other threads make entries in the others.
    static constexpr int kShards = 16;
    static int ShardOf(const Placement& placement) { return static_cast<int>(placement.hash % kShards); }

    // The entry for a placement's key, or null; any number of threads at once, while none makes.
    const Coverage* Look(const Placement& placement) const;
    // The entry for a placement's key, made empty when the cache has none yet; Fill makes the
    // coverage of the entries that Make made. One thread at a time in a shard, and none looking.
    Coverage* Make(const Placement& placement, bool* made);
    // Rasterises placement's shape into coverage (any thread, each entry from one thread).
    static void Fill(const Placement& placement, double zoom, Coverage* coverage);

    size_t Entries() const;

private:
    struct Shard {
        std::unordered_map<std::vector<int32_t>, Coverage, KeyHash> entries;
        size_t bytes = 0;
    };
    double m_zoom = 0;
    std::vector<Shard> m_shards = std::vector<Shard>(kShards);
    Disposal m_disposal;
};

// Composites one shape's coverage into the rows [rowBegin, rowEnd) of an RGB24 image (pixel
// memory of rows from the image's row 0, stride in bytes), as cairo fills and then strokes it
// with opaque colours; the placement must lie within the image's columns.
void Composite(unsigned char* pixels, int stride, int rowBegin, int rowEnd, const Placement& placement,
               const Coverage& coverage, uint32_t fillPixel, uint32_t strokePixel);

}  // namespace shapes
