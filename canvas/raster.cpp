#include "canvas/raster.h"

#include <algorithm>
#include <cmath>

namespace raster {
namespace {

// The colour's channels and its alpha in 1/256: a pixel covered by a fraction c of a shape gets
// the colour at alpha c × a.
struct Ink {
    int r, g, b;
    double a;
    explicit Ink(const Rgba& c)
        : r(static_cast<int>(std::lround(std::clamp(c.r, 0.0, 1.0) * 255))),
          g(static_cast<int>(std::lround(std::clamp(c.g, 0.0, 1.0) * 255))),
          b(static_cast<int>(std::lround(std::clamp(c.b, 0.0, 1.0) * 255))), a(std::clamp(c.a, 0.0, 1.0))
    { }
    bool Visible() const { return a > 0; }
};

// The weight in 1/256 with which a pixel covered by a fraction coverage of a shape takes its ink.
inline int Weight(const Ink& ink, double coverage)
{
    return static_cast<int>(coverage * ink.a * 256 + 0.5);
}

inline void Mix(uint32_t& pixel, const Ink& ink, int weight)
{
    if (weight >= 256) {
        pixel = static_cast<uint32_t>(ink.r) << 16 | static_cast<uint32_t>(ink.g) << 8 | static_cast<uint32_t>(ink.b);
        return;
    }
    const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
    pixel = static_cast<uint32_t>(r + (((ink.r - r) * weight) >> 8)) << 16 |
            static_cast<uint32_t>(g + (((ink.g - g) * weight) >> 8)) << 8 |
            static_cast<uint32_t>(b + (((ink.b - b) * weight) >> 8));
}

// One row of a target, and the same row of its twin when it has one.
struct Row {
    uint32_t* pixels;
    uint32_t* twin;
    Row(const Target& t, int y)
        : pixels(t.pixels + static_cast<ptrdiff_t>(y) * t.stride),
          twin(t.twin ? t.twin + static_cast<ptrdiff_t>(y) * t.stride : nullptr)
    { }
    void Blend(int x, const Ink& ink, double coverage) const
    {
        const int weight = Weight(ink, coverage);
        if (weight <= 0)
            return;
        Mix(pixels[x], ink, weight);
        if (twin)
            Mix(twin[x], ink, weight);
    }
};

// The fraction of a pixel covered by the inside of an outline at distance d from its centre (d
// grows outward), for a shape at most thickness wide.
inline double Covered(double inside, double thickness = 1.0)
{
    return std::clamp(inside + 0.5, 0.0, std::min(1.0, thickness));
}

// The rows and columns of target that the box [left, right] × [top, bottom] touches.
struct Span {
    int x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};
Span Clip(const Target& t, double left, double top, double right, double bottom)
{
    Span s;
    s.x0 = std::max(t.x0, static_cast<int>(std::floor(std::max(left, -1e9))));
    s.y0 = std::max(t.y0, static_cast<int>(std::floor(std::max(top, -1e9))));
    s.x1 = std::min(t.x1, static_cast<int>(std::ceil(std::min(right, 1e9))) + 1);
    s.y1 = std::min(t.y1, static_cast<int>(std::ceil(std::min(bottom, 1e9))) + 1);
    return s;
}

inline uint32_t Premultiplied(int r, int g, int b, int a)
{
    if (a == 255)
        return 0xff000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>((r * a + 127) / 255) << 16 |
           static_cast<uint32_t>((g * a + 127) / 255) << 8 | static_cast<uint32_t>((b * a + 127) / 255);
}

// Composites a premultiplied ARGB pixel over an RGB one.
inline void Over(uint32_t& pixel, uint32_t source)
{
    const uint32_t a = source >> 24;
    if (a == 255) {
        pixel = source & 0xffffff;
        return;
    }
    if (a == 0)
        return;
    const uint32_t keep = 255 - a;
    const uint32_t r = ((source >> 16) & 0xff) + (((pixel >> 16) & 0xff) * keep + 127) / 255;
    const uint32_t g = ((source >> 8) & 0xff) + (((pixel >> 8) & 0xff) * keep + 127) / 255;
    const uint32_t b = (source & 0xff) + ((pixel & 0xff) * keep + 127) / 255;
    pixel = std::min(r, 255u) << 16 | std::min(g, 255u) << 8 | std::min(b, 255u);
}

// The blend of four premultiplied pixels with weights (in 1/256) wx and wy towards the second
// column and row.
inline uint32_t Bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t wx, uint32_t wy)
{
    const uint32_t w11 = wx * wy, w10 = wx * (256 - wy), w01 = (256 - wx) * wy, w00 = (256 - wx) * (256 - wy);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c = (((p00 >> shift) & 0xff) * w00 + ((p10 >> shift) & 0xff) * w10 +
                            ((p01 >> shift) & 0xff) * w01 + ((p11 >> shift) & 0xff) * w11 + 32768) >>
                           16;
        out |= std::min(c, 255u) << shift;
    }
    return out;
}

