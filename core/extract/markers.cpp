// Markers as the thick parts of the match plane.
//
// A marker is a filled blob a few pixels across; error bars, lines joining markers and grid
// lines of the same colour are thin. A morphological opening (an erosion, then a dilation, by a
// two-pixel square) keeps the blobs and drops the one-pixel lines. Before it, the one-pixel gaps
// that a grid line of another colour cuts through a marker are bridged. The parts left are the
// markers; each is measured on the plane's weights over the part and two rings of rim around it
// (the anti-aliased edge, and a triangle's tip that the opening took), leaving out the pixels of
// lines that leave it. Its centre is the weighted centroid, or for a triangle (told by the
// skewness of its weight) the middle of its box, found from its base.
//
// The mask is the match plane with the pixels that hold most of the colour added (through JPEG a
// small marker loses its hue and falls outside the distance, but keeps its weight). The smallest
// markers with a one-pixel line through them, which no opening keeps, are found as short runs
// across the line with the line going on both ways.
//
// A part too large for the size range is opened again with ever wider squares (a two-pixel line
// through it goes at the next); what stays too large holds several markers touching each other,
// and is split into as many as its area holds, when every piece looks like a marker.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/extract/extract.h"
#include "core/parallel.h"

namespace extract {

namespace {

// One byte per pixel, 0 or 1; left unset when made (every pass writes all of it), so that a
// picture of tens of megapixels is not cleared in vain.
class Mask
{
public:
    Mask() = default;
    explicit Mask(size_t count) : m_bytes(new uint8_t[count]), m_count(count) { }
    uint8_t* data() { return m_bytes.get(); }
    const uint8_t* data() const { return m_bytes.get(); }
    size_t size() const { return m_count; }
    uint8_t& operator[](size_t i) { return m_bytes[i]; }
    uint8_t operator[](size_t i) const { return m_bytes[i]; }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_count = 0;
};

// One pass of a binary filter along rows (or columns): out is the OR (any, for a dilation) or the
// AND (all, for an erosion) of the pixels of in over the window [-before, +after] around each
// pixel. Pixels past the edges count as outside (0 or 1). The bytes are 0 or 1, so eight of them
// are taken at once as one 64-bit word.
void Pass(const Mask& in, Mask& out, int width, int height, bool vertical, int before, int after, bool any,
          uint8_t outside)
{
    if (out.size() != in.size())
        out = Mask(in.size());
    const auto load = [](const uint8_t* p) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    };
    const int words = (width + 7) / 8;
    if (!vertical) {
        parallel::For(height, 32, 64, [&](long y0, long y1) {
            // The row with outside pixels around it and room for whole words.
            std::vector<uint8_t> padded(static_cast<size_t>(words) * 8 + before + after + 8, outside);
            std::vector<uint8_t> result(static_cast<size_t>(words) * 8);
            for (long y = y0; y < y1; ++y) {
                const uint8_t* row = in.data() + static_cast<size_t>(y) * width;
                std::copy(row, row + width, padded.begin() + before);
                // padded[x + before] is pixel x; the window of x is padded[x .. x + before + after].
                for (int k = 0; k < words; ++k) {
                    const uint8_t* p = padded.data() + 8 * k;
                    uint64_t v = load(p);
                    for (int d = 1; d <= before + after; ++d) v = any ? v | load(p + d) : v & load(p + d);
                    std::memcpy(result.data() + 8 * k, &v, 8);
                }
                std::copy(result.begin(), result.begin() + width, out.data() + static_cast<size_t>(y) * width);
            }
        });
        return;
    }
    parallel::For(height, 32, 64, [&](long y0, long y1) {
        std::vector<uint8_t> edge(static_cast<size_t>(words) * 8, outside);
        std::vector<uint8_t> result(static_cast<size_t>(words) * 8);
        std::vector<const uint8_t*> rows(before + after + 1);
        const int whole = width / 8;
        for (long y = y0; y < y1; ++y) {
            for (int d = -before; d <= after; ++d) {
                const long r = y + d;
                rows[d + before] = r < 0 || r >= height ? edge.data() : in.data() + static_cast<size_t>(r) * width;
            }
            for (int k = 0; k < whole; ++k) {
                uint64_t v = load(rows[0] + 8 * k);
                for (size_t d = 1; d < rows.size(); ++d)
                    v = any ? v | load(rows[d] + 8 * k) : v & load(rows[d] + 8 * k);
                std::memcpy(result.data() + 8 * k, &v, 8);
            }
            for (int x = whole * 8; x < width; ++x) {
                uint8_t v = rows[0][x];
                for (size_t d = 1; d < rows.size(); ++d) v = any ? (v | rows[d][x]) : (v & rows[d][x]);
                result[x] = v;
            }
            std::copy(result.begin(), result.begin() + width, out.data() + static_cast<size_t>(y) * width);
        }
    });
}

// across holds the pass along the rows.
void Dilate(const Mask& in, Mask& across, Mask& out, int width, int height, int side)
{
    const int a = (side - 1) / 2, b = side - 1 - a;
    Pass(in, across, width, height, false, b, a, true, 0);
    Pass(across, out, width, height, true, b, a, true, 0);
}
void Erode(const Mask& in, Mask& across, Mask& out, int width, int height, int side, uint8_t outside)
{
    const int a = (side - 1) / 2, b = side - 1 - a;
    Pass(in, across, width, height, false, a, b, false, outside);
    Pass(across, out, width, height, true, a, b, false, outside);
}

// A pixel of a marker: matching, or holding most of the colour over the paper. Through
// JPEG a small marker of a strong colour loses much of its hue and falls outside the distance,
// while its weight (taken from its lightness too) still says that it is covered.
constexpr uint8_t kHalfWeight = 200;
// A pixel holding less than this is no part of a line of the colour: it may be a gap that a grid
// line of another colour cuts.
constexpr uint8_t kGapWeight = 64;

inline bool Member(const MatchPlane& plane, size_t i)
{
    return plane.match[i] || plane.weight[i] >= kHalfWeight;
}

// The match mask with the one-pixel gaps that a grid line of another colour cuts across a marker
// bridged: a pixel between two matching ones in its row (or its column), itself holding little of
// the colour, on a line of at least four such pixels across the gap, as a grid line cuts a
// marker. (A pixel holding much of the colour, left out by the distance, is an edge of a line of
// the colour, such as an error bar; and the short gaps beside an error bar, between its cap and
// its marker, stay open.) Over the window of the plane (in coordinates relative to its bounds).
// Whether eight bytes from p are all 0.
inline bool Bare(const uint8_t* p)
{
    uint64_t eight;
    std::memcpy(&eight, p, sizeof eight);
    return eight == 0;
}

Mask Bridged(const MatchPlane& plane, const wxRect& window)
{
    const int width = plane.bounds.width, height = plane.bounds.height;
    const auto match = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && Member(plane, static_cast<size_t>(y) * width + x);
    };
    const auto gap = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && !plane.match[static_cast<size_t>(y) * width + x] &&
               plane.weight[static_cast<size_t>(y) * width + x] < kGapWeight;
    };
    // Between two matching pixels of its row, or of its column.
    const auto betweenInRow = [&](int x, int y) { return gap(x, y) && match(x - 1, y) && match(x + 1, y); };
    const auto betweenInColumn = [&](int x, int y) { return gap(x, y) && match(x, y - 1) && match(x, y + 1); };
    const int least = 4;
    Mask mask(static_cast<size_t>(window.width) * window.height);
    parallel::For(window.height, 64, 128, [&](long j0, long j1) {
        for (long j = j0; j < j1; ++j) {
            const int y = window.y + static_cast<int>(j);
            const uint8_t* m = plane.match.data() + static_cast<size_t>(y) * width + window.x;
            const uint8_t* w = plane.weight.data() + static_cast<size_t>(y) * width + window.x;
            const uint8_t* up = y > 0 ? m - width : nullptr;
            const uint8_t* down = y + 1 < height ? m + width : nullptr;
            uint8_t* out = mask.data() + static_cast<size_t>(j) * window.width;
            const uint8_t* wUp = y > 0 ? w - width : nullptr;
            const uint8_t* wDown = y + 1 < height ? w + width : nullptr;
            for (int i = 0; i < window.width; ++i) {
                // Eight pixels of bare paper, with bare paper beside them in the row and above or
                // below them, bridge nothing: most of a chart, skipped eight at a time.
                const int x8 = window.x + i;
                if (x8 > 0 && x8 + 8 < width && i + 8 <= window.width && !m[i - 1] && !m[i + 8] && !w[i - 1] &&
                    !w[i + 8] && Bare(m + i) && Bare(w + i) &&
                    (!up || !down || (Bare(up + i) && Bare(wUp + i)) || (Bare(down + i) && Bare(wDown + i)))) {
                    std::memset(out + i, 0, 8);
                    i += 7;
                    continue;
                }
                if (m[i] || w[i] >= kHalfWeight) {
                    out[i] = 1;
                    continue;
                }
                out[i] = 0;
                if (w[i] >= kGapWeight)
                    continue;
                // Quick tests first: most pixels are paper far from any match.
                const int x = window.x + i;
                const bool inRow = x > 0 && x + 1 < width && (m[i - 1] || w[i - 1] >= kHalfWeight) &&
                                   (m[i + 1] || w[i + 1] >= kHalfWeight);
                const bool inColumn =
                    up && down && (up[i] || wUp[i] >= kHalfWeight) && (down[i] || wDown[i] >= kHalfWeight);
                if (inRow) {
                    // A gap running down the column: a vertical line across.
                    int run = 1;
                    for (int k = 1; k < least && betweenInRow(x, y - k); ++k) ++run;
                    for (int k = 1; k < least && betweenInRow(x, y + k); ++k) ++run;
                    if (run >= least) {
                        out[i] = 1;
                        continue;
                    }
                }
                if (inColumn) {
                    int run = 1;
                    for (int k = 1; k < least && betweenInColumn(x - k, y); ++k) ++run;
                    for (int k = 1; k < least && betweenInColumn(x + k, y); ++k) ++run;
                    out[i] = run >= least;
                }
            }
        }
    });
    return mask;
}

