// Extraction's first stages on small drawn pictures: colour differences, regions, the plot area,
// the match plane with its grid and frame removal and its weights, and the statuses of a request
// that finds nothing.
#include <cairo.h>
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/extract/extract.h"
#include "snapcharts.h"

using namespace extract;

namespace {

// A white picture drawn with cairo through a turn of the given angle about centre, so that a
// point p of the drawing lands at image position Turn(p) (position (i, j) being the middle of
// pixel (i, j)), as on a scan put in slightly askew.
class TurnedDrawing : public snapcharts::WhiteSurface
{
public:
    TurnedDrawing(int width, int height, double degrees, wxRealPoint centre)
        : WhiteSurface(width, height), m_angle(degrees * M_PI / 180), m_centre(centre)
    {
        cairo_translate(m_cr, centre.x + 0.5, centre.y + 0.5);
        cairo_rotate(m_cr, m_angle);
        cairo_translate(m_cr, -centre.x, -centre.y);
    }
    wxRealPoint Turn(const wxRealPoint& p) const
    {
        const double dx = p.x - m_centre.x, dy = p.y - m_centre.y;
        return wxRealPoint(m_centre.x + std::cos(m_angle) * dx - std::sin(m_angle) * dy,
                           m_centre.y + std::sin(m_angle) * dx + std::cos(m_angle) * dy);
    }
    void Polyline(const std::vector<wxRealPoint>& points, double width, snapcharts::Colour c)
    {
        cairo_new_path(m_cr);
        for (const wxRealPoint& p : points) cairo_line_to(m_cr, p.x, p.y);
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
        Stroke(width, c);
    }
    void Disc(const wxRealPoint& centre, double diameter, snapcharts::Colour c)
    {
        cairo_new_path(m_cr);
        cairo_arc(m_cr, centre.x, centre.y, diameter / 2, 0, 2 * M_PI);
        Fill(c);
    }
    // A rectangle filled in drawing coordinates (edges, not pixel middles).
    void Rectangle(double x0, double y0, double x1, double y1, snapcharts::Colour c)
    {
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, x0 - 0.5, y0 - 0.5, x1 - x0, y1 - y0);
        Fill(c);
    }

private:
    double m_angle;
    wxRealPoint m_centre;
};

wxColour ToWx(snapcharts::Colour c)
{
    return wxColour(static_cast<unsigned char>(std::lround(c.r * 255)),
                    static_cast<unsigned char>(std::lround(c.g * 255)),
                    static_cast<unsigned char>(std::lround(c.b * 255)));
}

void EnsureJpeg()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
}

} // namespace

// --- Colour ---

