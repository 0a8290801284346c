// The pixels of the colour looked for, inside the region, with the straight grid lines and the
// frame of that colour taken out, and a weight per pixel for the centroids.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "core/extract/extract.h"
#include "core/parallel.h"

namespace extract {

namespace {

struct Rgb {
    float r, g, b;
};

// The paper: the most common colour inside the region, from a histogram of up to about 200 000
// pixels spread evenly over it (5 bits a channel, the bin's mean as the colour).
Rgb EstimatePaper(const wxImage& picture, const RegionMask& region)
{
    const wxRect& bounds = region.Bounds();
    const long step = std::max(1L, static_cast<long>(std::sqrt(region.Count() / 200000.0)));
    const bool masked = picture.HasMask();
    const unsigned char mr = picture.GetMaskRed(), mg = picture.GetMaskGreen(), mb = picture.GetMaskBlue();
    const unsigned char* data = picture.GetData();
    const int width = picture.GetWidth();
    std::vector<uint32_t> count(1 << 15, 0);
    std::vector<std::array<double, 3>> sum(1 << 15, std::array<double, 3>{0, 0, 0});
    for (int y = bounds.y; y <= bounds.GetBottom(); y += step)
        for (int x = bounds.x; x <= bounds.GetRight(); x += step) {
            if (!region.Contains(x, y))
                continue;
            const unsigned char* p = data + (static_cast<size_t>(y) * width + x) * 3;
            unsigned char r = p[0], g = p[1], b = p[2];
            if (masked && r == mr && g == mg && b == mb)
                r = g = b = 255;
            const int bin = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            ++count[bin];
            sum[bin][0] += r;
            sum[bin][1] += g;
            sum[bin][2] += b;
        }
    const size_t best = std::max_element(count.begin(), count.end()) - count.begin();
    if (count[best] == 0)
        return Rgb{255, 255, 255};
    return Rgb{static_cast<float>(sum[best][0] / count[best]), static_cast<float>(sum[best][1] / count[best]),
               static_cast<float>(sum[best][2] / count[best])};
}

// The share of the colour a pixel holds over the paper: its place along the segment from the
// paper to the colour in RGB (where anti-aliasing puts the blend of the two), or nothing when
// it lies far from that segment (another colour, or a blend with one).
class Weigher
{
public:
    Weigher(const Rgb& paper, const Rgb& colour)
        : m_paper(paper), m_d{colour.r - paper.r, colour.g - paper.g, colour.b - paper.b}
    {
        const float length2 = m_d.r * m_d.r + m_d.g * m_d.g + m_d.b * m_d.b;
        const float length = std::sqrt(length2);
        m_flat = length < 30.0f;
        m_inverse = m_flat ? 0.0f : 1.0f / length2;
        // JPEG noise is some 10 to 20 levels; a blend of another colour lies farther.
        const float far = std::max(24.0f, 0.15f * length);
        m_far2 = far * far;
        // The same colour told by its lightness and its hue apart: JPEG keeps the lightness of
        // every pixel but the hue only of blocks of two by two, so a small marker of a strong
        // colour comes out darker or paler and greyer, off the segment, though its lightness
        // still says how much of it the pixel holds.
        m_dY = Luma(colour) - Luma(paper);
        m_dCb = colour.b - Luma(colour) - (paper.b - Luma(paper));
        m_dCr = colour.r - Luma(colour) - (paper.r - Luma(paper));
        const float chroma2 = m_dCb * m_dCb + m_dCr * m_dCr;
        m_byLuma = std::abs(m_dY) >= 40.0f && chroma2 >= 40.0f * 40.0f;
        m_chromaInverse = m_byLuma ? 1.0f / chroma2 : 0.0f;
        m_chroma = std::sqrt(chroma2);
    }
    // Whether the colour is too near the paper for a share to mean anything: then a pixel
    // weighs all or nothing by whether it matches.
    bool Flat() const { return m_flat; }
    uint8_t operator()(float r, float g, float b) const
    {
        const float vr = r - m_paper.r, vg = g - m_paper.g, vb = b - m_paper.b;
        const float t = std::clamp((vr * m_d.r + vg * m_d.g + vb * m_d.b) * m_inverse, 0.0f, 1.0f);
        const float er = vr - t * m_d.r, eg = vg - t * m_d.g, eb = vb - t * m_d.b;
        const float off2 = er * er + eg * eg + eb * eb;
        // Off the segment by a little (JPEG noise, a light grey of another hue) takes off its
        // share twice over, so that a pale grid line weighs next to nothing.
        float share = off2 > m_far2 ? 0.0f : t - 2.0f * std::sqrt(off2 * m_inverse);
        if (m_byLuma) {
            // The share by lightness, when the hue goes the colour's way by at least a fifth
            // of it (the rest washed out over the block: a one-pixel error bar keeps little
            // more) and little across: a grey grid line, the black frame or another colour has
            // no such hue.
            const float y = Luma(Rgb{r, g, b}) - Luma(m_paper);
            const float byLuma = std::min(1.0f, y / m_dY);
            if (byLuma >= 0.3f) {
                const float cb = b - Luma(Rgb{r, g, b}) - (m_paper.b - Luma(m_paper));
                const float cr = r - Luma(Rgb{r, g, b}) - (m_paper.r - Luma(m_paper));
                const float along = (cb * m_dCb + cr * m_dCr) * m_chromaInverse;
                const float ab = cb - along * m_dCb, ar = cr - along * m_dCr;
                const float across = std::sqrt(ab * ab + ar * ar) / m_chroma;
                if (along >= byLuma / 5 && across <= 0.1f + 0.25f * along)
                    share = std::max(share, byLuma);
            }
        }
        return share <= 0 ? 0 : static_cast<uint8_t>(share * 255.0f + 0.5f);
    }

private:
    static float Luma(const Rgb& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

    Rgb m_paper;
    Rgb m_d;
    float m_dY = 0, m_dCb = 0, m_dCr = 0, m_chroma = 0, m_chromaInverse = 0;
    bool m_byLuma = false;
    float m_inverse = 0;
    float m_far2 = 0;
    bool m_flat = false;
};

// Bits of the work plane (the match plane while it is being made).
constexpr uint8_t kInRegion = 1;
constexpr uint8_t kMatched = 2;
constexpr uint8_t kInk = 4; // may count for a line (see kInkPixel)
// Pixels on a found line running along X, along Y, and to take out.
constexpr uint8_t kOnLineX = 8;
constexpr uint8_t kOnLineY = 16;
constexpr uint8_t kRemove = 32;

// Finding straight lines: a line position counts when a pixel within the window matches, or
// the pixels there hold together at least this much of the colour: an anti-aliased line whose
// ink is shared by two or three pixels none of which matches alone, or the half-covered edge
// of a frame line just outside the region.
constexpr int kInkHit = 115;
// A window holds at most four pixels, so a position that counts has a pixel of at least this.
constexpr int kInkPixel = kInkHit / 4;
// Gaps a line may have and still count as one (dashes of a crossing, JPEG noise).
constexpr int kGap = 6;
// A line spans at least this share of the region's extent along it, and this many pixels.
constexpr double kShareOfRegion = 0.6;
constexpr int kShortest = 24;
// Of its span, at least this share counts.
constexpr double kFilled = 0.6;
// Across the line, the matching pixels at a place may reach two pixels past the line's usual
// thickness, and this far in all (a grid line of up to three pixels with its anti-aliased
// edges); more is something crossing it, which stays.
constexpr int kThickest = 5;

// The weights of the last 2^kCacheBits colours are kept (a JPEG repeats most of its colours).
constexpr int kCacheBits = 12;

inline int FloorOf(double v)
{
    const int i = static_cast<int>(v);
    return i - (v < i);
}
inline int CeilOf(double v)
{
    const int i = static_cast<int>(v);
    return i + (v > i);
}

// A view of the planes along one family of lines: position u runs along the lines, v across
// them, and the line with offset c passes v = c + slope * u. Pixel (u, v) lies at index
// u * alongStride + v * acrossStride.
struct Lines {
    int length = 0;  // positions along (u in [0, length))
    int breadth = 0; // positions across (v in [0, breadth))
    long alongStride = 0;
    long acrossStride = 0;
    double slope = 0;
    double findRadius = 0;   // the window across a line where its ink is looked for
    double removeRadius = 0; // the window across a line whose pixels are taken out
    uint8_t onLine = 0;      // its bit in the work plane
    uint8_t onOtherLine = 0; // the other family's bit
    int first = 0, last = 0; // the offsets of the lines that reach the plane