Mask Opened(const Mask& mask, int width, int height, int side)
{
    Mask across, eroded, opened;
    Erode(mask, across, eroded, width, height, side, 0);
    Dilate(eroded, across, opened, width, height, side);
    return opened;
}

struct Run {
    int y, x0, x1; // pixels x0 to x1 - 1 of row y
};

// The markers too small for the first opening that a one-pixel line runs through (the smallest
// triangles, their tip in an error bar): a short run across the line, a few pixels wide, with
// the line going on above and below it (at the end of a line such a run is a cap), and nothing
// the opening kept near it. Each is its runs, one per row, in plane coordinates.
std::vector<std::vector<Run>> Bulges(const MatchPlane& plane, const Mask& mask, const Mask& opened, double largest)
{
    const int width = plane.bounds.width, height = plane.bounds.height;
    // Across the line, a run of pixels holding half of the colour or more: the smallest
    // triangle's base is a row of half-covered pixels where it sits between two.
    const auto half = [&](size_t i) { return mask[i] || plane.weight[i] >= 128; };
    const int widest = std::max(3, static_cast<int>(std::lround(0.6 * largest)));
    const auto at = [&](const Mask& m, int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && m[static_cast<size_t>(y) * width + x];
    };
    const long bandRows = 64;
    const long bands = (height + bandRows - 1) / bandRows;
    std::vector<std::vector<Run>> found(bands);
    parallel::For(bands, 1, 1, [&](long b0, long b1) {
        for (long b = b0; b < b1; ++b)
            for (long y = std::max(2L, b * bandRows); y < std::min<long>(height - 2, (b + 1) * bandRows); ++y) {
                const uint8_t* row = mask.data() + static_cast<size_t>(y) * width;
                const size_t start = static_cast<size_t>(y) * width;
                int x = 0;
                while (x < width) {
                    const uint8_t* set = static_cast<const uint8_t*>(std::memchr(row + x, 1, width - x));
                    if (!set)
                        break;
                    int x0 = static_cast<int>(set - row);
                    int x1 = x0 + 1;
                    while (x1 < width && half(start + x1)) ++x1;
                    while (x0 > x && half(start + x0 - 1)) --x0;
                    x = x1;
                    if (x1 - x0 < 3 || x1 - x0 > widest)
                        continue;
                    bool through = false;
                    for (int c = x0 + 1; c + 1 < x1 && !through; ++c)
                        through = at(mask, c, y - 1) && at(mask, c, y - 2) && at(mask, c, y + 1) && at(mask, c, y + 2);
                    if (!through)
                        continue;
                    // (A speck of two by two or three the opening kept is no marker of itself.)
                    int kept = 0;
                    for (int j = static_cast<int>(y) - 2; j <= y + 2; ++j)
                        for (int i = x0 - 2; i < x1 + 2; ++i) kept += at(opened, i, j);
                    if (kept <= 6)
                        found[b].push_back({static_cast<int>(y), x0, x1});
                }
            }
    });
    // Runs of neighbouring rows that overlap are one marker.
    std::vector<std::vector<Run>> bulges;
    for (const std::vector<Run>& band : found)
        for (const Run& r : band) {
            bool joined = false;
            // (The last few are enough: they are in row order.)
            int looked = 0;
            for (auto it = bulges.rbegin(); it != bulges.rend() && looked < 64 && !joined; ++it, ++looked)
                if (it->back().y == r.y - 1 && it->back().x0 < r.x1 && r.x0 < it->back().x1) {
                    it->push_back(r);
                    joined = true;
                }
            if (!joined)
                bulges.push_back({r});
        }
    return bulges;
}

