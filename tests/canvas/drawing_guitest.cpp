// The canvas paint, drawn into images through the same routine that paints the window, and once
// on a real, scrolled window.
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>

#include "guitest.h"

namespace {

// Colours are compared as their RGB text, which failure messages then show.
std::string Rgb(const wxColour& c)
{
    return "RGB(" + std::to_string(c.Red()) + ", " + std::to_string(c.Green()) + ", " + std::to_string(c.Blue()) + ")";
}

using PixelTest = std::function<bool(const wxColour&)>;

bool IsWhite(const wxColour& c)
{
    return c == *wxWHITE;
}
bool IsRed(const wxColour& c)
{
    return c.Red() >= 200 && c.Green() < 80 && c.Blue() < 80;
}
// Red text on white, whose edges may be blended with the background.
bool IsReddish(const wxColour& c)
{
    return c.Red() > 150 && c.Red() - c.Green() > 60 && std::abs(c.Green() - c.Blue()) < 30;
}
bool IsGridGrey(const wxColour& c)
{
    return c == wxColour(192, 192, 192);
}
PixelTest Is(const wxColour& colour)
{
    return [colour](const wxColour& c) { return c == colour; };
}

// A picture of the canvas: Draw into an image without anti-aliasing, with the image position
// (0, 0) at device position origin (as a scroll position of -origin would put it), so that
// lines along the bitmap's top and left edges show too.
class Shot
{
public:
    Shot(const GUIPanel& canvas, const wxSize& window, const wxSize& size, const wxPoint& origin = wxPoint(10, 10))
        : m_image(size.x, size.y), m_origin(origin), m_zoom(canvas.GetZoom())
    {
        // The image starts black, so what the background leaves out stays black.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(m_image));
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
        gc->Translate(origin.x, origin.y);
        canvas.Draw(*gc, window);
        // The pixels reach the image when the context goes.
    }

    // Device pixel of image position (x, y).
    wxPoint Device(double x, double y) const
    {
        return wxPoint(m_origin.x + static_cast<int>(std::floor(x * m_zoom)),
                       m_origin.y + static_cast<int>(std::floor(y * m_zoom)));
    }
    wxColour Pixel(const wxPoint& p) const
    {
        // Off the image: a colour that nothing draws.
        if (p.x < 0 || p.y < 0 || p.x >= m_image.GetWidth() || p.y >= m_image.GetHeight())
            return wxColour(1, 2, 3);
        return wxColour(m_image.GetRed(p.x, p.y), m_image.GetGreen(p.x, p.y), m_image.GetBlue(p.x, p.y));
    }
    wxColour At(double x, double y) const { return Pixel(Device(x, y)); }
    // Whether a device pixel within radius of image position (x, y) passes test: a 1-pixel line
    // at an integer position falls on one side of it.
    bool Near(double x, double y, const PixelTest& test, int radius = 1) const
    {
        const wxPoint centre = Device(x, y);
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (test(Pixel(centre + wxPoint(dx, dy))))
                    return true;
        return false;
    }
    // Bounding box, in device pixels, of the pixels inside the device rectangle region that pass.
    wxRect Box(const wxRect& region, const PixelTest& test) const
    {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        for (int y = region.GetTop(); y <= region.GetBottom(); ++y)
            for (int x = region.GetLeft(); x <= region.GetRight(); ++x)
                if (test(Pixel(wxPoint(x, y)))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return left == INT_MAX ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
    }
    // The device rectangle of image positions (x0, y0)-(x1, y1).
    wxRect Region(double x0, double y0, double x1, double y1) const { return wxRect(Device(x0, y0), Device(x1, y1)); }
    int Count(const wxRect& region, const PixelTest& test) const
    {
        int n = 0;
        for (int y = region.GetTop(); y <= region.GetBottom(); ++y)
            for (int x = region.GetLeft(); x <= region.GetRight(); ++x) n += test(Pixel(wxPoint(x, y))) ? 1 : 0;
        return n;
    }

private:
    wxImage m_image;
    wxPoint m_origin;
    double m_zoom;
};

// Width of text in the calibration labels' font, at zoom 1.
double LabelWidth(const wxString& text)
{
    wxImage scratch(10, 10);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(scratch));
    gc->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString),
                *wxRED);
    double width = 0, height = 0;
    gc->GetTextExtent(text, &width, &height);
    return width;
}