    // The window [from, to] across line c at u within radius; empty when from > to.
    void Window(int c, int u, double radius, int& from, int& to) const
    {
        const double v = c + slope * u;
        from = std::max(0, CeilOf(v - radius - 1e-9));
        to = std::min(breadth - 1, FloorOf(v + radius + 1e-9));
    }
    long Index(int u, int v) const { return u * alongStride + v * acrossStride; }
};

// The view for lines running along direction over a plane of width x height.
Lines LinesAlong(const wxRealPoint& direction, int width, int height, uint8_t onLine, uint8_t onOtherLine)
{
    Lines lines;
    const bool mostlyAcross = std::fabs(direction.x) >= std::fabs(direction.y);
    if (mostlyAcross) {
        lines.length = width;
        lines.breadth = height;
        lines.alongStride = 1;
        lines.acrossStride = width;
        lines.slope = direction.y / direction.x;
    } else {
        lines.length = height;
        lines.breadth = width;
        lines.alongStride = width;
        lines.acrossStride = 1;
        lines.slope = direction.x / direction.y;
    }
    if (!std::isfinite(lines.slope))
        lines.slope = 0;
    // A line along the rows or columns stays in its own; a turned one wanders across them, and
    // an anti-aliased one shares its ink between two or three pixels.
    const bool straight = lines.slope == 0;
    lines.findRadius = straight ? 0.0 : 1.5;
    lines.removeRadius = straight ? 0.0 : 1.0;
    lines.onLine = onLine;
    lines.onOtherLine = onOtherLine;
    const double drift = lines.slope * (lines.length - 1);
    lines.first = FloorOf(-3.0 - std::max(0.0, drift));
    lines.last = CeilOf(lines.breadth + 2.0 - std::min(0.0, drift));
    return lines;
}

// What one pass over the pixels tells of the lines of a family, to walk only those that may
// make a grid line: per offset c, the pixels of the region and the pixels that may count for a
// line (matching, or holding kInkPixel) whose position across, less slope times their position
// along, rounds down to c.
class LineCensus
{
public:
    explicit LineCensus(const Lines& lines) : m_lines(lines)
    {
        m_shift.resize(lines.length);
        for (int u = 0; u < lines.length; ++u) m_shift[u] = FloorOf(-lines.slope * u + 1e-9);
        for (int u = 0; u < lines.length; ++u)
            if (u == 0 || m_shift[u] != m_shift[u - 1])
                m_stretches.push_back(u);
        m_stretches.push_back(lines.length);
    }
    int Bins() const { return m_lines.last - m_lines.first + 1; }