// How a pixel's area spreads across a straight line: the area of the pixel between two lines
// parallel to it, at signed distances from and to from the pixel's centre. The unit square seen
// along the line's normal (nx, ny) spreads over |nx| + |ny|, evenly in the middle and tapering
// linearly at both ends.
class Across
{
public:
    Across(double nx, double ny)
    {
        const double a = std::max(std::abs(nx), std::abs(ny)), b = std::min(std::abs(nx), std::abs(ny));
        m_a = a;
        m_b = b;
        m_p = (a - b) / 2;
        m_q = (a + b) / 2;
    }
    double Within(double from, double to) const { return std::clamp(Below(to) - Below(from), 0.0, 1.0); }

private:
    // The area of the pixel on the near side of the line at distance u.
    double Below(double u) const { return u >= 0 ? 0.5 + Half(u) : 0.5 - Half(-u); }
    double Half(double u) const
    {
        if (u >= m_q)
            return 0.5;
        if (m_b < 1e-9 || u <= m_p)
            return u / m_a;
        return m_p / m_a + (m_q * (u - m_p) - (u * u - m_p * m_p) / 2) / (m_a * m_b);
    }
    double m_a, m_b, m_p, m_q;
};

} // namespace

void Marker(const Target& target, double cx, double cy, double fillRadius, double penWidth, const Rgba& brush,
            const Rgba& pen)
{
    const Ink fill(brush), line(pen);
    const double outer = fillRadius + penWidth / 2, inner = std::max(0.0, fillRadius - penWidth / 2);
    const double reach = outer + 1;
    const Span s = Clip(target, cx - reach, cy - reach, cx + reach, cy + reach);
    if (s.Empty())
        return;
    // A marker of a few pixels has edges that curve within a pixel: its coverage is sampled.
    constexpr int kSamples = 6;
    const bool small = outer < 3.0;
    // A disc smaller than a pixel covers at most its area.
    const double fillArea = std::min(1.0, 3.14159265358979 * fillRadius * fillRadius);
    const double ringArea = std::min(1.0, 3.14159265358979 * (outer * outer - inner * inner));
    for (int y = s.y0; y < s.y1; ++y) {
        const double dy = y + 0.5 - cy;
        const Row row(target, y);
        // The columns the outer circle reaches on this row.
        const double half2 = reach * reach - dy * dy;
        if (half2 <= 0)
            continue;
        const double half = std::sqrt(half2);
        const int from = std::max(s.x0, static_cast<int>(std::floor(cx - half)));
        const int to = std::min(s.x1, static_cast<int>(std::ceil(cx + half)) + 1);
        for (int x = from; x < to; ++x) {
            if (small) {
                // The fractions of the pixel's sample points inside the fill and inside the ring.
                int inFill = 0, inRing = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const double ex = x + (sx + 0.5) / kSamples - cx, ey = y + (sy + 0.5) / kSamples - cy;
                        const double d2 = ex * ex + ey * ey;
                        inFill += d2 < fillRadius * fillRadius;
                        inRing += d2 < outer * outer && d2 >= inner * inner;
                    }
                if (fill.Visible() && inFill)
                    row.Blend(x, fill, inFill / double(kSamples * kSamples));
                if (line.Visible() && inRing)
                    row.Blend(x, line, inRing / double(kSamples * kSamples));
                continue;
            }
            const double dx = x + 0.5 - cx;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d <= inner - 0.5 && fill.Visible() && fill.a >= 1.0 && fillArea >= 1.0) {
                // Inside the ring: the fill alone, whole.
                row.Blend(x, fill, 1.0);
                continue;
            }
            if (fill.Visible()) {
                const double c = std::min(Covered(fillRadius - d), fillArea);
                if (c > 0)
                    row.Blend(x, fill, c);
            }
            if (line.Visible()) {
                double c = Covered(outer - d);
                if (inner > 0)
                    c -= Covered(inner - d);
                c = std::min(c, ringArea);
                if (c > 0)
                    row.Blend(x, line, c);
            }
        }
    }
}

