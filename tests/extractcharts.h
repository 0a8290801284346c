// Charts with known truth for the extraction tests and the benchmark, drawn with cairo with
// anti-aliasing: a white page, a light grey grid, a black frame round the plot area with tick
// marks and labels outside it, and inside either two curves of two colours that cross twice
// (1, 2 or 3 pixels wide, solid or dashed) or two series of markers (circles, squares and
// triangles of 4 to 10 pixels) with vertical error bars through them. A chart can be turned by a
// small angle about the page centre (the whole drawing goes through the turn, so the truth turns
// exactly) and saved as JPEG. Beside the picture: its calibration (two points at the corners of
// the plot area, or an axis calibration on the turned axes), and the truth in image positions
// ((i, j) is the middle of pixel (i, j)).
#pragma once

#include <cairo.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/settings.h"
#include "snapcharts.h"

namespace extractcharts {

using snapcharts::Colour;
using snapcharts::kBlack;
using snapcharts::kBlue;
using snapcharts::kGridGrey;
using snapcharts::kRed;

inline const char* ColourName(Colour c)
{
    return c.r == kBlack.r && c.g == kBlack.g && c.b == kBlack.b ? "black"
           : c.r == kBlue.r && c.g == kBlue.g && c.b == kBlue.b  ? "blue"
           : c.r == kRed.r && c.g == kRed.g && c.b == kRed.b     ? "red"
                                                                 : "other";
}

inline wxColour ToWx(Colour c)
{
    auto byte = [](double v) { return static_cast<unsigned char>(std::lround(v * 255)); };
    return wxColour(byte(c.r), byte(c.g), byte(c.b));
}

// What a chart holds.
struct Figure {
    const char* name;
    bool markers;     // two series of markers with error bars, else two curves
    double lineWidth; // of the curves, pixels
    bool dashed;
    // The colour of the first series (the sine, or the first markers); the second is red. Black
    // is the colour of the frame, the ticks and the labels too.
    Colour first = kBlue;
};

// How the picture reaches the program.
struct Variant {
    const char* name;
    bool jpeg;   // saved as JPEG at quality 75 and read back
    bool turned; // turned by 2 degrees
};
const double kTurnDegrees = 2.0;

// One series of the chart: its colour and where it truly lies, in image positions.
struct Series {
    Colour colour;
    std::vector<wxRealPoint> curve;   // a line: the polyline drawn, finely sampled
    std::vector<wxRealPoint> markers; // markers: their centres (the middle of a marker's box)
    std::vector<double> markerSizes;
    wxRealPoint seed; // a point on the curve, away from the crossings
};

struct Chart {
    wxImage picture;
    CalibrationSettings settings;
    std::vector<Series> series; // two, the first drawn first (under the second)
};

// The chart's geometry: the page, the plot area inside it (in the chart's own pixels, before any
// turn) and the real ranges it shows.
class Layout
{
public:
    static constexpr double kXMin = 0, kXMax = 10, kYMin = -1.5, kYMax = 1.5;

    Layout(int width, int height, double turnDegrees)
        : m_width(width), m_height(height), m_left(std::round(0.0875 * width)), m_right(std::round(0.9625 * width)),
          m_top(std::round(0.05 * height)), m_bottom(std::round(0.9 * height)), m_turn(turnDegrees * M_PI / 180)
    { }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    double Left() const { return m_left; }
    double Right() const { return m_right; }
    double Top() const { return m_top; }
    double Bottom() const { return m_bottom; }
    double Turn() const { return m_turn; }
    // Text and ticks grow with the page; lines and markers keep their pixel sizes.
    double TextScale() const { return std::max(1.0, m_height / 600.0); }

    // Real values to the chart's pixels, before the turn.
    wxRealPoint ChartPoint(double x, double y) const
    {
        return wxRealPoint(m_left + (x - kXMin) / (kXMax - kXMin) * (m_right - m_left),
                           m_bottom - (y - kYMin) / (kYMax - kYMin) * (m_bottom - m_top));
    }
    // A chart pixel position to its image position: turned about the middle of the page. With
    // cairo's pixel centres at half-integers, the page centre (width / 2, height / 2) in cairo is
    // image position (width / 2 - 0.5, height / 2 - 0.5).
    wxRealPoint Image(const wxRealPoint& p) const
    {
        const double cx = m_width / 2.0 - 0.5, cy = m_height / 2.0 - 0.5;
        const double c = std::cos(m_turn), s = std::sin(m_turn);
        const double dx = p.x - cx, dy = p.y - cy;
        return wxRealPoint(cx + c * dx - s * dy, cy + s * dx + c * dy);
    }
    wxRealPoint ImageOfReal(double x, double y) const { return Image(ChartPoint(x, y)); }

