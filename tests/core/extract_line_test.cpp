// Tracing lines in match planes made from drawn pictures (anti-aliased, from known curves), and
// sampling and ordering the points. Distances to the true curves are printed in image pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/imagjpeg.h>

#include "core/calibration.h"
#include "core/extract/extract.h"
#include "snapcharts.h"

using snapcharts::Colour;
using snapcharts::DistanceToPolyline;
using snapcharts::Picture;

namespace {

// A match plane over the whole picture by a plain colour rule: a pixel is a blend of the white
// paper and the curve's colour by some coverage, or it is another colour. It matches where the
// blend holds at least a third of the colour; its weight is that coverage.
// Over bounds, the whole picture when it is empty.
extract::MatchPlane PlaneOf(const wxImage& image, Colour colour, double nearness = 0.12, wxRect bounds = wxRect())
{
    extract::MatchPlane plane;
    plane.bounds = bounds.IsEmpty() ? wxRect(0, 0, image.GetWidth(), image.GetHeight()) : bounds;
    // Both arrays are row by row over bounds, not over the image: index i stands for row i / width
    // and column i % width of the rectangle.
    const size_t n = static_cast<size_t>(plane.bounds.width) * plane.bounds.height;
    plane.match.assign(n, 0);
    plane.weight.assign(n, 0);
    // The step from white paper to the full colour, in channels from 0 to 1. It must not be zero,
    // so the colour can't be white: dd divides below.
    const double d[3] = {1 - colour.r, 1 - colour.g, 1 - colour.b};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (size_t i = 0; i < n; ++i) {
        // The offset of bounds is added to the position inside it, while the stride is the image's
        // own width. With bounds (7, 11, 305, 180), i = 306 is row 1, column 1, so image pixel (8,
        // 12).
        const unsigned char* rgb = image.GetData() + 3 * ((plane.bounds.y + i / plane.bounds.width) * image.GetWidth() +
                                                          plane.bounds.x + i % plane.bounds.width);
        const double v[3] = {1 - rgb[0] / 255.0, 1 - rgb[1] / 255.0, 1 - rgb[2] / 255.0};
        // Projects the pixel's step from white onto the colour's step, which gives the coverage
        // that fits best. For black, d is (1, 1, 1) and dd is 3; a grey of 0.5 gives 1.5 / 3 =
        // 0.5.
        const double alpha = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / dd;
        double residual = 0;
        for (int c = 0; c < 3; ++c) residual += (v[c] - alpha * d[c]) * (v[c] - alpha * d[c]);
        // What the blend can't explain is another colour, and both entries stay 0. Callers pass a
        // larger nearness for JPEG pictures, whose compression shifts the colours.
        if (std::sqrt(residual) > nearness)
            continue;
        // The projection can fall below 0 or exceed 1, so it is clamped before it goes into a
        // byte. A pixel too faint to match still gets its weight: a coverage of 0.2 gives weight
        // 51 and match 0.
        plane.weight[i] = static_cast<uint8_t>(std::lround(255 * std::clamp(alpha, 0.0, 1.0)));
        plane.match[i] = alpha >= 0.33;
    }
    plane.regionPixels = static_cast<long>(n);
    plane.matchedPixels = std::accumulate(plane.match.begin(), plane.match.end(), 0L);
    return plane;
}

// Points lie half a pixel apart in x, so index k is at x0 + k / 2; the tests rely on this to pick
// seeds, as truth[200] from x0 = 20 is x = 120. The small slack in the loop lets x1 itself in
// despite rounding.
std::vector<wxRealPoint> Sine(double x0, double x1, double base, double amplitude, double period, double phase = 0)
{
    std::vector<wxRealPoint> curve;
    for (double x = x0; x <= x1 + 1e-9; x += 0.5)
        curve.push_back(wxRealPoint(x, base + amplitude * std::sin(x * 2 * M_PI / period + phase)));
    return curve;
}

// The root mean square and the largest distance of points to a curve.
struct Distances {
    double rms = 0, largest = 0;
};
// The field rms collects the sum of squares until the loop ends. No points give zeros, which would
// satisfy any upper limit, so the tests also check how far the points reach or how many there are.
Distances DistancesTo(const std::vector<wxRealPoint>& points, const std::vector<wxRealPoint>& curve)
{
    Distances d;
    for (const wxRealPoint& p : points) {
        const double e = DistanceToPolyline(p, curve);
        d.rms += e * e;
        d.largest = std::max(d.largest, e);
    }
    if (!points.empty())
        d.rms = std::sqrt(d.rms / points.size());
    return d;
}

// An empty list gives 1e300 here and -1e300 from MaxX, so the checks that points reach both ends
// fail on it instead of passing.
double MinX(const std::vector<wxRealPoint>& points)
{
    double m = 1e300;
    for (const wxRealPoint& p : points) m = std::min(m, p.x);
    return m;
}
double MaxX(const std::vector<wxRealPoint>& points)
{
    double m = -1e300;
    for (const wxRealPoint& p : points) m = std::max(m, p.x);
    return m;
}

// The last member is the list of X values that AtValues sampling takes, empty here because the
// step decides the positions.
const extract::Sampling kEvery5{extract::Sampling::EveryPixels, 5.0, {}};

// Handlers are global to the process, so one is added only if none is registered yet. wxImage
// takes ownership of it, hence no delete.
void EnsureJpeg()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
}