// The connected parts (8-connected) of a mask, as runs of set pixels.
struct Parts {
    std::vector<Run> runs;      // row by row, left to right
    std::vector<int> rowStart;  // the first run of each row; rowStart[height] = runs.size()
    std::vector<int> partOf;    // per run
    std::vector<int> partStart; // the runs of part p are members[partStart[p] .. partStart[p + 1])
    std::vector<int> members;
    int Count() const { return static_cast<int>(partStart.size()) - 1; }

    // The part holding pixel (x, y), or -1.
    int At(int x, int y, int height) const
    {
        if (y < 0 || y >= height)
            return -1;
        const auto begin = runs.begin() + rowStart[y], end = runs.begin() + rowStart[y + 1];
        const auto it = std::upper_bound(begin, end, x, [](int v, const Run& r) { return v < r.x0; });
        if (it == begin)
            return -1;
        const Run& run = *(it - 1);
        return x < run.x1 ? partOf[(it - 1) - runs.begin()] : -1;
    }
};

int Root(std::vector<int>& parent, int i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

Parts Label(const Mask& mask, int width, int height)
{
    Parts parts;
    // The runs of each band of rows, found on all cores, then put together in row order.
    const long bandRows = 64;
    const long bands = (height + bandRows - 1) / bandRows;
    std::vector<std::vector<Run>> bandRuns(bands);
    parallel::For(bands, 1, 1, [&](long b0, long b1) {
        for (long b = b0; b < b1; ++b) {
            std::vector<Run>& out = bandRuns[b];
            for (long y = b * bandRows; y < std::min<long>(height, (b + 1) * bandRows); ++y) {
                const uint8_t* row = mask.data() + static_cast<size_t>(y) * width;
                int x = 0;
                while (x < width) {
                    const uint8_t* set = static_cast<const uint8_t*>(std::memchr(row + x, 1, width - x));
                    if (!set)
                        break;
                    const int start = static_cast<int>(set - row);
                    int end = start + 1;
                    while (end < width && row[end]) ++end;
                    out.push_back({static_cast<int>(y), start, end});
                    x = end;
                }
            }
        }
    });
    size_t total = 0;
    for (const auto& b : bandRuns) total += b.size();
    parts.runs.reserve(total);
    for (const auto& b : bandRuns) parts.runs.insert(parts.runs.end(), b.begin(), b.end());
    parts.rowStart.assign(height + 1, 0);
    for (const Run& r : parts.runs) ++parts.rowStart[r.y + 1];
    for (int y = 0; y < height; ++y) parts.rowStart[y + 1] += parts.rowStart[y];

    // Runs of neighbouring rows that touch (diagonally too) belong together.
    const int n = static_cast<int>(parts.runs.size());
    std::vector<int> parent(n);
    for (int i = 0; i < n; ++i) parent[i] = i;
    for (int y = 1; y < height; ++y) {
        int p = parts.rowStart[y - 1];
        const int pEnd = parts.rowStart[y];
        for (int i = parts.rowStart[y]; i < parts.rowStart[y + 1]; ++i) {
            const Run& r = parts.runs[i];
            while (p < pEnd && parts.runs[p].x1 < r.x0) ++p;
            for (int q = p; q < pEnd && parts.runs[q].x0 <= r.x1; ++q) {
                const int a = Root(parent, i), b = Root(parent, q);
                if (a != b)
                    parent[std::max(a, b)] = std::min(a, b);
            }
        }
    }
    parts.partOf.assign(n, -1);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int root = Root(parent, i);
        parts.partOf[i] = root == i ? count++ : parts.partOf[root];
    }
    parts.partStart.assign(count + 1, 0);
    for (int i = 0; i < n; ++i) ++parts.partStart[parts.partOf[i] + 1];
    for (int p = 0; p < count; ++p) parts.partStart[p + 1] += parts.partStart[p];
    parts.members.resize(n);
    std::vector<int> fill(parts.partStart.begin(), parts.partStart.end() - 1);
    for (int i = 0; i < n; ++i) parts.members[fill[parts.partOf[i]]++] = i;
    return parts;
}

// A pixel counted in a marker, with its weight (0 to 1).
struct Pixel {
    int x, y;
    double w;
};

// One part of the opened mask measured on the plane: the pixels that make it (the part, and the
// pixels around it that hold some of the colour, leaving out those that go on outwards as a line),
// its centroid, its area in pixels of full colour and its width and height.
struct Part {
    std::vector<Pixel> pixels;
    double x = 0, y = 0;
    double area = 0;
    double width = 0, height = 0;
    bool wide = false;     // from an opening wider than the first
    bool triangle = false; // its centre taken from its base
    int lines = 0;         // pixels of lines leaving it, where they leave it
    double Side() const { return std::max(width, height); }
    double Fill() const { return width > 0 && height > 0 ? area / (width * height) : 0; }
    double Aspect() const
    {
        return std::min(width, height) > 0 ? std::max(width, height) / std::min(width, height) : 1e9;
    }
};

// The plane's weights over (ox, oy) + the mask's pixels; 0 outside the plane.
struct Weights {
    const MatchPlane& plane;
    int Get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= plane.bounds.width || y >= plane.bounds.height)
            return 0;
        return plane.weight[static_cast<size_t>(y) * plane.bounds.width + x];
    }
};

// Below this base (from the spread across), a triangle's width is taken from the mass of its
// base's last whole line; parts up to kSmallSide across are looked at row by row for a tip.
constexpr double kSmallBase = 6.5;
constexpr double kSmallSide = 7.5;