    // The calibration a user gives: two points at the corners of the plot area when the chart
    // is upright, clicks on the turned axes (an axis calibration) when it is turned.
    CalibrationSettings Settings() const
    {
        CalibrationSettings settings;
        if (m_turn == 0) {
            settings.calibScreen = {ChartPoint(kXMin, kYMin), ChartPoint(kXMax, kYMax)};
            settings.calibReal = {wxRealPoint(kXMin, kYMin), wxRealPoint(kXMax, kYMax)};
            return settings;
        }
        settings.axisKind = true;
        AxisPoints& a = settings.axisPoints;
        a.threePoints = true;
        a.x1 = a.y1 = ImageOfReal(kXMin, kYMin);
        a.x2 = ImageOfReal(kXMax, kYMin);
        a.y2 = ImageOfReal(kXMin, kYMax);
        a.valueX1 = kXMin;
        a.valueX2 = kXMax;
        a.valueY1 = kYMin;
        a.valueY2 = kYMax;
        // The two points hold the axis calibration's nearest two-point form, as the program
        // keeps them.
        Calibration::NearestTwoPoint(a, settings.calibScreen, settings.calibReal);
        return settings;
    }

private:
    int m_width, m_height;
    double m_left, m_right, m_top, m_bottom;
    double m_turn;
};

// The two curves, in real values: a sine and a slowly rising line, crossing near x = 4.4 and
// x = 9.1 at clearly different slopes.
inline double SineCurve(double x)
{
    return std::sin(2 * M_PI * x / 8);
}
inline double RisingLine(double x)
{
    return -0.6 + 0.12 * x;
}

// A page drawn through the chart's turn: every position given is a chart pixel position.
class Page : public snapcharts::WhiteSurface
{
public:
    explicit Page(const Layout& layout) : WhiteSurface(layout.Width(), layout.Height())
    {
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_DEFAULT);
        // Chart pixel position p lands at cairo position turn(p + 0.5 - centre) + centre.
        const double cx = layout.Width() / 2.0, cy = layout.Height() / 2.0;
        cairo_translate(m_cr, cx, cy);
        cairo_rotate(m_cr, layout.Turn());
        cairo_translate(m_cr, -cx + 0.5, -cy + 0.5);
    }
    void Segment(double x0, double y0, double x1, double y1, double width, Colour c)
    {
        cairo_new_path(m_cr);
        cairo_move_to(m_cr, x0, y0);
        cairo_line_to(m_cr, x1, y1);
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
        Stroke(width, c);
    }
    void Polyline(const std::vector<wxRealPoint>& points, double width, Colour c, bool dashed)
    {
        cairo_new_path(m_cr);
        for (const wxRealPoint& p : points) cairo_line_to(m_cr, p.x, p.y);
        cairo_set_line_cap(m_cr, dashed ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
        const double dashes[] = {10.0, 5.0};
        if (dashed)
            cairo_set_dash(m_cr, dashes, 2, 0);
        Stroke(width, c);
        cairo_set_dash(m_cr, nullptr, 0, 0);
    }
    void Rectangle(double left, double top, double right, double bottom, double width, Colour c)
    {
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, left, top, right - left, bottom - top);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
        Stroke(width, c);
    }
    // shape 0: a circle, 1: a square, 2: a triangle pointing up; size is the side of its box, and
    // (x, y) the middle of the box, where plotting programs put the data point (for a triangle
    // a sixth of its side above its centroid).
    void Marker(int shape, double x, double y, double size, Colour c)
    {
        cairo_new_path(m_cr);
        if (shape == 0) {
            cairo_arc(m_cr, x, y, size / 2, 0, 2 * M_PI);
        } else if (shape == 1) {
            cairo_rectangle(m_cr, x - size / 2, y - size / 2, size, size);
        } else {
            cairo_move_to(m_cr, x, y - size / 2);
            cairo_line_to(m_cr, x + size / 2, y + size / 2);
            cairo_line_to(m_cr, x - size / 2, y + size / 2);
            cairo_close_path(m_cr);
        }
        cairo_set_source_rgb(m_cr, c.r, c.g, c.b);
        cairo_fill(m_cr);
    }
    void Text(double x, double y, double size, const std::string& text, bool alignRight, bool centre)
    {
        cairo_select_font_face(m_cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(m_cr, size);
        cairo_text_extents_t extents;
        cairo_text_extents(m_cr, text.c_str(), &extents);
        double left = x;
        if (alignRight)
            left = x - extents.x_advance;
        else if (centre)
            left = x - extents.x_advance / 2;
        cairo_move_to(m_cr, left, y);
        cairo_set_source_rgb(m_cr, 0, 0, 0);
        cairo_show_text(m_cr, text.c_str());
    }
};

// The grid, one pixel wide on whole pixels as chart programs draw it, under everything.
inline void DrawGrid(Page& page, const Layout& layout)
{
    for (int k = 1; k < 10; ++k) {
        const double x = std::round(layout.ChartPoint(k, 0).x);
        page.Segment(x, layout.Top(), x, layout.Bottom(), 1, kGridGrey);
    }
    for (int k = -2; k <= 2; ++k) {
        const double y = std::round(layout.ChartPoint(0, k * 0.5).y);
        page.Segment(layout.Left(), y, layout.Right(), y, 1, kGridGrey);
    }
}

// The frame over the data, and the tick marks and their labels outside it.
inline void DrawFrame(Page& page, const Layout& layout)
{
    page.Rectangle(layout.Left(), layout.Top(), layout.Right(), layout.Bottom(), 2, kBlack);
    const double s = layout.TextScale();
    const double tick = 6 * s, font = 12 * s;
    char label[32];
    for (int k = 0; k <= 10; ++k) {
        const double x = std::round(layout.ChartPoint(k, 0).x);
        page.Segment(x, layout.Bottom() + 1, x, layout.Bottom() + 1 + tick, 1, kBlack);
        std::snprintf(label, sizeof label, "%d", k);
        page.Text(x, layout.Bottom() + 4 + tick + font, font, label, false, true);
    }
    for (int k = -3; k <= 3; ++k) {
        const double y = std::round(layout.ChartPoint(0, k * 0.5).y);
        page.Segment(layout.Left() - 1, y, layout.Left() - 1 - tick, y, 1, kBlack);
        std::snprintf(label, sizeof label, "%.1f", k * 0.5);
        page.Text(layout.Left() - 4 - tick, y + font / 3, font, label, true, false);
    }
    page.Text((layout.Left() + layout.Right()) / 2, layout.Height() - 6 * s, font, "time (s)", false, true);
}

// A chart of the figure, as the variant delivers it, on a page of the given size.
inline Chart Draw(const Figure& figure, const Variant& variant, int width = 800, int height = 600, unsigned seed = 1)
{
    const Layout layout(width, height, variant.turned ? kTurnDegrees : 0.0);
    Page page(layout);
    DrawGrid(page, layout);
    Chart chart;
    chart.settings = layout.Settings();
    chart.series = {Series{figure.first, {}, {}, {}, {}}, Series{kRed, {}, {}, {}, {}}};
    if (!figure.markers) {
        // The curves sampled every quarter of a chart pixel along X: the polyline drawn is the
        // truth.
        const double step = 0.25 * (Layout::kXMax - Layout::kXMin) / (layout.Right() - layout.Left());
        for (int c = 0; c < 2; ++c) {
            std::vector<wxRealPoint> drawn;
            std::vector<double> along; // the length of the path up to each point, chart pixels
            for (double x = Layout::kXMin; x <= Layout::kXMax + 1e-9; x += step) {
                const wxRealPoint p = layout.ChartPoint(x, c == 0 ? SineCurve(x) : RisingLine(x));
                along.push_back(drawn.empty() ? 0
                                              : along.back() + std::hypot(p.x - drawn.back().x, p.y - drawn.back().y));
                drawn.push_back(p);
            }
            page.Polyline(drawn, figure.lineWidth, chart.series[c].colour, figure.dashed);
            for (const wxRealPoint& p : drawn) chart.series[c].curve.push_back(layout.Image(p));
            // The seed from x = 1.5 on, in the middle of a dash when dashed (10 on, 5 off).
            const auto inDash = [&](size_t k) { return std::abs(std::fmod(along[k], 15.0) - 5.0) <= 1.0; };
            size_t k = 0;
            while (k + 1 < drawn.size() && (drawn[k].x < layout.ChartPoint(1.5, 0).x || (figure.dashed && !inDash(k))))
                ++k;
            chart.series[c].seed = chart.series[c].curve[k];
        }
    } else {
        // Markers on a lattice with a random offset, the colours alternating along each row; a
        // vertical error bar with caps through each, in its colour, drawn under it.
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0, 1);
        const double dx = 31, dy = 55;
        int index = 0;
        for (double y = layout.Top() + 30; y < layout.Bottom() - 25; y += dy)
            for (double x = layout.Left() + 20; x < layout.Right() - 15; x += dx, ++index) {
                Series& series = chart.series[index % 2];
                const wxRealPoint centre(x + (unit(random) - 0.5) * 10, y + (unit(random) - 0.5) * 10);
                const int shape = (index / 2) % 3;
                const double size = 4 + (index / 6) % 7;
                const double bar = size / 2 + 4 + unit(random) * 12;
                const double cap = std::max(4.0, size * 0.8);
                page.Segment(centre.x, centre.y - bar, centre.x, centre.y + bar, 1, series.colour);
                page.Segment(centre.x - cap / 2, centre.y - bar, centre.x + cap / 2, centre.y - bar, 1, series.colour);
                page.Segment(centre.x - cap / 2, centre.y + bar, centre.x + cap / 2, centre.y + bar, 1, series.colour);
                page.Marker(shape, centre.x, centre.y, size, series.colour);
                series.markers.push_back(layout.Image(centre));
                series.markerSizes.push_back(size);
            }
    }
    DrawFrame(page, layout);
    chart.picture = page.Image();
    if (variant.jpeg) {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxImage::AddHandler(new wxJPEGHandler);
        chart.picture = snapcharts::ThroughJpeg(chart.picture, 75);
    }
    return chart;
}