TEST(ExtractColour, LabOfKnownColours)
{
    // Reference values of sRGB colours under D65.
    const struct {
        unsigned char r, g, b;
        double L, a, bb;
    } cases[] = {
        {255, 255, 255, 100.0, 0.0, 0.0},          {0, 0, 0, 0.0, 0.0, 0.0},
        {255, 0, 0, 53.2408, 80.0925, 67.2032},    {0, 255, 0, 87.7347, -86.1827, 83.1793},
        {0, 0, 255, 32.2970, 79.1875, -107.8602},  {128, 128, 128, 53.5850, 0.0, 0.0},
        {255, 255, 0, 97.1393, -21.5537, 94.4780}, {10, 10, 10, 2.7493, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        const Lab lab = ToLab(c.r, c.g, c.b);
        EXPECT_NEAR(lab.L, c.L, 0.01) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(lab.a, c.a, 0.02) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(lab.b, c.bb, 0.02) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    EXPECT_NEAR(DeltaE(ToLab(255, 255, 255), ToLab(0, 0, 0)), 100.0, 1e-4);
    EXPECT_NEAR(DeltaE(ToLab(255, 0, 0), ToLab(0, 0, 255)), 176.3, 0.1);
}

TEST(ExtractColour, ThresholdCountsHalfSteps)
{
    const struct {
        double distance;
        int threshold;
    } cases[] = {{-3, 0}, {0, 0}, {0.49, 0}, {0.5, 1}, {20, 40}, {20.3, 40}, {126.9, 253}, {127, 254}, {300, 255}};
    for (const auto& c : cases) EXPECT_EQ(DistancePlane::Threshold(c.distance), c.threshold) << c.distance;
}

// Every pixel of a picture of random colours, and of a few named ones, against the exact
// conversion; the mask colour reads as white.
TEST(ExtractColour, PlaneHoldsHalfStepsOfDeltaE)
{
    const int width = 97, height = 61;
    wxImage picture(width, height, false);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 255);
    unsigned char* data = picture.GetData();
    for (int i = 0; i < width * height * 3; ++i) data[i] = static_cast<unsigned char>(byte(random));
    // Pixel (0, 0) carries the mask colour, (1, 0) the colour looked for.
    picture.SetRGB(0, 0, 1, 2, 3);
    picture.SetMaskColour(1, 2, 3);
    const wxColour colour(30, 60, 200);
    picture.SetRGB(1, 0, colour.Red(), colour.Green(), colour.Blue());

    for (ColourMode mode : {ColourMode::Colour, ColourMode::Dark}) {
        const DistancePlane plane = DistancePlane::Compute(picture, mode, colour);
        ASSERT_TRUE(plane.IsOk());
        ASSERT_EQ(plane.Width(), width);
        ASSERT_EQ(plane.Height(), height);
        const Lab target = mode == ColourMode::Dark ? Lab() : ToLab(colour.Red(), colour.Green(), colour.Blue());
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char r = picture.GetRed(x, y), g = picture.GetGreen(x, y), b = picture.GetBlue(x, y);
                if (x == 0 && y == 0)
                    r = g = b = 255;
                const Lab lab = ToLab(r, g, b);
                const double distance = mode == ColourMode::Dark ? lab.L : DeltaE(lab, target);
                const int expected = distance * 2 >= 254.5 ? 255 : static_cast<int>(std::lround(distance * 2));
                const int got = plane.Row(y)[x];
                // A value on the edge of two steps may round either way.
                worst = std::max(worst, std::abs(got - expected));
                if (expected == 255) {
                    EXPECT_GE(got, 254);
                }
            }
        EXPECT_LE(worst, 1);
        EXPECT_EQ(plane.Row(0)[0],
                  mode == ColourMode::Dark ? 200 : std::lround(2 * DeltaE(ToLab(255, 255, 255), target)));
        if (mode == ColourMode::Colour) {
            EXPECT_EQ(plane.Row(0)[1], 0);
            EXPECT_TRUE(plane.Matches(1, 0, 0.0));
        }
    }
}

// --- Region ---