// How fast the lines of pixels across an axis widen along it, from first to last (rows down
// the columns, or columns along the rows): in pixels of width a line, + when they widen
// towards the larger positions. A small triangle's lines widen steadily from its tip to its
// base, by a pixel a line when it fills a square box (by half that or more through a line
// and the blur); a disc's and a square's widen and narrow again, or not at all, for about 0.
// A line's width comes from its spread across (w^2 / 12 for a run of w pixels, less the
// pixels' own 1 / 12): a line along the middle, such as an error bar through the tip, adds
// little to it, where it adds a pixel to every line's mass and hides the skewness. Faint
// pixels (JPEG's ringing round the rim) are left out, and lines holding little; the widths
// are fitted by a straight line weighted by the lines' masses.
template <typename Along, typename Across>
double Widening(const std::vector<Pixel>& pixels, const Along& along, const Across& across, int first, int last)
{
    const int count = last - first + 1;
    if (count < 2)
        return 0;
    std::vector<double> mass(count, 0), sa(count, 0), saa(count, 0);
    for (const Pixel& p : pixels) {
        const int k = along(p) - first;
        if (k < 0 || k >= count || p.w < 0.08)
            continue;
        mass[k] += p.w;
        sa[k] += p.w * across(p);
        saa[k] += p.w * across(p) * across(p);
    }
    double sw = 0, sk = 0, skk = 0, sv = 0, skv = 0;
    for (int k = 0; k < count; ++k) {
        if (mass[k] < 0.3)
            continue;
        const double mean = sa[k] / mass[k];
        const double width = std::sqrt(std::max(0.0, 12 * (saa[k] / mass[k] - mean * mean) - 1));
        sw += mass[k];
        sk += mass[k] * k;
        skk += mass[k] * k * k;
        sv += mass[k] * width;
        skv += mass[k] * k * width;
    }
    const double den = sw * skk - sk * sk;
    return den > 0 ? (sw * skv - sk * sv) / den : 0;
}
// The slope from which lines widen as a triangle's do.
constexpr double kTriangleWidening = 0.4;