void Segment(const Target& target, double ax, double ay, double bx, double by, double penWidth, const Rgba& pen)
{
    const Ink line(pen);
    if (!line.Visible())
        return;
    const double r = penWidth / 2, reach = r + 1;
    const Span s = Clip(target, std::min(ax, bx) - reach, std::min(ay, by) - reach, std::max(ax, bx) + reach,
                        std::max(ay, by) + reach);
    if (s.Empty())
        return;
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    const double length = std::sqrt(length2);
    const double nx = length > 0 ? dx / length : 1, ny = length > 0 ? dy / length : 0;
    const Across across_(ny, nx);
    constexpr int kSamples = 6;
    const bool thin = penWidth < 3.0;
    for (int y = s.y0; y < s.y1; ++y) {
        const double py = y + 0.5;
        // The columns where a point of the line lies within reach: between the line's points at
        // the heights py - reach and py + reach, widened by reach.
        int from = s.x0, to = s.x1;
        if (std::abs(dy) > 1e-12) {
            const double t0 = std::clamp((py - reach - ay) / dy, 0.0, 1.0);
            const double t1 = std::clamp((py + reach - ay) / dy, 0.0, 1.0);
            const double xa = ax + t0 * dx, xb = ax + t1 * dx;
            from = std::max(from, static_cast<int>(std::floor(std::min(xa, xb) - reach)));
            to = std::min(to, static_cast<int>(std::ceil(std::max(xa, xb) + reach)) + 1);
        }
        const Row row(target, y);
        for (int x = from; x < to; ++x) {
            const double px = x + 0.5;
            const double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : -1;
            double c;
            if (thin && (t * length < 1.0 || (1 - t) * length < 1.0)) {
                // Near the ends of a thin line, where its round caps curve within the pixel: the
                // fraction of the pixel's sample points within the line.
                int inside = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const double qx = x + (sx + 0.5) / kSamples, qy = y + (sy + 0.5) / kSamples;
                        double u = length2 > 0 ? ((qx - ax) * dx + (qy - ay) * dy) / length2 : 0;
                        u = std::clamp(u, 0.0, 1.0);
                        const double ex = qx - (ax + u * dx), ey = qy - (ay + u * dy);
                        inside += ex * ex + ey * ey <= r * r;
                    }
                c = inside / double(kSamples * kSamples);
            } else if (t > 0 && t < 1) {
                // Beside the line: the part of the pixel's area within the band.
                const double across = std::abs((px - ax) * ny - (py - ay) * nx);
                // A pixel reaches at most 0.71 from its centre across the line: wholly inside or
                // wholly outside the band, it needs no more.
                if (across <= r - 0.71)
                    c = 1;
                else if (across >= r + 0.71)
                    continue;
                else
                    c = across_.Within(across - r, across + r);
            } else {
                // Beyond its ends: the round caps.
                const double ex = px - (t <= 0 ? ax : bx), ey = py - (t <= 0 ? ay : by);
                c = Covered(r - std::sqrt(ex * ex + ey * ey), penWidth);
            }
            if (c > 0)
                row.Blend(x, line, c);
        }
    }
}

