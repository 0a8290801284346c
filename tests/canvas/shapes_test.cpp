// A marker or segment composited from its cached coverage must give the bytes that cairo gives
// when it draws the shape itself, at any zoom, sub-pixel position, colour and background, and
// when the shape is cut by any of the image's edges.
#include "canvas/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

using shapes::CoverageCache;
using shapes::Kind;
using shapes::Painter;
using shapes::Placement;
using shapes::Rgba;

// Direct and cached pictures share this size, so one pixel index stands for the same place in both
// and they can be compared word by word.
constexpr int kWidth = 320, kHeight = 200;

// Owns its surface, which the destructor releases, so an Image is used where it is declared and is
// not copied.
struct Image {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    ~Image() { cairo_surface_destroy(surface); }
    uint32_t* Pixels() const { return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)); }
    int Stride() const { return cairo_image_surface_get_stride(surface); }
    // Counts 32-bit words over whole rows as cairo lays them out, padding included if the stride
    // has some. This is why the row of index i is i divided by Stride() / 4, and not by kWidth.
    size_t Count() const { return static_cast<size_t>(Stride() / 4) * kHeight; }
};

// Coordinates are those before zoom and translation. A segment is drawn with the pen alone, so its
// brush can stay at the default.
struct Shape {
    Kind kind;
    double x1, y1, x2, y2;  // a marker's box corner and size, or a segment's ends
    Rgba brush, pen;
};

// Channels are whole 255ths and alpha is 1, so each colour is opaque and stands for exact bytes.
// The braces evaluate the three draws from left to right, which keeps the sequence of colours
// fixed for a given generator state.
Rgba RandomColour(std::mt19937& random)
{
    return Rgba{(random() % 256) / 255.0, (random() % 256) / 255.0, (random() % 256) / 255.0, 1.0};
}

// The caller owns the returned path and destroys it.
cairo_path_t* PathOf(Painter& painter, const Shape& shape)
{
    return shape.kind == Kind::Marker ? painter.EllipsePath(shape.x1, shape.y1, shape.x2, shape.y2)
                                      : painter.LinePath(shape.x1, shape.y1, shape.x2, shape.y2);
}

// Draws shapes both ways over the same background and counts the pixels that differ.
size_t Differences(const std::vector<Shape>& list, double zoom, int tx, int ty, CoverageCache& cache,
                   std::mt19937& random)
{
    // A random colour under each pixel makes a blending error show that a flat background could
    // hide. The top byte is set to 0xff because whole 32-bit words are compared later.
    Image direct, cached;
    for (size_t i = 0; i < direct.Count(); ++i) direct.Pixels()[i] = 0xff000000u | (random() & 0xffffff);
    std::memcpy(cached.Pixels(), direct.Pixels(), direct.Count() * 4);
    // The pixels were written behind cairo's back, so it has to be told before it draws on them.
    cairo_surface_mark_dirty(direct.surface);

    Painter& painter = shapes::ThreadPainter();
    cairo_t* cr = cairo_create(direct.surface);
    // Translating before scaling keeps tx and ty in image pixels: a point x lands at x * zoom +
    // tx.
    cairo_translate(cr, tx, ty);
    cairo_scale(cr, zoom, zoom);
    for (const Shape& s : list) {
        if (s.kind == Kind::Marker)
            painter.Ellipse(cr, s.x1, s.y1, s.x2, s.y2, s.brush, s.pen);
        else
            painter.Line(cr, s.x1, s.y1, s.x2, s.y2, s.pen);
    }
    cairo_destroy(cr);
    // Pending drawing must reach the memory before the pixels are read directly below.
    cairo_surface_flush(direct.surface);

    // The limit of 2^30 bytes leaves ample room for the few small shapes of one list.
    cache.Begin(zoom, 1u << 30);
    for (const Shape& s : list) {
        cairo_path_t* path = PathOf(painter, s);
        Placement placement;
        // Takes the same offset and zoom as the direct drawing, so that both ways give the shape
        // the same sub-pixel position.
        const bool placed = CoverageCache::Place(painter.Device(tx, ty, zoom), path, s.kind, zoom, &placement);
        cairo_path_destroy(path);
        EXPECT_TRUE(placed);
        EXPECT_TRUE(CoverageCache::Small(placement));
        // Nothing to draw of a shape wholly beside the image.
        if (!CoverageCache::CutToColumns(&placement, kWidth)) {
            EXPECT_TRUE(placement.right <= 0 || placement.left >= kWidth);
            continue;
        }
        bool made = false;
        // The key is the placement after the cut to the columns. Make sets the flag for a new
        // entry, which has to be filled before use; a repeated shape is composited from the
        // coverage filled earlier.
        shapes::Coverage* coverage = cache.Make(placement, &made);
        if (made)
            CoverageCache::Fill(placement, zoom, coverage);
        EXPECT_EQ(cache.Look(placement), coverage);
        // Rows are cut here, through the range 0 to kHeight, whereas columns were already cut in
        // the placement.
        shapes::Composite(cairo_image_surface_get_data(cached.surface), cached.Stride(), 0, kHeight, placement,
                          *coverage, s.brush.Pixel(), s.pen.Pixel());
    }
    // All differing pixels are counted, but only the first three are printed, so a badly wrong
    // picture doesn't flood the log.
    size_t differing = 0;
    for (size_t i = 0; i < direct.Count(); ++i) {
        if (direct.Pixels()[i] != cached.Pixels()[i] && differing < 3)
            ADD_FAILURE() << "at (" << i % (direct.Stride() / 4) << "," << i / (direct.Stride() / 4) << ") cairo "
                          << std::hex << direct.Pixels()[i] << ", cached " << cached.Pixels()[i];
        differing += direct.Pixels()[i] != cached.Pixels()[i];
    }
    return differing;
}