// Measures the part made of runs (in plane coordinates, relative to the plane's bounds); wide
// when it comes from an opening wider than the first.
Part Measure(const Weights& weights, const std::vector<Run>& runs, const int* members, int count, bool wide)
{
    int bx0 = INT32_MAX, by0 = INT32_MAX, bx1 = INT32_MIN, by1 = INT32_MIN;
    for (int k = 0; k < count; ++k) {
        const Run& r = runs[members[k]];
        bx0 = std::min(bx0, r.x0);
        bx1 = std::max(bx1, r.x1 - 1);
        by0 = std::min(by0, r.y);
        by1 = std::max(by1, r.y);
    }
    // A local grid with a margin for the rim's two rings and the pixel beyond them.
    const int margin = 3;
    const int lx = bx0 - margin, ly = by0 - margin;
    const int lw = bx1 - bx0 + 1 + 2 * margin, lh = by1 - by0 + 1 + 2 * margin;
    std::vector<uint8_t> own(static_cast<size_t>(lw) * lh, 0);
    for (int k = 0; k < count; ++k) {
        const Run& r = runs[members[k]];
        std::fill(own.begin() + static_cast<size_t>(r.y - ly) * lw + (r.x0 - lx),
                  own.begin() + static_cast<size_t>(r.y - ly) * lw + (r.x1 - lx), 1);
    }
    // The pixels on and around a shape, with their weights: the shape, a ring around it of the
    // pixels holding some of the colour, and a second ring beyond the pixels of the first that
    // hold most of it (the tip of a triangle that the opening took). A pixel holding much of the
    // colour, with much of it on the next two pixels beyond it (farther from the shape), is on a
    // line leaving the marker, and stays out; a tip ends sooner. So does a bar's stub when the
    // pixel beyond it is a cap across the bar (much of the colour on both its sides). A pixel
    // holding little of the colour, with much of it on the next pixel beyond, is the anti-aliased
    // edge beside such a line.
    // lines counts the pixels of lines left out of the first ring.
    int lines = 0;
    const auto gather = [&](const std::vector<uint8_t>& shape, std::vector<Pixel>& out) {
        const auto in = [&](int i, int j) { return i >= 0 && j >= 0 && i < lw && j < lh && shape[j * lw + i]; };
        // 1 in the shape, 2 in the first ring, 3 in the second.
        std::vector<uint8_t> taken(shape.size(), 0);
        for (size_t k = 0; k < shape.size(); ++k) taken[k] = shape[k] ? 1 : 0;
        const auto from = [&](int i, int j, int ring) {
            // Whether (i, j) is taken before this ring, and, for the second ring, holds most
            // of the colour.
            if (i < 0 || j < 0 || i >= lw || j >= lh)
                return false;
            const uint8_t t = taken[j * lw + i];
            return t == 1 || (ring == 3 && t == 2 && weights.Get(lx + i, ly + j) >= 128);
        };
        const auto touches = [&](int i, int j, int ring) {
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di)
                    if ((di || dj) && from(i + di, j + dj, ring))
                        return true;
            return false;
        };
        for (int ring = 2; ring <= 3; ++ring) {
            std::vector<uint8_t> next = taken;
            for (int j = 1; j < lh - 1; ++j)
                for (int i = 1; i < lw - 1; ++i) {
                    if (taken[j * lw + i] || weights.Get(lx + i, ly + j) == 0 || !touches(i, j, ring))
                        continue;
                    const bool strong = weights.Get(lx + i, ly + j) >= 128;
                    bool line = false;
                    for (int dj = -1; dj <= 1 && !line; ++dj)
                        for (int di = -1; di <= 1 && !line; ++di) {
                            const int oi = i + di, oj = j + dj;
                            line = (di || dj) && !in(oi, oj) && !from(oi, oj, ring) && !touches(oi, oj, ring) &&
                                   weights.Get(lx + oi, ly + oj) >= 128 &&
                                   (!strong || weights.Get(lx + oi + di, ly + oj + dj) >= 128 ||
                                    (weights.Get(lx + oi - dj, ly + oj + di) >= 128 &&
                                     weights.Get(lx + oi + dj, ly + oj - di) >= 128));
                        }
                    // In the second ring a pixel holding much of the colour is the end of a
                    // tip, with none such beside it: else it is a bar's cap next to its marker.
                    for (int dj = -1; dj <= 1 && !line && ring == 3 && strong; ++dj)
                        for (int di = -1; di <= 1 && !line; ++di)
                            line = (di || dj) && i + di >= 0 && j + dj >= 0 && i + di < lw && j + dj < lh &&
                                   !taken[(j + dj) * lw + i + di] && weights.Get(lx + i + di, ly + j + dj) >= 128;
                    if (!line)
                        next[j * lw + i] = static_cast<uint8_t>(ring);
                    else if (ring == 2 && strong)
                        lines += 1;
                }
            taken.swap(next);
        }
        for (int j = 0; j < lh; ++j)
            for (int i = 0; i < lw; ++i) {
                const uint8_t t = taken[j * lw + i];
                if (!t)
                    continue;
                double w;
                if (t == 1) {
                    // Inside the shape, the pixel is taken as full: a grid line of another
                    // colour across the marker takes nothing from it.
                    const bool inner = in(i - 1, j) && in(i + 1, j) && in(i, j - 1) && in(i, j + 1);
                    w = inner ? 1.0 : weights.Get(lx + i, ly + j) / 255.0;
                } else {
                    w = weights.Get(lx + i, ly + j) / 255.0;
                }
                if (w > 0)
                    out.push_back({lx + i, ly + j, w});
            }
    };

    Part part;
    part.wide = wide;
    std::vector<Pixel> sizePixels;
    gather(own, sizePixels);
    std::vector<double> columns(lw, 0), rows(lh, 0);
    for (const Pixel& p : sizePixels) {
        columns[p.x - lx] = std::max(columns[p.x - lx], p.w);
        rows[p.y - ly] = std::max(rows[p.y - ly], p.w);
    }
    for (double c : columns) part.width += c;
    for (double r : rows) part.height += r;
    part.pixels = std::move(sizePixels);
    part.lines = lines;
    double sum = 0, sx = 0, sy = 0;
    for (const Pixel& p : part.pixels) {
        sum += p.w;
        sx += p.w * p.x;
        sy += p.w * p.y;
    }
    if (sum <= 0)
        return part;
    part.x = sx / sum;
    part.y = sy / sum;
    part.area = sum;
    // A triangle's centroid lies a sixth of its height from the middle of its box, where plotting
    // programs put the point it stands for; and its tip, where an error bar leaves it, is lost in
    // the line. Its weight is skewed towards its base, the edge that is sharp and whole: along an
    // axis where the skewness is that of a triangle, the centre is half the base's width from the
    // base (the triangle filling a square box, as plotting programs draw it). The width comes
    // from the spread across of the base's half (from the centroid on), which the tip does not
    // reach: b^2 13/216 for a triangle, with the pixels' own spread of 1/12 taken out.
    double m2x = 0, m3x = 0, m2y = 0, m3y = 0;
    for (const Pixel& p : part.pixels) {
        const double dx = p.x - part.x, dy = p.y - part.y;
        m2x += p.w * dx * dx;
        m3x += p.w * dx * dx * dx;
        m2y += p.w * dy * dy;
        m3y += p.w * dy * dy * dy;
    }
    m2x /= sum;
    m3x /= sum;
    m2y /= sum;
    m3y /= sum;
    const auto skewness = [](double m2, double m3) { return m2 > 0 ? m3 / std::pow(m2, 1.5) : 0.0; };
    // The centre along one axis, with the base on side (+1 at larger positions, -1 at smaller);
    // along and across give a pixel's positions, middle the centroid along, first and end the
    // part's own lines along.
    // extent: the box's side along the axis, made whole again where the tip went.
    const auto fromBase = [&](const auto& along, const auto& across, int side, double middle, int first, int end,
                              double& extent) {
        double sw = 0, sa = 0, saa = 0;
        for (const Pixel& p : part.pixels)
            if ((along(p) - middle) * side >= 0) {
                sw += p.w;
                sa += p.w * across(p);
                saa += p.w * across(p) * across(p);
            }
        if (sw <= 0)
            return middle;
        const double spread = saa / sw - (sa / sw) * (sa / sw);
        const double base = std::sqrt(216.0 / 13 * std::max(0.0, spread - 1.0 / 12));
        // The line of pixels across the base's edge: the part's last, or the one past it where
        // that holds a line's worth of pixels (of the rim, partly covered, evenly but where a
        // line leaves it: its middle weight says by how much).
        const int last = side > 0 ? end : first;
        std::vector<double> outer, inner;
        for (const Pixel& p : part.pixels) {
            if (along(p) == last + side)
                outer.push_back(p.w);
            else if (along(p) == last)
                inner.push_back(p.w);
        }
        std::vector<double>& edgeLine = outer.size() >= 0.5 * base ? outer : inner;
        const int edgeAt = &edgeLine == &outer ? last + side : last;
        double share = 1;
        if (!edgeLine.empty()) {
            std::nth_element(edgeLine.begin(), edgeLine.begin() + edgeLine.size() / 2, edgeLine.end());
            share = edgeLine[edgeLine.size() / 2];
        }
        const double edge = edgeAt - 0.5 * side + side * share;
        // The height from the last whole line before the edge, whose mass is the triangle's
        // mean width across it: the height less the line's distance from the edge (for a
        // square box).
        const int whole = share >= 0.9 ? edgeAt : edgeAt - side;
        double mass = 0;
        for (const Pixel& p : part.pixels)
            if (along(p) == whole)
                mass += p.w;
        const double height = mass + std::abs(edge - whole);
        if (wide) {
            // The tip went, and the spread with it.
            extent = std::max(extent, height);
            return edge - side * height / 2;
        }
        // On a small triangle the spread says little: the rim's faint pixels (JPEG's ringing
        // most of all) and a line through the tip widen it by a pixel or more, where the mass
        // of the base's whole line holds. (The box is left as measured: the size range and
        // the caps are judged on it.)
        if (base < kSmallBase)
            return edge - side * height / 2;
        return edge - side * base / 2;
    };
    const auto px = [](const Pixel& p) { return p.x; };
    const auto py = [](const Pixel& p) { return p.y; };
    const double skewX = skewness(m2x, m3x), skewY = skewness(m2y, m3y);
    // A triangle fills about half its box, a disc 0.79; a line through a triangle's tip or base
    // lessens its skewness.
    const double least = part.Fill() < 0.76 ? 0.15 : 0.3;
    int sideY = std::abs(skewY) >= least ? (skewY < 0 ? 1 : -1) : 0;
    int sideX = std::abs(skewX) >= least ? (skewX < 0 ? 1 : -1) : 0;
    if (!wide && !sideY) {
        // A small triangle through JPEG, its tip lost in an error bar, is blurred into a blob
        // skewed little; but its first and last lines still differ much: the base across the
        // whole box, the tip narrow (a disc's and a square's ends are alike).
        double first = 0, last = 0;
        for (const Pixel& p : part.pixels) {
            first += p.y == by0 ? p.w : 0;
            last += p.y == by1 ? p.w : 0;
        }
        const int heavier = last >= first ? 1 : -1;
        const double ratio = std::max(first, last) > 0 ? std::min(first, last) / std::max(first, last) : 1.0;
        if (ratio < 0.8 && std::abs(skewY) >= 0.1 && heavier == (skewY < 0 ? 1 : -1))
            sideY = heavier;
        // When the tip and the middle of the base both went with the error bar, it is skewed
        // not at all; but its lines still widen steadily towards the base, where a disc's
        // widen and narrow again and a square's are alike but for a partly covered end.
        if (!sideY && by1 - by0 >= 2 && ratio < 0.8) {
            std::vector<double> rowMass(by1 - by0 + 1, 0);
            for (const Pixel& p : part.pixels)
                if (p.y >= by0 && p.y <= by1)
                    rowMass[p.y - by0] += p.w;
            bool steady = true;
            const double step = 0.15 * std::max(first, last);
            for (size_t k = 1; k < rowMass.size() && steady; ++k)
                steady = (rowMass[k] - rowMass[k - 1]) * heavier >= step;
            if (steady)
                sideY = heavier;
        }
    }
    // A small triangle through JPEG with its tip in a line may be skewed little, or even the
    // wrong way (the line's pixels past its base left out); its rows still widen towards
    // the base, and say more.
    const bool small = !wide && part.Side() <= kSmallSide;
    const double widenY = small ? Widening(part.pixels, py, px, by0 - margin, by1 + margin) : 0;
    if (small && std::abs(widenY) >= kTriangleWidening)
        sideY = widenY > 0 ? 1 : -1;
    if (wide && !sideX && !sideY) {
        // A part of a wider square, whose tip went with an error bar through it, is skewed
        // little; but its base half still holds much more than the other (a disc's or a
        // square's halves hold as much).
        const auto lighter = [&](const auto& along, int first, int end, int& heavier) {
            const double middle = 0.5 * (first + end);
            double low = 0, high = 0;
            for (const Pixel& p : part.pixels) {
                const double t = along(p) - middle;
                low += t < 0 ? p.w : t == 0 ? p.w / 2 : 0;
                high += t > 0 ? p.w : t == 0 ? p.w / 2 : 0;
            }
            heavier = high >= low ? 1 : -1;
            return std::max(low, high) > 0 ? std::min(low, high) / std::max(low, high) : 1.0;
        };
        // (Along the columns only: error bars run up and down; a part cut from a neighbour
        // that overlaps it is lopsided across.)
        int heavierY = 0;
        if (lighter(py, by0, by1, heavierY) < 0.8)
            sideY = heavierY;
    }
    part.triangle = sideX || sideY;
    // Skewed both ways, the axis it is a triangle along is the one its lines widen along more
    // (a line through a small triangle's tip, half on one column, half on the next, skews it
    // across too); else the one it is skewed along more.
    bool alongY = std::abs(skewY) >= std::abs(skewX);
    if (small && sideX && sideY) {
        const double widenX = Widening(part.pixels, px, py, bx0 - margin, bx1 + margin);
        alongY = std::abs(widenY) >= std::abs(widenX);
    }
    if (sideY && (!sideX || alongY))
        part.y = fromBase(py, px, sideY, part.y, by0, by1, part.height);
    else if (sideX)
        part.x = fromBase(px, py, sideX, part.x, bx0, bx1, part.width);
    return part;
}

