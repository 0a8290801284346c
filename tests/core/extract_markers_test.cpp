// Finding markers on the match plane: charts drawn with cairo from known marker positions
// (circles, squares and triangles with error bars through them, over a light grid), the match
// plane made here by a plain colour rule, the centres found against the truth in image pixels.
// A triangle's true place is the middle of its box, where plotting programs put the point.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "core/extract/extract.h"
#include "snapcharts.h"

namespace {

using snapcharts::Colour;

enum class Shape { Circle, Square, Triangle };

const char* NameOf(Shape shape)
{
    switch (shape) {
    case Shape::Circle:
        return "circle";
    case Shape::Square:
        return "square";
    case Shape::Triangle:
        return "triangle";
    }
    return "?";
}

// A white picture with the shapes markers are drawn in; (i, j) is the middle of pixel (i, j).
class Drawing : public snapcharts::WhiteSurface
{
public:
    Drawing(int width, int height) : WhiteSurface(width, height) { }

    // A marker of the given box side centred on (x, y); a triangle points up, its box centred
    // there too (as plotting programs draw it).
    void Marker(Shape shape, double x, double y, double size, Colour c)
    {
        cairo_new_path(m_cr);
        const double h = size / 2;
        x += 0.5;
        y += 0.5;
        switch (shape) {
        case Shape::Circle:
            cairo_arc(m_cr, x, y, h, 0, 2 * M_PI);
            break;
        case Shape::Square:
            cairo_rectangle(m_cr, x - h, y - h, size, size);
            break;
        case Shape::Triangle:
            cairo_move_to(m_cr, x, y - h);
            cairo_line_to(m_cr, x + h, y + h);
            cairo_line_to(m_cr, x - h, y + h);
            cairo_close_path(m_cr);
            break;
        }
        Fill(c);
    }
    void Line(double x0, double y0, double x1, double y1, double width, Colour c)
    {
        cairo_new_path(m_cr);
        cairo_move_to(m_cr, x0 + 0.5, y0 + 0.5);
        cairo_line_to(m_cr, x1 + 0.5, y1 + 0.5);
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
        Stroke(width, c);
    }
    // A vertical error bar from y - down to y + up, with caps.
    void ErrorBar(double x, double y, double above, double below, double width, double cap, Colour c)
    {
        Line(x, y - above, x, y + below, width, c);
        Line(x - cap / 2, y - above, x + cap / 2, y - above, width, c);
        Line(x - cap / 2, y + below, x + cap / 2, y + below, width, c);
    }
    // One-pixel grid lines through whole pixels every spacing pixels, from first.
    void Grid(int first, int spacing, Colour c)
    {
        const int width = cairo_image_surface_get_width(m_surface);
        const int height = cairo_image_surface_get_height(m_surface);
        for (int x = first; x < width; x += spacing) Line(x, -1, x, height + 1, 1, c);
        for (int y = first; y < height; y += spacing) Line(-1, y, width + 1, y, 1, c);
    }

    // The colour of pixel (x, y), 0 to 1.
    Colour At(int x, int y) const
    {
        cairo_surface_flush(m_surface);
        const int stride = cairo_image_surface_get_stride(m_surface);
        const uint32_t v = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(m_surface) + y * stride)[x];
        return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
    }
    int Width() const { return cairo_image_surface_get_width(m_surface); }
    int Height() const { return cairo_image_surface_get_height(m_surface); }
};