    // Adds row y of the work plane (width pixels) to the counts.
    void AddRow(int y, const uint8_t* work, int width, int* region, int* ink) const
    {
        if (m_lines.alongStride == 1) {
            // Along the rows: a bin holds a stretch of neighbouring columns.
            const int base = y - m_lines.first;
            for (size_t k = 0; k + 1 < m_stretches.size(); ++k) {
                int inside = 0, inked = 0;
                for (int x = m_stretches[k]; x < m_stretches[k + 1]; ++x) {
                    inside += work[x] & kInRegion;
                    inked += (work[x] & kInk) >> 2;
                }
                region[base + m_shift[m_stretches[k]]] += inside;
                ink[base + m_shift[m_stretches[k]]] += inked;
            }
        } else {
            // Down the columns: every column its own bin.
            const int base = m_shift[y] - m_lines.first;
            int* regionRow = region + base;
            int* inkRow = ink + base;
            for (int x = 0; x < width; ++x) {
                regionRow[x] += work[x] & kInRegion;
                inkRow[x] += (work[x] & kInk) >> 2;
            }
        }
    }

    // The offsets worth walking, from the merged counts.
    std::vector<int> Candidates(const std::vector<long>& region, const std::vector<long>& ink) const
    {
        std::vector<int> candidates;
        const int bins = Bins();
        const auto at = [&](const std::vector<long>& counts, int bin) {
            return bin >= 0 && bin < bins ? counts[bin] : 0L;
        };
        for (int bin = 0; bin < bins; ++bin) {
            // The pixels of a window of line c lie in bins c - 2 to c + 1; the pixel in the
            // middle in bin c - 1 or c.
            const long inkNear = at(ink, bin - 2) + at(ink, bin - 1) + at(ink, bin) + at(ink, bin + 1);
            const long extent = std::min({at(region, bin - 1), at(region, bin), at(region, bin + 1)});
            // Half the share of the region: the middles of the line's window may stray to the
            // neighbouring bins along the edge of the region.
            if (inkNear >= kFilled * std::max<double>(kShortest, 0.5 * kShareOfRegion * extent))
                candidates.push_back(m_lines.first + bin);
        }
        return candidates;
    }

private:
    const Lines& m_lines;
    std::vector<int> m_shift;     // floor(-slope * u)
    std::vector<int> m_stretches; // the positions along where m_shift changes, and the length
};

// A stretch of one line that makes a grid line or the frame.
struct Found {
    int offset;
    int from, to; // positions along
};

// Walks one line position by position, keeping the runs of hits that bridge short gaps.
class RunTracker
{
public:
    void Step(int u, bool hit, bool inRegion)
    {
        if (inRegion)
            ++m_regionLength;
        if (!hit)
            return;
        if (m_start >= 0 && u - m_last - 1 > kGap)
            Close();
        if (m_start < 0)
            m_start = u;
        m_last = u;
        ++m_hits;
    }
    // Whether, after position u of a line length long with regionLength of its positions in the
    // region, no run can make a line any more: none so far does, and the longest one still to
    // come (the open run carried on to the end, or one starting after u) is too short.
    bool Hopeless(int u, int length, long regionLength) const
    {
        const double needed = std::max<double>(kShortest, kShareOfRegion * regionLength);
        for (const Run& run : m_runs)
            if (run.to - run.from + 1 >= needed)
                return false;
        return length - (m_start >= 0 ? m_start : u + 1) < needed;
    }
    // The runs that make a line, after the last position.
    void Finish(int offset, std::vector<Found>& found)
    {
        Close();
        for (const Run& run : m_runs)
            if (run.to - run.from + 1 >= kShareOfRegion * m_regionLength)
                found.push_back(Found{offset, run.from, run.to});
    }

private:
    struct Run {
        int from, to;
    };
    void Close()
    {
        if (m_start >= 0) {
            const int span = m_last - m_start + 1;
            if (span >= kShortest && m_hits >= kFilled * span)
                m_runs.push_back(Run{m_start, m_last});
        }
        m_start = -1;
        m_hits = 0;
    }