TEST(ExtractRegion, MaskCountsTheArea)
{
    const Polygon triangle{wxRealPoint(3.3, 2.1), wxRealPoint(90.7, 10.4), wxRealPoint(20.2, 80.9)};
    const double triangleArea = std::fabs((90.7 - 3.3) * (80.9 - 2.1) - (20.2 - 3.3) * (10.4 - 2.1)) / 2;
    // A five-pointed star drawn in one stroke: by the nonzero rule its middle is inside too, so
    // it covers the ten-cornered outline of outer radius R and inner radius r.
    Polygon star;
    const double R = 40, r = R * std::sin(18 * M_PI / 180) / std::sin(126 * M_PI / 180);
    for (int k = 0; k < 5; ++k)
        star.push_back(
            wxRealPoint(60.3 + R * std::sin(k * 144 * M_PI / 180), 50.2 - R * std::cos(k * 144 * M_PI / 180)));
    const double starArea = 5 * R * r * std::sin(36 * M_PI / 180);
    const struct {
        const char* name;
        Region region;
        double area;      // the exact area inside the picture
        double tolerance; // pixels
        wxRect bounds;    // x = -1: the rectangle around the pixel middles InRegion finds inside
    } cases[] = {
        {"box", Region{{Box(wxRealPoint(10.2, 5.7), wxRealPoint(50.2, 25.7))}, {}}, 800, 0, wxRect(11, 6, 40, 20)},
        {"box drawn the other way", Region{{Box(wxRealPoint(50.2, 25.7), wxRealPoint(10.2, 5.7))}, {}}, 800, 0,
         wxRect(11, 6, 40, 20)},
        {"triangle", Region{{triangle}, {}}, triangleArea, 0.01 * triangleArea, wxRect(4, 3, 87, 78)},
        {"box with a hole",
         Region{{Box(wxRealPoint(0, 0), wxRealPoint(60, 40))}, {Box(wxRealPoint(10, 10), wxRealPoint(30, 20))}}, 2200,
         0, wxRect(0, 0, 60, 40)},
        {"two boxes overlapping",
         Region{{Box(wxRealPoint(0, 0), wxRealPoint(20, 20)), Box(wxRealPoint(10, 10), wxRealPoint(30, 30))}, {}}, 700,
         0, wxRect(0, 0, 30, 30)},
        {"box past the picture's corner", Region{{Box(wxRealPoint(-10, -10), wxRealPoint(20, 20))}, {}}, 400, 0,
         wxRect(0, 0, 20, 20)},
        {"whole picture but a strip", Region{{}, {Box(wxRealPoint(-5, -5), wxRealPoint(120, 50))}}, 120 * 50, 0,
         wxRect(0, 50, 120, 50)},
        {"box outside", Region{{Box(wxRealPoint(-30, -30), wxRealPoint(-10, -10))}, {}}, 0, 0, wxRect()},
        {"star", Region{{star}, {}}, starArea, 0.02 * starArea, wxRect(-1, -1, 0, 0)},
    };
    const wxSize picture(120, 100);
    for (const auto& c : cases) {
        const RegionMask mask(c.region, picture);
        EXPECT_NEAR(mask.Count(), c.area, c.tolerance) << c.name;
        // The mask and the rule for one point agree on every pixel middle.
        long count = 0, disagree = 0;
        wxRect around;
        for (int y = -2; y < picture.y + 2; ++y)
            for (int x = -2; x < picture.x + 2; ++x) {
                const bool inPicture = x >= 0 && y >= 0 && x < picture.x && y < picture.y;
                const bool contains = mask.Contains(x, y);
                const bool inside = inPicture && InRegion(c.region, wxRealPoint(x, y));
                count += contains;
                disagree += contains != inside;
                if (inside)
                    around = around.IsEmpty() ? wxRect(x, y, 1, 1) : around.Union(wxRect(x, y, 1, 1));
            }
        EXPECT_EQ(mask.Bounds(), c.bounds.x == -1 ? around : c.bounds) << c.name;
        EXPECT_EQ(count, mask.Count()) << c.name;
        EXPECT_EQ(disagree, 0) << c.name;
    }
}

