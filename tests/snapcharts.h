// Small pictures drawn with cairo for the snapping tests and the benchmark: markers, rings,
// crosses and anti-aliased lines at known image positions (position (i, j) is the middle of
// pixel (i, j)), and charts drawn from known data with the truth beside them.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <cstdio>

#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/mstream.h>

#include "core/snap.h"

namespace snapcharts {

struct Colour {
    double r, g, b;
};
const Colour kBlack{0, 0, 0};
const Colour kBlue{0.0, 0.15, 0.75};
const Colour kRed{0.85, 0.05, 0.05};
const Colour kGridGrey{0.84, 0.84, 0.84};

// The pixels of a cairo RGB24 surface as a picture.
inline wxImage SurfaceImage(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            *out++ = (row[x] >> 16) & 0xFF;
            *out++ = (row[x] >> 8) & 0xFF;
            *out++ = row[x] & 0xFF;
        }
    }
    return image;
}

// A white RGB picture with a cairo context on it, the ground of every test chart's drawing.
class WhiteSurface
{
public:
    WhiteSurface(int width, int height)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), m_cr(cairo_create(m_surface))
    {
        cairo_set_source_rgb(m_cr, 1, 1, 1);
        cairo_paint(m_cr);
    }
    ~WhiteSurface()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    WhiteSurface(const WhiteSurface&) = delete;
    WhiteSurface& operator=(const WhiteSurface&) = delete;

    cairo_t* Context() const { return m_cr; }
    wxImage Image() const { return SurfaceImage(m_surface); }

protected:
    // The current path filled, or stroked width wide, in colour c.
    void Fill(Colour c)
    {
        cairo_set_source_rgb(m_cr, c.r, c.g, c.b);
        cairo_fill(m_cr);
    }
    void Stroke(double width, Colour c)
    {
        cairo_set_source_rgb(m_cr, c.r, c.g, c.b);
        cairo_set_line_width(m_cr, width);
        cairo_stroke(m_cr);
    }

    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// A white picture to draw on.
class Picture : public WhiteSurface
{
public:
    Picture(int width, int height) : WhiteSurface(width, height) { }

    void Disc(double x, double y, double diameter, Colour c)
    {
        cairo_new_path(m_cr);
        cairo_arc(m_cr, x + 0.5, y + 0.5, diameter / 2, 0, 2 * M_PI);
        Fill(c);
    }
    void Ring(double x, double y, double diameter, double width, Colour c)
    {
        cairo_new_path(m_cr);
        cairo_arc(m_cr, x + 0.5, y + 0.5, (diameter - width) / 2, 0, 2 * M_PI);
        Stroke(width, c);
    }
    void Cross(double x, double y, double size, double width, Colour c)
    {
        Line(x - size / 2, y, x + size / 2, y, width, c, CAIRO_LINE_CAP_BUTT);
        Line(x, y - size / 2, x, y + size / 2, width, c, CAIRO_LINE_CAP_BUTT);
    }
    void Line(double x0, double y0, double x1, double y1, double width, Colour c,
              cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND)
    {
        cairo_new_path(m_cr);
        cairo_move_to(m_cr, x0 + 0.5, y0 + 0.5);
        cairo_line_to(m_cr, x1 + 0.5, y1 + 0.5);
        cairo_set_line_cap(m_cr, cap);
        Stroke(width, c);
    }
    void Polyline(const std::vector<wxRealPoint>& points, double width, Colour c)
    {
        cairo_new_path(m_cr);
        for (const wxRealPoint& p : points) cairo_line_to(m_cr, p.x + 0.5, p.y + 0.5);
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
        Stroke(width, c);
    }
    // A light grid line through whole pixels, as charts draw them.
    void GridLines(int spacing, Colour c)
    {
        const int width = cairo_image_surface_get_width(m_surface);
        const int height = cairo_image_surface_get_height(m_surface);
        for (int x = spacing / 2; x < width; x += spacing) Line(x, -1, x, height + 1, 1, c, CAIRO_LINE_CAP_BUTT);
        for (int y = spacing / 2; y < height; y += spacing) Line(-1, y, width + 1, y, 1, c, CAIRO_LINE_CAP_BUTT);
    }
};

// The picture saved as JPEG at the given quality and read back (needs the JPEG handler).
inline wxImage ThroughJpeg(const wxImage& image, int quality = 75)
{
    wxImage copy = image;
    copy.SetOption(wxIMAGE_OPTION_QUALITY, quality);
    wxMemoryOutputStream out;
    copy.SaveFile(out, wxBITMAP_TYPE_JPEG);
    wxMemoryInputStream in(out);
    wxImage read;
    read.LoadFile(in, wxBITMAP_TYPE_JPEG);
    return read;
}

