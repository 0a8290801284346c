// The canvas's own rasteriser: the packages' shapes and the picture drawn straight into the
// pixels of an RGB image (cairo's RGB24 layout: one 32-bit word a pixel, 0x00RRGGBB), each pixel
// computed from the shape's geometry, so that any thread may draw any rectangle of the image and
// a shape cut into pieces draws exactly what it draws whole.
//
// Edges are anti-aliased from the distance of the pixel's centre to the shape's outline: a pixel
// whose centre lies on the outline is half covered, one a pixel further in is covered whole. For
// the discs, rings, strokes and frames the canvas draws this is within a few percent of the area
// covered, and it never depends on where the shape lies relative to the pixel grid or to the
// rectangle being drawn.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster {

// A colour with alpha, each 0 to 1; alpha 0 draws nothing.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

// Pixels of an RGB image and the rectangle [x0, x1) × [y0, y1) of it that may be drawn on.
// With a twin, the shapes (not the picture) are drawn on a second image of the same layout too,
// with the coverage worked out once for both: the same shapes over two different grounds.
struct Target {
    uint32_t* pixels = nullptr; // the image's pixel (0, 0)
    int stride = 0;             // pixels from one row to the next
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t* twin = nullptr; // the second image's pixel (0, 0), or null
};

// All positions and sizes are in device pixels of the target, pixel (x, y) covering [x, x + 1) ×
// [y, y + 1).

// A filled circle of radius fillRadius in brush, with a ring of the outline centred on that
// circle, penWidth wide, in pen over it (an ellipse drawn with a brush and a pen).
void Marker(const Target& target, double cx, double cy, double fillRadius, double penWidth, const Rgba& brush,
            const Rgba& pen);
// A line from a to b penWidth wide with round caps.
void Segment(const Target& target, double ax, double ay, double bx, double by, double penWidth, const Rgba& pen);
// The outline of the square of half side half around the centre, penWidth wide, round joins.
void SquareFrame(const Target& target, double cx, double cy, double half, double penWidth, const Rgba& pen);
// The rectangle, whole pixels, in an opaque colour.
void FillRect(const Target& target, int x, int y, int width, int height, uint32_t pixel);

// A picture and its reductions to 1/2, 1/4 … of its size, drawn scaled into a target. Level 0
// is the caller's pixels (RGB or RGBA rows, optionally with a mask of 0 and 255), kept by
// pointer: they must outlive the levels. The reductions are made when a scale first needs them,
// each pixel the average of the four it stands for, so that a picture shown at 1/16 of its size
// costs what a picture of that size costs.
class Picture
{
public:
    Picture() = default;
    // channels 3 (RGB) or 4 (RGBA, not premultiplied); mask null or one byte a pixel.
    void Set(const unsigned char* pixels, int stride, int channels, const unsigned char* mask, int maskStride,
             int width, int height);
    void Clear() { Set(nullptr, 0, 3, nullptr, 0, 0, 0); }
    bool IsOk() const { return m_width > 0 && m_height > 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Makes the reductions that a scale of zoom needs. Not thread-safe; run(count, job) runs
    // job(0) … job(count - 1) on any threads and returns when all are done.
    template <class Run> void Prepare(double zoom, Run&& run)
    {
        const int level = IsOk() ? LevelFor(zoom) : 0;
        while (static_cast<int>(m_levels.size()) < level) {
            Level next = Halve(static_cast<int>(m_levels.size()));
            const int rows = next.height;
            constexpr int kRows = 64;
            run((rows + kRows - 1) / kRows, [&](int band) {
                for (int y = band * kRows; y < std::min(rows, (band + 1) * kRows); ++y) FillRow(next, y);
            });
            m_levels.push_back(std::move(next));
        }
    }

    // Draws the picture composited over what the target holds, scaled by zoom, with image
    // position (0, 0) at device (-scrollX, -scrollY): each device pixel shows the picture at its
    // centre, the nearest pixel from zoom 1 on and a blend of the nearest reduction below.
    // Prepare must have run for this zoom. Any thread, any rectangle.
    void Draw(const Target& target, double zoom, double scrollX, double scrollY) const;

    // Bytes held by the reductions.
    size_t Bytes() const;

    static int LevelFor(double zoom);

private:
    struct Level {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels; // premultiplied ARGB
    };
    Level Halve(int from) const;
    void FillRow(Level& level, int y) const;
    // The premultiplied ARGB of level 0's pixel (x, y).
    uint32_t Source(int x, int y) const;
    uint32_t At(int level, int x, int y) const;

    const unsigned char* m_pixels = nullptr;
    int m_stride = 0, m_channels = 3;
    const unsigned char* m_mask = nullptr;
    int m_maskStride = 0;
    int m_width = 0, m_height = 0;
    std::vector<Level> m_levels; // level 1, 2, …
};

} // namespace raster