// Where along the curve (its arc length) the point nearest p lies.
double AlongCurve(const wxRealPoint& p, const std::vector<wxRealPoint>& curve)
{
    // Projects p onto each segment, clamped to its ends, and keeps the nearest; a zero-length
    // segment counts as its start point. The variable along holds the length of the segments
    // already passed. For the curve (0, 0), (10, 0), (10, 10) and p = (11, 4), the second segment
    // wins at distance 1 and the result is 10 + 4 = 14.
    double best = 1e300, along = 0, at = 0;
    for (size_t k = 1; k < curve.size(); ++k) {
        const wxRealPoint a = curve[k - 1], b = curve[k];
        const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        const double t =
            length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (length * length), 0.0, 1.0) : 0;
        const double d = std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
        if (d < best) {
            best = d;
            at = along + t * length;
        }
        along += length;
    }
    return at;
}

TEST(ExtractLine, SineCurvesOfEachWidthTraceWithinAThirdOfAPixel)
{
    EnsureJpeg();
    struct Case {
        double width;
        bool jpeg;
        double goal;
        // The limit in pixels for the RMS distance, both of the raw trace and of the resampled
        // points.
        double amplitude = 30, period = 230; // steepest slope 0.8; 3.5 and 7.9 for the steep ones
    };
    const Case cases[] = {{1, false, 0.3},          {2, false, 0.3},
                          {3, false, 0.3},          {1, true, 0.5},
                          {2, true, 0.5},           {3, true, 0.5},
                          {1, false, 0.3, 90, 160}, {2, false, 0.3, 90, 160},
                          {3, false, 0.3, 90, 160}, {2, false, 0.3, 200, 160},
                          {2, true, 0.5, 90, 160}};
    for (const Case& c : cases) {
        const std::vector<wxRealPoint> truth = Sine(20, 620, 230.3, c.amplitude, c.period, 0.4);
        Picture picture(640, 460);
        picture.Polyline(truth, c.width, snapcharts::kBlue);
        const wxImage image = c.jpeg ? snapcharts::ThroughJpeg(picture.Image()) : picture.Image();
        const extract::MatchPlane plane = PlaneOf(image, snapcharts::kBlue, c.jpeg ? 0.4 : 0.12);
        const std::vector<extract::Path> traces = extract::TraceLines(plane);
        ASSERT_FALSE(traces.empty());
        const wxRealPoint seed = truth[200];
        const extract::Path path = extract::ChooseTrace(traces, &seed);
        // A default Calibration converts nothing, so the sampling works in image pixels.
        const std::vector<wxRealPoint> points = extract::Resample(path, kEvery5, Calibration());
        const Distances traced = DistancesTo(path, truth), sampled = DistancesTo(points, truth);
        // The points in the order of the curve: none more than a pixel behind the one before.
        int backwards = 0;
        // Order is judged by arc length along the true curve. After a point at 50.0, one at 48.5
        // counts as backwards, while 49.2 is within the pixel allowed for points lying slightly
        // beside the curve.
        for (size_t k = 1; k < points.size(); ++k)
            if (AlongCurve(points[k], truth) < AlongCurve(points[k - 1], truth) - 1.0)
                ++backwards;
        std::printf("width %.0f, amplitude %.0f%s: %zu traces, %zu traced points RMS %.3f px (largest %.3f), "
                    "%zu resampled RMS %.3f px (largest %.3f), %d out of order\n",
                    c.width, c.amplitude, c.jpeg ? " JPEG q75" : "", traces.size(), path.size(), traced.rms,
                    traced.largest, points.size(), sampled.rms, sampled.largest, backwards);
        EXPECT_EQ(traces.size(), 1u) << c.width;
        EXPECT_LE(traced.rms, c.goal) << c.width;
        EXPECT_LE(sampled.rms, c.goal) << c.width;
        EXPECT_EQ(backwards, 0) << c.width;
        // End to end, at every multiple of 5 pixels.
        EXPECT_LE(MinX(points), 25) << c.width;
        EXPECT_GE(MaxX(points), 615) << c.width;
        // The multiples of 5 from 25 to 615 number (615 - 25) / 5 + 1 = 119. The curve runs from
        // 20 to 620, so one sample may be lost at each end.
        EXPECT_GE(points.size(), 119u) << c.width;
    }
}