    int m_start = -1, m_last = -1;
    long m_hits = 0;
    long m_regionLength = 0;
    std::vector<Run> m_runs;
};

class GridRemover
{
public:
    GridRemover(std::vector<uint8_t>& work, const std::vector<uint8_t>& weight) : m_work(work), m_weight(weight) { }

    // Of the candidate lines of a family, those that make grid lines or the frame. regionCounts
    // and inkCounts hold the census's pixels of the region and of ink per offset (from
    // lines.first on): for upright lines the number of their positions in the region and the
    // most that can count, known before they are walked, so that a walk stops as soon as no run
    // of the line can make one, or is not begun.
    std::vector<Found> FindLines(const Lines& lines, const std::vector<int>& candidates,
                                 const std::vector<long>& regionCounts, const std::vector<long>& inkCounts) const
    {
        const long count = static_cast<long>(candidates.size());
        std::vector<std::vector<Found>> found(candidates.size());
        // A turned line's positions in the region, walked: its middles wander across the census's
        // bins.
        std::vector<long> regionLength(candidates.size());
        // An upright line's window is the one pixel of its row or column: a position of it counts
        // only where the census counted ink, so a line with too little ink for the shortest line
        // it could make is not walked at all (its length in the region set to none).
        const auto countRegion = [&](long k) {
            const int c = candidates[k];
            if (lines.slope == 0) {
                const long bin = c - lines.first;
                const bool counted = bin >= 0 && bin < static_cast<long>(regionCounts.size());
                const long inside = counted ? regionCounts[bin] : 0, ink = counted ? inkCounts[bin] : 0;
                const double needed = std::max<double>(kShortest, kShareOfRegion * inside);
                regionLength[k] = ink >= kFilled * needed ? inside : -1;
                return;
            }
            long inside = 0;
            for (int u = 0; u < lines.length; ++u) inside += InRegion(lines, c, u);
            regionLength[k] = inside;
        };
        // How often a walk asks whether it may stop.
        constexpr int kCheck = 64;
        if (lines.alongStride == 1) {
            // Along the rows: each line walked on its own, its pixels side by side.
            parallel::For(count, 1, 2, [&](long begin, long end) {
                for (long k = begin; k < end; ++k) {
                    countRegion(k);
                    if (regionLength[k] < 0)
                        continue;
                    const int c = candidates[k];
                    RunTracker tracker;
                    bool stopped = false;
                    for (int u = 0; u < lines.length && !stopped; ++u) {
                        bool inRegion;
                        const bool hit = Probe(lines, c, u, inRegion);
                        tracker.Step(u, hit, inRegion);
                        stopped = u % kCheck == kCheck - 1 && tracker.Hopeless(u, lines.length, regionLength[k]);
                    }
                    if (!stopped)
                        tracker.Finish(c, found[k]);
                }
            });
        } else {
            // Down the columns: a group of neighbouring lines walked together a row at a time,
            // so that each row's pixels of the group are read side by side.
            parallel::For(count, 16, 16, [&](long begin, long end) {
                std::vector<RunTracker> trackers(end - begin);
                std::vector<char> walking(end - begin, 1);
                long left = end - begin;
                for (long k = begin; k < end; ++k) {
                    countRegion(k);
                    if (regionLength[k] < 0) {
                        walking[k - begin] = 0;
                        --left;
                    }
                }
                for (int u = 0; u < lines.length && left > 0; ++u) {
                    const bool check = u % kCheck == kCheck - 1;
                    for (long k = begin; k < end; ++k) {
                        if (!walking[k - begin])
                            continue;
                        bool inRegion;
                        const bool hit = Probe(lines, candidates[k], u, inRegion);
                        RunTracker& tracker = trackers[k - begin];
                        tracker.Step(u, hit, inRegion);
                        if (check && tracker.Hopeless(u, lines.length, regionLength[k])) {
                            walking[k - begin] = 0;
                            --left;
                        }
                    }
                }
                for (long k = begin; k < end; ++k)
                    if (walking[k - begin])
                        trackers[k - begin].Finish(candidates[k], found[k]);
            });
        }
        std::vector<Found> all;
        for (const std::vector<Found>& f : found) all.insert(all.end(), f.begin(), f.end());
        return all;
    }

