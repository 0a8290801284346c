// Tracing lines through the match plane, choosing the one the user means, sampling it at the X
// positions asked for, and ordering points along a loop.
//
// Tracing works column by column. Each column's runs of matching pixels get a weighted centroid
// across the line, taken over the run and one pixel either side so that the partial coverage of
// anti-aliased edges moves it by fractions of a pixel. Traces walk from left to right: each
// predicts where it goes next from the slope of its last points and takes the run nearest that
// prediction. Where two traces of one colour lead into the same run (they cross there), the
// upper takes its point from the run's upper edge and the lower from its lower edge, half a line
// in, so neither takes the merged run's middle and each keeps its own branch; where more lead in,
// they go on by their predictions until the runs part again. Gaps (a dash's, a hole, a curve of
// another colour across) are crossed on the prediction too. Where a trace meets a run much
// longer than its thickness on its own, the line runs down the column (a step's edge): the
// points go along the run, one per row, at the centroid of the row across the line. Traces of
// fewer than 15 columns, or made of short pieces only, are tick marks, text or error-bar caps
// and are dropped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/extract/extract.h"
#include "core/parallel.h"

namespace extract {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A run of matching pixels down one column, rows relative to the plane's bounds.
struct Run {
    int start = 0, end = 0; // first and last row, inclusive
    double centre = 0;      // weighted centroid across the run and one pixel either side
    double mass = 0;        // the sum of the weights there, in pixels of full coverage
    int Length() const { return end - start + 1; }
};

// Reads the plane by columns, though it is stored by rows.
class PlaneView
{
public:
    explicit PlaneView(const MatchPlane& plane)
        : m_width(plane.bounds.width), m_height(plane.bounds.height), m_match(plane.match.data()),
          m_weight(plane.weight.size() == plane.match.size() ? plane.weight.data() : nullptr)
    { }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Match(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_width && y < m_height && m_match[Index(x, y)] != 0;
    }
    // The weight of a pixel; a plane without weights counts each match as full coverage.
    double Weight(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return 0;
        if (!m_weight)
            return m_match[Index(x, y)] ? 255.0 : 0.0;
        return m_weight[Index(x, y)];
    }
    const uint8_t* MatchRow(int y) const { return m_match + static_cast<size_t>(y) * m_width; }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * m_width + x; }
    int m_width, m_height;
    const uint8_t* m_match;
    const uint8_t* m_weight;
};

// The centroid of rows [start - 1, end + 1] of column x by weight; the middle of the run when it
// holds no weight.
void Centroid(const PlaneView& view, int x, Run& run)
{
    double sum = 0, moment = 0;
    for (int y = run.start - 1; y <= run.end + 1; ++y) {
        const double w = view.Weight(x, y);
        sum += w;
        moment += w * y;
    }
    run.mass = sum / 255.0;
    run.centre = sum > 0 ? moment / sum : 0.5 * (run.start + run.end);
}

// The runs of every column, found in bands of columns over all cores (each band reads the rows
// it spans, so the plane is read row by row).
std::vector<std::vector<Run>> FindRuns(const PlaneView& view)
{
    const int width = view.Width(), height = view.Height();
    std::vector<std::vector<Run>> runs(width);
    constexpr int kBand = 64;
    const long bands = (width + kBand - 1) / kBand;
    // Each band reads height * kBand pixels; bands are worth a thread from about a megapixel.
    const long minimumBands = std::max(1L, (1L << 20) / std::max(1L, static_cast<long>(height) * kBand));
    parallel::For(bands, 1, minimumBands, [&](long first, long last) {
        for (long band = first; band < last; ++band) {
            const int x0 = static_cast<int>(band * kBand), x1 = std::min(width, x0 + kBand);
            const int n = x1 - x0;
            int open[kBand]; // the row where the open run of each column began, or -1
            std::fill(open, open + kBand, -1);
            // Open runs in each group of eight columns: a group without any whose eight pixels
            // of a row are all clear is skipped at once (most of a plane is empty).
            int openInGroup[kBand / 8] = {};
            int openCount = 0;
            for (int y = 0; y < height; ++y) {
                const uint8_t* row = view.MatchRow(y) + x0;
                if (openCount == 0 && n == kBand) {
                    uint64_t any = 0;
                    for (int w = 0; w < kBand / 8; ++w) {
                        uint64_t word;
                        std::memcpy(&word, row + 8 * w, 8);
                        any |= word;
                    }
                    if (!any)
                        continue;
                }
                const uint8_t* below = y + 1 < height ? view.MatchRow(y + 1) + x0 : nullptr;
                for (int g = 0; g * 8 < n; ++g) {
                    const int i0 = g * 8, i1 = std::min(n, i0 + 8);
                    if (openInGroup[g] == 0) {
                        if (i1 - i0 == 8) {
                            uint64_t word;
                            std::memcpy(&word, row + i0, 8);
                            if (word == 0)
                                continue;
                        } else if (std::find_if(row + i0, row + i1, [](uint8_t m) { return m != 0; }) == row + i1) {
                            continue;
                        }
                    }
                    for (int i = i0; i < i1; ++i) {
                        if (row[i]) {
                            if (open[i] < 0) {
                                open[i] = y;
                                ++openInGroup[g];
                                ++openCount;
                            }
                        } else if (open[i] >= 0 && !(below && below[i])) {
                            // A run ends, unless a single pixel missing (noise) parts it from the
                            // next.
                            Run run;
                            run.start = open[i];
                            run.end = y - 1;
                            runs[x0 + i].push_back(run);
                            open[i] = -1;
                            --openInGroup[g];
                            --openCount;
                        }
                    }
                }
            }
            for (int i = 0; i < n; ++i)
                if (open[i] >= 0) {
                    Run run;
                    run.start = open[i];
                    run.end = height - 1;
                    runs[x0 + i].push_back(run);
                }
            for (int i = 0; i < n; ++i)
                for (Run& run : runs[x0 + i]) Centroid(view, x0 + i, run);
        }
    });
    return runs;
}