TEST(ExtractRegion, PlotAreaOfTheCalibration)
{
    CalibrationSettings defaults;
    EXPECT_TRUE(PlotArea(defaults).empty());
    CalibrationSettings axisDefaults;
    axisDefaults.axisKind = true;
    EXPECT_TRUE(PlotArea(axisDefaults).empty());

    CalibrationSettings twoPoint;
    twoPoint.calibScreen = {wxRealPoint(100, 400), wxRealPoint(500, 50)};
    twoPoint.calibReal = {wxRealPoint(0, 0), wxRealPoint(10, 100)};
    CalibrationSettings twoPointLog = twoPoint;
    twoPointLog.yLog = true;
    twoPointLog.calibReal = {wxRealPoint(0, 1), wxRealPoint(10, 1000)};
    // Turned by 2 degrees: the X axis from (100, 400) along (cos, sin), the Y axis up from the
    // same origin along (sin, -cos).
    const double a = 2 * M_PI / 180;
    CalibrationSettings axis;
    axis.axisKind = true;
    axis.axisPoints.threePoints = true;
    axis.axisPoints.x1 = axis.axisPoints.y1 = wxRealPoint(100, 400);
    axis.axisPoints.x2 = wxRealPoint(100 + 400 * std::cos(a), 400 + 400 * std::sin(a));
    axis.axisPoints.y2 = wxRealPoint(100 + 350 * std::sin(a), 400 - 350 * std::cos(a));
    axis.axisPoints.valueX1 = 0;
    axis.axisPoints.valueX2 = 10;
    axis.axisPoints.valueY1 = 0;
    axis.axisPoints.valueY2 = 100;
    const AxisPoints& p = axis.axisPoints;

    const struct {
        const char* name;
        CalibrationSettings settings;
        std::vector<wxRealPoint> corners;
    } cases[] = {
        {"two points", twoPoint, {{100, 400}, {500, 400}, {500, 50}, {100, 50}}},
        {"two points, log Y", twoPointLog, {{100, 400}, {500, 400}, {500, 50}, {100, 50}}},
        {"axis, turned", axis, {p.x1, p.x2, p.x2 + (p.y2 - p.y1), p.y2}},
    };
    for (const auto& c : cases) {
        const Polygon area = PlotArea(c.settings);
        ASSERT_EQ(area.size(), 4u) << c.name;
        // The same corners, in any order.
        for (const wxRealPoint& corner : c.corners) {
            double nearest = 1e300;
            for (const wxRealPoint& q : area) nearest = std::min(nearest, std::hypot(q.x - corner.x, q.y - corner.y));
            EXPECT_LT(nearest, 1e-6) << c.name << " corner " << corner.x << "," << corner.y;
        }
    }

    const GridDirections turned = GridDirectionsOf(axis);
    EXPECT_NEAR(turned.alongX.x, std::cos(a), 1e-12);
    EXPECT_NEAR(turned.alongX.y, std::sin(a), 1e-12);
    EXPECT_NEAR(turned.alongY.x, std::sin(a), 1e-12);
    EXPECT_NEAR(turned.alongY.y, -std::cos(a), 1e-12);
    const GridDirections straight = GridDirectionsOf(twoPoint);
    EXPECT_EQ(straight.alongX, wxRealPoint(1, 0));
    EXPECT_EQ(straight.alongY, wxRealPoint(0, 1));
}

// --- Matching ---

namespace {

// A chart: a frame 2 pixels wide, grid lines (1 pixel wide unless told) every 40 pixels, and a
// curve 2 pixels wide crossing the grid lines, drawn turned by degrees; the truth beside it in
// image positions.
struct GridChart {
    wxImage picture;
    std::vector<wxRealPoint> curve;
    std::vector<std::vector<wxRealPoint>> gridLines; // the frame's sides among them
    CalibrationSettings settings;
};

// The curve DrawGridChart draws unless told: a sine of one and a half periods.
double Wave(double x)
{
    return 145 + 85 * std::sin((x - 45) / 310 * 3 * M_PI);
}

GridChart DrawGridChart(double degrees, snapcharts::Colour gridColour, snapcharts::Colour curveColour,
                        double gridWidth = 1, double (*curveY)(double) = Wave)
{
    const int width = 400, height = 300;
    TurnedDrawing drawing(width, height, degrees, wxRealPoint(200, 150));
    GridChart chart;
    std::vector<std::vector<wxRealPoint>> lines;
    for (int x = 70; x <= 330; x += 40) lines.push_back({wxRealPoint(x, 20), wxRealPoint(x, 270)});
    for (int y = 60; y <= 230; y += 40) lines.push_back({wxRealPoint(30, y), wxRealPoint(370, y)});
    for (const auto& line : lines) drawing.Polyline(line, gridWidth, gridColour);
    const std::vector<wxRealPoint> frame{wxRealPoint(30, 20), wxRealPoint(370, 20), wxRealPoint(370, 270),
                                         wxRealPoint(30, 270), wxRealPoint(30, 20)};
    drawing.Polyline(frame, 2, gridColour);
    for (size_t k = 1; k < frame.size(); ++k) lines.push_back({frame[k - 1], frame[k]});
    std::vector<wxRealPoint> curve;
    for (double x = 45; x <= 355; x += 0.5) curve.push_back(wxRealPoint(x, curveY(x)));
    drawing.Polyline(curve, 2, curveColour);

    chart.picture = drawing.Image();
    for (const wxRealPoint& p : curve) chart.curve.push_back(drawing.Turn(p));
    for (auto& line : lines) {
        for (wxRealPoint& p : line) p = drawing.Turn(p);
        chart.gridLines.push_back(line);
    }
    // Calibrated at the frame's corners: upright by two points, turned along the axes.
    chart.settings.calibScreen = {wxRealPoint(30, 270), wxRealPoint(370, 20)};
    chart.settings.calibReal = {wxRealPoint(0, 0), wxRealPoint(10, 10)};
    chart.settings.axisKind = degrees != 0;
    chart.settings.axisPoints.threePoints = true;
    chart.settings.axisPoints.x1 = chart.settings.axisPoints.y1 = drawing.Turn(wxRealPoint(30, 270));
    chart.settings.axisPoints.x2 = drawing.Turn(wxRealPoint(370, 270));
    chart.settings.axisPoints.y2 = drawing.Turn(wxRealPoint(30, 20));
    chart.settings.axisPoints.valueX2 = 10;
    chart.settings.axisPoints.valueY2 = 10;
    return chart;
}

double DistanceToLines(const wxRealPoint& p, const std::vector<std::vector<wxRealPoint>>& lines)
{
    double best = 1e300;
    for (const auto& line : lines) best = std::min(best, snapcharts::DistanceToPolyline(p, line));
    return best;
}

} // namespace