    // Notes the pixels of found lines, so that the other family can tell a crossing grid line
    // from a curve.
    void MarkLines(const Lines& lines, const std::vector<Found>& found)
    {
        ForPositions(lines, found, [&](const Found& line, int u) {
            int from, to;
            lines.Window(line.offset, u, lines.removeRadius, from, to);
            for (int v = from; v <= to; ++v) m_work[lines.Index(u, v)] |= lines.onLine;
        });
    }

    // Marks for removal the pixels of found lines, wherever what matches across the line there
    // is no thicker than the line itself (else a curve or a marker crosses it, and stays).
    void RemoveLines(const Lines& lines, const std::vector<Found>& found)
    {
        if (found.empty())
            return;
        // First how thick each line is where it matches: the middle of its thicknesses.
        std::vector<std::vector<uint8_t>> across(found.size());
        for (size_t k = 0; k < found.size(); ++k) across[k].resize(found[k].to - found[k].from + 1);
        const auto index = [&](const Found& line) { return static_cast<size_t>(&line - found.data()); };
        ForPositions(lines, found, [&](const Found& line, int u) {
            int top, bottom;
            across[index(line)][u - line.from] = static_cast<uint8_t>(Across(lines, line, u, top, bottom));
        });
        std::vector<int> thickest(found.size());
        for (size_t k = 0; k < found.size(); ++k) {
            int counts[kThickest + 2] = {};
            long total = 0;
            for (uint8_t a : across[k])
                if (a > 0) {
                    ++counts[a];
                    ++total;
                }
            int typical = 1;
            for (long seen = 0; typical <= kThickest + 1; ++typical) {
                seen += counts[typical];
                if (2 * seen >= total)
                    break;
            }
            thickest[k] = std::min(kThickest, typical + 2);
        }

        ForPositions(lines, found, [&](const Found& line, int u) {
            const int thickness = across[index(line)][u - line.from];
            if (thickness > thickest[index(line)])
                return;
            int from, to;
            lines.Window(line.offset, u, lines.removeRadius, from, to);
            // With the anti-aliased edge on either side.
            const auto matched = [&](int v) { return (m_work[lines.Index(u, v)] & kMatched) != 0; };
            if (from > 0 && !matched(from - 1))
                --from;
            if (to + 1 < lines.breadth && !matched(to + 1))
                ++to;
            for (int v = from; v <= to; ++v) m_work[lines.Index(u, v)] |= kRemove;
        });
    }

private:
    // Whether position u of line c counts (a pixel within the window matches, or the window
    // holds enough of the colour), and whether its middle lies in the region.
    bool Probe(const Lines& lines, int c, int u, bool& inRegion) const
    {
        int from, to;
        lines.Window(c, u, lines.findRadius, from, to);
        if (from > to) {
            inRegion = false;
            return false;
        }
        bool hit = false;
        int ink = 0;
        for (int v = from; v <= to; ++v) {
            const long i = lines.Index(u, v);
            ink += m_weight[i];
            hit = hit || (m_work[i] & kMatched);
        }
        inRegion = InRegion(lines, c, u);
        return hit || ink >= kInkHit;
    }
    bool InRegion(const Lines& lines, int c, int u) const
    {
        const int middle = FloorOf(c + lines.slope * u + 0.5);
        return middle >= 0 && middle < lines.breadth && (m_work[lines.Index(u, middle)] & kInRegion);
    }