// The distance from p to a finely sampled curve, whose points run left to right: only the
// segments near p in X are looked at.
inline double DistanceToCurve(const wxRealPoint& p, const std::vector<wxRealPoint>& curve, double reach = 8)
{
    return snapcharts::DistanceToPolyline(p, curve, reach);
}

// The colour a user picks for a series, clicking through the magnifier on the pixel that lies
// best on the curve (of those within three pixels of its seed) or in the middle of its first
// marker of the largest size. On a thin line or through JPEG it is paler or darker than the
// colour the chart was drawn in.
inline wxColour PickColour(const wxImage& picture, const Series& series)
{
    int x = 0, y = 0;
    if (!series.markers.empty()) {
        size_t largest = 0;
        for (size_t m = 1; m < series.markers.size(); ++m)
            if (series.markerSizes[m] > series.markerSizes[largest])
                largest = m;
        x = static_cast<int>(std::lround(series.markers[largest].x));
        y = static_cast<int>(std::lround(series.markers[largest].y));
    } else {
        const wxRealPoint at = series.seed;
        double best = 1e300;
        for (int j = static_cast<int>(std::floor(at.y - 3)); j <= static_cast<int>(std::ceil(at.y + 3)); ++j)
            for (int i = static_cast<int>(std::floor(at.x - 3)); i <= static_cast<int>(std::ceil(at.x + 3)); ++i) {
                if (std::hypot(i - at.x, j - at.y) > 3)
                    continue;
                const double d = DistanceToCurve(wxRealPoint(i, j), series.curve);
                if (d < best) {
                    best = d;
                    x = i;
                    y = j;
                }
            }
    }
    x = std::clamp(x, 0, picture.GetWidth() - 1);
    y = std::clamp(y, 0, picture.GetHeight() - 1);
    const unsigned char* p = picture.GetData() + (static_cast<size_t>(y) * picture.GetWidth() + x) * 3;
    return wxColour(p[0], p[1], p[2]);
}

} // namespace extractcharts