// Grid lines and a frame of another colour never match; of the curve's colour they are taken
// out, while the curve stays matched away from the crossings. Upright, and turned by 2 degrees
// with an axis calibration along the turned axes.
TEST(ExtractMatch, GridAndFrameNeverStayMatched)
{
    EnsureJpeg();
    const struct {
        const char* name;
        double degrees;
        snapcharts::Colour grid, curve;
        double distance;
        bool jpeg;
        bool plotArea; // the region: the calibrated plot area, or the whole picture
        double gridWidth = 1;
    } cases[] = {
        {"grey grid, blue curve", 0, snapcharts::kGridGrey, snapcharts::kBlue, 20, false, false},
        {"grey grid, blue curve, turned", 2, snapcharts::kGridGrey, snapcharts::kBlue, 20, false, false},
        {"black grid, black curve", 0, snapcharts::kBlack, snapcharts::kBlack, 20, false, false},
        {"black grid, black curve, plot area", 0, snapcharts::kBlack, snapcharts::kBlack, 20, false, true},
        {"black grid, black curve, turned", 2, snapcharts::kBlack, snapcharts::kBlack, 30, false, false},
        {"black grid, black curve, turned, plot area", 2, snapcharts::kBlack, snapcharts::kBlack, 30, false, true},
        {"black grid, black curve, turned, JPEG", 2, snapcharts::kBlack, snapcharts::kBlack, 30, true, false},
        {"black grid 3 pixels wide, black curve", 0, snapcharts::kBlack, snapcharts::kBlack, 20, false, false, 3},
        {"black grid 3 pixels wide, black curve, turned", 2, snapcharts::kBlack, snapcharts::kBlack, 30, false, false,
         3},
    };
    for (const auto& c : cases) {
        const GridChart chart = DrawGridChart(c.degrees, c.grid, c.curve, c.gridWidth);
        const wxImage picture = c.jpeg ? snapcharts::ThroughJpeg(chart.picture) : chart.picture;
        Region where;
        if (c.plotArea)
            where.include.push_back(PlotArea(chart.settings));
        const RegionMask region(where, picture.GetSize());
        const DistancePlane distances = DistancePlane::Compute(picture, ColourMode::Colour, ToWx(c.curve));
        const MatchPlane plane = Match(picture, distances, c.distance, region, GridDirectionsOf(chart.settings));
        if (c.plotArea) {
            ASSERT_EQ(where.include[0].size(), 4u) << c.name;
            EXPECT_NEAR(plane.regionPixels, 340 * 250, 340 + 250) << c.name;
        } else {
            ASSERT_EQ(plane.bounds, wxRect(0, 0, 400, 300)) << c.name;
            EXPECT_EQ(plane.regionPixels, 400 * 300) << c.name;
        }

        long stray = 0, onCurve = 0, lost = 0, left = 0, inked = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                const wxRealPoint p(x, y);
                const bool match = plane.IsMatch(x, y);
                left += match;
                // Beyond the curve's edge, only where the curve crosses a grid line may the
                // line's pixels stay, within the line's width.
                const bool onGridLine = DistanceToLines(p, chart.gridLines) <= c.gridWidth / 2 + 1;
                if (match && snapcharts::DistanceToPolyline(p, chart.curve) > 2.5 + (onGridLine ? c.gridWidth : 0))
                    ++stray;
                // Nothing weighs away from the curve, neither the grid nor its edges.
                if (region.Contains(x, y) && plane.Weight(x, y) > 40 &&
                    snapcharts::DistanceToPolyline(p, chart.curve) > 2.5 + c.gridWidth)
                    ++inked;
                // What matches away from the grid lines is the curve, and stays.
                if (distances.Matches(x, y, c.distance) && region.Contains(x, y) &&
                    DistanceToLines(p, chart.gridLines) > 4) {
                    ++onCurve;
                    lost += !match;
                }
            }
        std::printf("%s: %ld pixels matched, %ld left, %ld stray, %ld weigh; curve pixels away from the grid %ld, "
                    "lost %ld\n",
                    c.name, plane.matchedPixels, left, stray, inked, onCurve, lost);
        EXPECT_EQ(stray, 0) << c.name;
        EXPECT_EQ(inked, 0) << c.name;
        EXPECT_GT(onCurve, 500) << c.name;
        EXPECT_EQ(lost, 0) << c.name;
        if (c.grid.r == c.curve.r && c.grid.g == c.curve.g && c.grid.b == c.curve.b)
            EXPECT_GT(plane.matchedPixels, 2 * left) << c.name << ": the grid matched before it was taken out";
        else
            EXPECT_EQ(plane.matchedPixels, left) << c.name << ": nothing to take out";
    }
}