    // How far what matches reaches across line at u, from the matching pixels of its window
    // on through those next to them (up to kThickest + 1, or 0 when none in the window matches).
    // A crossing line of the other family does not count.
    int Across(const Lines& lines, const Found& line, int u, int& top, int& bottom) const
    {
        int from, to;
        lines.Window(line.offset, u, lines.removeRadius, from, to);
        const auto matched = [&](int v) { return (m_work[lines.Index(u, v)] & kMatched) != 0; };
        top = -1;
        bottom = -1;
        for (int v = from; v <= to; ++v)
            if (matched(v)) {
                if (top < 0)
                    top = v;
                bottom = v;
            }
        if (top < 0)
            return 0;
        const auto extends = [&](int v) { return matched(v) && !(m_work[lines.Index(u, v)] & lines.onOtherLine); };
        while (top > 0 && bottom - top + 1 <= kThickest && extends(top - 1)) --top;
        while (bottom + 1 < lines.breadth && bottom - top + 1 <= kThickest && extends(bottom + 1)) ++bottom;
        return std::min(bottom - top + 1, kThickest + 1);
    }

    // Calls visit(line, u) for every position of every found line, sharing the positions along
    // over the cores (each thread writes only its own positions).
    template <typename Visit> void ForPositions(const Lines& lines, const std::vector<Found>& found, Visit visit)
    {
        if (found.empty())
            return;
        const long grain = lines.alongStride == 1 ? 256 : 32;
        parallel::For(lines.length, grain, grain, [&](long begin, long end) {
            for (const Found& line : found) {
                const int from = std::max<long>(line.from, begin), to = std::min<long>(line.to, end - 1);
                for (int u = from; u <= to; ++u) visit(line, u);
            }
        });
    }

