// Snapping against the truth: charts drawn from known data (markers of 4 to 10 pixels, curves of
// 1 to 3 pixels, anti-aliased, over a light grid; also through JPEG at quality 75), picks at the
// true place plus a random offset of up to 3 pixels. The errors are printed in image pixels
// beside what whole-pixel clicks at the true places give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include <wx/image.h>
#include <wx/imagjpeg.h>

#include "core/snap.h"
#include "snapcharts.h"

namespace {

struct Figures {
    double markerRms = 0, markerWholePixelRms = 0;
    double lineRms = 0, lineWholePixelRms = 0;
    int markerPicks = 0, linePicks = 0;
    int wrongFeature = 0, unsnapped = 0;
};

// A random offset of up to max pixels in a random direction.
wxRealPoint Offset(std::mt19937& random, double max)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const double r = max * std::sqrt(unit(random)), a = 2 * M_PI * unit(random);
    return wxRealPoint(r * std::cos(a), r * std::sin(a));
}

Figures Measure(bool jpeg)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    Figures f;
    double markerSum = 0, markerWhole = 0, lineSum = 0, lineWhole = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const snapcharts::Chart chart = snapcharts::DrawChart(seed);
        const wxImage picture = jpeg ? snapcharts::ThroughJpeg(chart.picture) : chart.picture;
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
                const double error = snapcharts::DistanceToPolyline(result.position, curve);
                ++f.linePicks;
                if (!result.snapped)
                    ++f.unsnapped;
                else if (error > chart.curveWidths[c] / 2 + 0.5)
                    ++f.wrongFeature;
                lineSum += error * error;
                const double whole =
                    snapcharts::DistanceToPolyline(wxRealPoint(std::round(truth.x), std::round(truth.y)), curve);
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

void Print(const char* name, const Figures& f)
{
    std::printf("%s: %d marker picks RMS %.3f px (whole-pixel clicks %.3f), %d line picks RMS %.3f px "
                "(whole-pixel clicks %.3f), wrong feature %d, not snapped %d\n",
                name, f.markerPicks, f.markerRms, f.markerWholePixelRms, f.linePicks, f.lineRms, f.lineWholePixelRms,
                f.wrongFeature, f.unsnapped);
}

TEST(SnapAccuracy, DrawnCharts)
{
    const Figures f = Measure(false);
    Print("drawn", f);
    EXPECT_LE(f.markerRms, 0.1);
    EXPECT_LE(f.lineRms, 0.2);
    EXPECT_EQ(f.wrongFeature, 0);
    EXPECT_EQ(f.unsnapped, 0);
}

TEST(SnapAccuracy, ChartsThroughJpeg)
{
    const Figures f = Measure(true);
    Print("JPEG q75", f);
    EXPECT_LE(f.markerRms, 0.2);
    EXPECT_LE(f.lineRms, 0.2);
    EXPECT_EQ(f.wrongFeature, 0);
    EXPECT_EQ(f.unsnapped, 0);
}

} // namespace