// The distance from y to the rows of a run (0 inside it).
double DistanceToRun(double y, const Run& run)
{
    if (y < run.start - 0.5)
        return run.start - 0.5 - y;
    if (y > run.end + 0.5)
        return y - run.end - 0.5;
    return 0;
}

// Gaps a trace crosses on its prediction: a dash's gap, a hole, a curve of another colour.
constexpr int kMaxGap = 16;
// Columns a trace may run on its prediction through a thick run it shares with another trace.
constexpr int kMaxMerged = 80;
// Traces spanning fewer columns are tick marks, text or error-bar caps.
constexpr int kShortestTrace = 15;
// The column points the slope is fitted to.
constexpr int kSlopePoints = 6;

struct Trace {
    Path points; // plane coordinates, path order
    // For each point, the mass of the run its centroid came from (0 for other points), for
    // trimming a start in a run shared with another line.
    std::vector<float> masses;
    // The last column points, for the slope: a ring of kSlopePoints.
    wxRealPoint history[kSlopePoints];
    int historyCount = 0, historyNext = 0;
    int firstColumn = 0;
    int lastColumn = 0; // the last column where the trace held a run
    double lastY = 0;   // its position there
    double slope = 0;
    double thickness = 1;  // across the line, pixels
    bool vertical = false; // running down a column
    int direction = 1;     // down (+1) or up (-1) the column, when vertical
    int lastRow = 0;       // the last row given a point, when vertical
    bool merged = false;   // running through a thick run shared with another trace
    int sharedColumns = 0; // columns in a row it took the centroid of a run it shares
    bool alive = true;

    double Predict(int x) const { return lastY + slope * (x - lastColumn); }
    // How far from the prediction a run may lie: wider for thick lines and across gaps.
    double Tolerance(int x) const { return 1.0 + 0.75 * thickness + 0.3 * std::max(0, x - lastColumn - 1); }
    // The rows a single pass of this line covers in a column.
    double SingleMass() const { return thickness * std::sqrt(1 + slope * slope); }
    int Span() const { return lastColumn - firstColumn; }

    void FitSlope()
    {
        const int n = historyCount;
        if (n < 2)
            return;
        double mx = 0, my = 0;
        for (int k = 0; k < n; ++k) {
            mx += history[k].x;
            my += history[k].y;
        }
        mx /= n;
        my /= n;
        double sxx = 0, sxy = 0;
        for (int k = 0; k < n; ++k) {
            const wxRealPoint& p = history[k];
            sxx += (p.x - mx) * (p.x - mx);
            sxy += (p.x - mx) * (p.y - my);
        }
        if (sxx > 0)
            slope = sxy / sxx;
    }

    void ClearHistory() { historyCount = historyNext = 0; }

    // A point at column x; measured says whether it is the trace's own (rather than one it
    // shares where it crosses another line), and so counts for the slope.
    void AddColumnPoint(int x, double y, bool measured = true, double mass = 0)
    {
        points.push_back(wxRealPoint(x, y));
        masses.push_back(static_cast<float>(mass));
        if (measured)
            sharedColumns = 0;
        if (!measured) {
            ++sharedColumns;
            lastY = y;
            lastColumn = x;
            return;
        }
        history[historyNext] = wxRealPoint(x, y);
        historyNext = (historyNext + 1) % kSlopePoints;
        historyCount = std::min(historyCount + 1, kSlopePoints);
        lastColumn = x;
        lastY = y;
        FitSlope();
    }
};

// The centroid across a line running down the column at row y: over the row's run of matches
// through column x and one pixel either side. NaN where that run is wider than widest (the row
// lies on a part of the line running across the columns).
double RowCentroid(const PlaneView& view, int x, int y, int widest)
{
    if (!view.Match(x, y))
        return kNaN;
    int left = x, right = x;
    while (view.Match(left - 1, y) && x - left < widest) --left;
    while (view.Match(right + 1, y) && right - x < widest) ++right;
    if (right - left + 1 > widest)
        return kNaN;
    double sum = 0, moment = 0;
    for (int i = left - 1; i <= right + 1; ++i) {
        const double w = view.Weight(i, y);
        sum += w;
        moment += w * i;
    }
    return sum > 0 ? moment / sum : 0.5 * (left + right);
}