// On a chart without lines of the colour nothing is taken out: not the curves, not the rows of
// markers, whichever colour is looked for.
TEST(ExtractMatch, CurvesAndMarkersAreNoGridLines)
{
    EnsureJpeg();
    const snapcharts::Chart chart = snapcharts::DrawChart(3);
    const RegionMask region(Region(), chart.picture.GetSize());
    for (const bool jpeg : {false, true}) {
        const wxImage picture = jpeg ? snapcharts::ThroughJpeg(chart.picture) : chart.picture;
        for (const snapcharts::Colour colour : {snapcharts::kBlack, snapcharts::kRed, snapcharts::kBlue}) {
            const MatchPlane plane = Match(picture, DistancePlane::Compute(picture, ColourMode::Colour, ToWx(colour)),
                                           jpeg ? 30 : 20, region, GridDirections());
            long left = 0;
            for (uint8_t m : plane.match) left += m;
            EXPECT_GT(left, 300);
            EXPECT_EQ(left, plane.matchedPixels)
                << colour.r << "," << colour.g << "," << colour.b << (jpeg ? " JPEG" : "");
        }
    }
}

// Markers of the grid's colour sitting on its lines keep their pixels, and their middles.
TEST(ExtractMatch, MarkersOnGridLinesStay)
{
    for (const double degrees : {0.0, 2.0}) {
        TurnedDrawing drawing(400, 300, degrees, wxRealPoint(200, 150));
        for (int y = 60; y <= 240; y += 60)
            drawing.Polyline({wxRealPoint(10, y), wxRealPoint(390, y)}, 1, snapcharts::kBlack);
        for (int x = 50; x <= 350; x += 100)
            drawing.Polyline({wxRealPoint(x, 10), wxRealPoint(x, 290)}, 1, snapcharts::kBlack);
        struct Marker {
            wxRealPoint centre;
            double size;
            bool crossing;
        };
        std::vector<Marker> markers;
        for (int k = 0; k < 6; ++k) {
            const double size = 4 + k;
            // On a horizontal line, on a vertical line, and on a crossing of two.
            markers.push_back({wxRealPoint(80 + 45 * k, 60.3), size, false});
            markers.push_back({wxRealPoint(150.2, 75 + 30 * k), size, false});
            markers.push_back({wxRealPoint(k % 3 == 0 ? 50 : 150 + 100 * (k % 3), 120 + 120 * (k / 3)), size, true});
        }
        for (const Marker& m : markers) {
            drawing.Disc(m.centre, m.size, snapcharts::kBlack);
        }
        const wxImage picture = drawing.Image();
        const RegionMask region(Region(), picture.GetSize());
        GridDirections grid;
        grid.alongX = wxRealPoint(std::cos(degrees * M_PI / 180), std::sin(degrees * M_PI / 180));
        grid.alongY = wxRealPoint(-std::sin(degrees * M_PI / 180), std::cos(degrees * M_PI / 180));
        const double distance = degrees == 0 ? 20 : 30;
        const MatchPlane plane =
            Match(picture, DistancePlane::Compute(picture, ColourMode::Colour, *wxBLACK), distance, region, grid);
        // Markers of 7 pixels and more on one line, of 8 and more on a crossing, keep most of
        // their pixels and their middles; smaller ones may go with the line.
        double leastShare = 1, worstMiddle = 0;
        for (const Marker& m : markers) {
            if (m.size < (m.crossing ? 8 : 7))
                continue;
            const wxRealPoint centre = drawing.Turn(m.centre);
            long count = 0;
            double sx = 0, sy = 0;
            for (int y = int(centre.y) - 8; y <= int(centre.y) + 8; ++y)
                for (int x = int(centre.x) - 8; x <= int(centre.x) + 8; ++x)
                    if (plane.IsMatch(x, y) && std::hypot(x - centre.x, y - centre.y) < m.size / 2 + 0.5) {
                        ++count;
                        sx += x;
                        sy += y;
                    }
            const double share = count / (M_PI * m.size * m.size / 4);
            const double middle = count ? std::hypot(sx / count - centre.x, sy / count - centre.y) : 99;
            EXPECT_GE(share, 0.5) << degrees << " degrees, size " << m.size << " at " << centre.x << "," << centre.y;
            EXPECT_LE(middle, 0.5) << degrees << " degrees, size " << m.size << " at " << centre.x << "," << centre.y;
            leastShare = std::min(leastShare, share);
            worstMiddle = std::max(worstMiddle, middle);
        }
        std::printf("markers on grid lines turned by %.0f degrees: at least %.0f %% of their pixels left, middles off "
                    "by %.2f px at most\n",
                    degrees, 100 * leastShare, worstMiddle);
    }
}

