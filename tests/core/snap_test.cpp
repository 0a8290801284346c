// Snapping on small drawn pictures: where a pick lands near markers, rings, crosses and lines,
// and where it stays at the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/imagjpeg.h>

#include "core/snap.h"
#include "snapcharts.h"

using snapcharts::Picture;

namespace {

void EnsureJpeg()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
}

struct Case {
    std::string name;
    std::function<void(Picture&)> draw;
    wxRealPoint mouse;
    bool snaps;
    wxRealPoint expected; // with snaps; otherwise the mouse position is expected
    double tolerance;
    bool jpeg = false;
};

// A line through (x0, y0) at the given angle (degrees), long enough to cross the window.
std::function<void(Picture&)> LineAt(double x0, double y0, double degrees, double width)
{
    return [=](Picture& p) {
        const double a = degrees * M_PI / 180, dx = 60 * std::cos(a), dy = 60 * std::sin(a);
        p.Line(x0 - dx, y0 - dy, x0 + dx, y0 + dy, width, snapcharts::kBlack);
    };
}

// The foot of the perpendicular from m onto that line.
wxRealPoint Foot(double x0, double y0, double degrees, const wxRealPoint& m)
{
    const double a = degrees * M_PI / 180, ux = std::cos(a), uy = std::sin(a);
    const double t = (m.x - x0) * ux + (m.y - y0) * uy;
    return wxRealPoint(x0 + t * ux, y0 + t * uy);
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    cases.push_back({"filled circle",
                     [](Picture& p) { p.Disc(30.3, 29.6, 8, snapcharts::kBlue); },
                     {32.0, 27.0},
                     true,
                     {30.3, 29.6},
                     0.05});
    cases.push_back({"large filled circle, mouse at its edge",
                     [](Picture& p) { p.Disc(30.7, 30.2, 10, snapcharts::kRed); },
                     {34.0, 33.0},
                     true,
                     {30.7, 30.2},
                     0.05});
    cases.push_back({"ring",
                     [](Picture& p) { p.Ring(29.4, 30.45, 10, 1.5, snapcharts::kBlack); },
                     {31.0, 32.0},
                     true,
                     {29.4, 30.45},
                     0.05});
    cases.push_back({"cross",
                     [](Picture& p) { p.Cross(30.25, 29.8, 9, 1.5, snapcharts::kBlack); },
                     {28.0, 31.0},
                     true,
                     {30.25, 29.8},
                     0.06});
    for (double angle : {0.0, 7.0, 30.0, 45.0, 63.0, 90.0, 128.0}) {
        for (double width : {1.0, 2.5}) {
            const wxRealPoint mouse(31.0, 28.0);
            cases.push_back({"line at " + std::to_string(angle) + " degrees, " + std::to_string(width) + " px",
                             LineAt(30.3, 30.2, angle, width), mouse, true, Foot(30.3, 30.2, angle, mouse), 0.08});
        }
    }
    cases.push_back({"JPEG-noisy marker",
                     [](Picture& p) { p.Disc(30.6, 29.3, 7, snapcharts::kRed); },
                     {28.0, 31.0},
                     true,
                     {30.6, 29.3},
                     0.15,
                     true});
    // A light grid line through x = 34 touches the marker's right edge.
    cases.push_back({"marker touching a grid line",
                     [](Picture& p) {
                         p.Line(34, -1, 34, 70, 1, snapcharts::kGridGrey, CAIRO_LINE_CAP_BUTT);
                         p.Disc(30.2, 30.4, 7, snapcharts::kBlack);
                     },
                     {32.0, 32.0},
                     true,
                     {30.2, 30.4},
                     0.08});
    // Markers 5 pixels apart (less than the radius): the pick goes to the nearer one, and stays
    // where it is half-way between them.
    auto twoMarkers = [](Picture& p) {
        p.Disc(27.5, 30.0, 4, snapcharts::kBlack);
        p.Disc(32.5, 30.0, 4, snapcharts::kBlack);
    };
    cases.push_back({"two close markers, nearer the left", twoMarkers, {26.5, 31.0}, true, {27.5, 30.0}, 0.05});
    cases.push_back({"two close markers, nearer the right", twoMarkers, {33.0, 29.0}, true, {32.5, 30.0}, 0.05});
    cases.push_back({"two close markers, half-way", twoMarkers, {30.0, 30.0}, false, {}, 0});
    cases.push_back({"two parallel lines, half-way",
                     [](Picture& p) {
                         p.Line(0, 26, 60, 26, 1.5, snapcharts::kBlack);
                         p.Line(0, 34, 60, 34, 1.5, snapcharts::kBlack);
                     },
                     {30.0, 30.0},
                     false,
                     {},
                     0});
    cases.push_back({"flat area", [](Picture&) {}, {30.0, 30.0}, false, {}, 0});
    cases.push_back({"marker beyond the radius",
                     [](Picture& p) { p.Disc(42.0, 30.0, 6, snapcharts::kBlack); },
                     {30.0, 30.0},
                     false,
                     {},
                     0});
    cases.push_back({"faint smudge only",
                     [](Picture& p) {
                         p.Disc(30.0, 30.0, 6, {0.95, 0.95, 0.95});
                     },
                     {31.0, 30.0},
                     false,
                     {},
                     0});
    return cases;
}