// Points along run (column x) from the row after lastRow in direction, at the rows where a
// line of the given thickness runs down the column, onto out. Returns how many it added.
int AddVerticalPoints(const PlaneView& view, int x, const Run& run, double thickness, int direction, int lastRow,
                      Path& out)
{
    const int widest = static_cast<int>(std::ceil(2 * thickness + 3));
    int added = 0;
    const int from = direction > 0 ? std::max(run.start, lastRow + 1) : std::min(run.end, lastRow - 1);
    const int to = direction > 0 ? run.end : run.start;
    for (int y = from; direction > 0 ? y <= to : y >= to; y += direction) {
        const double cx = RowCentroid(view, x, y, widest);
        if (std::isnan(cx))
            continue;
        out.push_back(wxRealPoint(cx, y));
        ++added;
    }
    return added;
}

void AddVerticalPoints(const PlaneView& view, int x, const Run& run, Trace& trace)
{
    AddVerticalPoints(view, x, run, trace.thickness, trace.direction, trace.lastRow, trace.points);
    trace.masses.resize(trace.points.size(), 0);
}

// The slope at the end of a trace's part down the column, from how its last points move across
// for each row: 0 where they hardly do (an upright edge, as a step's, from which the line turns
// to run across), else the steep line's own slope.
double SlopeOfVerticalEnd(const Trace& trace)
{
    constexpr size_t kRows = 10;
    size_t first = trace.points.size();
    while (first > 0 && trace.masses[first - 1] == 0 && trace.points.size() - first < kRows) --first;
    const size_t n = trace.points.size() - first;
    if (n < 3)
        return 0;
    double mx = 0, my = 0;
    for (size_t k = first; k < trace.points.size(); ++k) {
        mx += trace.points[k].x;
        my += trace.points[k].y;
    }
    mx /= n;
    my /= n;
    double syy = 0, sxy = 0;
    for (size_t k = first; k < trace.points.size(); ++k) {
        syy += (trace.points[k].y - my) * (trace.points[k].y - my);
        sxy += (trace.points[k].x - mx) * (trace.points[k].y - my);
    }
    const double across = syy > 0 ? sxy / syy : 0; // x per row
    return std::fabs(across) < 1.0 / 12 ? 0 : 1 / across;
}

// Where a trace running down a column leaves the run: its far end, half a line in.
double FarEnd(const Run& run, const Trace& trace)
{
    const double inset = std::max(0.0, (trace.thickness - 1) / 2);
    return trace.direction > 0 ? std::max<double>(run.start, run.end - inset)
                               : std::min<double>(run.end, run.start + inset);
}

// Gives trace the run it was matched with in column x: a centroid, points down the column, or
// nothing where the run is too thick for this line alone and no row of it runs down the column.
void Extend(const PlaneView& view, int x, const Run& run, Trace& trace)
{
    const bool established = trace.points.size() >= 3;
    const double single = trace.SingleMass();
    const bool thick = established && run.mass > 1.5 * single + 1.0;
    const bool longRun = established && run.Length() > 2 * trace.thickness + 4;
    if (trace.vertical) {
        if (longRun) {
            // Still running down the column: the rows past those already given points.
            AddVerticalPoints(view, x, run, trace);
            const int far = trace.direction > 0 ? run.end : run.start;
            if ((far - trace.lastRow) * trace.direction > 0)
                trace.lastRow = far;
            trace.lastColumn = x;
            trace.lastY = FarEnd(run, trace);
            return;
        }
        // Back to running across the columns, at the slope the part down the column ended with.
        trace.vertical = false;
        trace.slope = SlopeOfVerticalEnd(trace);
        trace.ClearHistory();
        trace.AddColumnPoint(x, run.centre, true, run.mass);
        return;
    }
    // A run much thinner than the line is the round cap of a dash or a fragment: its centroid
    // is the middle of the cap, off the line's course by the slope times the cap's length, so
    // the trace goes on by its prediction there.
    if (established && !trace.vertical && run.mass < 0.75 * trace.thickness)
        return;
    if (!thick && !longRun) {
        trace.AddColumnPoint(x, run.centre, true, run.mass);
        const double sample = run.mass / std::sqrt(1 + trace.slope * trace.slope);
        trace.thickness = established ? 0.8 * trace.thickness + 0.2 * sample : sample;
        trace.thickness = std::max(0.5, trace.thickness);
        return;
    }
    if (longRun) {
        // Entering a part that runs down the column: the way the trace was heading where it is
        // steep, else away from the end nearer where it came in (a step from a flat part); the
        // rows from the trace's last point on.
        const double entry = std::clamp(trace.Predict(x), double(run.start), double(run.end));
        int direction;
        if (std::fabs(trace.slope) >= 1)
            direction = trace.slope > 0 ? 1 : -1;
        else
            direction = entry - run.start <= run.end - entry ? 1 : -1;
        const int from = static_cast<int>(std::lround(trace.lastY));
        const int lastRow = direction > 0 ? std::max(run.start - 1, from) : std::min(run.end + 1, from);
        Path down;
        if (AddVerticalPoints(view, x, run, trace.thickness, direction, lastRow, down) > 0) {
            trace.points.insert(trace.points.end(), down.begin(), down.end());
            trace.masses.resize(trace.points.size(), 0);
            trace.direction = direction;
            trace.vertical = true;
            trace.lastRow = trace.direction > 0 ? run.end : run.start;
            trace.lastColumn = x;
            trace.lastY = FarEnd(run, trace);
            trace.slope = 0;
            trace.ClearHistory();
            return;
        }
    }
    // Too thick for this line alone (a line of the same colour or a mark joins it here): the
    // trace goes on by its prediction.
}