// The match plane of the whole drawing for colour c by a plain rule: a pixel's colour is taken
// as a blend of white paper and c; its weight is the share of c (fading out for colours off
// that blend, such as the grey of the grid), and it matches when it holds at least three
// quarters of c.
extract::MatchPlane PlaneOf(const Drawing& drawing, Colour c)
{
    extract::MatchPlane plane;
    plane.bounds = wxRect(0, 0, drawing.Width(), drawing.Height());
    const size_t n = static_cast<size_t>(drawing.Width()) * drawing.Height();
    plane.match.assign(n, 0);
    plane.weight.assign(n, 0);
    const double ur = 1 - c.r, ug = 1 - c.g, ub = 1 - c.b;
    const double norm = ur * ur + ug * ug + ub * ub;
    for (int y = 0; y < drawing.Height(); ++y)
        for (int x = 0; x < drawing.Width(); ++x) {
            const Colour p = drawing.At(x, y);
            const double t = std::clamp(((1 - p.r) * ur + (1 - p.g) * ug + (1 - p.b) * ub) / norm, 0.0, 1.0);
            const double off = std::sqrt(std::pow(1 - t * ur - p.r, 2) + std::pow(1 - t * ug - p.g, 2) +
                                         std::pow(1 - t * ub - p.b, 2));
            const double share = t * std::clamp((0.12 - off) / 0.06, 0.0, 1.0);
            const size_t i = static_cast<size_t>(y) * drawing.Width() + x;
            plane.weight[i] = static_cast<uint8_t>(std::lround(255 * share));
            plane.match[i] = t >= 0.75 && off <= 0.1;
            plane.regionPixels += 1;
            plane.matchedPixels += plane.match[i];
        }
    return plane;
}

struct Score {
    int truths = 0, found = 0, falseOnes = 0;
    double rms = 0, worst = 0;
};

// Each true marker takes the nearest point found within half its size, once.
Score Compare(const std::vector<wxRealPoint>& truth, const std::vector<double>& sizes,
              const std::vector<wxRealPoint>& found)
{
    Score score;
    score.truths = static_cast<int>(truth.size());
    std::vector<char> taken(found.size(), 0);
    double sum = 0;
    for (size_t t = 0; t < truth.size(); ++t) {
        int best = -1;
        double bestDistance = sizes[t] / 2;
        for (size_t f = 0; f < found.size(); ++f) {
            const double d = std::hypot(found[f].x - truth[t].x, found[f].y - truth[t].y);
            if (!taken[f] && d <= bestDistance) {
                bestDistance = d;
                best = static_cast<int>(f);
            }
        }
        if (best < 0)
            continue;
        taken[best] = 1;
        ++score.found;
        sum += bestDistance * bestDistance;
        score.worst = std::max(score.worst, bestDistance);
    }
    for (char t : taken) score.falseOnes += !t;
    score.rms = score.found ? std::sqrt(sum / score.found) : 0;
    return score;
}

struct Chart {
    std::vector<wxRealPoint> truth;
    std::vector<double> sizes;
};

// Markers on a jittered lattice between the lines of a grey grid (every third one on a grid
// line's edge), each with an error bar of random lengths through it; sizes from the list in
// turn.
Chart DrawMarkers(Drawing& drawing, Shape shape, const std::vector<double>& sizes, Colour c, bool gridOver,
                  unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const int spacing = 40, first = 20;
    if (!gridOver)
        drawing.Grid(first, spacing, snapcharts::kGridGrey);
    Chart chart;
    int n = 0;
    for (int row = 0; first + spacing * (row + 1) < drawing.Height(); ++row)
        for (int col = 0; first + spacing * (col + 1) < drawing.Width(); ++col, ++n) {
            const double size = sizes[n % sizes.size()];
            double x = first + spacing * col + 12 + unit(random) * 16;
            const double y = first + spacing * row + 12 + unit(random) * 16;
            if (n % 3 == 0) // its rim across the next grid line
                x = first + spacing * (col + 1) - size / 2 + unit(random) * 1.5;
            const double barWidth = size <= 4 ? 1.0 : size <= 6 ? 1.5 : 2.0;
            drawing.ErrorBar(x, y, size / 2 + 2 + unit(random) * 10, size / 2 + 2 + unit(random) * 10, barWidth,
                             size * (0.6 + 0.6 * unit(random)), c);
            drawing.Marker(shape, x, y, size, c);
            chart.truth.push_back(wxRealPoint(x, y));
            chart.sizes.push_back(size);
        }
    if (gridOver)
        drawing.Grid(first, spacing, snapcharts::kGridGrey);
    return chart;
}