struct Case {
    double zoom;
    double top, bottom;  // where the shapes lie, in image rows (beyond the image to cut them)
    bool edges;          // across the image's left and right edges
};

// The rows are multiplied by the zoom on their way to the image: 1 to 9 at a zoom of 1.4^7, about
// 10.54, covers about 10.5 to 95. The ranges -6 to 6 and 190 to 206 at zoom 1 cross the top edge
// at 0 and the bottom edge at 200.
const Case kCases[] = {
    {1.0, 10, 100, false},     {1.4, 8, 70, false},      {1.4 * 1.4 * 1.4, 4, 30, false},
    {1 / 1.4, 15, 150, false}, {std::pow(1.4, 7), 1, 9, false}, {1.0, -6, 6, false},
    {1.0, 190, 206, false},    {2.744, -2, 2, false},    {1.0, 10, 100, true},
    {1.4, 8, 70, true},        {1 / 1.4, 15, 150, true}, {std::pow(1.4, 7), 1, 9, true},
};

TEST(Shapes, CompositedCoverageIsWhatCairoDraws)
{
    // The fixed seed repeats the same shapes on each run, so a failure can be reproduced.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Case& c : kCases) {
        // Keeps shapes clear of the side edges unless the case asks for them. At zoom 1 the span
        // is 290 and the margin 18, so centres lie between 18 and 272.
        const double span = (kWidth - 30) / c.zoom;
        const double margin = 8 + 10 / c.zoom;
        for (int round = 0; round < 40; ++round) {
            std::vector<Shape> list;
            for (int n = 0; n < 12; ++n) {
                // The width left for centres must stay positive: at the largest zoom it is still
                // about 27.5 - 17.9 = 9.6 units.
                double x = margin + unit(random) * (span - 2 * margin);
                // Odd shapes go to the right edge and even ones to the left, up to 5 units to
                // either side of it.
                if (c.edges)
                    x = (n % 2 ? kWidth / c.zoom : 0.0) + (unit(random) - 0.5) * 10;
                const double y = c.top + unit(random) * (c.bottom - c.top);
                // Four of the twelve shapes are segments, n = 2, 5, 8 and 11, which puts two at
                // each edge in the edge cases.
                if (n % 3 == 2)
                    list.push_back({Kind::Segment, x, y, x + (unit(random) - 0.5) * 12 / c.zoom + 1,
                                    y + (unit(random) - 0.5) * 12, Rgba(), RandomColour(random)});
                else
                    list.push_back({Kind::Marker, x - 4, y - 4, 8, 8, RandomColour(random), RandomColour(random)});
            }
            // The same shapes again, moved by whole pixels: their coverage comes from the cache.
            const size_t once = list.size();
            // The bound is taken before the loop because the loop lengthens the list. The shape is
            // copied out first, since push_back may move the elements.
            for (size_t i = 0; i < once; ++i) {
                Shape again = list[i];
                // Dividing by the zoom makes the move 3 pixels in the image, so the sub-pixel
                // position stays the same.
                const double dx = 3 / c.zoom, dy = 0;
                again.x1 += dx;
                again.y1 += dy;
                // A marker's x2 is its width and must not move with it.
                if (again.kind == Kind::Segment)
                    again.x2 += dx;
                list.push_back(again);
            }
            CoverageCache cache;
            const int tx = -static_cast<int>(random() % 4), ty = -static_cast<int>(random() % 4);
            ASSERT_EQ(Differences(list, c.zoom, tx, ty, cache, random), 0u)
                << "zoom " << c.zoom << ", rows " << c.top << " to " << c.bottom << (c.edges ? ", at the edges" : "")
                << ", round " << round;
        }
    }
}