TEST(ExtractLine, CurvesOfOneColourCrossingKeepTheirOwnBranches)
{
    // Steep crossings (slopes of +-0.63) and shallow ones (+-0.24 and +-0.13), where the two
    // lines share their runs for tens of columns.
    struct Case {
        double width, amplitude;
    };
    for (const Case& c : {Case{1, 40}, Case{2, 40}, Case{3, 40}, Case{1, 15}, Case{3, 15}, Case{2, 8}, Case{3, 8}}) {
        const double width = c.width;
        // The two curves mirror each other about y = 120 and meet where the sine is zero, at x =
        // 200 and 400.
        const std::vector<wxRealPoint> a = Sine(20, 560, 120, c.amplitude, 400);
        const std::vector<wxRealPoint> b = Sine(20, 560, 120, -c.amplitude, 400);
        Picture picture(600, 240);
        picture.Polyline(a, width, snapcharts::kBlue);
        picture.Polyline(b, width, snapcharts::kBlue);
        const extract::MatchPlane plane = PlaneOf(picture.Image(), snapcharts::kBlue);
        const std::vector<extract::Path> traces = extract::TraceLines(plane);
        // A pick far from both gives the longest.
        const wxRealPoint nowhere(300, 20);
        // The traces come longest first, so the fallback for a pick that is near nothing is the
        // front one. Without traces the choice is an empty path.
        EXPECT_EQ(extract::ChooseTrace(traces, &nowhere), traces.front());
        EXPECT_TRUE(extract::ChooseTrace({}, &nowhere).empty());
        for (const auto& own : {std::make_pair(&a, &b), std::make_pair(&b, &a)}) {
            // The sine peaks here, so the curves are as far apart as they get, 16 pixels even at
            // amplitude 8, and the seed clearly belongs to one of them.
            const wxRealPoint seed = (*own.first)[160]; // x = 100
            const extract::Path path = extract::ChooseTrace(traces, &seed);
            const std::vector<wxRealPoint> points = extract::Resample(path, kEvery5, Calibration());
            const Distances mine = DistancesTo(points, *own.first);
            // Points on the other curve, away from the crossings (x = 200 and 400) where the
            // two are one.
            int onOther = 0;
            for (const wxRealPoint& p : points)
                if (DistanceToPolyline(p, *own.first) > 1.0)
                    ++onOther;
            std::printf("crossing, amplitude %.0f, width %.0f: %zu points from x %.1f to %.1f, RMS %.3f px, largest "
                        "%.3f px, %d off "
                        "their own curve\n",
                        c.amplitude, width, points.size(), MinX(points), MaxX(points), mine.rms, mine.largest, onOther);
            // A trace that changes branch at a crossing would still reach both ends, so this count
            // is what exposes it. Even at amplitude 8, ten pixels past a crossing the curves are
            // already about 2.5 pixels apart, beyond the limit of 1.
            EXPECT_EQ(onOther, 0) << width;
            EXPECT_LE(mine.rms, 0.3) << width;
            // Through both crossings.
            EXPECT_LE(MinX(points), 25) << width;
            EXPECT_GE(MaxX(points), 555) << width;
        }
    }
}

// The curve drawn in dashes of on pixels with gaps of off pixels between them (arc length).
void DrawDashed(Picture& picture, const std::vector<wxRealPoint>& curve, double on, double off, double width,
                Colour colour)
{
    // Points collect here while the pen is down, and the dash is drawn as one polyline when a gap
    // begins. Dash ends therefore fall on points of the curve, not at exact arc lengths.
    std::vector<wxRealPoint> dash;
    double along = 0;
    for (size_t k = 0; k < curve.size(); ++k) {
        if (k > 0)
            along += std::hypot(curve[k].x - curve[k - 1].x, curve[k].y - curve[k - 1].y);
        // The pattern repeats every on + off pixels of arc length. With on = 8 and off = 14,
        // length 25 leaves 3 and is drawn, while 30 leaves 8 and falls in the gap.
        const bool drawn = std::fmod(along, on + off) < on;
        if (drawn) {
            dash.push_back(curve[k]);
        } else if (!dash.empty()) {
            picture.Polyline(dash, width, colour);
            dash.clear();
        }
    }
    // A curve that ends inside a dash has met no gap to draw it, so the rest is drawn here.
    if (!dash.empty())
        picture.Polyline(dash, width, colour);
}