// How much longer than wide a marker may look: a triangle whose tip went with an error bar
// through it at a wider opening looks wider than tall; the caps of error bars, and where a bar
// meets its cap, look longer still.
double Longest(const Part& part)
{
    return part.wide || part.triangle ? 1.7 : 1.5;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + mid, values.end());
    return values[mid];
}

// The centres of the count markers that part holds: k-means on its pixels, started along its
// long axis; then each centre is the centroid of its own pixels whose mirror images about it are
// not another marker's, so that the overlap given to a neighbour pulls no centre away from it.
// Each marker's width and height (as Measure takes them) go into sizes when it is given.
std::vector<wxRealPoint> Split(const Part& part, int count, std::vector<Part>* pieces = nullptr)
{
    const std::vector<Pixel>& px = part.pixels;
    double sxx = 0, syy = 0, sxy = 0;
    double tMin = 1e300, tMax = -1e300;
    for (const Pixel& p : px) {
        const double dx = p.x - part.x, dy = p.y - part.y;
        sxx += p.w * dx * dx;
        syy += p.w * dy * dy;
        sxy += p.w * dx * dy;
    }
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const double ux = std::cos(angle), uy = std::sin(angle);
    for (const Pixel& p : px) {
        const double t = (p.x - part.x) * ux + (p.y - part.y) * uy;
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
    }
    std::vector<wxRealPoint> centres(count);
    for (int k = 0; k < count; ++k) {
        const double t = tMin + (k + 0.5) * (tMax - tMin) / count;
        centres[k] = wxRealPoint(part.x + t * ux, part.y + t * uy);
    }
    std::vector<int> owner(px.size(), 0);
    const auto assign = [&] {
        for (size_t n = 0; n < px.size(); ++n) {
            double best = 1e300;
            for (int k = 0; k < count; ++k) {
                const double d = std::hypot(px[n].x - centres[k].x, px[n].y - centres[k].y);
                if (d < best) {
                    best = d;
                    owner[n] = k;
                }
            }
        }
    };
    for (int iteration = 0; iteration < 12; ++iteration) {
        assign();
        std::vector<double> sw(count, 0), sx(count, 0), sy(count, 0);
        for (size_t n = 0; n < px.size(); ++n) {
            sw[owner[n]] += px[n].w;
            sx[owner[n]] += px[n].w * px[n].x;
            sy[owner[n]] += px[n].w * px[n].y;
        }
        for (int k = 0; k < count; ++k)
            if (sw[k] > 0)
                centres[k] = wxRealPoint(sx[k] / sw[k], sy[k] / sw[k]);
    }
    assign();
    // The owners on a local grid, to look mirror images up.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const Pixel& p : px) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    const int gw = x1 - x0 + 1, gh = y1 - y0 + 1;
    std::vector<int> grid(static_cast<size_t>(gw) * gh, -1);
    for (size_t n = 0; n < px.size(); ++n) grid[(px[n].y - y0) * gw + (px[n].x - x0)] = owner[n];
    const auto ownerAt = [&](int x, int y) {
        return x < x0 || y < y0 || x > x1 || y > y1 ? -1 : grid[(y - y0) * gw + (x - x0)];
    };
    for (int iteration = 0; iteration < 4; ++iteration) {
        std::vector<double> sw(count, 0), sx(count, 0), sy(count, 0);
        for (size_t n = 0; n < px.size(); ++n) {
            const int k = owner[n];
            const int mx = static_cast<int>(std::lround(2 * centres[k].x - px[n].x));
            const int my = static_cast<int>(std::lround(2 * centres[k].y - px[n].y));
            const int other = ownerAt(mx, my);
            if (other >= 0 && other != k)
                continue;
            sw[k] += px[n].w;
            sx[k] += px[n].w * px[n].x;
            sy[k] += px[n].w * px[n].y;
        }
        for (int k = 0; k < count; ++k)
            if (sw[k] > 0)
                centres[k] = wxRealPoint(sx[k] / sw[k], sy[k] / sw[k]);
    }
    if (pieces) {
        pieces->assign(count, Part());
        std::vector<std::vector<double>> columns(count, std::vector<double>(gw, 0)),
            rows(count, std::vector<double>(gh, 0));
        for (size_t n = 0; n < px.size(); ++n) {
            const int k = owner[n];
            (*pieces)[k].area += px[n].w;
            columns[k][px[n].x - x0] = std::max(columns[k][px[n].x - x0], px[n].w);
            rows[k][px[n].y - y0] = std::max(rows[k][px[n].y - y0], px[n].w);
        }
        for (int k = 0; k < count; ++k) {
            Part& piece = (*pieces)[k];
            piece.x = centres[k].x;
            piece.y = centres[k].y;
            for (double c : columns[k]) piece.width += c;
            for (double r : rows[k]) piece.height += r;
        }
    }
    return centres;
}

} // namespace