// At zoom 1 the steps of 7 and 2 are whole pixels, so the fractions .375 and .6 stay the same.
// Adding to 30.6 may alter its last bits, and the five paths must share an entry all the same.
TEST(Shapes, TheCacheKeepsOneEntryForShapesWholePixelsApart)
{
    Painter& painter = shapes::ThreadPainter();
    CoverageCache cache;
    cache.Begin(1.0, 1u << 30);
    for (int i = 0; i < 5; ++i) {
        cairo_path_t* path = painter.EllipsePath(20.375 + 7 * i, 30.6 + 2 * i, 8, 8);
        Placement placement;
        ASSERT_TRUE(CoverageCache::Place(painter.Device(0, 0, 1.0), path, Kind::Marker, 1.0, &placement));
        cairo_path_destroy(path);
        bool made = false;
        cache.Make(placement, &made);
        EXPECT_EQ(made, i == 0);
    }
    EXPECT_EQ(cache.Entries(), 1u);
    // The same zoom within the limit keeps the entries; another zoom, or more bytes than the
    // limit, start afresh.
    cache.Begin(1.0, 1u << 30);
    EXPECT_EQ(cache.Entries(), 1u);
    // The one entry held takes more than 10 bytes, so it is dropped although the zoom is
    // unchanged.
    cache.Begin(1.0, 10);
    EXPECT_EQ(cache.Entries(), 0u);
    // Puts an entry back, since the check of another zoom would prove nothing on an empty cache.
    cairo_path_t* path = painter.EllipsePath(20.375, 30.6, 8, 8);
    Placement placement;
    ASSERT_TRUE(CoverageCache::Place(painter.Device(0, 0, 1.0), path, Kind::Marker, 1.0, &placement));
    cairo_path_destroy(path);
    bool made = false;
    cache.Make(placement, &made);
    cache.Begin(1.4, 1u << 30);
    EXPECT_EQ(cache.Entries(), 0u);
}

TEST(Shapes, OnlyOpaqueColoursAreBlendedAndTheirPixelIsCairos)
{
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the
    // commas inside the braces.
    EXPECT_TRUE((Rgba{0.1, 0.2, 0.3, 1.0}.Opaque()));
    EXPECT_FALSE((Rgba{0.1, 0.2, 0.3, 254 / 255.0}.Opaque()));
    EXPECT_FALSE(Rgba().Opaque());
    // The pixel is laid out as alpha, red, green, blue from the top byte: 128 / 255 gives 0x80.
    EXPECT_EQ((Rgba{1.0, 128 / 255.0, 0.0, 1.0}.Pixel()), 0xffff8000u);
    EXPECT_EQ((Rgba{1 / 255.0, 254 / 255.0, 37 / 255.0, 1.0}.Pixel()), 0xff01fe25u);
}

// Cairo keeps path coordinates in 24.8 fixed point, which reaches about 8.4 million, far short of
// 1e12. An ellipse of no width is turned down earlier: its path is null and there is nothing to
// destroy.
TEST(Shapes, PathsBeyondCairosFixedPointAreNotPlaced)
{
    Painter& painter = shapes::ThreadPainter();
    cairo_path_t* path = painter.LinePath(10, 10, 1e12, 10);
    Placement placement;
    EXPECT_FALSE(CoverageCache::Place(painter.Device(0, 0, 1.0), path, Kind::Segment, 1.0, &placement));
    cairo_path_destroy(path);
    EXPECT_EQ(painter.EllipsePath(0, 0, 0, 8), nullptr);
}

}  // namespace