// Two traces leading into one run of column x, where they cross: the upper takes its point
// half its line below the run's upper edge, the lower half its line above the lower edge (the
// edges at sub-pixel places from the weights there), or both the run's centroid where the run is
// no thicker than either line. False, and neither extended, where a point would lie out of its
// trace's reach.
bool CrossingPoints(const PlaneView& view, int x, const Run& run, Trace& a, Trace& b)
{
    const double va = a.SingleMass(), vb = b.SingleMass();
    double ya, yb;
    if (run.mass <= 1.15 * std::max(va, vb) + 0.3) {
        ya = yb = run.centre;
    } else {
        const double top = run.start + 0.5 - (view.Weight(x, run.start) + view.Weight(x, run.start - 1)) / 255.0;
        const double bottom = run.end - 0.5 + (view.Weight(x, run.end) + view.Weight(x, run.end + 1)) / 255.0;
        const bool aAbove = a.Predict(x) <= b.Predict(x);
        ya = aAbove ? top + va / 2 : bottom - va / 2;
        yb = aAbove ? bottom - vb / 2 : top + vb / 2;
    }
    if (std::fabs(ya - a.Predict(x)) > a.Tolerance(x) || std::fabs(yb - b.Predict(x)) > b.Tolerance(x))
        return false;
    const bool shared = ya == yb;
    a.AddColumnPoint(x, ya, !shared);
    b.AddColumnPoint(x, yb, !shared);
    return true;
}

// A trace may start in a run it shares with another line (two lines beginning side by side):
// those first points, in runs thicker than the trace's own line turned out, go.
void TrimStart(Trace& trace)
{
    constexpr size_t kHead = 8;
    const size_t head = std::min(kHead, trace.points.size());
    // The slope there from the points after the head, where the trace runs on its own.
    const size_t until = std::min(trace.points.size(), 2 * kHead);
    double slope = 0;
    if (until > head + 2) {
        double mx = 0, my = 0;
        for (size_t k = head; k < until; ++k) {
            mx += trace.points[k].x;
            my += trace.points[k].y;
        }
        mx /= until - head;
        my /= until - head;
        double sxx = 0, sxy = 0;
        for (size_t k = head; k < until; ++k) {
            sxx += (trace.points[k].x - mx) * (trace.points[k].x - mx);
            sxy += (trace.points[k].x - mx) * (trace.points[k].y - my);
        }
        slope = sxx > 0 ? sxy / sxx : 0;
    }
    size_t cut = 0;
    for (size_t k = 0; k < head; ++k) {
        if (trace.masses[k] > 1.5 * trace.thickness * std::sqrt(1 + slope * slope) + 1.0)
            cut = k + 1;
    }
    if (cut > 0) {
        trace.points.erase(trace.points.begin(), trace.points.begin() + cut);
        trace.masses.erase(trace.masses.begin(), trace.masses.begin() + cut);
    }
}

Path ToImage(const Path& path, const wxRect& bounds)
{
    Path out;
    out.reserve(path.size());
    for (const wxRealPoint& p : path) out.push_back(wxRealPoint(p.x + bounds.x, p.y + bounds.y));
    return out;
}

double SpanOf(const Path& path)
{
    if (path.empty())
        return 0;
    double lo = path.front().x, hi = lo;
    for (const wxRealPoint& p : path) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    return hi - lo;
}

double DistanceToSegment(const wxRealPoint& p, const wxRealPoint& a, const wxRealPoint& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The columns a trace covers in pieces of kShortestPiece columns or more, each piece a stretch
// without gaps of more than kPieceGap columns. Text chained into a trace makes only short pieces
// (a letter's stroke, then the next letter's); a dashed line's dashes are pieces of their own.
constexpr int kShortestPiece = 6;
constexpr int kPieceGap = 2;
int PiecesSpan(const Path& points)
{
    int total = 0;
    bool open = false;
    double first = 0, last = 0;
    for (const wxRealPoint& p : points) {
        if (open && std::fabs(p.x - last) <= kPieceGap + 1) {
            last = std::max(last, p.x);
            continue;
        }
        if (open && last - first + 1 >= kShortestPiece)
            total += static_cast<int>(std::lround(last - first + 1));
        open = true;
        first = last = p.x;
    }
    if (open && last - first + 1 >= kShortestPiece)
        total += static_cast<int>(std::lround(last - first + 1));
    return total;
}

} // namespace