TEST(ExtractLine, GapsAreBridged)
{
    EnsureJpeg();
    struct Case {
        std::string name;
        double width;
        std::function<void(Picture&, const std::vector<wxRealPoint>&)> draw;
        bool jpeg;
    };
    // Gaps of 12 pixels between the dashes' round caps.
    const auto dashed = [](double width) {
        // The width is captured by value because the returned function outlives the call that made
        // it.
        return [width](Picture& p, const std::vector<wxRealPoint>& curve) {
            // Round caps add half the width at each end of a dash, so the inked length is 10 and
            // the clear gap 12 whatever the width.
            DrawDashed(p, curve, 10 - width, 12 + width, width, snapcharts::kBlue);
        };
    };
    // Thick red lines across the curve hide some of its columns.
    const auto crossed = [](double width) {
        return [width](Picture& p, const std::vector<wxRealPoint>& curve) {
            p.Polyline(curve, width, snapcharts::kBlue);
            // Drawn after the curve so that red covers the blue. Six lines, at x = 80 to 530, each
            // slant 30 pixels across and hide a short stretch where they cross it.
            for (double x = 80; x < 600; x += 90) p.Line(x - 20, 20, x + 10, 220, 5, snapcharts::kRed);
        };
    };
    const Case cases[] = {
        {"dashed 1 px", 1, dashed(1), false},          {"dashed 2 px", 2, dashed(2), false},
        {"dashed 3 px", 3, dashed(3), false},          {"dashed 2 px JPEG", 2, dashed(2), true},
        {"dashed 3 px JPEG", 3, dashed(3), true},      {"crossed by red 1 px", 1, crossed(1), false},
        {"crossed by red 3 px", 3, crossed(3), false},
    };
    for (const Case& c : cases) {
        const std::vector<wxRealPoint> truth = Sine(20, 620, 120, 30, 300, 1.0);
        Picture picture(640, 240);
        c.draw(picture, truth);
        const wxImage image = c.jpeg ? snapcharts::ThroughJpeg(picture.Image()) : picture.Image();
        const std::vector<extract::Path> traces =
            extract::TraceLines(PlaneOf(image, snapcharts::kBlue, c.jpeg ? 0.4 : 0.2));
        const wxRealPoint seed = truth[100];
        const extract::Path path = extract::ChooseTrace(traces, &seed);
        const std::vector<wxRealPoint> points = extract::Resample(path, kEvery5, Calibration());
        const Distances d = DistancesTo(points, truth);
        std::printf("%s: %zu traces, %zu points from x %.1f to %.1f, RMS %.3f px, largest %.3f px\n", c.name.c_str(),
                    traces.size(), points.size(), MinX(points), MaxX(points), d.rms, d.largest);
        // Unbridged gaps would leave a separate trace for each dash or stretch, so a single trace
        // is the proof of bridging.
        EXPECT_EQ(traces.size(), 1u) << c.name;
        EXPECT_LE(MinX(points), 25) << c.name;
        // The limit is looser than for solid curves, as a dashed one can end in a gap before x =
        // 620.
        EXPECT_GE(MaxX(points), 610) << c.name;
        EXPECT_LE(d.rms, c.jpeg ? 0.5 : 0.3) << c.name;
        // The largest distance catches a single bridge that cuts across a bend, which the RMS over
        // all the points could hide.
        EXPECT_LE(d.largest, 1.0) << c.name;
    }
}