void SquareFrame(const Target& target, double cx, double cy, double half, double penWidth, const Rgba& pen)
{
    const Ink line(pen);
    if (!line.Visible())
        return;
    const double r = penWidth / 2, reach = half + r + 1;
    const Span s = Clip(target, cx - reach, cy - reach, cx + reach, cy + reach);
    if (s.Empty())
        return;
    const double band = r + 1;
    for (int y = s.y0; y < s.y1; ++y) {
        const double qy = std::abs(y + 0.5 - cy);
        const Row row(target, y);
        const auto pixel = [&](int x) {
            const double qx = std::abs(x + 0.5 - cx);
            double d;
            if (qx <= half && qy <= half)
                d = std::min(half - qx, half - qy);
            else
                d = std::hypot(std::max(qx - half, 0.0), std::max(qy - half, 0.0));
            const double c = Covered(r - d, penWidth);
            if (c > 0)
                row.Blend(x, line, c);
        };
        if (qy < half - band) {
            // Inside the square's rows only its two sides are near.
            const int l0 = std::max(s.x0, static_cast<int>(std::floor(cx - half - band)));
            const int l1 = std::min(s.x1, static_cast<int>(std::ceil(cx - half + band)) + 1);
            const int r0 = std::max(std::max(s.x0, l1), static_cast<int>(std::floor(cx + half - band)));
            const int r1 = std::min(s.x1, static_cast<int>(std::ceil(cx + half + band)) + 1);
            for (int x = l0; x < l1; ++x) pixel(x);
            for (int x = r0; x < r1; ++x) pixel(x);
        } else {
            for (int x = s.x0; x < s.x1; ++x) pixel(x);
        }
    }
}

void FillRect(const Target& target, int x, int y, int width, int height, uint32_t pixel)
{
    const int x0 = std::max(target.x0, x), x1 = std::min(target.x1, x + width);
    const int y0 = std::max(target.y0, y), y1 = std::min(target.y1, y + height);
    for (int y = y0; y < y1; ++y) {
        const Row row(target, y);
        std::fill_n(row.pixels + x0, std::max(0, x1 - x0), pixel);
        if (row.twin)
            std::fill_n(row.twin + x0, std::max(0, x1 - x0), pixel);
    }
}

// --- The picture ---

void Picture::Set(const unsigned char* pixels, int stride, int channels, const unsigned char* mask, int maskStride,
                  int width, int height)
{
    m_pixels = pixels;
    m_stride = stride;
    m_channels = channels;
    m_mask = mask;
    m_maskStride = maskStride;
    m_width = pixels ? width : 0;
    m_height = pixels ? height : 0;
    m_levels.clear();
    m_levels.shrink_to_fit();
}

int Picture::LevelFor(double zoom)
{
    if (!(zoom < 1.0) || !(zoom > 0))
        return 0;
    return std::clamp(static_cast<int>(std::floor(std::log2(1.0 / zoom) + 1e-9)), 0, 30);
}

size_t Picture::Bytes() const
{
    size_t bytes = 0;
    for (const Level& level : m_levels) bytes += level.pixels.size() * sizeof(uint32_t);
    return bytes;
}

uint32_t Picture::Source(int x, int y) const
{
    if (m_mask && m_mask[static_cast<ptrdiff_t>(y) * m_maskStride + x] == 0)
        return 0;
    const unsigned char* p = m_pixels + static_cast<ptrdiff_t>(y) * m_stride + static_cast<ptrdiff_t>(x) * m_channels;
    return Premultiplied(p[0], p[1], p[2], m_channels == 4 ? p[3] : 255);
}

uint32_t Picture::At(int level, int x, int y) const
{
    if (level == 0)
        return Source(x, y);
    const Level& l = m_levels[level - 1];
    return l.pixels[static_cast<size_t>(y) * l.width + x];
}

Picture::Level Picture::Halve(int from) const
{
    const int w = from == 0 ? m_width : m_levels[from - 1].width;
    const int h = from == 0 ? m_height : m_levels[from - 1].height;
    Level level;
    level.width = std::max(1, (w + 1) / 2);
    level.height = std::max(1, (h + 1) / 2);
    level.pixels.resize(static_cast<size_t>(level.width) * level.height);
    return level;
}

void Picture::FillRow(Level& level, int y) const
{
    // The level being made is the next after those made.
    const int from = static_cast<int>(m_levels.size());
    const int w = from == 0 ? m_width : m_levels[from - 1].width;
    const int h = from == 0 ? m_height : m_levels[from - 1].height;
    const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    uint32_t* out = level.pixels.data() + static_cast<size_t>(y) * level.width;
    for (int x = 0; x < level.width; ++x) {
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        const uint32_t p[4] = {At(from, x0, y0), At(from, x1, y0), At(from, x0, y1), At(from, x1, y1)};
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t c = (((p[0] >> shift) & 0xff) + ((p[1] >> shift) & 0xff) + ((p[2] >> shift) & 0xff) +
                                ((p[3] >> shift) & 0xff) + 2) >>
                               2;
            value |= c << shift;
        }
        out[x] = value;
    }
}