class Drawing : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "drawing");
        canvas = new GUIPanel(frame, wxID_ANY, context);
    }
    void TearDown() override
    {
        frame->Destroy();
        Pump();
    }
    // The state right after a new calibration is confirmed: no marks, so that only what a test
    // sets up is drawn.
    void NoCalibration()
    {
        TestState(Doc()).settings.calibScreen.clear();
        TestState(Doc()).settings.calibReal.clear();
    }
    // A bitmap of the given size in one colour, as if a picture had been loaded.
    void SetBitmap(int width, int height, const wxColour& colour)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
        GUIPanelTestAccess::bitmap(*canvas) = wxBitmap(image);
    }
    DataPackage& AddPackage(const std::vector<wxRealPoint>& points, const wxColour& marker = kMarker)
    {
        Doc().AddPackage("p");
        DataPackage& package = TestState(Doc()).packages.back();
        package.groupColour = kGroup;
        package.markerColour = marker;
        package.screenPoints = points;
        package.realPoints = points;
        return package;
    }

    static const wxColour kGroup;
    static const wxColour kMarker;
    wxFrame* frame = nullptr;
    // The project the canvas shows; it outlives the canvas, which goes with the frame.
    ProjectContext context;
    ProjectContext& Context() { return context; }
    Document& Doc() { return context.Doc(); }
    GUIPanel* canvas = nullptr;
};

const wxColour Drawing::kGroup(0, 128, 0);
const wxColour Drawing::kMarker(0, 0, 255);

TEST_F(Drawing, AResetCanvasShowsTwoRedMarksOnWhiteAndNothingElse)
{
    const wxSize window(200, 150);
    const Shot shot(*canvas, window, wxSize(240, 190));

    // The background covers the window size and no more.
    const wxRect inside = shot.Region(0, 0, window.x - 1, window.y - 1);
    EXPECT_EQ(shot.Count(inside, [](const wxColour& c) { return !IsWhite(c) && !IsReddish(c); }), 0);
    EXPECT_TRUE(IsWhite(shot.At(window.x - 2, 60)));
    EXPECT_EQ(Rgb(shot.At(window.x + 2, 60)), Rgb(*wxBLACK));
    EXPECT_EQ(Rgb(shot.At(60, window.y + 2)), Rgb(*wxBLACK));

    for (const wxRealPoint& p : {wxRealPoint(10, 10), wxRealPoint(100, 100)}) {
        // Circle of radius 10 and a cross of half-length 12, centred on the point; the label
        // starts 15 to the right, so the box stops short of it.
        const wxRect mark = shot.Box(shot.Region(p.x - 20, p.y - 20, p.x + 13, p.y + 20), IsRed);
        const wxRect expected = shot.Region(std::max(p.x - 12, -10.0), p.y - 12, p.x + 12, p.y + 12);
        EXPECT_NEAR(mark.GetLeft(), expected.GetLeft(), 1) << p.x;
        EXPECT_NEAR(mark.GetRight(), expected.GetRight(), 1) << p.x;
        EXPECT_NEAR(mark.GetTop(), expected.GetTop(), 1) << p.x;
        EXPECT_NEAR(mark.GetBottom(), expected.GetBottom(), 1) << p.x;
        EXPECT_TRUE(shot.Near(p.x + 7.07, p.y + 7.07, IsRed)) << "circle " << p.x;
        EXPECT_TRUE(IsWhite(shot.At(p.x + 4, p.y + 4))) << "unfilled " << p.x;
    }
}