TEST(ExtractLine, TickMarksTextAndCapsAreDropped)
{
    const std::vector<wxRealPoint> truth = Sine(20, 620, 150, 25, 260);
    Picture picture(640, 260);
    picture.Polyline(truth, 1.5, snapcharts::kBlack);
    // Tick marks along a frame's edge (the frame itself left out of the plane).
    for (double x = 40; x < 620; x += 50) picture.Line(x, 240, x, 233, 1, snapcharts::kBlack, CAIRO_LINE_CAP_BUTT);
    for (double y = 30; y < 240; y += 40) picture.Line(10, y, 17, y, 1, snapcharts::kBlack, CAIRO_LINE_CAP_BUTT);
    // Error bars with their caps, beside the curve.
    for (double x = 60; x < 600; x += 70) {
        // The curve's own height at x, so each bar hangs from 35 to 15 pixels above it and never
        // touches it. Being the same black, bars and caps can't be told apart from the curve by
        // colour.
        const double y = 150 + 25 * std::sin(x * 2 * M_PI / 260);
        picture.Line(x, y - 35, x, y - 15, 1, snapcharts::kBlack, CAIRO_LINE_CAP_BUTT);
        picture.Line(x - 4, y - 35, x + 4, y - 35, 1, snapcharts::kBlack, CAIRO_LINE_CAP_BUTT);
        picture.Line(x - 4, y - 15, x + 4, y - 15, 1, snapcharts::kBlack, CAIRO_LINE_CAP_BUTT);
    }
    // A label of a few letters in strokes: "E", "1" and "o", about 30 pixels wide.
    const double lx = 300, ly = 30;
    // The label starts at y = 30 while the curve stays between y = 125 and 175, so any stroke that
    // survives lands well off the curve and counts as stray.
    picture.Line(lx, ly, lx, ly + 10, 1.2, snapcharts::kBlack);
    picture.Line(lx, ly, lx + 6, ly, 1.2, snapcharts::kBlack);
    picture.Line(lx, ly + 5, lx + 5, ly + 5, 1.2, snapcharts::kBlack);
    picture.Line(lx, ly + 10, lx + 6, ly + 10, 1.2, snapcharts::kBlack);
    picture.Line(lx + 10, ly + 2, lx + 12, ly, 1.2, snapcharts::kBlack);
    picture.Line(lx + 12, ly, lx + 12, ly + 10, 1.2, snapcharts::kBlack);
    picture.Line(lx + 10, ly + 10, lx + 14, ly + 10, 1.2, snapcharts::kBlack);
    picture.Ring(lx + 21, ly + 7, 7, 1.2, snapcharts::kBlack);
    picture.Line(lx + 27, ly + 3, lx + 31, ly + 10, 1.2, snapcharts::kBlack);
    picture.Line(lx + 31, ly + 3, lx + 27, ly + 10, 1.2, snapcharts::kBlack);

    const std::vector<extract::Path> traces = extract::TraceLines(PlaneOf(picture.Image(), snapcharts::kBlack));
    int stray = 0;
    size_t points = 0;
    // Goes through all the traces, not a chosen one, since the unwanted marks must already be gone
    // from what TraceLines returns.
    for (const extract::Path& path : traces)
        for (const wxRealPoint& p : path) {
            ++points;
            if (DistanceToPolyline(p, truth) > 1.0)
                ++stray;
        }
    std::printf("ticks, caps and a label: %zu traces, %zu points, %d off the curve\n", traces.size(), points, stray);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(stray, 0);
    EXPECT_LE(MinX(traces[0]), 21);
    EXPECT_GE(MaxX(traces[0]), 619);
}

TEST(ExtractLine, StepCurveKeepsItsVerticalEdgesInOrder)
{
    // Across, down, across, up, across.
    const std::vector<wxRealPoint> truth = {{20, 60}, {100, 60}, {100, 160}, {200, 160}, {200, 80}, {300, 80}};
    for (double width : {1.0, 2.0}) {
        Picture picture(320, 200);
        picture.Polyline(truth, width, snapcharts::kBlue);
        const std::vector<extract::Path> traces = extract::TraceLines(PlaneOf(picture.Image(), snapcharts::kBlue));
        ASSERT_FALSE(traces.empty());
        // A null seed means there is no pick to go by.
        const extract::Path path = extract::ChooseTrace(traces, nullptr);
        // The same positions of the picture from a plane over a part of it.
        const std::vector<extract::Path> inPart =
            extract::TraceLines(PlaneOf(picture.Image(), snapcharts::kBlue, 0.12, wxRect(7, 11, 305, 180)));
        // The smaller rectangle still holds the whole curve, so the traces must agree point by
        // point. If the origin of bounds were not added back, every point would be off by 7 in x
        // and 11 in y.
        ASSERT_EQ(inPart.size(), 1u);
        ASSERT_EQ(inPart[0].size(), path.size());
        for (size_t k = 0; k < path.size(); ++k) {
            EXPECT_NEAR(inPart[0][k].x, path[k].x, 1e-9);
            EXPECT_NEAR(inPart[0][k].y, path[k].y, 1e-9);
        }
        const std::vector<wxRealPoint> points = extract::Resample(path, kEvery5, Calibration());
        const Distances d = DistancesTo(points, truth);
        // The points on each edge, away from its corners, in the order of the path.
        std::vector<double> down, up;
        for (const wxRealPoint& p : points) {
            // The first edge runs from y = 60 to 160 and the second from 80 to 160. Staying 5
            // pixels clear of the corners keeps out samples that belong to the parts across.
            if (std::fabs(p.x - 100) < 1 && p.y > 65 && p.y < 155)
                down.push_back(p.y);
            if (std::fabs(p.x - 200) < 1 && p.y > 85 && p.y < 155)
                up.push_back(p.y);
        }
        std::printf(
            "step, width %.0f: %zu traces, %zu points, %zu down the first edge, %zu up the second, RMS %.3f px, "
            "largest %.3f px\n",
            width, traces.size(), points.size(), down.size(), up.size(), d.rms, d.largest);
        EXPECT_EQ(traces.size(), 1u);
        EXPECT_LE(d.rms, 0.3);
        EXPECT_LE(d.largest, 1.0);
        // One point every 5 pixels down the edges too.
        EXPECT_GE(down.size(), 16u);
        // At 5 pixel steps the 90 pixel stretch of the first edge holds 17 or 18 points and the 70
        // pixel stretch of the second 13 or 14, so each limit allows for one or two missing.
        EXPECT_GE(up.size(), 12u);
        EXPECT_TRUE(std::is_sorted(down.begin(), down.end()));
        // The second edge is climbed, so its y values fall along the path and are sorted only when
        // read backwards.
        EXPECT_TRUE(std::is_sorted(up.rbegin(), up.rend()));
        // The edges come in the path between the parts across.
        auto firstAt = [&](double x) {
            return std::find_if(points.begin(), points.end(), [x](const wxRealPoint& p) { return p.x > x; }) -
                   points.begin();
        };
        // Index of the first point in the lower half of the first edge. It must lie between the
        // first points past x = 90 and x = 110, which fails if the edge is left out or put at the
        // end of the path.
        const auto downStart =
            std::find_if(points.begin(), points.end(), [](const wxRealPoint& p) { return p.y > 100; }) - points.begin();
        EXPECT_LT(firstAt(90), downStart);
        EXPECT_GT(firstAt(110), downStart);
    }
}