std::vector<Path> TraceLines(const MatchPlane& plane)
{
    const int width = plane.bounds.width, height = plane.bounds.height;
    if (width <= 0 || height <= 0 || plane.match.size() < static_cast<size_t>(width) * height)
        return {};
    const PlaneView view(plane);
    const std::vector<std::vector<Run>> runs = FindRuns(view);

    std::vector<Trace> active, finished;
    struct Pair {
        double distance;
        int trace, run;
    };
    std::vector<Pair> pairs;
    std::vector<int> runOwner, traceRun, nearest;
    std::vector<int> runShared, runSharer;
    for (int x = 0; x < width; ++x) {
        const std::vector<Run>& column = runs[x];
        // Every trace with every run in its reach; the runs lie in row order.
        pairs.clear();
        nearest.assign(active.size(), -1);
        for (size_t t = 0; t < active.size(); ++t) {
            const double predicted = active[t].Predict(x), tolerance = active[t].Tolerance(x);
            auto it = std::lower_bound(column.begin(), column.end(), predicted - tolerance,
                                       [](const Run& r, double y) { return r.end + 0.5 < y; });
            double best = tolerance;
            for (; it != column.end() && it->start - 0.5 <= predicted + tolerance; ++it) {
                const double d = DistanceToRun(predicted, *it);
                if (d > tolerance)
                    continue;
                const int r = static_cast<int>(it - column.begin());
                pairs.push_back({d, static_cast<int>(t), r});
                if (d <= best) {
                    best = d;
                    nearest[t] = r;
                }
            }
        }
        // The nearest pairs first, each trace and each run taken once.
        std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
            return a.distance < b.distance || (a.distance == b.distance && a.trace < b.trace);
        });
        runOwner.assign(column.size(), -1);
        runShared.assign(column.size(), 0);
        runSharer.assign(column.size(), -1);
        traceRun.assign(active.size(), -1);
        for (const Pair& p : pairs)
            if (traceRun[p.trace] < 0 && runOwner[p.run] < 0) {
                traceRun[p.trace] = p.run;
                runOwner[p.run] = p.trace;
            }
        // A trace left out whose nearest run another took: either a copy of that trace (same
        // place, same slope: the shorter ends), or the two cross there.
        for (size_t t = 0; t < active.size(); ++t) {
            if (traceRun[t] >= 0 || nearest[t] < 0)
                continue;
            const int r = nearest[t];
            const int o = runOwner[r];
            if (o < 0)
                continue;
            Trace& mine = active[t];
            Trace& other = active[o];
            // A trace of a few points only meeting another is a stray piece of it (a run split by
            // a hole, say): it ends, and the run goes to the other.
            if (mine.points.size() < 4) {
                mine.alive = false;
                continue;
            }
            if (other.points.size() < 4) {
                other.alive = false;
                traceRun[o] = -1;
                traceRun[t] = r;
                runOwner[r] = static_cast<int>(t);
                continue;
            }
            if (!mine.vertical && !other.vertical && std::fabs(mine.slope - other.slope) < 0.08 &&
                std::fabs(mine.Predict(x) - other.Predict(x)) < 0.75) {
                Trace& shorter = mine.Span() < other.Span() ? mine : other;
                shorter.alive = false;
                continue;
            }
            // Only a trace leading into the run itself crosses there; one merely in reach of
            // it goes on as across any gap.
            if (DistanceToRun(mine.Predict(x), column[r]) > 1.0)
                continue;
            mine.merged = true;
            if (runShared[r]++ == 0)
                runSharer[r] = static_cast<int>(t);
        }
        // Runs two traces lead into: each takes its own edge of the run, or both the centroid
        // where the run is no thicker than one line (the very point of the crossing). Where
        // more lead in, or one runs down a column, they go on by their predictions.
        for (size_t r = 0; r < column.size(); ++r) {
            if (!runShared[r] || runOwner[r] < 0)
                continue;
            const int o = runOwner[r];
            Trace& owner = active[o];
            Trace& sharer = active[runSharer[r]];
            if (runShared[r] > 1 || owner.vertical || sharer.vertical || !owner.alive || !sharer.alive) {
                owner.merged = true;
                traceRun[o] = -1;
                runOwner[r] = -2;
                continue;
            }
            // Lines that cross share a run one line thick for a few columns only (the fewer the
            // steeper they cross); two traces that go on sharing one follow the same line, and
            // the shorter ends.
            const double one = std::max(owner.SingleMass(), sharer.SingleMass());
            const double apart = std::max(0.02, std::fabs(owner.slope - sharer.slope));
            const int longest = 2 + static_cast<int>(3 * (0.15 * one + 0.3) / apart);
            if (std::max(owner.sharedColumns, sharer.sharedColumns) > longest) {
                if (owner.Span() < sharer.Span()) {
                    owner.alive = false;
                    traceRun[o] = -1;
                    traceRun[runSharer[r]] = static_cast<int>(r);
                    runOwner[r] = runSharer[r];
                } else {
                    sharer.alive = false;
                }
                continue;
            }
            if (CrossingPoints(view, x, column[r], owner, sharer)) {
                // Both extended here.
                traceRun[o] = -1;
                runOwner[r] = -2;
                owner.merged = sharer.merged = false;
            } else {
                owner.merged = true;
                traceRun[o] = -1;
                runOwner[r] = -2;
            }
        }
        for (size_t t = 0; t < active.size(); ++t) {
            Trace& trace = active[t];
            if (!trace.alive)
                continue;
            if (traceRun[t] >= 0) {
                trace.merged = false;
                Extend(view, x, column[traceRun[t]], trace);
                continue;
            }
            // A trace of a few points only (a speck, most often) crosses short gaps only.
            const int limit =
                trace.merged ? kMaxMerged : std::min<int>(kMaxGap, 2 + 2 * static_cast<int>(trace.points.size()));
            trace.merged = false;
            if (x - trace.lastColumn > limit)
                trace.alive = false;
        }
        // Runs nobody took start traces of their own.
        for (size_t r = 0; r < column.size(); ++r) {
            if (runOwner[r] != -1 || runShared[r])
                continue;
            Trace trace;
            trace.firstColumn = x;
            trace.thickness = std::max(0.5, std::min(column[r].mass, double(column[r].Length())));
            trace.AddColumnPoint(x, column[r].centre, true, column[r].mass);
            active.push_back(std::move(trace));
        }
        // Traces that ended leave the active list.
        size_t kept = 0;
        for (size_t t = 0; t < active.size(); ++t) {
            if (active[t].alive) {
                if (kept != t)
                    active[kept] = std::move(active[t]);
                ++kept;
            } else {
                finished.push_back(std::move(active[t]));
            }
        }
        active.resize(kept);
    }
    for (Trace& trace : active) finished.push_back(std::move(trace));

    std::vector<Path> paths;
    for (Trace& trace : finished) {
        TrimStart(trace);
        if (trace.points.size() < 2 || SpanOf(trace.points) < kShortestTrace ||
            PiecesSpan(trace.points) < kShortestTrace)
            continue;
        paths.push_back(ToImage(trace.points, plane.bounds));
    }
    std::stable_sort(paths.begin(), paths.end(), [](const Path& a, const Path& b) {
        const double sa = SpanOf(a), sb = SpanOf(b);
        return sa > sb || (sa == sb && a.size() > b.size());
    });
    return paths;
}