    // Written by the marking passes only in their bits of the positions each thread takes.
    std::vector<uint8_t>& m_work;
    const std::vector<uint8_t>& m_weight;
};

// Leaves out of found the line that passes through point (plane position): the curve the user
// picked, however straight. A line a few pixels thick is found as a line per row of it, and a
// row as several stretches where it wanders across rows: every stretch of the point's row and
// of the rows next to it goes with it.
void KeepThrough(const Lines& lines, const wxRealPoint& point, std::vector<Found>& found)
{
    const bool rows = lines.alongStride == 1;
    const double u = rows ? point.x : point.y, v = rows ? point.y : point.x;
    const auto spans = [&](const Found& line) { return u >= line.from - kGap && u <= line.to + kGap; };
    std::vector<int> kept;
    for (const Found& line : found)
        if (spans(line) && std::fabs(line.offset + lines.slope * u - v) <= 0.5)
            kept.push_back(line.offset);
    if (kept.empty())
        return;
    int low = *std::min_element(kept.begin(), kept.end()), high = *std::max_element(kept.begin(), kept.end());
    for (bool grew = true; grew;) {
        grew = false;
        for (const Found& line : found)
            if (line.offset == low - 1 || line.offset == high + 1) {
                low = std::min(low, line.offset);
                high = std::max(high, line.offset);
                grew = true;
            }
    }
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](const Found& line) { return line.offset >= low && line.offset <= high; }),
                found.end());
}

} // namespace