TEST(ExtractLine, ResampleOnALogAxisTakesEqualStepsInLog10)
{
    // X from 1 at image x 50 to 1000 at image x 550, on a log axis.
    const Calibration calibration =
        Calibration::TwoPoint({{50, 200}, {550, 20}}, {{1, 0}, {1000, 10}}, AxisScale::Logarithmic, AxisScale::Linear);
    // Sampling without a calibration falls back to pixel steps, so the checks below mean something
    // only if this one converts.
    ASSERT_TRUE(calibration.Converts());
    const extract::Path path = {{61.2, 150}, {200, 100}, {300, 140}, {538.7, 30}};
    const auto logX = [&](const wxRealPoint& p) { return std::log10(calibration.ToReal(p.x, p.y).x); };

    // Three decades over 500 pixels make a step of 0.25 in log10 about 41.67 pixels, so the first
    // sample is near image x 91.7. Multiples from 0.25 to 2.75 make 11 samples.
    const std::vector<wxRealPoint> stepped =
        extract::Resample(path, {extract::Sampling::RealStep, 0.25, {}}, calibration);
    ASSERT_GE(stepped.size(), 2u);
    EXPECT_NEAR(logX(stepped.front()), 0.25, 1e-9); // the first multiple past the path's start (0.067)
    EXPECT_NEAR(logX(stepped.back()), 2.75, 1e-9);  // the last before its end (2.92)
    EXPECT_EQ(stepped.size(), 11u);
    for (size_t k = 1; k < stepped.size(); ++k) EXPECT_NEAR(logX(stepped[k]) - logX(stepped[k - 1]), 0.25, 1e-9);
    // Samples are taken on the path's straight segments in the image, even though their spacing is
    // logarithmic.
    for (const wxRealPoint& p : stepped) EXPECT_LE(DistanceToPolyline(p, path), 1e-9);

    // At the X values given: those outside the path give nothing.
    const std::vector<wxRealPoint> at =
        extract::Resample(path, {extract::Sampling::AtValues, 0, {0.5, 2, 5, 10, 20, 500, 900}}, calibration);
    std::vector<double> values;
    for (const wxRealPoint& p : at) values.push_back(calibration.ToReal(p.x, p.y).x);
    // Of the seven values, 0.5 lies before the path's start and 900 beyond its end: log10(900) is
    // 2.95, while the path stops near 2.93.
    ASSERT_EQ(values.size(), 5u);
    const double expected[] = {2, 5, 10, 20, 500};
    for (size_t k = 0; k < values.size(); ++k) EXPECT_NEAR(values[k], expected[k], 1e-9 * expected[k]);

    // On an axis running right to left the points still come in the path's order.
    const Calibration reversed =
        Calibration::TwoPoint({{50, 200}, {550, 20}}, {{100, 0}, {0, 10}}, AxisScale::Linear, AxisScale::Linear);
    const std::vector<wxRealPoint> back = extract::Resample(path, {extract::Sampling::RealStep, 10, {}}, reversed);
    // Real x is 100 - (image x - 50) / 5, so the multiples of 10 inside the path run from 90 down
    // to 10, and sample k must be 90 - 10k.
    ASSERT_EQ(back.size(), 9u); // X from 97.8 down to 2.3
    for (size_t k = 0; k < back.size(); ++k) EXPECT_NEAR(reversed.ToReal(back[k].x, back[k].y).x, 90 - 10.0 * k, 1e-9);

    // Without a calibration the steps are image pixels.
    const std::vector<wxRealPoint> plain =
        extract::Resample(path, {extract::Sampling::RealStep, 100, {}}, Calibration());
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_DOUBLE_EQ(plain.front().x, 100);
    EXPECT_DOUBLE_EQ(plain.back().x, 500);
}