Path ChooseTrace(const std::vector<Path>& traces, const wxRealPoint* seed)
{
    constexpr double kReach = 5.0;
    const Path* longest = nullptr;
    const Path* through = nullptr;
    for (const Path& path : traces) {
        if (path.empty())
            continue;
        if (!longest || SpanOf(path) > SpanOf(*longest))
            longest = &path;
        if (!seed || (through && SpanOf(path) <= SpanOf(*through)))
            continue;
        bool passes = path.size() == 1 && std::hypot(path[0].x - seed->x, path[0].y - seed->y) <= kReach;
        for (size_t k = 1; k < path.size() && !passes; ++k)
            passes = DistanceToSegment(*seed, path[k - 1], path[k]) <= kReach;
        if (passes)
            through = &path;
    }
    if (through)
        return *through;
    return longest ? *longest : Path();
}

namespace {

// Parts of a path that run down a column: three points or more in a row, each step moving less
// than a pixel across and at least half a pixel down (or up), all the same way. Marks the points
// of each part with its number from 1; 0 elsewhere.
std::vector<int> VerticalParts(const Path& path)
{
    std::vector<int> part(path.size(), 0);
    int number = 0;
    size_t k = 0;
    while (k + 1 < path.size()) {
        const auto step = [&](size_t i) {
            const double dx = path[i + 1].x - path[i].x, dy = path[i + 1].y - path[i].y;
            return std::fabs(dx) < 0.75 && std::fabs(dy) >= 0.5 ? (dy > 0 ? 1 : -1) : 0;
        };
        const int way = step(k);
        size_t end = k;
        while (way != 0 && end + 1 < path.size() && step(end) == way) ++end;
        if (end >= k + 2) {
            ++number;
            for (size_t i = k; i <= end; ++i) part[i] = number;
            k = end;
        } else {
            ++k;
        }
    }
    return part;
}

// Samples path where u (one value per point, increasing on the whole along the path) crosses
// each of targets (ascending), interpolating in image space between the points on either side;
// the parts running down a column keep their points, one every thin pixels along it.
std::vector<wxRealPoint> SampleAt(const Path& path, const std::vector<double>& u, const std::vector<double>& targets,
                                  double thin)
{
    std::vector<wxRealPoint> out;
    const auto emit = [&](const wxRealPoint& p) {
        if (!out.empty() && std::hypot(p.x - out.back().x, p.y - out.back().y) < 0.5)
            return;
        out.push_back(p);
    };
    const std::vector<int> parts = VerticalParts(path);
    size_t next = 0; // the first target not yet passed
    // The targets at a single point's own value.
    if (path.size() == 1) {
        for (double t : targets)
            if (std::fabs(t - u[0]) <= 1e-9 * std::max(1.0, std::fabs(t)))
                return {path[0]};
        return out;
    }
    for (size_t k = 0; k + 1 < path.size(); ++k) {
        if (parts[k] != 0 && parts[k + 1] == parts[k]) {
            // A part running down the column: its points, and the targets it passes are done.
            size_t end = k;
            double hi = u[k];
            while (end + 1 < path.size() && parts[end + 1] == parts[k]) {
                ++end;
                if (!std::isnan(u[end]))
                    hi = std::max(hi, u[end]);
            }
            double along = 0;
            for (size_t i = k; i <= end; ++i) {
                if (i > k)
                    along += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
                if (i == k || i == end || along >= thin - 1e-9) {
                    emit(path[i]);
                    if (i > k)
                        along = 0;
                }
            }
            while (next < targets.size() && !(targets[next] > hi)) ++next;
            k = end - 1;
            continue;
        }
        const double a = u[k], b = u[k + 1];
        if (std::isnan(a) || std::isnan(b) || !(b > a))
            continue;
        // Targets behind this segment were passed where the path turned back, or lie before it.
        while (next < targets.size() && targets[next] < a) ++next;
        for (; next < targets.size() && targets[next] <= b; ++next) {
            const double t = (targets[next] - a) / (b - a);
            emit(wxRealPoint(path[k].x + t * (path[k + 1].x - path[k].x), path[k].y + t * (path[k + 1].y - path[k].y)));
        }
    }
    return out;
}

} // namespace