double MarkerSizeAt(const MatchPlane& plane, const wxRealPoint& at)
{
    const int width = plane.bounds.width, height = plane.bounds.height;
    if (width <= 0 || height <= 0 || plane.match.size() != static_cast<size_t>(width) * height ||
        plane.weight.size() != plane.match.size())
        return 0;
    // A window around the point, large enough for any marker.
    const int reach = 64;
    const int cx = static_cast<int>(std::lround(at.x)) - plane.bounds.x;
    const int cy = static_cast<int>(std::lround(at.y)) - plane.bounds.y;
    const int wx0 = std::max(0, cx - reach), wy0 = std::max(0, cy - reach);
    const int wx1 = std::min(width, cx + reach + 1), wy1 = std::min(height, cy + reach + 1);
    if (wx0 >= wx1 || wy0 >= wy1)
        return 0;
    const int ww = wx1 - wx0, wh = wy1 - wy0;
    const Mask closed = Bridged(plane, wxRect(wx0, wy0, ww, wh));
    const Weights weights{plane};
    // Ever wider squares, until what holds the point is as wide as it is tall: the lines through
    // the marker are gone then.
    for (int side = 2; side <= 16; ++side) {
        const Parts parts = Label(Opened(closed, ww, wh, side), ww, wh);
        const int lx = cx - wx0, ly = cy - wy0;
        int found = parts.At(lx, ly, wh);
        for (int r = 1; found < 0 && r <= 3; ++r) {
            double best = 1e300;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int p = parts.At(lx + dx, ly + dy, wh);
                    if (p >= 0 && dx * dx + dy * dy < best) {
                        best = dx * dx + dy * dy;
                        found = p;
                    }
                }
        }
        if (found < 0)
            return 0;
        // The runs in plane coordinates.
        std::vector<Run> runs;
        bool edge = false;
        for (int k = parts.partStart[found]; k < parts.partStart[found + 1]; ++k) {
            const Run& r = parts.runs[parts.members[k]];
            edge = edge || r.x0 == 0 || r.x1 == ww || r.y == 0 || r.y == wh - 1;
            runs.push_back({r.y + wy0, r.x0 + wx0, r.x1 + wx0});
        }
        std::vector<int> members(runs.size());
        for (size_t k = 0; k < runs.size(); ++k) members[k] = static_cast<int>(k);
        const Part part = Measure(weights, runs, members.data(), static_cast<int>(members.size()), side > 2);
        // Clipped by the window when it touches its edge inside the plane.
        const bool clipped = edge && (wx0 > 0 || wy0 > 0 || wx1 < width || wy1 < height);
        if (!clipped && part.Aspect() <= 1.5)
            return part.Side();
    }
    return 0;
}

