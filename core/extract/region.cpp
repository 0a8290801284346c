// Where extraction looks: boxes and polygons drawn on the canvas, the calibrated plot area, and
// the pixels they hold.
//
// A pixel belongs to a polygon when its middle does, by the nonzero winding rule, with edges
// taken half-open (a crossing at row y counts for an edge from y0 to y1 when y0 <= y < y1, and a
// pixel counts from the crossing on its left up to, not including, the crossing on its right),
// so that polygons sharing an edge never share a pixel and a box from (0, 0) to (w, h) holds
// exactly w x h pixels.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/extract/extract.h"
#include "core/parallel.h"

namespace extract {

namespace {

struct Crossing {
    double x;
    int winding; // +1 for an edge going down the picture, -1 going up
};

// The crossings of polygon's edges with the horizontal line at y, sorted by x.
void CrossingsAt(const Polygon& polygon, double y, std::vector<Crossing>& crossings)
{
    crossings.clear();
    const size_t n = polygon.size();
    if (n < 3)
        return;
    for (size_t k = 0; k < n; ++k) {
        const wxRealPoint& a = polygon[k];
        const wxRealPoint& b = polygon[(k + 1) % n];
        if (a.y == b.y)
            continue;
        const bool down = a.y < b.y;
        const double top = down ? a.y : b.y, bottom = down ? b.y : a.y;
        if (!(y >= top && y < bottom))
            continue;
        const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        crossings.push_back(Crossing{x, down ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
}

// Calls span(first, last) for the runs of pixel middles first..last (inclusive) inside
// polygon on row y, within columns [0, width).
template <typename Span>
void SpansAt(const Polygon& polygon, int y, int width, std::vector<Crossing>& crossings, Span span)
{
    CrossingsAt(polygon, y, crossings);
    int winding = 0;
    for (size_t k = 0; k + 1 < crossings.size(); ++k) {
        winding += crossings[k].winding;
        if (winding == 0)
            continue;
        // Pixels i with crossings[k].x <= i < crossings[k + 1].x.
        const double from = std::ceil(crossings[k].x);
        const double to = std::ceil(crossings[k + 1].x) - 1;
        const int first = static_cast<int>(std::max(0.0, from));
        const int last = static_cast<int>(std::min(static_cast<double>(width - 1), to));
        if (first <= last)
            span(first, last);
    }
}

bool InPolygon(const Polygon& polygon, const wxRealPoint& point)
{
    std::vector<Crossing> crossings;
    CrossingsAt(polygon, point.y, crossings);
    int winding = 0;
    for (const Crossing& c : crossings) {
        if (c.x > point.x)
            break;
        winding += c.winding;
    }
    return winding != 0;
}

bool Finite(const wxRealPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double Area(const Polygon& polygon)
{
    double twice = 0;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const wxRealPoint& a = polygon[k];
        const wxRealPoint& b = polygon[(k + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

wxRealPoint Unit(const wxRealPoint& v, const wxRealPoint& fallback)
{
    const double length = std::hypot(v.x, v.y);
    if (!(length > 1e-9) || !std::isfinite(length))
        return fallback;
    return wxRealPoint(v.x / length, v.y / length);
}

} // namespace

Polygon Box(const wxRealPoint& from, const wxRealPoint& to)
{
    return Polygon{from, wxRealPoint(to.x, from.y), to, wxRealPoint(from.x, to.y)};
}

Polygon PlotArea(const CalibrationSettings& settings)
{
    const Calibration calibration = settings.MakeCalibration();
    if (!calibration.Converts())
        return Polygon();
    const CalibrationSettings defaults;
    double x0, x1, y0, y1;
    if (settings.axisKind) {
        const AxisPoints& p = settings.axisPoints;
        if (p == defaults.axisPoints)
            return Polygon();
        x0 = std::min(p.valueX1, p.valueX2);
        x1 = std::max(p.valueX1, p.valueX2);
        y0 = std::min(p.valueY1, p.valueY2);
        y1 = std::max(p.valueY1, p.valueY2);
    } else {
        if (settings.calibScreen == defaults.calibScreen && settings.calibReal == defaults.calibReal)
            return Polygon();
        if (settings.calibReal.size() < 2)
            return Polygon();
        const wxRealPoint& a = settings.calibReal[0];
        const wxRealPoint& b = settings.calibReal[1];
        x0 = std::min(a.x, b.x);
        x1 = std::max(a.x, b.x);
        y0 = std::min(a.y, b.y);
        y1 = std::max(a.y, b.y);
    }
    const Polygon area{calibration.ToImage(x0, y0), calibration.ToImage(x1, y0), calibration.ToImage(x1, y1),
                       calibration.ToImage(x0, y1)};
    for (const wxRealPoint& p : area)
        if (!Finite(p))
            return Polygon();
    if (!(Area(area) >= 1.0))
        return Polygon();
    return area;
}

RegionMask::RegionMask(const Region& region, const wxSize& picture)
{
    const int width = picture.GetWidth(), height = picture.GetHeight();
    if (width <= 0 || height <= 0)
        return;

    // The rows and columns the included polygons can reach, within the picture.
    wxRect reach(0, 0, width, height);
    if (!region.include.empty()) {
        double left = std::numeric_limits<double>::infinity(), right = -left, top = left, bottom = -left;
        for (const Polygon& polygon : region.include)
            for (const wxRealPoint& p : polygon) {
                if (!Finite(p))
                    continue;
                left = std::min(left, p.x);
                right = std::max(right, p.x);
                top = std::min(top, p.y);
                bottom = std::max(bottom, p.y);
            }
        if (!(left <= right))
            return;
        // A pixel middle (x, y) inside lies at left <= x < right and top <= y < bottom.
        const auto clamped = [](double v, int size) { return static_cast<int>(std::clamp(v, -1.0, double(size))); };
        const int x0 = std::max(0, clamped(std::ceil(left), width));
        const int x1 = std::min(width - 1, clamped(std::ceil(right) - 1, width));
        const int y0 = std::max(0, clamped(std::ceil(top), height));
        const int y1 = std::min(height - 1, clamped(std::ceil(bottom) - 1, height));
        if (x0 > x1 || y0 > y1)
            return;
        reach = wxRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }

    // Fill row by row over the reach; note each row's first and last pixel inside and its count.
    std::vector<uint8_t> inside(static_cast<size_t>(reach.width) * reach.height, 0);
    std::vector<int> rowFirst(reach.height), rowLast(reach.height);
    std::vector<long> rowCount(reach.height, 0);
    const bool everything = region.include.empty();
    parallel::For(reach.height, 32, 256, [&](long begin, long end) {
        std::vector<Crossing> crossings;
        for (long r = begin; r < end; ++r) {
            const int y = reach.y + static_cast<int>(r);
            uint8_t* row = inside.data() + static_cast<size_t>(r) * reach.width;
            const auto set = [&](uint8_t value) {
                return [&, value](int first, int last) {
                    first = std::max(first, reach.x);
                    last = std::min(last, reach.GetRight());
                    if (first <= last)
                        std::fill(row + (first - reach.x), row + (last - reach.x) + 1, value);
                };
            };
            if (everything)
                std::fill(row, row + reach.width, uint8_t(1));
            else
                for (const Polygon& polygon : region.include) SpansAt(polygon, y, width, crossings, set(1));
            for (const Polygon& polygon : region.exclude) SpansAt(polygon, y, width, crossings, set(0));
            const uint8_t* begin = row;
            const uint8_t* end = row + reach.width;
            const uint8_t* first = std::find(begin, end, uint8_t(1));
            int last = -1;
            for (int i = reach.width - 1; i >= 0; --i)
                if (row[i]) {
                    last = i;
                    break;
                }
            rowFirst[r] = static_cast<int>(first - begin);
            rowLast[r] = last;
            rowCount[r] = std::count(first, end, uint8_t(1));
        }
    });

    // The smallest rectangle holding them all, and the rows copied into it.
    int left = reach.width, right = -1, top = -1, bottom = -1;
    for (int r = 0; r < reach.height; ++r) {
        if (rowCount[r] == 0)
            continue;
        m_count += rowCount[r];
        left = std::min(left, rowFirst[r]);
        right = std::max(right, rowLast[r]);
        if (top < 0)
            top = r;
        bottom = r;
    }
    if (m_count == 0)
        return;
    m_bounds = wxRect(reach.x + left, reach.y + top, right - left + 1, bottom - top + 1);
    if (m_bounds == reach) {
        m_inside.swap(inside);
        return;
    }
    m_inside.resize(static_cast<size_t>(m_bounds.width) * m_bounds.height);
    for (int r = 0; r < m_bounds.height; ++r)
        std::copy_n(inside.data() + static_cast<size_t>(top + r) * reach.width + left, m_bounds.width,
                    m_inside.data() + static_cast<size_t>(r) * m_bounds.width);
}

bool InRegion(const Region& region, const wxRealPoint& point)
{
    if (!Finite(point))
        return false;
    bool inside = region.include.empty();
    for (const Polygon& polygon : region.include)
        if (InPolygon(polygon, point)) {
            inside = true;
            break;
        }
    if (!inside)
        return false;
    for (const Polygon& polygon : region.exclude)
        if (InPolygon(polygon, point))
            return false;
    return true;
}

GridDirections GridDirectionsOf(const CalibrationSettings& settings)
{
    GridDirections grid;
    if (!settings.axisKind)
        return grid;
    const AxisPoints& p = settings.axisPoints;
    const wxRealPoint alongX = Unit(p.x2 - p.x1, wxRealPoint(0, 0));
    const wxRealPoint alongY = Unit(p.y2 - p.y1, wxRealPoint(0, 0));
    // Axes that are not lines, or run along each other, say nothing of the grid.
    if (alongX == wxRealPoint(0, 0) || alongY == wxRealPoint(0, 0) ||
        std::fabs(alongX.x * alongY.y - alongX.y * alongY.x) < 0.1)
        return grid;
    grid.alongX = alongX;
    grid.alongY = alongY;
    return grid;
}

} // namespace extract