TEST(ExtractLine, ResampleNeverGoesPastTheEnds)
{
    struct Case {
        extract::Path path;
        double step;
        // Samples sit on multiples of the step, not at distances from the start: a path from 12.3
        // with step 5 begins at 15, not 17.3.
        std::vector<double> xs; // expected
    };
    const Case cases[] = {
        {{{12.3, 5}, {47.9, 9}}, 5, {15, 20, 25, 30, 35, 40, 45}},
        {{{10, 5}, {30, 9}, {50, 1}}, 10, {10, 20, 30, 40, 50}}, // the ends on multiples are kept
        {{{11, 5}, {14, 9}}, 5, {}},                             // no multiple inside
        {{{21, 3}}, 5, {}},
    };
    for (const Case& c : cases) {
        const std::vector<wxRealPoint> points =
            extract::Resample(c.path, {extract::Sampling::EveryPixels, c.step, {}}, Calibration());
        ASSERT_EQ(points.size(), c.xs.size());
        for (size_t k = 0; k < points.size(); ++k) {
            EXPECT_DOUBLE_EQ(points[k].x, c.xs[k]);
            EXPECT_LE(DistanceToPolyline(points[k], c.path.size() > 1 ? c.path : extract::Path{c.path[0], c.path[0]}),
                      1e-9);
        }
    }
}

TEST(ExtractLine, OrderAlongPathFollowsAShuffledLoop)
{
    const int n = 300;
    std::vector<wxRealPoint> circle;
    for (int k = 0; k < n; ++k) {
        // Without the offset, the point at k = 150 would lie exactly at the left. With it, k = 150
        // is 0.0100 radians past the leftmost angle and k = 149 is 0.0109 before it, so k = 150
        // wins alone.
        const double a = 2 * M_PI * k / n + 0.01; // no two points share the smallest x
        circle.push_back(wxRealPoint(200 + 80 * std::cos(a), 150 + 80 * std::sin(a)));
    }
    // Entry i is the place on the circle of points[i], which lets the result be turned back into
    // circle positions. The fixed random seed repeats the same input.
    std::vector<int> shuffle(n);
    std::iota(shuffle.begin(), shuffle.end(), 0);
    std::mt19937 random(5);
    std::shuffle(shuffle.begin(), shuffle.end(), random);
    std::vector<wxRealPoint> points;
    for (int i : shuffle) points.push_back(circle[i]);

    const std::vector<int> order = extract::OrderAlongPath(points);
    ASSERT_EQ(order.size(), static_cast<size_t>(n));
    // From the leftmost point, neighbour by neighbour round the loop one way.
    EXPECT_EQ(shuffle[order[0]], n / 2);
    // The start's two neighbours are almost equally near, so either direction is accepted. Adding
    // n before the modulo keeps the step positive: 150 to 151 gives 1, 150 to 149 gives 299, and
    // 299 to 0 again gives 1.
    const int way = (shuffle[order[1]] - shuffle[order[0]] + n) % n;
    ASSERT_TRUE(way == 1 || way == n - 1);
    for (int k = 1; k < n; ++k) EXPECT_EQ((shuffle[order[k]] - shuffle[order[k - 1]] + n) % n, way) << k;
    EXPECT_TRUE(extract::OrderAlongPath({}).empty());
}

