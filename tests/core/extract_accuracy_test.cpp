// Extraction against the truth: charts drawn from known data (two curves of two colours crossing
// twice, 1 to 3 pixels wide or dashed; two series of markers of 4 to 10 pixels with error bars),
// over a grey grid inside a black frame with ticks and labels, each also through JPEG at quality
// 75 and turned by 2 degrees with an axis calibration. Each case runs the whole of Find as the
// panel does (the region is the calibrated plot area) and prints its figures in image pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/extract/extract.h"
#include "extractcharts.h"

namespace {

using namespace extractcharts;

const Variant kVariants[] = {
    {"plain", false, false},
    {"JPEG 75", true, false},
    {"turned 2 deg", false, true},
    {"JPEG+turned", true, true},
};

const double kDistance = 30.0; // Delta E, as a user sets the slider for these colours

// A point counts on the wrong curve when it lies nearer the other curve than its own by more
// than this, and off both (on the grid, the frame, text) when farther than kOff from its own.
const double kWrongMargin = 1.0;
const double kOff = 2.0;

extract::Request BaseRequest(const Chart& chart)
{
    extract::Request request;
    request.distance = kDistance;
    const extract::Polygon area = extract::PlotArea(chart.settings);
    if (area.empty())
        ADD_FAILURE() << "the calibration gives no plot area";
    else
        request.region.include.push_back(area);
    return request;
}

// The colour picked from the picture as a user picks it, and how far it lies from the colour the
// series was drawn in (Delta E).
double PickedShift(const Chart& chart, const Series& series, wxColour& picked)
{
    picked = PickColour(chart.picture, series);
    const wxColour drawn = ToWx(series.colour);
    return extract::DeltaE(extract::ToLab(picked.Red(), picked.Green(), picked.Blue()),
                           extract::ToLab(drawn.Red(), drawn.Green(), drawn.Blue()));
}

extract::Outcome Run(const Chart& chart, const wxColour& colour, const extract::Request& request)
{
    const extract::DistancePlane plane =
        extract::DistancePlane::Compute(chart.picture, extract::ColourMode::Colour, colour);
    return extract::Find(chart.picture, plane, request, chart.settings);
}

struct LineFigures {
    int status = -1;
    double pickShift = 0; // Delta E of the picked colour from the drawn one
    int points = 0;
    double rms = 0; // of the points on their own curve
    int wrongCurve = 0;
    int off = 0;        // points on neither curve
    double span = 0;    // of the true curve's width in image X
    double spacing = 0; // mean step in X between points
};

LineFigures MeasureLine(const Chart& chart, int which)
{
    const Series& own = chart.series[which];
    const Series& other = chart.series[1 - which];
    extract::Request request = BaseRequest(chart);
    request.kind = extract::Request::Line;
    request.hasSeed = true;
    request.seed = own.seed;
    request.sampling.kind = extract::Sampling::EveryPixels;
    request.sampling.step = 3;
    LineFigures f;
    wxColour picked;
    f.pickShift = PickedShift(chart, own, picked);
    const extract::Outcome outcome = Run(chart, picked, request);

    f.status = outcome.status;
    f.points = static_cast<int>(outcome.points.size());
    double sum = 0;
    int on = 0;
    for (const wxRealPoint& p : outcome.points) {
        const double dOwn = DistanceToCurve(p, own.curve), dOther = DistanceToCurve(p, other.curve);
        if (dOther + kWrongMargin < dOwn)
            ++f.wrongCurve;
        else if (dOwn > kOff)
            ++f.off;
        else {
            sum += dOwn * dOwn;
            ++on;
        }
    }
    f.rms = on > 0 ? std::sqrt(sum / on) : 0;
    if (f.points >= 2) {
        const double trueWidth = own.curve.back().x - own.curve.front().x;
        const double found = outcome.points.back().x - outcome.points.front().x;
        f.span = found / trueWidth;
        f.spacing = found / (f.points - 1);
    }
    return f;
}

struct MarkerFigures {
    int status[2] = {-1, -1};
    double pickShift = 0; // the larger Delta E of the two picked colours from the drawn ones
    int truth = 0;
    int found = 0;     // points returned
    int matched = 0;   // true markers with a point within kOff of their centre
    int falseOnes = 0; // points matching no true marker (or a second one on the same marker)
    int off = 0;       // points farther than kOff from every true centre of their colour
    double rms = 0;    // of the matched centres
};

MarkerFigures MeasureMarkers(const Chart& chart)
{
    MarkerFigures f;
    double sum = 0;
    for (int which = 0; which < 2; ++which) {
        const Series& series = chart.series[which];
        extract::Request request = BaseRequest(chart);
        request.kind = extract::Request::Markers;
        request.sizes.smallest = 3;
        request.sizes.largest = 12;
        wxColour picked;
        f.pickShift = std::max(f.pickShift, PickedShift(chart, series, picked));
        const extract::Outcome outcome = Run(chart, picked, request);
        f.status[which] = outcome.status;
        f.truth += static_cast<int>(series.markers.size());
        f.found += static_cast<int>(outcome.points.size());
        std::vector<bool> taken(series.markers.size(), false);
        for (const wxRealPoint& p : outcome.points) {
            size_t nearest = 0;
            double best = 1e300;
            for (size_t m = 0; m < series.markers.size(); ++m) {
                const double d = std::hypot(p.x - series.markers[m].x, p.y - series.markers[m].y);
                if (d < best) {
                    best = d;
                    nearest = m;
                }
            }
            if (best > kOff) {
                ++f.off;
                ++f.falseOnes;
            } else if (taken[nearest]) {
                ++f.falseOnes;
            } else {
                taken[nearest] = true;
                ++f.matched;
                sum += best * best;
            }
        }
    }
    f.rms = f.matched > 0 ? std::sqrt(sum / f.matched) : 0;
    return f;
}

TEST(ExtractAccuracy, LinesOfTwoColoursCrossingTwice)
{
    const Figure figures[] = {
        {"line 1 px", false, 1, false},  {"line 2 px", false, 2, false},          {"line 3 px", false, 3, false},
        {"dashed 2 px", false, 2, true}, {"black 2 px", false, 2, false, kBlack},
    };
    std::printf("\n%-12s %-13s %-12s %6s %6s %6s %9s %6s %5s %7s %6s\n", "figure", "picture", "curve", "status",
                "pickdE", "points", "RMS px", "wrong", "off", "span", "step");
    for (const Figure& figure : figures)
        for (const Variant& variant : kVariants) {
            const Chart chart = Draw(figure, variant);
            for (int which = 0; which < 2; ++which) {
                const LineFigures f = MeasureLine(chart, which);
                const std::string curve =
                    std::string(ColourName(chart.series[which].colour)) + (which == 0 ? " sine" : " rising");
                std::printf("%-12s %-13s %-12s %6d %6.1f %6d %9.3f %6d %5d %6.1f%% %6.2f\n", figure.name, variant.name,
                            curve.c_str(), f.status, f.pickShift, f.points, f.rms, f.wrongCurve, f.off, 100 * f.span,
                            f.spacing);
                SCOPED_TRACE(std::string(figure.name) + ", " + variant.name + ", " + curve);
                EXPECT_EQ(f.status, extract::Outcome::Found);
                EXPECT_LE(f.rms, variant.jpeg ? 0.5 : 0.3);
                EXPECT_EQ(f.wrongCurve, 0);
                EXPECT_EQ(f.off, 0);
                // The whole curve, one point every 3 pixels along X (a cut short trace or a
                // handful of points would give a small RMS too).
                EXPECT_GE(f.span, 0.95);
                EXPECT_NEAR(f.spacing, 3.0, 0.1);
            }
        }
}

TEST(ExtractAccuracy, MarkersWithErrorBars)
{
    const Figure figures[] = {
        {"markers", true, 0, false},
        {"black mk", true, 0, false, kBlack},
    };
    std::printf("\n%-12s %-13s %-10s %8s %6s %6s %6s %8s %8s %5s %9s\n", "figure", "picture", "colours", "status",
                "pickdE", "truth", "found", "found %", "false %", "off", "RMS px");
    for (const Figure& figure : figures)
        for (const Variant& variant : kVariants) {
            const Chart chart = Draw(figure, variant);
            const MarkerFigures f = MeasureMarkers(chart);
            const double foundShare = f.truth > 0 ? 100.0 * f.matched / f.truth : 0;
            const double falseShare = f.found > 0 ? 100.0 * f.falseOnes / f.found : 0;
            const std::string colours =
                std::string(ColourName(chart.series[0].colour)) + "+" + ColourName(chart.series[1].colour);
            std::printf("%-12s %-13s %-10s %4d,%-3d %6.1f %6d %6d %7.1f%% %7.1f%% %5d %9.3f\n", figure.name,
                        variant.name, colours.c_str(), f.status[0], f.status[1], f.pickShift, f.truth, f.found,
                        foundShare, falseShare, f.off, f.rms);
            SCOPED_TRACE(std::string(figure.name) + ", " + variant.name);
            EXPECT_EQ(f.status[0], extract::Outcome::Found);
            EXPECT_EQ(f.status[1], extract::Outcome::Found);
            EXPECT_GE(foundShare, 99.0);
            EXPECT_LE(falseShare, 1.0);
            EXPECT_EQ(f.off, 0);
            EXPECT_LE(f.rms, 0.25);
        }
}

} // namespace
