#include "canvas/scene.h"

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>

#include "canvas/workers.h"
#include "core/calibration.h"
#include "core/numbers.h"

namespace scene {

std::vector<const DataPackage*> ShownPackages(const Document& doc)
{
    std::vector<const DataPackage*> result;
    const std::vector<DataPackage>& packages = doc.Packages();
    const int shown = doc.Settings().packageShown;
    if (shown == ShowSelected && IsPackageIndex(doc.SelectedPackage(), packages))
        result.push_back(&packages[doc.SelectedPackage()]);
    else if (shown == ShowAll)
        for (const DataPackage& package : packages) result.push_back(&package);
    return result;
}

wxString CalibrationLabel(const wxRealPoint& real, int decimals, AxisScale xScale, AxisScale yScale)
{
    return "(" + FormatAxisValue(real.x, xScale, decimals) + "," + FormatAxisValue(real.y, yScale, decimals) + ")";
}

// --- Through a graphics context ---

Culling::Culling(const wxRect2DDouble& view, double zoom)
{
    // Half the widest pen, plus half a device pixel for the rounding of positions: a shape whose
    // box lies outside changes no pixel in view.
    const double margin = kPenWidth / 2.0 + 0.5 / zoom;
    m_left = view.m_x - margin;
    m_top = view.m_y - margin;
    m_right = view.m_x + view.m_width + margin;
    m_bottom = view.m_y + view.m_height + margin;
}

bool Culling::Near(const wxRealPoint& p, double r) const
{
    return p.x + r >= m_left && p.x - r <= m_right && p.y + r >= m_top && p.y - r <= m_bottom;
}

bool Culling::Segment(const wxRealPoint& a, const wxRealPoint& b) const
{
    return std::max(a.x, b.x) >= m_left && std::min(a.x, b.x) <= m_right && std::max(a.y, b.y) >= m_top &&
           std::min(a.y, b.y) <= m_bottom;
}

void PaintGrid(wxGraphicsContext& gc, GridMode mode, const wxSize& windowSize, const wxSize& bitmapSize)
{
    // Both families, the vertical lines only, the horizontal ones only, or none. The extent
    // compares the window size (device pixels) with the bitmap size (image pixels) as they are,
    // so that the grid covers both.
    if (mode != GridBoth && mode != GridXAxes && mode != GridYAxes)
        return;
    gc.SetPen(*wxLIGHT_GREY_PEN);
    const int extent = std::max(std::max(windowSize.x, windowSize.y), std::max(bitmapSize.x, bitmapSize.y));
    const bool vertical = mode == GridBoth || mode == GridXAxes;
    const bool horizontal = mode == GridBoth || mode == GridYAxes;
    for (int t = 0; t < extent; t += kGridSpacing) {
        if (vertical)
            gc.StrokeLine(t, 0, t, extent);
        if (horizontal)
            gc.StrokeLine(0, t, extent, t);
    }
}

void PaintMarks(wxGraphicsContext& gc, const CalibrationSettings& settings)
{
    gc.SetPen(*wxRED_PEN);
    gc.SetFont(
        wxFont(kCalibFontPoints, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString),
        *wxRED);
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (size_t i = 0; i < settings.calibScreen.size(); ++i) {
        const wxRealPoint p = Drawn(settings.calibScreen[i]);
        gc.DrawEllipse(p.x - kCalibRadius, p.y - kCalibRadius, 2 * kCalibRadius, 2 * kCalibRadius);
        gc.StrokeLine(p.x - kCalibCross, p.y, p.x + kCalibCross, p.y);
        gc.StrokeLine(p.x, p.y - kCalibCross, p.x, p.y + kCalibCross);
        // The two lists are kept the same length; a mark without a real point gets no label.
        if (i < settings.calibReal.size())
            gc.DrawText(
                CalibrationLabel(settings.calibReal[i], settings.decimals, settings.XScale(), settings.YScale()),
                p.x + kCalibLabelOffset, p.y);
    }
}

void PaintPackage(wxGraphicsContext& gc, const DataPackage& package, const Culling& view)
{
    gc.SetPen(wxPen(package.groupColour, kPenWidth, wxPENSTYLE_SOLID));
    gc.SetBrush(wxBrush(package.markerColour, wxBRUSHSTYLE_SOLID));
    const bool line = package.dataType == LineData;
    const std::vector<wxRealPoint>& points = package.screenPoints;
    // Each segment goes over the markers at its ends and under the next marker.
    wxRealPoint previous;
    for (size_t j = 0; j < points.size(); ++j) {
        const wxRealPoint p = Drawn(points[j]);
        if (view.Near(p, kMarkerSize / 2))
            gc.DrawEllipse(p.x - kMarkerSize / 2, p.y - kMarkerSize / 2, kMarkerSize, kMarkerSize);
        if (j > 0 && line && view.Segment(previous, p))
            gc.StrokeLine(previous.x, previous.y, p.x, p.y);
        previous = p;
    }
    if (package.polygonType == ClosedPolygon && points.size() >= 2 && line) {
        const wxRealPoint first = Drawn(points.front()), last = Drawn(points.back());
        if (view.Segment(first, last))
            gc.StrokeLine(first.x, first.y, last.x, last.y);
    }
}

void PaintSelection(wxGraphicsContext& gc, const Document& doc, const Culling& view)
{
    // The selected points of the selected package, whether its package is shown or not. Rows
    // the data grid reported that are no longer points are passed over.
    const DataPackage* selected = doc.Package(doc.SelectedPackage());
    if (!selected)
        return;
    gc.SetPen(wxPen(wxColour(255, 0, 0), kPenWidth, wxPENSTYLE_SOLID));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (int k : selected->selectedRows) {
        if (k < 0 || k >= static_cast<int>(selected->screenPoints.size()))
            continue;
        const wxRealPoint p = Drawn(selected->screenPoints[k]);
        if (view.Near(p, kSelectionSize / 2))
            gc.DrawRectangle(p.x - kSelectionSize / 2, p.y - kSelectionSize / 2, kSelectionSize, kSelectionSize);
    }
}

// --- With the rasteriser ---

namespace {

raster::Rgba ToRgba(const wxColour& c)
{
    if (!c.IsOk())
        return raster::Rgba();
    return raster::Rgba{c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0, c.Alpha() / 255.0};
}

uint32_t ToPixel(const wxColour& c)
{
    return static_cast<uint32_t>(c.Red()) << 16 | static_cast<uint32_t>(c.Green()) << 8 | c.Blue();
}

// Points are collected in runs of this many, a run at a time on each core.
constexpr size_t kRun = 16384;

} // namespace

void DrawBackground(const raster::Target& target, const Place& place, const wxSize& windowSize,
                    const wxColour& background)
{
    raster::FillRect(target, target.x0, target.y0, target.x1 - target.x0, target.y1 - target.y0, ToPixel(background));
    // The white rectangle over the window's size, scaled as image pixels, with its outline's
    // half pixel around it.
    const int left = static_cast<int>(std::floor(place.X(-0.5)));
    const int top = static_cast<int>(std::floor(place.Y(-0.5)));
    const int right = static_cast<int>(std::ceil(place.X(windowSize.x + 0.5)));
    const int bottom = static_cast<int>(std::ceil(place.Y(windowSize.y + 0.5)));
    raster::FillRect(target, left, top, right - left, bottom - top, 0xffffff);
}

void DrawGrid(const raster::Target& target, const Place& place, GridMode mode, const wxSize& windowSize,
              const wxSize& bitmapSize)
{
    if (mode != GridBoth && mode != GridXAxes && mode != GridYAxes)
        return;
    const int extent = std::max(std::max(windowSize.x, windowSize.y), std::max(bitmapSize.x, bitmapSize.y));
    const bool vertical = mode == GridBoth || mode == GridXAxes;
    const bool horizontal = mode == GridBoth || mode == GridYAxes;
    // The light grey of the library's stock pen that the plain paint takes (its stock objects
    // are not for other threads).
    const raster::Rgba grey{192 / 255.0, 192 / 255.0, 192 / 255.0, 1};
    // A pen whose width on the device is a whole odd number of pixels is drawn half a device
    // pixel right of and below its line, so that it covers whole pixels (as the library's
    // graphics context does on a window).
    const double width = place.zoom;
    const double odd = std::round(width);
    const double offset = std::abs(width - odd) < 1e-9 && static_cast<long>(odd) % 2 == 1 ? 0.5 / place.zoom : 0.0;
    for (int t = 0; t < extent; t += kGridSpacing) {
        if (vertical) {
            const double x = place.X(t + offset);
            if (x + width >= target.x0 && x - width <= target.x1)
                raster::Segment(target, x, place.Y(offset), x, place.Y(extent + offset), width, grey);
        }
        if (horizontal) {
            const double y = place.Y(t + offset);
            if (y + width >= target.y0 && y - width <= target.y1)
                raster::Segment(target, place.X(offset), y, place.X(extent + offset), y, width, grey);
        }
    }
}

void Shapes::Collect(const Document& doc, const Place& place, const wxRect& rect, Workers& workers)
{
    m_items.clear();
    m_styles.clear();
    const double z = place.zoom;
    // Positions are drawn on the middle of their pixel (Drawn).
    const Place shifted{z, place.scrollX - 0.5 * z, place.scrollY - 0.5 * z};
    m_markerRadius = kMarkerSize / 2 * z;
    m_penWidth = kPenWidth * z;
    m_squareHalf = kSelectionSize / 2 * z;
    const double markerReach = m_markerRadius + m_penWidth / 2 + 1;
    const double lineReach = m_penWidth / 2 + 1;
    const double squareReach = m_squareHalf + m_penWidth / 2 + 1;
    const double left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
    const auto reaches = [&](double x0, double y0, double x1, double y1, double reach) {
        return x1 + reach >= left && x0 - reach <= right && y1 + reach >= top && y0 - reach <= bottom;
    };

    // The runs of points, each collected into a list of its own, in order.
    struct Run {
        const DataPackage* package;
        uint32_t style;
        size_t from, to;
        bool closing; // the run ends with the closing segment of a polygon
        std::vector<Item> items;
    };
    std::vector<Run> runs;
    const std::vector<const DataPackage*> shown = ShownPackages(doc);
    for (const DataPackage* package : shown) {
        const uint32_t style = static_cast<uint32_t>(m_styles.size());
        m_styles.push_back(Style{ToRgba(package->markerColour), ToRgba(package->groupColour)});
        const size_t n = package->screenPoints.size();
        for (size_t from = 0; from < n; from += kRun)
            runs.push_back(Run{package, style, from, std::min(n, from + kRun), false, {}});
        if (package->dataType == LineData && package->polygonType == ClosedPolygon && n >= 2)
            runs.push_back(Run{package, style, n, n, true, {}});
    }
    workers.Run(static_cast<int>(runs.size()), [&](int r) {
        Run& run = runs[r];
        const std::vector<wxRealPoint>& points = run.package->screenPoints;
        const bool line = run.package->dataType == LineData;
        const auto add = [&](Kind kind, double ax, double ay, double bx, double by, double reach) {
            Item item;
            item.ax = static_cast<float>(ax);
            item.ay = static_cast<float>(ay);
            item.bx = static_cast<float>(bx);
            item.by = static_cast<float>(by);
            item.style = run.style;
            item.kind = kind;
            item.top = static_cast<float>(std::min(ay, by) - reach);
            item.bottom = static_cast<float>(std::max(ay, by) + reach);
            run.items.push_back(item);
        };
        if (run.closing) {
            const double ax = shifted.X(points.front().x), ay = shifted.Y(points.front().y);
            const double bx = shifted.X(points.back().x), by = shifted.Y(points.back().y);
            if (reaches(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), lineReach))
                add(Segment, ax, ay, bx, by, lineReach);
            return;
        }
        double px = 0, py = 0;
        if (run.from > 0) {
            px = shifted.X(points[run.from - 1].x);
            py = shifted.Y(points[run.from - 1].y);
        }
        for (size_t j = run.from; j < run.to; ++j) {
            const double x = shifted.X(points[j].x), y = shifted.Y(points[j].y);
            if (reaches(x, y, x, y, markerReach))
                add(Marker, x, y, x, y, markerReach);
            if (j > 0 && line && reaches(std::min(px, x), std::min(py, y), std::max(px, x), std::max(py, y), lineReach))
                add(Segment, px, py, x, y, lineReach);
            px = x;
            py = y;
        }
    });
    size_t total = 0;
    for (const Run& run : runs) total += run.items.size();
    m_items.reserve(total);
    for (Run& run : runs) m_items.insert(m_items.end(), run.items.begin(), run.items.end());