// The order as the plain walk makes it: from the leftmost (then topmost, then first) point, each
// time to the untaken point nearest by dx * dx + dy * dy, the first of equally near ones.
std::vector<int> PlainOrder(const std::vector<wxRealPoint>& points)
{
    // Looks at every untaken point at each step, so the work grows with the square of n: about 1.1
    // million distances for 1500 points. That is fine as a reference here but too slow for very
    // large inputs.
    const int n = static_cast<int>(points.size());
    std::vector<int> order;
    if (n == 0)
        return order;
    std::vector<char> taken(n, 0);
    int current = 0;
    // Strict comparisons leave the lowest index in place among coinciding points. Signed zeros
    // compare equal, so they too are settled by index.
    for (int i = 1; i < n; ++i)
        if (points[i].x < points[current].x || (points[i].x == points[current].x && points[i].y < points[current].y))
            current = i;
    for (;;) {
        taken[current] = 1;
        order.push_back(current);
        int best = -1;
        double bestDistance = 0;
        for (int i = 0; i < n; ++i) {
            if (taken[i])
                continue;
            const double dx = points[i].x - points[current].x, dy = points[i].y - points[current].y;
            const double d = dx * dx + dy * dy;
            // Only a strictly smaller distance replaces the best, so the first of equally near
            // points is kept. The test for a negative best accepts the first untaken point at
            // whatever distance.
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        // Nothing was left untaken, so the walk is complete and holds each index once.
        if (best < 0)
            return order;
        current = best;
    }
}

TEST(ExtractLine, OrderAlongPathIsThePlainWalkHoweverThePointsCrowd)
{
    struct Row {
        const char* name;
        // Makes the i-th point of a set; rows that need no chance ignore the generator.
        std::function<wxRealPoint(std::mt19937&, int)> point;
    };
    const std::vector<Row> rows = {
        {"spread", [](std::mt19937& r, int) { return wxRealPoint(r() % 100000 / 10.0, r() % 100000 / 17.0); }},
        {"on a few places", [](std::mt19937& r, int) { return wxRealPoint(r() % 4, r() % 3 * 2.5); }},
        {"on a lattice (many equally near)", [](std::mt19937& r, int) { return wxRealPoint(r() % 30, r() % 30); }},
        {"all at one place", [](std::mt19937&, int) { return wxRealPoint(7.25, -3.5); }},
        {"a crowd and a far point",
         [](std::mt19937& r, int i) {
             // All points but one lie within a thousandth of a pixel of each other, while the far
             // one stretches the extent to about a million. It appears only in sets of more than
             // 17 points.
             return i == 17 ? wxRealPoint(1e6, 1e6) : wxRealPoint(500 + r() % 1000 * 1e-6, 500 + r() % 7 * 1e-6);
         }},
        {"equal points along a line", [](std::mt19937& r, int) { return wxRealPoint(3, r() % 50); }},
        {"two crowds, interleaved",
         [](std::mt19937&, int i) { return i % 2 ? wxRealPoint(10, 10) : wxRealPoint(-4, 10); }},
        {"signed zeros", [](std::mt19937& r, int) { return wxRealPoint(r() % 2 ? 0.0 : -0.0, r() % 3 ? 0.0 : -0.0); }},
    };
    for (const Row& row : rows)
        for (int n : {1, 2, 3, 50, 1500}) {
            // The generator starts from n alone, so a failing row and size can be repeated by
            // themselves.
            std::mt19937 random(n * 31 + 7);
            std::vector<wxRealPoint> points;
            for (int i = 0; i < n; ++i) points.push_back(row.point(random, i));
            // Whole index lists are compared, so a different choice between equally near points
            // fails even when the walk is just as short.
            EXPECT_EQ(PlainOrder(points), extract::OrderAlongPath(points)) << row.name << ", " << n << " points";
        }
}

TEST(ExtractLine, OrderAlongPathTellsItsProgressAndStopsWhenTold)
{
    const int n = 100000;
    std::vector<wxRealPoint> points(n, wxRealPoint(40, 40));
    // Every third point moves onto a wide lattice, while the other 66666 stay piled up at (40,
    // 40), so the walk meets both a large crowd and scattered points.
    for (int i = 0; i < n; i += 3) points[i] = wxRealPoint(i % 1000, i / 1000);
    int told = 0, last = 0;
    // The callback gets the count done so far and the total, and returns true to go on. Starting
    // last at 0 means that even the first report must show some progress, and each later one more
    // than the one before.
    const std::vector<int> order = extract::OrderAlongPath(points, [&](int done, int total) {
        EXPECT_EQ(n, total);
        EXPECT_GT(done, last);
        last = done;
        ++told;
        return true;
    });
    EXPECT_EQ(static_cast<size_t>(n), order.size());
    EXPECT_GE(told, 3);
    int asked = 0;
    // The first call returns true and the second false. Stopping gives an empty order rather than
    // a partial one, and the count of 2 shows that the callback isn't called again after it
    // refuses.
    EXPECT_TRUE(extract::OrderAlongPath(points, [&](int, int) { return ++asked < 2; }).empty());
    EXPECT_EQ(2, asked);
}

} // namespace