// The label beside each mark: its real coordinates at the canvas's decimals, red, starting 15 to
// the right of the point with the point at its top.
TEST_F(Drawing, CalibrationLabelsShowTheRealCoordinatesAtTheCanvasDecimals)
{
    struct Case {
        int decimals;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {2, "(10.00,10.00)", "(100.00,100.00)"},
        {0, "(10,10)", "(100,100)"},
        {5, "(10.00000,10.00000)", "(100.00000,100.00000)"},
    };
    TestState(Doc()).settings.calibReal[0] = wxRealPoint(10, 10);
    for (const Case& c : cases) {
        Doc().SetDecimals(c.decimals);
        EXPECT_EQ(GUIPanelTestAccess::CalibrationLabel(TestState(Doc()).settings.calibReal[0], c.decimals), c.first);
        EXPECT_EQ(GUIPanelTestAccess::CalibrationLabel(TestState(Doc()).settings.calibReal[1], c.decimals), c.second);

        const Shot shot(*canvas, wxSize(400, 200), wxSize(420, 220));
        const struct {
            wxRealPoint at;
            const char* text;
        } labels[] = {{TestState(Doc()).settings.calibScreen[0], c.first},
                      {TestState(Doc()).settings.calibScreen[1], c.second}};
        for (const auto& label : labels) {
            const wxRealPoint& p = label.at;
            const wxRect box = shot.Box(shot.Region(p.x + 14, p.y - 2, p.x + 400, p.y + 30), IsReddish);
            ASSERT_FALSE(box.IsEmpty()) << label.text;
            EXPECT_NEAR(box.GetLeft(), shot.Device(p.x + 15, p.y).x, 3) << label.text;
            EXPECT_GE(box.GetTop(), shot.Device(p.x, p.y).y - 1) << label.text;
            EXPECT_LT(box.GetBottom(), shot.Device(p.x, p.y + 25).y) << label.text;
            EXPECT_NEAR(box.GetWidth(), LabelWidth(label.text), 4) << label.text;
        }
    }
}

TEST_F(Drawing, WithoutCalibrationPointsThereAreNoMarks)
{
    NoCalibration();
    const Shot none(*canvas, wxSize(200, 150), wxSize(220, 170));
    EXPECT_EQ(none.Count(none.Region(0, 0, 199, 149), IsReddish), 0);

    TestState(Doc()).settings.calibScreen.push_back(wxRealPoint(50, 60));
    TestState(Doc()).settings.calibReal.push_back(wxRealPoint(50, 60));
    const Shot one(*canvas, wxSize(200, 150), wxSize(220, 170));
    EXPECT_TRUE(one.Near(50, 60, IsRed));
    EXPECT_EQ(one.Count(one.Region(0, 0, 30, 149), IsReddish), 0);
}

// The grid: lines every 100 image pixels from 0 up to the last one below the extent L, each L
// long, where L is the largest of the window's and the bitmap's sides.
struct GridCase {
    int mode;
    wxSize window;
    wxSize bitmap; // 0 x 0: no picture
    int extent;
    bool vertical;
    bool horizontal;
};

class Grid : public Drawing, public testing::WithParamInterface<GridCase>
{ };