    // The selection squares of the selected package, over everything.
    if (const DataPackage* selected = doc.Package(doc.SelectedPackage())) {
        const uint32_t style = static_cast<uint32_t>(m_styles.size());
        m_styles.push_back(Style{raster::Rgba(), raster::Rgba{1, 0, 0, 1}});
        for (int k : selected->selectedRows) {
            if (k < 0 || k >= static_cast<int>(selected->screenPoints.size()))
                continue;
            const double x = shifted.X(selected->screenPoints[k].x), y = shifted.Y(selected->screenPoints[k].y);
            if (!reaches(x, y, x, y, squareReach))
                continue;
            Item item{static_cast<float>(x),
                      static_cast<float>(y),
                      static_cast<float>(x),
                      static_cast<float>(y),
                      style,
                      Square,
                      static_cast<float>(y - squareReach),
                      static_cast<float>(y + squareReach)};
            m_items.push_back(item);
        }
    }

    // Each item listed in the bands of rows it reaches into.
    m_bandTop = rect.y;
    // Bands of at least 64 K pixels (a small strip is drawn on this thread alone, without waking
    // the others), a few per core for larger ones, and more when there are many shapes.
    const long area = static_cast<long>(rect.width) * rect.height + 64L * static_cast<long>(m_items.size());
    const int bands = static_cast<int>(std::clamp<long>(area / 65536, 1, std::min(rect.height, workers.Count() * 4)));
    m_bandRows = std::max(1, (rect.height + bands - 1) / bands);
    m_bands.assign(static_cast<size_t>(std::max(1, (rect.height + m_bandRows - 1) / m_bandRows)), {});
    const int last = static_cast<int>(m_bands.size()) - 1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const int first = std::clamp(static_cast<int>(std::floor((m_items[i].top - m_bandTop) / m_bandRows)), 0, last);
        const int end = std::clamp(static_cast<int>(std::floor((m_items[i].bottom - m_bandTop) / m_bandRows)), 0, last);
        for (int b = first; b <= end; ++b) m_bands[b].push_back(static_cast<uint32_t>(i));
    }
}

void Shapes::DrawBand(const raster::Target& whole, int band) const
{
    if (band < 0 || band >= static_cast<int>(m_bands.size()))
        return;
    raster::Target target = whole;
    target.y0 = std::max(whole.y0, m_bandTop + band * m_bandRows);
    target.y1 = std::min(whole.y1, m_bandTop + (band + 1) * m_bandRows);
    if (target.y0 >= target.y1)
        return;
    for (uint32_t i : m_bands[band]) {
        const Item& item = m_items[i];
        const Style& style = m_styles[item.style];
        switch (item.kind) {
        case Marker:
            raster::Marker(target, item.ax, item.ay, m_markerRadius, m_penWidth, style.brush, style.pen);
            break;
        case Segment:
            raster::Segment(target, item.ax, item.ay, item.bx, item.by, m_penWidth, style.pen);
            break;
        case Square:
            raster::SquareFrame(target, item.ax, item.ay, m_squareHalf, m_penWidth, style.pen);
            break;
        }
    }
}

} // namespace scene