// How much of the colour each pixel holds: the colour itself, the paper, anti-aliased edges of
// known cover, and another colour.
TEST(ExtractMatch, WeightIsTheShareOfTheColour)
{
    for (ColourMode mode : {ColourMode::Colour, ColourMode::Dark}) {
        const snapcharts::Colour ink = mode == ColourMode::Dark ? snapcharts::kBlack : snapcharts::kBlue;
        TurnedDrawing drawing(80, 60, 0, wxRealPoint(0, 0));
        // Columns 10 to 29 and rows 10 to 29 covered, column 30 by 0.3, row 9 by 0.4.
        drawing.Rectangle(10, 9.6, 30.3, 30, ink);
        drawing.Rectangle(50, 10, 70, 30, snapcharts::kRed);
        const wxImage picture = drawing.Image();
        const RegionMask region(Region(), picture.GetSize());
        const MatchPlane plane =
            Match(picture, DistancePlane::Compute(picture, mode, ToWx(ink)), 20, region, GridDirections());
        const struct {
            int x, y;
            double share;
        } cases[] = {{20, 20, 1.0}, {11, 28, 1.0}, {5, 5, 0.0},  {75, 50, 0.0},
                     {30, 20, 0.3}, {20, 9, 0.4},  {60, 20, 0.0}};
        for (const auto& c : cases)
            EXPECT_NEAR(plane.Weight(c.x, c.y), c.share * 255, 6) << c.x << "," << c.y << " mode " << int(mode);
        EXPECT_TRUE(plane.IsMatch(20, 20));
        EXPECT_FALSE(plane.IsMatch(30, 20));
        EXPECT_FALSE(plane.IsMatch(60, 20));
        EXPECT_EQ(plane.matchedPixels, 20 * 20);
    }
}