std::vector<wxRealPoint> Resample(const Path& path, const Sampling& sampling, const Calibration& calibration)
{
    if (path.empty())
        return {};
    const bool real = sampling.kind != Sampling::EveryPixels && calibration.Converts();
    const AxisScale scale = calibration.XScale();
    std::vector<double> u(path.size());
    for (size_t k = 0; k < path.size(); ++k) {
        if (real) {
            const double value = ScaledValue(calibration.ToReal(path[k].x, path[k].y).x, scale);
            u[k] = std::isfinite(value) ? value : kNaN;
        } else {
            u[k] = path[k].x;
        }
    }
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double v : u)
        if (!std::isnan(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    if (!(lo <= hi))
        return {};
    // The path's way along u: the image X grows along a traced path, the real X may run back.
    size_t first = 0, last = u.size() - 1;
    while (first < last && std::isnan(u[first])) ++first;
    while (last > first && std::isnan(u[last])) --last;
    const double sign = u[last] < u[first] ? -1.0 : 1.0;

    std::vector<double> targets;
    if (sampling.kind == Sampling::AtValues) {
        for (double value : sampling.values) {
            const double scaled = real ? ScaledValue(value, scale) : value;
            if (std::isfinite(scaled) && scaled >= lo && scaled <= hi)
                targets.push_back(scaled);
        }
    } else {
        const double step = sampling.step;
        if (!(step > 0) || !std::isfinite(step))
            return {};
        const double firstK = std::ceil(lo / step - 1e-9), lastK = std::floor(hi / step + 1e-9);
        // A step far too fine for the path asks for more points than anybody wants.
        if (!(lastK - firstK < 1e6))
            return {};
        for (double k = firstK; k <= lastK; ++k) {
            const double t = k * step;
            targets.push_back(std::clamp(t, lo, hi));
        }
    }
    for (double& v : u) v *= sign;
    for (double& t : targets) t *= sign;
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    // Parts running down a column keep a point every step pixels where the step is in pixels.
    const double thin = sampling.kind == Sampling::EveryPixels ? sampling.step : 1.0;
    return SampleAt(path, u, targets, thin);
}

namespace {

constexpr int kNone = std::numeric_limits<int>::max();

// The distinct places of the points to order, in a k-d tree whose leaves hold a few places each.
// Each place holds its points' indices in increasing order, and its key is the smallest not yet
// taken (kNone when all are), so that a crowd of equal points costs one place and is taken lowest
// index first, as one point after another would be. Every node knows the smallest key below it.
class PlaceTree
{
public:
    PlaceTree(const std::vector<wxRealPoint>& points, const std::vector<int>& finite)
    {
        // Equal points side by side, in index order.
        std::vector<Spot> spots;
        spots.reserve(finite.size());
        for (int i : finite) spots.push_back(Spot{points[i].x, points[i].y, i});
        std::sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) {
            return a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.index < b.index)));
        });
        m_indices.reserve(spots.size());
        std::vector<int> starts;
        std::vector<Spot> places;
        for (size_t k = 0; k < spots.size(); ++k) {
            if (k == 0 || spots[k].x != spots[k - 1].x || spots[k].y != spots[k - 1].y) {
                places.push_back(Spot{spots[k].x, spots[k].y, static_cast<int>(starts.size())});
                starts.push_back(static_cast<int>(k));
            }
            m_indices.push_back(spots[k].index);
        }
        const int m = static_cast<int>(places.size());
        starts.push_back(static_cast<int>(m_indices.size()));
        if (m > 0) {
            m_nodes.reserve(2 * (m / kLeaf + 1));
            m_leafOf.resize(m);
            Build(places, 0, m, -1);
        }
        // The places in the tree's order, each leaf's side by side.
        m_x.resize(m);
        m_y.resize(m);
        m_key.resize(m);
        m_next.resize(m);
        m_end.resize(m);
        for (int slot = 0; slot < m; ++slot) {
            const int place = places[slot].index;
            m_x[slot] = places[slot].x;
            m_y[slot] = places[slot].y;
            m_next[slot] = starts[place];
            m_end[slot] = starts[place + 1];
            m_key[slot] = m_indices[starts[place]];
            if (place == 0)
                m_first = slot;
        }
        for (int n = static_cast<int>(m_nodes.size()) - 1; n >= 0; --n) Refresh(n);
    }

    // The slot of the place whose point comes next after from: the nearest by the squared
    // distance dx * dx + dy * dy, computed as written, and of equally near ones the one whose
    // smallest untaken index is smallest. -1 when every point is taken.
    int Nearest(const wxRealPoint& from) const
    {
        Query q{from.x, from.y, std::numeric_limits<double>::infinity(), kNone, -1};
        if (!m_nodes.empty())
            Search(0, q);
        return q.slot;
    }

    // Takes the place's point of smallest untaken index and returns that index.
    int Take(int slot)
    {
        const int taken = m_indices[m_next[slot]++];
        m_key[slot] = m_next[slot] < m_end[slot] ? m_indices[m_next[slot]] : kNone;
        // Keys only grow: the smallest below a node changes up to the first node it leaves alone.
        for (int n = m_leafOf[slot]; n >= 0; n = m_nodes[n].parent)
            if (!Refresh(n))
                break;
        return taken;
    }

    // The slot of the first place: the leftmost point, the topmost of those.
    int First() const { return m_first; }