void Picture::Draw(const Target& target, double zoom, double scrollX, double scrollY) const
{
    if (!IsOk() || !(zoom > 0) || target.x0 >= target.x1 || target.y0 >= target.y1)
        return;
    const int level = std::min(LevelFor(zoom), static_cast<int>(m_levels.size()));
    const int columns = target.x1 - target.x0;
    if (level == 0 && zoom >= 1.0) {
        // Each device pixel shows the picture's pixel under its centre.
        std::vector<int> source(columns);
        for (int i = 0; i < columns; ++i) {
            const double u = (target.x0 + i + 0.5 + scrollX) / zoom;
            source[i] = u >= 0 && u < m_width ? static_cast<int>(u) : -1;
        }
        for (int y = target.y0; y < target.y1; ++y) {
            const double v = (y + 0.5 + scrollY) / zoom;
            if (!(v >= 0 && v < m_height))
                continue;
            const int sy = static_cast<int>(v);
            uint32_t* row = target.pixels + static_cast<ptrdiff_t>(y) * target.stride + target.x0;
            const unsigned char* from = m_pixels + static_cast<ptrdiff_t>(sy) * m_stride;
            const unsigned char* mask = m_mask ? m_mask + static_cast<ptrdiff_t>(sy) * m_maskStride : nullptr;
            for (int i = 0; i < columns; ++i) {
                const int sx = source[i];
                if (sx < 0 || (mask && mask[sx] == 0))
                    continue;
                const unsigned char* p = from + static_cast<ptrdiff_t>(sx) * m_channels;
                if (m_channels == 3)
                    row[i] = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
                else
                    Over(row[i], Premultiplied(p[0], p[1], p[2], p[3]));
            }
        }
        return;
    }
    // Below zoom 1: a blend of the four pixels of the reduction nearest to the pixel's centre.
    const double scale = std::ldexp(1.0, -level);
    const int lw = level == 0 ? m_width : m_levels[level - 1].width;
    const int lh = level == 0 ? m_height : m_levels[level - 1].height;
    struct Tap {
        int a, b;
        uint32_t weight;
    };
    const auto tap = [&](double position, int size, int pictureSize, Tap* t) {
        // position in picture pixels; false outside the picture.
        if (!(position >= 0 && position < pictureSize))
            return false;
        const double u = position * scale - 0.5;
        const double f = std::floor(u);
        const int a = static_cast<int>(f);
        t->weight = static_cast<uint32_t>((u - f) * 256 + 0.5);
        t->a = std::clamp(a, 0, size - 1);
        t->b = std::clamp(a + 1, 0, size - 1);
        return true;
    };
    std::vector<Tap> taps(columns);
    std::vector<bool> inside(columns);
    for (int i = 0; i < columns; ++i) inside[i] = tap((target.x0 + i + 0.5 + scrollX) / zoom, lw, m_width, &taps[i]);
    for (int y = target.y0; y < target.y1; ++y) {
        Tap ty;
        if (!tap((y + 0.5 + scrollY) / zoom, lh, m_height, &ty))
            continue;
        uint32_t* row = target.pixels + static_cast<ptrdiff_t>(y) * target.stride + target.x0;
        if (level == 0) {
            for (int i = 0; i < columns; ++i) {
                if (!inside[i])
                    continue;
                const Tap& tx = taps[i];
                Over(row[i], Bilinear(Source(tx.a, ty.a), Source(tx.b, ty.a), Source(tx.a, ty.b), Source(tx.b, ty.b),
                                      tx.weight, ty.weight));
            }
        } else {
            const Level& l = m_levels[level - 1];
            const uint32_t* r0 = l.pixels.data() + static_cast<size_t>(ty.a) * l.width;
            const uint32_t* r1 = l.pixels.data() + static_cast<size_t>(ty.b) * l.width;
            for (int i = 0; i < columns; ++i) {
                if (!inside[i])
                    continue;
                const Tap& tx = taps[i];
                Over(row[i], Bilinear(r0[tx.a], r0[tx.b], r1[tx.a], r1[tx.b], tx.weight, ty.weight));
            }
        }
    }
}

} // namespace raster