std::vector<wxRealPoint> FindMarkers(const MatchPlane& plane, const MarkerSizes& sizes)
{
    const int width = plane.bounds.width, height = plane.bounds.height;
    if (width <= 0 || height <= 0 || plane.match.size() != static_cast<size_t>(width) * height ||
        plane.weight.size() != plane.match.size())
        return {};
    const double smallest = std::max(1.0, std::min(sizes.smallest, sizes.largest));
    const double largest = std::max(smallest, std::max(sizes.smallest, sizes.largest));
    const double low = 0.7 * smallest, high = 1.25 * largest;

    const Mask closed = Bridged(plane, wxRect(0, 0, width, height));
    const Weights weights{plane};
    // The first square is two pixels wide: it takes one-pixel lines away and keeps the tip of
    // the smallest triangle; wider lines go at the next, wider squares.
    const int first = 2;
    const int last = std::max(first, static_cast<int>(std::floor(0.45 * largest)));

    std::vector<Part> singles;     // within the size range
    std::vector<wxRealPoint> tiny; // too small for the opening, with a line through
    std::vector<Part> clusters;    // too large at the widest square: markers touching each other
    Parts previous;
    std::vector<char> previousLarge; // per part of the previous opening
    std::vector<Part> previousParts;
    for (int side = first; side <= last; ++side) {
        const Mask opened = Opened(closed, width, height, side);
        const Parts parts = Label(opened, width, height);
        const int count = parts.Count();
        // The parts to measure: all at the first opening, afterwards only those inside a part
        // that was too large.
        std::vector<int> parentOf(count, -1);
        std::vector<char> wanted(count, side == first);
        if (side > first)
            for (int p = 0; p < count; ++p) {
                const Run& r = parts.runs[parts.members[parts.partStart[p]]];
                parentOf[p] = previous.At(r.x0, r.y, height);
                wanted[p] = parentOf[p] >= 0 && previousLarge[parentOf[p]];
            }
        if (side == first) {
            const std::vector<std::vector<Run>> bulges = Bulges(plane, closed, opened, largest);
            std::vector<char> kept(bulges.size(), 0);
            std::vector<wxRealPoint> centres(bulges.size());
            parallel::For(static_cast<long>(bulges.size()), 64, 256, [&](long b0, long b1) {
                for (long b = b0; b < b1; ++b) {
                    const std::vector<Run>& bulge = bulges[b];
                    std::vector<int> members(bulge.size());
                    for (size_t k = 0; k < members.size(); ++k) members[k] = static_cast<int>(k);
                    const Part part = Measure(weights, bulge, members.data(), static_cast<int>(members.size()), false);
                    if (part.area <= 0 || part.Side() < low || part.Side() > high || part.lines > 0.5 * part.area ||
                        part.Aspect() > 2.0)
                        continue;
                    // The weighted centroid of what is left beside the line.
                    double sum = 0, sx = 0, sy = 0;
                    for (const Pixel& q : part.pixels) {
                        sum += q.w;
                        sx += q.w * q.x;
                        sy += q.w * q.y;
                    }
                    centres[b] = wxRealPoint(sx / sum, sy / sum);
                    // Unless its rows tell a triangle, its tip in the line: then the middle of
                    // its box, from its base.
                    if (part.triangle)
                        centres[b] = wxRealPoint(part.x, part.y);
                    kept[b] = 1;
                }
            });
            for (size_t b = 0; b < bulges.size(); ++b)
                if (kept[b])
                    tiny.push_back(centres[b]);
        }
        std::vector<Part> measured(count);
        parallel::For(count, 64, 256, [&](long p0, long p1) {
            for (long p = p0; p < p1; ++p)
                if (wanted[p])
                    measured[p] = Measure(weights, parts.runs, parts.members.data() + parts.partStart[p],
                                          parts.partStart[p + 1] - parts.partStart[p], side > first);
        });
        std::vector<char> large(count, 0);
        std::vector<char> parentGoesOn(previousParts.size(), 0);
        bool anyLarge = false;
        for (int p = 0; p < count; ++p) {
            if (!wanted[p] || measured[p].area <= 0 || measured[p].Side() < low)
                continue;
            if (parentOf[p] >= 0)
                parentGoesOn[parentOf[p]] = 1;
            if (measured[p].Side() <= high) {
                // Where an error bar meets its cap, a small blob is left that lines leave on
                // three sides; lines leave a marker on two, and narrow beside it.
                if (measured[p].lines > 0.5 * measured[p].area)
                    continue;
                singles.push_back(std::move(measured[p]));
            } else {
                large[p] = 1;
                anyLarge = true;
            }
        }
        // A part too large that the wider square wore away without leaving a marker of the
        // range is markers touching each other (or a blob that is no marker: judged later).
        for (size_t q = 0; q < previousParts.size(); ++q)
            if (previousLarge[q] && !parentGoesOn[q])
                clusters.push_back(std::move(previousParts[q]));
        previous = parts;
        previousLarge = large;
        previousParts = std::move(measured);
        if (!anyLarge)
            break;
        if (side == last)
            for (int p = 0; p < count; ++p)
                if (large[p])
                    clusters.push_back(std::move(previousParts[p]));
    }

    std::vector<wxRealPoint> found;
    if (singles.empty() && clusters.empty() && tiny.empty())
        return found;
    // Text and other thin shapes fill much less of their box than markers do.
    // The typical marker from the parts as wide as they are tall (not the caps of error bars).
    std::vector<double> fills;
    for (const Part& p : singles)
        if (p.Aspect() <= Longest(p))
            fills.push_back(p.Fill());
    const double typicalFill = fills.empty() ? 0.75 : Median(fills);
    const double leastFill = std::max(0.25, 0.5 * typicalFill);
    std::vector<double> areas;
    for (const Part& p : singles)
        if (p.Fill() >= leastFill && p.Aspect() <= Longest(p))
            areas.push_back(p.area);
    const double typicalArea = Median(areas);
    const auto add = [&](const wxRealPoint& p) {
        found.push_back(wxRealPoint(p.x + plane.bounds.x, p.y + plane.bounds.y));
    };
    // Splits p into count markers when every piece looks like one; else p is a marker with a
    // thick line through it, a cap, or a blob of another kind.
    const auto split = [&](const Part& p, int count) {
        std::vector<Part> pieces;
        const std::vector<wxRealPoint> centres = Split(p, count, &pieces);
        for (const Part& piece : pieces)
            if (piece.Side() < low || piece.Side() > high || piece.Aspect() > 1.6 || piece.Fill() < leastFill)
                return false;
        for (const wxRealPoint& c : centres) add(c);
        return true;
    };
    for (const Part& p : singles) {
        if (p.Fill() < leastFill)
            continue;
        // Two markers overlapping fit the range too when they are small; they are longer than
        // wide, or fill their box poorly when they overlap on a slant.
        const int k = typicalArea > 0 ? static_cast<int>(std::lround(p.area / typicalArea)) : 1;
        if (k >= 2 && (p.Aspect() >= 1.3 || p.Fill() < 0.75 * typicalFill) && split(p, k))
            continue;
        // (Longer ones are the caps of error bars and pieces of thick lines.)
        if (p.Aspect() <= Longest(p))
            add(wxRealPoint(p.x, p.y));
    }
    for (const Part& p : clusters) {
        if (typicalArea <= 0)
            break;
        const int k = static_cast<int>(std::lround(p.area / typicalArea));
        if (k >= 2 && k <= 8 && p.Fill() >= 0.25 && p.Side() <= k * high)
            split(p, k);
    }
    // The smallest ones, where no marker was found already (the speck beside one).
    std::sort(found.begin(), found.end(),
              [](const wxRealPoint& a, const wxRealPoint& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    const double apart = std::max(2.0, smallest);
    std::vector<wxRealPoint> more;
    for (const wxRealPoint& t : tiny) {
        const wxRealPoint p(t.x + plane.bounds.x, t.y + plane.bounds.y);
        auto it = std::lower_bound(found.begin(), found.end(), p.x - apart,
                                   [](const wxRealPoint& a, double x) { return a.x < x; });
        bool near = false;
        for (; it != found.end() && it->x <= p.x + apart && !near; ++it)
            near = std::hypot(it->x - p.x, it->y - p.y) < apart;
        if (!near)
            more.push_back(p);
    }
    found.insert(found.end(), more.begin(), more.end());
    std::sort(found.begin(), found.end(),
              [](const wxRealPoint& a, const wxRealPoint& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return found;
}

} // namespace extract