private:
    static constexpr int kLeaf = 8;
    struct Spot {
        double x, y;
        int index; // a point's, or a place's
    };
    struct Node {
        double minX, maxX, minY, maxY; // the places below
        int lo, hi;                    // their slots
        int parent, left, right;       // -1 for none; a leaf has no children
        int least;                     // the smallest key below
    };
    struct Query {
        double x, y;
        double distance;
        int key;
        int slot;
    };

    std::vector<int> m_indices;
    std::vector<Node> m_nodes;
    std::vector<double> m_x, m_y;
    std::vector<int> m_key, m_next, m_end; // m_indices[next, end) are a slot's untaken indices
    std::vector<int> m_leafOf;
    int m_first = -1;

    int Build(std::vector<Spot>& places, int lo, int hi, int parent)
    {
        Node node{places[lo].x, places[lo].x, places[lo].y, places[lo].y, lo, hi, parent, -1, -1, kNone};
        for (int k = lo + 1; k < hi; ++k) {
            node.minX = std::min(node.minX, places[k].x);
            node.maxX = std::max(node.maxX, places[k].x);
            node.minY = std::min(node.minY, places[k].y);
            node.maxY = std::max(node.maxY, places[k].y);
        }
        const int index = static_cast<int>(m_nodes.size());
        m_nodes.push_back(node);
        if (hi - lo <= kLeaf) {
            for (int k = lo; k < hi; ++k) m_leafOf[k] = index;
            return index;
        }
        // Across the longer side, so that a crowd on one line still halves.
        const bool alongX = node.maxX - node.minX >= node.maxY - node.minY;
        const int mid = lo + (hi - lo) / 2;
        std::nth_element(places.begin() + lo, places.begin() + mid, places.begin() + hi,
                         [alongX](const Spot& a, const Spot& b) { return alongX ? a.x < b.x : a.y < b.y; });
        const int left = Build(places, lo, mid, index);
        const int right = Build(places, mid, hi, index);
        m_nodes[index].left = left;
        m_nodes[index].right = right;
        return index;
    }

    // The node's smallest key anew from its places or children; whether it changed.
    bool Refresh(int n)
    {
        Node& node = m_nodes[n];
        int least = kNone;
        if (node.left < 0)
            for (int k = node.lo; k < node.hi; ++k) least = std::min(least, m_key[k]);
        else
            least = std::min(m_nodes[node.left].least, m_nodes[node.right].least);
        const bool changed = least != node.least;
        node.least = least;
        return changed;
    }

    // The box's nearest edge or corner, computed as a point's distance is: rounding is monotonic,
    // so no place inside lies nearer by that computation.
    static double Bound(const Node& node, const Query& q)
    {
        const double bx = q.x < node.minX ? node.minX - q.x : q.x > node.maxX ? node.maxX - q.x : 0.0;
        const double by = q.y < node.minY ? node.minY - q.y : q.y > node.maxY ? node.maxY - q.y : 0.0;
        return bx * bx + by * by;
    }

    // Whether a node this far away may hold a better place: a nearer one, or an equally near one
    // of a lower key.
    static bool MayHold(const Node& node, double bound, const Query& q)
    {
        return node.least != kNone && (bound < q.distance || (bound == q.distance && node.least < q.key));
    }

    void Search(int n, Query& q) const
    {
        const Node& node = m_nodes[n];
        if (node.left < 0) {
            for (int k = node.lo; k < node.hi; ++k) {
                if (m_key[k] == kNone)
                    continue;
                const double dx = m_x[k] - q.x, dy = m_y[k] - q.y;
                const double d = dx * dx + dy * dy;
                if (d < q.distance || (d == q.distance && m_key[k] < q.key)) {
                    q.distance = d;
                    q.key = m_key[k];
                    q.slot = k;
                }
            }
            return;
        }
        // The nearer child first, the other only when it still may hold a better place.
        int near = node.left, far = node.right;
        double nearBound = Bound(m_nodes[near], q), farBound = Bound(m_nodes[far], q);
        if (farBound < nearBound) {
            std::swap(near, far);
            std::swap(nearBound, farBound);
        }
        if (MayHold(m_nodes[near], nearBound, q))
            Search(near, q);
        if (MayHold(m_nodes[far], farBound, q))
            Search(far, q);
    }
};

} // namespace

std::vector<int> OrderAlongPath(const std::vector<wxRealPoint>& points, const OrderProgress& progress)
{
    const int n = static_cast<int>(points.size());
    std::vector<int> order;
    order.reserve(n);
    std::vector<int> finite, other;
    for (int i = 0; i < n; ++i)
        (std::isfinite(points[i].x) && std::isfinite(points[i].y) ? finite : other).push_back(i);
    PlaceTree tree(points, finite);
    // Often enough for a progress bar to move and a Cancel to answer at once, seldom enough to
    // cost nothing.
    constexpr int kReportEvery = 1 << 14;
    for (int slot = tree.First(); slot >= 0;) {
        const int taken = tree.Take(slot);
        order.push_back(taken);
        if (progress && order.size() % kReportEvery == 0 && !progress(static_cast<int>(order.size()), n))
            return {};
        slot = tree.Nearest(points[taken]);
    }
    order.insert(order.end(), other.begin(), other.end());
    return order;
}

} // namespace extract