TEST_P(Grid, LinesLieAtEveryHundredBelowTheExtent)
{
    const GridCase& c = GetParam();
    NoCalibration();
    if (c.bitmap.x > 0)
        SetBitmap(c.bitmap.x, c.bitmap.y, wxColour(0, 0, 200));
    Doc().SetGridMode(static_cast<GridMode>(c.mode));
    const Shot shot(*canvas, c.window, wxSize(360, 360));

    const double L = c.extent;
    for (int t = 0; t <= 300; t += 100) {
        const bool there = t < c.extent;
        EXPECT_EQ(shot.Near(t, 50, IsGridGrey), c.vertical && there) << "vertical line at x = " << t;
        EXPECT_EQ(shot.Near(50, t, IsGridGrey), c.horizontal && there) << "horizontal line at y = " << t;
        if (!there)
            continue;
        EXPECT_EQ(shot.Near(t, L - 5, IsGridGrey), c.vertical) << "vertical line " << t << " reaches L";
        EXPECT_EQ(shot.Near(L - 5, t, IsGridGrey), c.horizontal) << "horizontal line " << t << " reaches L";
        EXPECT_FALSE(shot.Near(t, L + 5, IsGridGrey)) << "vertical line " << t << " stops at L";
        EXPECT_FALSE(shot.Near(L + 5, t, IsGridGrey)) << "horizontal line " << t << " stops at L";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Grid,
                         testing::Values(
                             // The bitmap is larger than the window: lines below the picture too.
                             GridCase{0, wxSize(200, 100), wxSize(250, 150), 250, true, true},
                             // Exactly 300: no line at 300.
                             GridCase{0, wxSize(300, 100), wxSize(0, 0), 300, true, true},
                             // Just past 300: a line at 300.
                             GridCase{0, wxSize(100, 120), wxSize(90, 301), 301, true, true},
                             GridCase{1, wxSize(300, 100), wxSize(0, 0), 300, true, false},
                             GridCase{2, wxSize(300, 100), wxSize(0, 0), 300, false, true},
                             GridCase{3, wxSize(300, 100), wxSize(250, 150), 300, false, false},
                             GridCase{7, wxSize(300, 100), wxSize(0, 0), 300, false, false}));

// Markers at every point; lines between neighbours only for Line, and back to the first point
// only for Line with Close and at least two points.
struct ShapeCase {
    const char* what;
    int dataType;
    int polygonType;
    size_t points;
    std::vector<std::pair<int, int>> segments;
};

class PackageShape : public Drawing, public testing::WithParamInterface<ShapeCase>
{ };

TEST_P(PackageShape, MarkersAndLines)
{
    const ShapeCase& c = GetParam();
    NoCalibration();
    const std::vector<wxRealPoint> corners = {wxRealPoint(30, 30), wxRealPoint(150, 30), wxRealPoint(90, 150)};
    DataPackage& package = AddPackage(std::vector<wxRealPoint>(corners.begin(), corners.begin() + c.points));
    package.dataType = static_cast<DataType>(c.dataType);
    package.polygonType = static_cast<PolygonType>(c.polygonType);
    const Shot shot(*canvas, wxSize(200, 200), wxSize(220, 220));

    for (size_t j = 0; j < c.points; ++j) {
        const wxRealPoint& p = corners[j];
        // Lines run through the centre; the fill shows beside them.
        EXPECT_TRUE(shot.Near(p.x, p.y, Is(kMarker), 2)) << c.what << ": marker " << j;
        EXPECT_TRUE(shot.Near(p.x - 4, p.y, Is(kGroup))) << c.what << ": outline " << j;
    }
    for (size_t i = 0; i < corners.size(); ++i)
        for (size_t j = i + 1; j < corners.size(); ++j) {
            const bool expected =
                std::find(c.segments.begin(), c.segments.end(), std::make_pair(int(i), int(j))) != c.segments.end();
            const wxRealPoint middle((corners[i].x + corners[j].x) / 2, (corners[i].y + corners[j].y) / 2);
            EXPECT_EQ(shot.Near(middle.x, middle.y, Is(kGroup)), expected) << c.what << ": line " << i << "-" << j;
        }
    // Nothing of the package's colours away from its markers and lines.
    int drawn = 0;
    for (size_t j = 0; j < c.points; ++j)
        drawn +=
            shot.Count(shot.Region(corners[j].x - 6, corners[j].y - 6, corners[j].x + 6, corners[j].y + 6), Is(kGroup));
    if (c.segments.empty()) {
        EXPECT_EQ(shot.Count(shot.Region(0, 0, 199, 199), Is(kGroup)), drawn) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, PackageShape,
                         testing::Values(ShapeCase{"line open", 0, 0, 3, {{0, 1}, {1, 2}}},
                                         ShapeCase{"line close", 0, 1, 3, {{0, 1}, {1, 2}, {0, 2}}},
                                         ShapeCase{"line close, one point", 0, 1, 1, {}},
                                         ShapeCase{"line close, two points", 0, 1, 2, {{0, 1}}},
                                         ShapeCase{"points open", 1, 0, 3, {}}, ShapeCase{"points close", 1, 1, 3, {}}),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(Drawing, EachSegmentLiesOverItsOwnMarkersAndUnderTheNext)
{
    NoCalibration();
    // The third point lies on the first segment, so its marker covers that segment, and the
    // second segment ends on it, over it.
    AddPackage({wxRealPoint(40, 60), wxRealPoint(100, 60), wxRealPoint(70, 60)});
    const Shot shot(*canvas, wxSize(200, 200), wxSize(220, 220));
    EXPECT_EQ(Rgb(shot.At(68, 60)), Rgb(kMarker));
    EXPECT_EQ(Rgb(shot.At(72, 60)), Rgb(kGroup));
    // Two pixels above the third point's middle: its marker's fill, over the first segment.
    EXPECT_EQ(Rgb(shot.At(70, 58)), Rgb(kMarker));
}

TEST_F(Drawing, LaterPackagesLieOverEarlierOnes)
{
    NoCalibration();
    const wxColour second(200, 0, 200);
    AddPackage({wxRealPoint(60, 60)});
    AddPackage({wxRealPoint(60, 60)}, second);
    Doc().SetPackageShown(static_cast<::PackageShown>(1));
    const Shot shot(*canvas, wxSize(200, 200), wxSize(220, 220));
    EXPECT_EQ(Rgb(shot.At(60, 60)), Rgb(second));
}

// Which packages show and which selected points are framed, by Package Shown and the selected
// package. Package 0 has its point at (40, 40), package 1 at (120, 40); each has that point
// selected.
struct ShownCase {
    int shown;
    int selected;
    bool marker0, marker1;
    bool square0, square1;
};

class PackageShown : public Drawing, public testing::WithParamInterface<ShownCase>
{ };

TEST_P(PackageShown, MarkersAndSquares)
{
    const ShownCase& c = GetParam();
    NoCalibration();
    const wxColour markers[2] = {kMarker, wxColour(200, 0, 200)};
    const wxRealPoint points[2] = {wxRealPoint(40, 40), wxRealPoint(120, 40)};
    for (int i = 0; i < 2; ++i) AddPackage({points[i]}, markers[i]).selectedRows = {0};
    TestState(Doc()).selectedPackage = c.selected;
    Doc().SetPackageShown(static_cast<::PackageShown>(c.shown));
    const Shot shot(*canvas, wxSize(200, 100), wxSize(220, 120));

    const bool marker[2] = {c.marker0, c.marker1};
    const bool square[2] = {c.square0, c.square1};
    for (int i = 0; i < 2; ++i) {
        const wxRealPoint& p = points[i];
        EXPECT_EQ(shot.At(p.x, p.y) == markers[i], marker[i]) << "marker of package " << i;
        // A red square of side 14 around the point, open in the middle.
        for (const wxRealPoint& side : {wxRealPoint(-7, 0), wxRealPoint(7, 0), wxRealPoint(0, -7), wxRealPoint(0, 7)})
            EXPECT_EQ(shot.Near(p.x + side.x, p.y + side.y, IsRed), square[i]) << "square of package " << i;
        EXPECT_FALSE(IsRed(shot.At(p.x, p.y)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PackageShown,
    testing::Values(ShownCase{0, -1, false, false, false, false}, ShownCase{0, 1, false, true, false, true},
                    ShownCase{0, 5, false, false, false, false}, ShownCase{1, -1, true, true, false, false},
                    ShownCase{1, 0, true, true, true, false}, ShownCase{2, 0, false, false, true, false},
                    ShownCase{2, -1, false, false, false, false}));

TEST_F(Drawing, SelectedRowsThatAreNoPointsArePassedOver)
{
    NoCalibration();
    DataPackage& package = AddPackage({wxRealPoint(30, 50), wxRealPoint(90, 50), wxRealPoint(150, 50)});
    package.dataType = PointsData;
    package.selectedRows = {3, 1, -1, 7};
    const Shot shot(*canvas, wxSize(200, 100), wxSize(220, 120));
    EXPECT_TRUE(shot.Near(90 - 7, 50, IsRed));
    EXPECT_TRUE(shot.Near(90 + 7, 50, IsRed));
    EXPECT_EQ(shot.Count(shot.Region(0, 0, 70, 99), IsRed), 0);
    EXPECT_EQ(shot.Count(shot.Region(110, 0, 199, 99), IsRed), 0);
}

// Pen widths and sizes are image pixels too: they grow with the zoom.
TEST_F(Drawing, TheZoomScalesShapesAndPens)
{
    NoCalibration();
    AddPackage({wxRealPoint(20, 20)});
    AddPackage({wxRealPoint(20, 60), wxRealPoint(80, 60)});
    Doc().SetPackageShown(static_cast<::PackageShown>(1));
    const auto notBackground = [](const wxColour& c) { return c != *wxWHITE && c != *wxBLACK; };

    for (double zoom : {1.0, 2.0}) {
        GUIPanelTestAccess::zoom(*canvas) = zoom;
        const Shot shot(*canvas, wxSize(200, 200), wxSize(420, 420));
        // The marker: a circle of diameter 8, outlined 2 wide; at zoom 2, diameter 16 and 4.
        const wxRect marker = shot.Box(shot.Region(5, 5, 35, 35), notBackground);
        EXPECT_NEAR(marker.GetWidth(), (8 + 2) * zoom, 1) << zoom;
        EXPECT_NEAR(marker.GetHeight(), (8 + 2) * zoom, 1) << zoom;
        const wxPoint centre = shot.Device(20, 20);
        EXPECT_NEAR(marker.GetLeft() + marker.GetWidth() / 2.0, centre.x, 1) << zoom;
        EXPECT_NEAR(marker.GetTop() + marker.GetHeight() / 2.0, centre.y, 1) << zoom;
        const wxRect fill = shot.Box(shot.Region(5, 5, 35, 35), Is(kMarker));
        EXPECT_NEAR(fill.GetWidth(), (8 - 2) * zoom, 1) << zoom;
        // The line, 2 wide; at zoom 2, 4.
        const wxPoint middle = shot.Device(50, 60);
        const wxRect line = shot.Box(wxRect(middle.x, middle.y - 10, 1, 20), Is(kGroup));
        EXPECT_EQ(line.GetHeight(), 2 * zoom) << zoom;
    }
}

TEST_F(Drawing, ThePictureLiesAtTheOriginScaledByTheZoom)
{
    NoCalibration();
    wxImage image(40, 30);
    image.SetRGB(wxRect(0, 0, 40, 30), 0, 0, 200);
    image.SetRGB(wxRect(10, 10, 10, 5), 250, 160, 0);
    GUIPanelTestAccess::bitmap(*canvas) = wxBitmap(image);

    for (double zoom : {1.0, 1.96}) {
        GUIPanelTestAccess::zoom(*canvas) = zoom;
        const Shot shot(*canvas, wxSize(100, 100), wxSize(140, 140));
        // Scaled up, the bitmap's edges are blended: count pixels nearer the block's colour.
        const wxRect block =
            shot.Box(shot.Region(0, 0, 39, 29), [](const wxColour& c) { return c.Red() > 125 && c.Blue() < 100; });
        const wxRect expected = shot.Region(10, 10, 20, 15);
        EXPECT_NEAR(block.GetLeft(), expected.GetLeft(), 1) << zoom;
        EXPECT_NEAR(block.GetTop(), expected.GetTop(), 1) << zoom;
        EXPECT_NEAR(block.GetRight(), expected.GetRight() - 1, 1) << zoom;
        EXPECT_NEAR(block.GetBottom(), expected.GetBottom() - 1, 1) << zoom;
        EXPECT_EQ(Rgb(shot.At(2, 2)), Rgb(wxColour(0, 0, 200))) << zoom;
        EXPECT_TRUE(IsWhite(shot.At(45, 45))) << zoom;
    }
}

// On a real window: the paint goes through the scrolled window's own paint handling, scrolled,
// and is read back from the screen.
TEST_F(Drawing, APaintedScrolledCanvasShowsImagePositionsAtZoomTimesPositionLessScroll)
{
    TempDir dir;
    wxImage picture(600, 500);
    picture.SetRGB(wxRect(0, 0, 600, 500), 255, 255, 255);
    picture.SetRGB(wxRect(150, 150, 20, 20), 0, 0, 255);
    const wxString path = dir.File("chart.png");
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));

    frame->SetClientSize(400, 300);
    frame->Show();
    Pump();
    Context().LoadPicture(path);
    canvas->ZoomIn();
    canvas->Scroll(100, 50);
    int sx = 0, sy = 0;
    canvas->CalcUnscrolledPosition(0, 0, &sx, &sy);
    ASSERT_EQ(sx, 100);
    ASSERT_EQ(sy, 50);
    canvas->Refresh();
    canvas->Update();

    // Reads the window back. The toolkit paints when it gets to it, so wait (two seconds at
    // most) for the middle of the picture's blue block to show where it belongs.
    const wxSize client = canvas->GetClientSize();
    const auto capture = [&]() {
        wxBitmap bitmap(client.x, client.y);
        wxClientDC window(canvas);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, client.x, client.y, &window, 0, 0);
        memory.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    wxImage shown = capture();
    const wxMilliClock_t deadline = wxGetLocalTimeMillis() + 2000;
    const wxPoint block(static_cast<int>(160 * canvas->GetZoom()) - sx, static_cast<int>(160 * canvas->GetZoom()) - sy);
    while (shown.GetBlue(block.x, block.y) != 255 && wxGetLocalTimeMillis() < deadline) {
        wxYield();
        wxMilliSleep(10);
        shown = capture();
    }
    const auto at = [&shown](double x, double y) {
        const int dx = static_cast<int>(x), dy = static_cast<int>(y);
        return wxColour(shown.GetRed(dx, dy), shown.GetGreen(dx, dy), shown.GetBlue(dx, dy));
    };
    const double zoom = canvas->GetZoom();
    const auto deviceX = [&](double x) { return x * zoom - sx; };
    const auto deviceY = [&](double y) { return y * zoom - sy; };

    // The blue block of the picture, (150, 150)-(170, 170), well inside and just outside.
    EXPECT_EQ(Rgb(at(deviceX(160), deviceY(160))), Rgb(*wxBLUE));
    EXPECT_EQ(Rgb(at(deviceX(152), deviceY(152))), Rgb(*wxBLUE));
    EXPECT_EQ(Rgb(at(deviceX(168), deviceY(168))), Rgb(*wxBLUE));
    EXPECT_EQ(Rgb(at(deviceX(146), deviceY(160))), Rgb(*wxWHITE));
    EXPECT_EQ(Rgb(at(deviceX(174), deviceY(160))), Rgb(*wxWHITE));
    EXPECT_EQ(Rgb(at(deviceX(160), deviceY(146))), Rgb(*wxWHITE));
    EXPECT_EQ(Rgb(at(deviceX(160), deviceY(174))), Rgb(*wxWHITE));

    // The calibration mark at (100, 100): its cross passes through there; the paint is
    // anti-aliased, so its lines and circle show blended pixels.
    const double cx = deviceX(100), cy = deviceY(100);
    EXPECT_TRUE(IsReddish(at(cx, cy - 5)) || IsReddish(at(cx - 1, cy - 5)));
    EXPECT_TRUE(IsReddish(at(cx - 5, cy)) || IsReddish(at(cx - 5, cy - 1)));
    EXPECT_TRUE(IsWhite(at(cx - 5, cy - 5)));
    int blended = 0;
    for (int y = -16; y <= 16; ++y)
        for (int x = -16; x <= 16; ++x) {
            const wxColour c = at(cx + x, cy + y);
            blended += IsReddish(c) && !IsRed(c) ? 1 : 0;
        }
    EXPECT_GT(blended, 0);
}

} // namespace