TEST(Snap, DrawnPictures)
{
    EnsureJpeg();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Picture picture(60, 60);
        c.draw(picture);
        wxImage image = picture.Image();
        if (c.jpeg)
            image = snapcharts::ThroughJpeg(image);
        const snap::Result result = snap::ToFeature(image, c.mouse.x, c.mouse.y);
        ASSERT_EQ(result.snapped, c.snaps);
        const wxRealPoint expected = c.snaps ? c.expected : c.mouse;
        EXPECT_NEAR(result.position.x, expected.x, c.snaps ? c.tolerance : 0.0);
        EXPECT_NEAR(result.position.y, expected.y, c.snaps ? c.tolerance : 0.0);
    }
}

// The snap reads the pixels of its window only: a piece of the picture holding that window gives
// what the whole picture gives, and the picture's border leaves no pixel to read past it.
TEST(Snap, APieceOfThePictureAndItsBorder)
{
    Picture picture(200, 120);
    picture.Disc(150.4, 60.7, 8, snapcharts::kBlue);
    picture.Disc(2.3, 3.2, 6, snapcharts::kBlack);
    const wxImage whole = picture.Image();
    const wxRect window = snap::Window(152, 58);
    const wxImage piece = whole.GetSubImage(window);
    const snap::Result a = snap::ToFeature(whole, 152, 58);
    const snap::Result b = snap::ToFeature(piece, window.GetPosition(), 152, 58);
    ASSERT_TRUE(a.snapped);
    ASSERT_TRUE(b.snapped);
    EXPECT_DOUBLE_EQ(a.position.x, b.position.x);
    EXPECT_DOUBLE_EQ(a.position.y, b.position.y);

    const snap::Result corner = snap::ToFeature(whole, 1.0, 1.0);
    ASSERT_TRUE(corner.snapped);
    EXPECT_NEAR(corner.position.x, 2.3, 0.05);
    EXPECT_NEAR(corner.position.y, 3.2, 0.05);
    // Nothing of the picture in the window: the mouse position, unmoved.
    const snap::Result outside = snap::ToFeature(whole, 500.0, 500.0);
    EXPECT_FALSE(outside.snapped);
    EXPECT_EQ(outside.position, wxRealPoint(500.0, 500.0));
}

// The canvas shows the mask colour as white: a masked region reads as background.
TEST(Snap, MaskColourReadsAsWhite)
{
    Picture picture(60, 60);
    picture.Disc(30.0, 30.0, 8, snapcharts::kBlack);
    wxImage image = picture.Image();
    // A masked block right of the marker, of a colour that would stand out.
    for (int y = 0; y < 60; ++y)
        for (int x = 40; x < 60; ++x) image.SetRGB(x, y, 10, 200, 10);
    image.SetMaskColour(10, 200, 10);
    const snap::Result result = snap::ToFeature(image, 34.0, 30.0);
    ASSERT_TRUE(result.snapped);
    EXPECT_NEAR(result.position.x, 30.0, 0.05);
    EXPECT_NEAR(result.position.y, 30.0, 0.05);
}

} // namespace