// --- One request ---

// A flat data line of the grid's colour is as straight and as long as a grid line: picked, it is
// the curve, and the grid lines around it still go.
TEST(ExtractFind, AFlatLinePickedIsTheCurveNotAGridLine)
{
    for (const double degrees : {0.0, 2.0}) {
        const GridChart chart =
            DrawGridChart(degrees, snapcharts::kBlack, snapcharts::kBlack, 1, [](double) { return 127.0; });
        Request request;
        request.distance = 30;
        request.region.include.push_back(PlotArea(chart.settings));
        request.hasSeed = true;
        request.seed = chart.curve[chart.curve.size() / 3];
        request.sampling.step = 3;
        const DistancePlane distances = DistancePlane::Compute(chart.picture, ColourMode::Dark, wxColour());
        const Outcome outcome = Find(chart.picture, distances, request, chart.settings);
        ASSERT_EQ(outcome.status, Outcome::Found) << degrees << " degrees: " << Describe(outcome).ToStdString();
        double sum = 0, worst = 0;
        for (const wxRealPoint& p : outcome.points) {
            const double d = snapcharts::DistanceToPolyline(p, chart.curve);
            sum += d * d;
            worst = std::max(worst, d);
        }
        const double rms = std::sqrt(sum / outcome.points.size());
        const double span = outcome.points.back().x - outcome.points.front().x;
        std::printf("flat line, %.0f degrees: %zu points over %.0f px, RMS %.3f px, worst %.3f px\n", degrees,
                    outcome.points.size(), span, rms, worst);
        EXPECT_LE(rms, 0.3) << degrees;
        EXPECT_LE(worst, 1.0) << degrees;
        EXPECT_GT(span, 0.9 * 310) << degrees;
    }
}

TEST(ExtractFind, NothingToFindSaysWhy)
{
    const GridChart chart = DrawGridChart(0, snapcharts::kGridGrey, snapcharts::kBlue);
    const wxImage& picture = chart.picture;
    const struct {
        const char* name;
        wxColour colour;
        double distance;
        Region region;
        Outcome::Status status;
    } cases[] = {
        {"region beside the picture", ToWx(snapcharts::kBlue), 20,
         Region{{Box(wxRealPoint(-50, -50), wxRealPoint(-10, -10))}, {}}, Outcome::EmptyRegion},
        {"all of it left out", ToWx(snapcharts::kBlue), 20,
         Region{{}, {Box(wxRealPoint(-1, -1), wxRealPoint(400, 300))}}, Outcome::EmptyRegion},
        {"a colour not there", wxColour(0, 200, 0), 10, Region(), Outcome::NoMatch},
        {"the curve left out", ToWx(snapcharts::kBlue), 20, Region{{Box(wxRealPoint(0, 0), wxRealPoint(40, 300))}, {}},
         Outcome::NoMatch},
        {"the paper", *wxWHITE, 10, Region(), Outcome::TooMuch},
    };
    for (const Request::Kind kind : {Request::Line, Request::Markers})
        for (const auto& c : cases) {
            Request request;
            request.kind = kind;
            request.distance = c.distance;
            request.region = c.region;
            const Outcome outcome =
                Find(picture, DistancePlane::Compute(picture, ColourMode::Colour, c.colour), request, chart.settings);
            EXPECT_EQ(outcome.status, c.status) << c.name;
            EXPECT_TRUE(outcome.points.empty()) << c.name;
            EXPECT_FALSE(Describe(outcome).empty()) << c.name;
        }

    Outcome found;
    found.points.assign(120, wxRealPoint());
    EXPECT_EQ(Describe(found), "Found 120 points.");
    found.points.resize(1);
    EXPECT_EQ(Describe(found), "Found 1 point.");
}