MatchPlane Match(const wxImage& picture, const DistancePlane& distances, double distance, const RegionMask& region,
                 const GridDirections& grid, const wxRealPoint* curve)
{
    MatchPlane plane;
    plane.regionPixels = region.Count();
    const wxRect bounds = region.Bounds();
    if (bounds.IsEmpty() || !picture.IsOk() || !distances.IsOk() || distances.Width() != picture.GetWidth() ||
        distances.Height() != picture.GetHeight() || bounds.GetRight() >= picture.GetWidth() ||
        bounds.GetBottom() >= picture.GetHeight())
        return plane;
    plane.bounds = bounds;
    const int width = bounds.width, height = bounds.height;
    const size_t pixels = static_cast<size_t>(width) * height;
    // The match plane holds the work bits until the grid lines are out.
    std::vector<uint8_t>& work = plane.match;
    // Fresh memory costs its page faults at the first touch, on one thread per vector: the two
    // side by side, and the paper meanwhile.
    parallel::Team weightMemory;
    if (!weightMemory.Launch([&] { plane.weight.resize(pixels); }))
        plane.weight.resize(pixels);
    work.resize(pixels);
    const Rgb paper = EstimatePaper(picture, region);
    weightMemory.Join();

    const uint8_t threshold = DistancePlane::Threshold(distance);
    // The colour read, not copied: a search may run on a thread of its own, and a wxColour
    // counts its references without a lock.
    const wxColour& looked = distances.Colour();
    const Weigher weigher(paper, distances.Mode() != ColourMode::Dark && looked.IsOk()
                                     ? Rgb{float(looked.Red()), float(looked.Green()), float(looked.Blue())}
                                     : Rgb{0, 0, 0});
    const bool masked = picture.HasMask();
    const uint32_t maskRgb = masked ? (uint32_t(picture.GetMaskRed()) << 16) | (uint32_t(picture.GetMaskGreen()) << 8) |
                                          picture.GetMaskBlue()
                                    : 0xFFFFFFFFu;
    const unsigned char* data = picture.GetData();
    const int pictureWidth = picture.GetWidth();

    const Lines alongX = LinesAlong(grid.alongX, width, height, kOnLineX, kOnLineY);
    const Lines alongY = LinesAlong(grid.alongY, width, height, kOnLineY, kOnLineX);
    const LineCensus censusX(alongX), censusY(alongY);
    std::vector<long> regionX(censusX.Bins(), 0), inkX(censusX.Bins(), 0);
    std::vector<long> regionY(censusY.Bins(), 0), inkY(censusY.Bins(), 0);
    std::mutex merging;

    // The work plane (in the region, matching), the weights, and the census of the lines, row
    // by row.
    std::atomic<long> matched(0);
    parallel::For(height, 64, 64, [&](long begin, long end) {
        long count = 0;
        uint32_t previous = 0xFFFFFFFFu;
        uint8_t previousWeight = 0;
        std::vector<uint32_t> cachedRgb(1 << kCacheBits, 0xFFFFFFFFu);
        std::vector<uint8_t> cachedWeight(1 << kCacheBits, 0);
        std::vector<int> partRegionX(censusX.Bins(), 0), partInkX(censusX.Bins(), 0);
        std::vector<int> partRegionY(censusY.Bins(), 0), partInkY(censusY.Bins(), 0);
        for (long r = begin; r < end; ++r) {
            const int y = bounds.y + static_cast<int>(r);
            const uint8_t* d = distances.Row(y) + bounds.x;
            const unsigned char* p = data + (static_cast<size_t>(y) * pictureWidth + bounds.x) * 3;
            uint8_t* w = work.data() + static_cast<size_t>(r) * width;
            uint8_t* weight = plane.weight.data() + static_cast<size_t>(r) * width;
            const uint8_t* insideRow = region.Row(y);
            for (int i = 0; i < width; ++i, p += 3) {
                const bool inside = insideRow[i] != 0;
                const bool matches = inside && d[i] <= threshold;
                count += matches;
                uint8_t share;
                if (weigher.Flat()) {
                    share = d[i] <= threshold ? 255 : 0;
                } else {
                    const uint32_t rgb = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
                    if (rgb != previous) {
                        previous = rgb;
                        const int slot = static_cast<int>((rgb * 2654435761u) >> (32 - kCacheBits));
                        if (cachedRgb[slot] != rgb) {
                            const uint32_t seen = rgb == maskRgb ? 0xFFFFFFu : rgb;
                            cachedRgb[slot] = rgb;
                            cachedWeight[slot] =
                                weigher(float(seen >> 16), float((seen >> 8) & 0xFF), float(seen & 0xFF));
                        }
                        previousWeight = cachedWeight[slot];
                    }
                    share = previousWeight;
                }
                weight[i] = share;
                w[i] = (inside ? kInRegion : 0) | (matches ? kMatched : 0) | (matches || share >= kInkPixel ? kInk : 0);
            }
            censusX.AddRow(static_cast<int>(r), w, width, partRegionX.data(), partInkX.data());
            censusY.AddRow(static_cast<int>(r), w, width, partRegionY.data(), partInkY.data());
        }
        matched += count;
        std::lock_guard<std::mutex> lock(merging);
        for (int b = 0; b < censusX.Bins(); ++b) {
            regionX[b] += partRegionX[b];
            inkX[b] += partInkX[b];
        }
        for (int b = 0; b < censusY.Bins(); ++b) {
            regionY[b] += partRegionY[b];
            inkY[b] += partInkY[b];
        }
    });
    plane.matchedPixels = matched;

    // The grid lines and the frame of the colour: long straight runs in the grid's directions.
    bool removing = false;
    if (plane.matchedPixels > 0) {
        const std::vector<int> candidatesX = censusX.Candidates(regionX, inkX);
        const std::vector<int> candidatesY = censusY.Candidates(regionY, inkY);
        GridRemover remover(work, plane.weight);
        std::vector<Found> foundX = remover.FindLines(alongX, candidatesX, regionX, inkX);
        std::vector<Found> foundY = remover.FindLines(alongY, candidatesY, regionY, inkY);
        if (curve) {
            const wxRealPoint at(curve->x - bounds.x, curve->y - bounds.y);
            KeepThrough(alongX, at, foundX);
            KeepThrough(alongY, at, foundY);
        }
        removing = !foundX.empty() || !foundY.empty();
        if (removing) {
            remover.MarkLines(alongX, foundX);
            remover.MarkLines(alongY, foundY);
            remover.RemoveLines(alongX, foundX);
            remover.RemoveLines(alongY, foundY);
        }
    }

    // Down to 0 and 1, less what was taken out (which weighs nothing either).
    parallel::For(height, 64, 64, [&](long begin, long end) {
        const size_t from = static_cast<size_t>(begin) * width, to = static_cast<size_t>(end) * width;
        uint8_t* w = work.data();
        uint8_t* weight = plane.weight.data();
        if (!removing) {
            for (size_t i = from; i < to; ++i) w[i] = (w[i] & kMatched) >> 1;
            return;
        }
        for (size_t i = from; i < to; ++i) {
            const uint8_t removed = (w[i] & kRemove) >> 5;
            w[i] = ((w[i] & kMatched) >> 1) & (removed ^ 1);
            weight[i] &= static_cast<uint8_t>(removed - 1);
        }
    });
    return plane;
}

} // namespace extract