TEST(ExtractMarkers, ShapesAndSizesWithErrorBarsOverAGrid)
{
    // What a case must reach: the goals (99 % found, 1 % false, centres within 0.25 px RMS), or,
    // where the finding falls short of them, the level it reaches now, so that it gets no worse.
    struct Reach {
        double found = 0.99, falseOnes = 0.01, rms = 0.25;
    };
    struct Case {
        Shape shape;
        std::vector<double> sizes; // drawn in turn
        double smallest, largest;  // the range asked for
        bool gridOver;             // the grid drawn over the markers rather than beneath
        Reach reach;
    };
    std::vector<Case> cases;
    for (Shape shape : {Shape::Circle, Shape::Square, Shape::Triangle}) {
        for (double size : {4.0, 6.0, 8.0, 10.0}) cases.push_back({shape, {size}, size, size, false, {}});
        cases.push_back({shape, {4, 6, 8, 10}, 4, 10, false, {}});
    }
    // Short of the goals: triangles of 4 pixels with a bar of their colour through the tip (a
    // few are lost in the bar), a 6-pixel triangle whose 1.5-pixel bar survives the opening as
    // two parts, among the mixed sizes a 6-pixel triangle whose cap lies against its base
    // (the two are measured as one blob, nearly 3 pixels low), and a grid drawn over the
    // markers (the column under a grid line is lost, pulling the centre aside).
    cases[10].reach = {0.98, 0.01, 0.25};  // triangle 4
    cases[11].reach = {0.99, 0.013, 0.25}; // triangle 6
    cases[14].reach = {0.98, 0.013, 0.26}; // triangles 4 to 10
    cases.push_back({Shape::Circle, {8}, 8, 8, true, {0.99, 0.01, 0.30}});
    cases.push_back({Shape::Square, {6}, 6, 6, true, {0.97, 0.01, 0.30}});
    unsigned seed = 1;
    for (const Case& c : cases) {
        Drawing drawing(640, 480);
        const Chart chart = DrawMarkers(drawing, c.shape, c.sizes, snapcharts::kBlue, c.gridOver, seed++);
        const extract::MatchPlane plane = PlaneOf(drawing, snapcharts::kBlue);
        const std::vector<wxRealPoint> found = extract::FindMarkers(plane, {c.smallest, c.largest});
        const Score s = Compare(chart.truth, chart.sizes, found);
        std::printf("%-8s %4.0f-%-4.0f grid %-7s: %d of %d found, %d false, centres RMS %.3f px (worst %.3f)\n",
                    NameOf(c.shape), c.smallest, c.largest, c.gridOver ? "over" : "beneath", s.found, s.truths,
                    s.falseOnes, s.rms, s.worst);
        SCOPED_TRACE(NameOf(c.shape));
        SCOPED_TRACE(c.smallest);
        EXPECT_GE(s.found, c.reach.found * s.truths);
        EXPECT_LE(s.falseOnes, c.reach.falseOnes * s.truths);
        EXPECT_LE(s.rms, c.reach.rms);
    }
}

TEST(ExtractMarkers, OverlappingMarkersSplit)
{
    struct Case {
        Shape shape;
        double size, dx, dy; // the second marker's offset from the first
        double worst;        // the largest centre error allowed
    };
    // Two overlapping triangles are parted by a wider opening, which cuts their tips: one centre
    // comes out well off, short of the 1 pixel the other pairs keep.
    const Case cases[] = {
        {Shape::Circle, 8, 5, 0, 1.0}, {Shape::Circle, 8, 0, 6, 1.0},    {Shape::Circle, 10, 5, 5, 1.0},
        {Shape::Square, 8, 6, 2, 1.0}, {Shape::Triangle, 10, 7, 0, 2.5}, {Shape::Circle, 6, 4, 0, 1.0},
    };
    for (const Case& c : cases) {
        Drawing drawing(200, 120);
        // Single markers beside the pair give the size of one.
        std::vector<wxRealPoint> truth = {{30.3, 30.6}, {70.7, 30.2}, {110.4, 30.5}, {150.6, 29.8}};
        truth.push_back({60.25, 80.4});
        truth.push_back({60.25 + c.dx, 80.4 + c.dy});
        for (const wxRealPoint& p : truth) drawing.Marker(c.shape, p.x, p.y, c.size, snapcharts::kBlue);
        const std::vector<wxRealPoint> found =
            extract::FindMarkers(PlaneOf(drawing, snapcharts::kBlue), {c.size, c.size});
        const Score s = Compare(truth, std::vector<double>(truth.size(), c.size), found);
        std::printf("%s %.0f px, the second %.0f, %.0f px away: %zu found, pair centres worst %.3f px\n",
                    NameOf(c.shape), c.size, c.dx, c.dy, found.size(), s.worst);
        SCOPED_TRACE(NameOf(c.shape));
        SCOPED_TRACE(c.dx);
        EXPECT_EQ(found.size(), truth.size());
        EXPECT_EQ(s.found, s.truths);
        EXPECT_LE(s.worst, c.worst);
    }
}