// The distance from p to the polyline; with a reach, only the segments within it of p in X are
// looked at (far away, the distance is 1e300).
inline double DistanceToPolyline(const wxRealPoint& p, const std::vector<wxRealPoint>& line, double reach = 1e300)
{
    double best = 1e300;
    for (size_t k = 1; k < line.size(); ++k) {
        const wxRealPoint a = line[k - 1], b = line[k];
        if (std::max(a.x, b.x) < p.x - reach || std::min(a.x, b.x) > p.x + reach)
            continue;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

// A chart drawn from known data: a light grid, markers of 4 to 10 pixels at random places far
// enough apart, and curves of 1 to 3 pixels (sampled finely from smooth functions), each far
// from the markers.
struct Chart {
    wxImage picture;
    std::vector<wxRealPoint> markers;
    std::vector<double> markerSizes;
    std::vector<std::vector<wxRealPoint>> curves;
    std::vector<double> curveWidths;
};

inline Chart DrawChart(unsigned seed, int width = 640, int height = 480)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    Chart chart;
    Picture picture(width, height);
    picture.GridLines(40, kGridGrey);
    // Curves in the upper half, markers in the lower half.
    const int curveCount = 3;
    for (int c = 0; c < curveCount; ++c) {
        const double width_ = 1.0 + c; // 1, 2, 3 pixels
        const double base = 40 + c * 75 + unit(random) * 10;
        const double amplitude = 12 + unit(random) * 10;
        const double period = 160 + unit(random) * 120;
        const double phase = unit(random) * 6.28;
        std::vector<wxRealPoint> curve;
        for (double x = 20; x <= width - 20; x += 0.5)
            curve.push_back(wxRealPoint(x, base + amplitude * std::sin(x * 2 * M_PI / period + phase)));
        picture.Polyline(curve, width_, c == 1 ? kRed : kBlue);
        chart.curves.push_back(curve);
        chart.curveWidths.push_back(width_);
    }
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 14; ++x) {
            const double size = 4 + (x + y) % 7; // 4 to 10 pixels
            const wxRealPoint centre(30 + 43 * x + unit(random) * 8, 270 + 40 * y + unit(random) * 8);
            picture.Disc(centre.x, centre.y, size, (x + y) % 2 ? kBlack : kRed);
            chart.markers.push_back(centre);
            chart.markerSizes.push_back(size);
        }
    chart.picture = picture.Image();
    return chart;
}

// Snapping against the truth on four charts: markers picked four times each and curves every 23
// samples, each pick at the true place plus a random offset of up to 3 pixels; beside it the
// error of whole-pixel clicks at the true places. A snap counts as on the wrong feature when it
// lands farther from the truth than the marker's radius, or than half the curve's width and half
// a pixel.
struct Figures {
    double markerRms = 0, markerWholePixelRms = 0;
    double lineRms = 0, lineWholePixelRms = 0;
    int markerPicks = 0, linePicks = 0;
    int wrongFeature = 0, unsnapped = 0;
};

// A random offset of up to max pixels in a random direction.
inline wxRealPoint Offset(std::mt19937& random, double max)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const double r = max * std::sqrt(unit(random)), a = 2 * M_PI * unit(random);
    return wxRealPoint(r * std::cos(a), r * std::sin(a));
}

inline Figures MeasureAccuracy(bool jpeg)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    Figures f;
    double markerSum = 0, markerWhole = 0, lineSum = 0, lineWhole = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const Chart chart = DrawChart(seed);
        const wxImage picture = jpeg ? ThroughJpeg(chart.picture) : chart.picture;
        std::mt19937 random(seed * 7919);
        for (size_t m = 0; m < chart.markers.size(); ++m) {
            const wxRealPoint truth = chart.markers[m];
            for (int pick = 0; pick < 4; ++pick) {
                const wxRealPoint mouse = truth + Offset(random, 3.0);
                const snap::Result result = snap::ToFeature(picture, mouse.x, mouse.y);
                const double error = std::hypot(result.position.x - truth.x, result.position.y - truth.y);
                ++f.markerPicks;
                if (!result.snapped)
                    ++f.unsnapped;
                else if (error > chart.markerSizes[m] / 2)
                    ++f.wrongFeature;
                markerSum += error * error;
                const double wx = std::round(truth.x) - truth.x, wy = std::round(truth.y) - truth.y;
                markerWhole += wx * wx + wy * wy;
            }
        }
        for (size_t c = 0; c < chart.curves.size(); ++c) {
            const std::vector<wxRealPoint>& curve = chart.curves[c];
            // Picks along the curve, away from its ends.
            for (size_t k = 40; k + 40 < curve.size(); k += 23) {
                const wxRealPoint truth = curve[k];
                const wxRealPoint mouse = truth + Offset(random, 3.0);
                const snap::Result result = snap::ToFeature(picture, mouse.x, mouse.y);
                const double error = DistanceToPolyline(result.position, curve);
                ++f.linePicks;
                if (!result.snapped)
                    ++f.unsnapped;
                else if (error > chart.curveWidths[c] / 2 + 0.5)
                    ++f.wrongFeature;
                lineSum += error * error;
                const double whole = DistanceToPolyline(wxRealPoint(std::round(truth.x), std::round(truth.y)), curve);
                lineWhole += whole * whole;
            }
        }
    }
    f.markerRms = std::sqrt(markerSum / f.markerPicks);
    f.markerWholePixelRms = std::sqrt(markerWhole / f.markerPicks);
    f.lineRms = std::sqrt(lineSum / f.linePicks);
    f.lineWholePixelRms = std::sqrt(lineWhole / f.linePicks);
    return f;
}

inline void PrintAccuracy(const char* name, const Figures& f)
{
    std::printf("%s: %d marker picks RMS %.3f px (whole-pixel clicks %.3f), %d line picks RMS %.3f px "
                "(whole-pixel clicks %.3f), wrong feature %d, not snapped %d\n",
                name, f.markerPicks, f.markerRms, f.markerWholePixelRms, f.linePicks, f.lineRms, f.lineWholePixelRms,
                f.wrongFeature, f.unsnapped);
}

} // namespace snapcharts