TEST(ExtractMarkers, SizeOfTheClickedMarker)
{
    Drawing drawing(160, 100);
    drawing.ErrorBar(40.3, 50.6, 20, 14, 2, 6, snapcharts::kBlue);
    drawing.Marker(Shape::Circle, 40.3, 50.6, 8, snapcharts::kBlue);
    drawing.ErrorBar(110.5, 50.2, 12, 25, 1, 8, snapcharts::kBlue);
    drawing.Marker(Shape::Square, 110.5, 50.2, 12, snapcharts::kBlue);
    const extract::MatchPlane plane = PlaneOf(drawing, snapcharts::kBlue);
    struct Case {
        wxRealPoint at;
        double low, high; // the size expected
    };
    const Case cases[] = {
        {{41, 51}, 7.2, 8.8},   // on the circle
        {{44.5, 47}, 7.2, 8.8}, // just beside it
        {{40, 35}, 0, 0},       // on its error bar, far from it
        {{112, 49}, 11, 13},    // on the square
        {{80, 80}, 0, 0},       // on the paper
    };
    for (const Case& c : cases) {
        const double size = extract::MarkerSizeAt(plane, c.at);
        std::printf("size at (%.1f, %.1f): %.2f px\n", c.at.x, c.at.y, size);
        EXPECT_GE(size, c.low) << c.at.x << ", " << c.at.y;
        EXPECT_LE(size, c.high) << c.at.x << ", " << c.at.y;
    }
}

TEST(ExtractMarkers, GridLineOfTheMarkerColourMakesNoMarkers)
{
    // Black markers with black grid lines through many of them, the grid not taken out of the
    // match plane: the lines are no markers, and the markers keep their centres.
    Drawing drawing(480, 360);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<wxRealPoint> truth;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 11; ++col) {
            const wxRealPoint p(20 + 40 * col + unit(random) * 6 - 3, 20 + 40 * row + unit(random) * 6 - 3);
            drawing.Marker(Shape::Circle, p.x, p.y, 8, snapcharts::kBlack);
            truth.push_back(p);
        }
    drawing.Grid(20, 40, snapcharts::kBlack);
    const std::vector<wxRealPoint> found = extract::FindMarkers(PlaneOf(drawing, snapcharts::kBlack), {6, 10});
    const Score s = Compare(truth, std::vector<double>(truth.size(), 8), found);
    std::printf("black grid through black markers: %d of %d found, %d false, centres RMS %.3f px\n", s.found, s.truths,
                s.falseOnes, s.rms);
    EXPECT_EQ(s.found, s.truths);
    EXPECT_EQ(s.falseOnes, 0);
    EXPECT_LE(s.rms, 0.25);
}

TEST(ExtractMarkers, NothingToFind)
{
    extract::MatchPlane empty;
    EXPECT_TRUE(extract::FindMarkers(empty, {4, 10}).empty());
    EXPECT_EQ(extract::MarkerSizeAt(empty, wxRealPoint(3, 3)), 0);
    // Only thin lines: a curve and error bars without markers.
    Drawing drawing(200, 100);
    drawing.Line(10, 80, 190, 20, 1.5, snapcharts::kBlue);
    drawing.ErrorBar(60, 50, 20, 20, 1, 6, snapcharts::kBlue);
    EXPECT_TRUE(extract::FindMarkers(PlaneOf(drawing, snapcharts::kBlue), {4, 10}).empty());
}

} // namespace
