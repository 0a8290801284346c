// The window paint renders the canvas into an image before it copies it to the window. The fast
// way (caches, tiles drawn on several threads with cairo directly, only what is in view) must give
// the very bytes of the plain way (everything through the graphics context, in one go), whatever
// the scene, the zoom, the scroll position and whatever changed since the last paint.
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "guitest.h"

namespace
{

// Where two renderings differ: the number of differing bytes, their bounding box and the largest
// difference, for the failure message.
std::string Difference(const wxImage& a, const wxImage& b)
{
    if (a.GetSize() != b.GetSize())
        return "sizes differ";
    size_t differing = 0;
    int largest = 0;
    int left = a.GetWidth(), top = a.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c) {
                const int i = (y * a.GetWidth() + x) * 3 + c;
                const int d = std::abs(a.GetData()[i] - b.GetData()[i]);
                if (d == 0)
                    continue;
                ++differing;
                largest = std::max(largest, d);
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (differing == 0)
        return "";
    std::ostringstream text;
    text << differing << " bytes differ, up to " << largest << ", within (" << left << "," << top << ")-(" << right
         << "," << bottom << ")";
    return text.str();
}

struct Case {
    int zoomSteps;  // positive in, negative out
    wxSize client;
    wxPoint scroll;  // device pixels
};

// A change to the canvas or to the view between two renderings.
struct Step {
    const char* what;
    std::function<void()> change;
};

class PaintBuffers : public FrameTest
{
protected:
    // A picture with detail everywhere and white (the mask colour) in places, so that a wrongly
    // placed, filtered or masked part shows.
    void LoadPicture(const TempDir& dir, int width, int height, int seed = 0, bool alpha = false)
    {
        wxImage picture(width, height);
        if (alpha)
            picture.InitAlpha();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                picture.SetRGB(x, y, static_cast<unsigned char>(x * 5 + y + seed),
                               static_cast<unsigned char>(y * 3 + x / 3),
                               (x / 7 + y / 5) % 2 ? 255 : static_cast<unsigned char>(x ^ y));
                if (alpha)
                    picture.SetAlpha(x, y, static_cast<unsigned char>(x * 7 + y * 3));
            }
        picture.SetRGB(wxRect(width / 3, height / 3, 30, 20), 255, 255, 255);
        const wxString path = dir.File(wxString::Format("detail%d.png", seed));
        ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
        canvas->LoadImage(path);
    }

    // Packages of every kind, with points inside the picture, beyond it and on top of each other.
    void AddPackages(int count, int points)
    {
        for (int n = 0; n < count; ++n) {
            DataPackage package;
            package.groupColour = wxColour(40 * n, 200 - 30 * n, 90);
            package.markerColour = wxColour(250, 60 * n, 10 + 20 * n);
            package.dataType = static_cast<DataType>(n % 3 == 1 ? 1 : 0);
            package.polygonType = static_cast<PolygonType>(n % 3 == 2 ? 1 : 0);
            for (int i = 0; i < points; ++i) {
                const double x = -30 + (i * 37 + n * 101) % 520 + 0.37 * n + i * 0.013;
                const double y = -20 + (i * 53 + n * 67) % 410 + 0.61 - i * 0.007;
                package.screenPoints.emplace_back(x, y);
            }
            package.realPoints = package.screenPoints;
            package.selectedRows = {0, 5, 17, points - 1, points + 3};
            TestState(*canvas).packages.push_back(package);
        }
        TestState(*canvas).selectedPackage = count - 1;
        // Rows beyond the points stay in the selection, which no edit would leave: the views are
        // told of the packages as after a data file read.
        Announce(DocumentChange::PackageList | DocumentChange::Selection | DocumentChange::Points);
    }

    void SetZoom(int steps)
    {
        while (canvas->GetZoom() > 1.0001) canvas->ZoomOut();
        while (canvas->GetZoom() < 0.9999) canvas->ZoomIn();
        for (int i = 0; i < steps; ++i) canvas->ZoomIn();
        for (int i = 0; i < -steps; ++i) canvas->ZoomOut();
    }

    // Two calibration marks with labels.
    void AddCalibration()
    {
        TestState(*canvas).settings.calibScreen = {wxRealPoint(40.3, 60.7), wxRealPoint(300.5, 200)};
        TestState(*canvas).settings.calibReal = {wxRealPoint(1, 2), wxRealPoint(3.5, 4)};
    }

    // Renders the fast way, then the plain way, and tells where they differ ("" when they do not).
    std::string FastAgainstPlain(const wxSize& client, const wxPoint& scroll)
    {
        const wxImage fast = GUIPanelTestAccess::RenderFrame(*canvas, client, scroll, true);
        const wxImage plain = GUIPanelTestAccess::RenderFrame(*canvas, client, scroll, false);
        if (!fast.IsOk() || fast.GetSize() != client)
            return "no frame of the client size";
        return Difference(fast, plain);
    }

    // Both ways at each case's zoom, client size and scroll position.
    template <class Cases>
    void ExpectTheSameIn(const Cases& cases)
    {
        for (const Case& c : cases) {
            SetZoom(c.zoomSteps);
            EXPECT_EQ(FastAgainstPlain(c.client, c.scroll), "")
                << "zoom steps " << c.zoomSteps << ", scroll " << c.scroll.x << "," << c.scroll.y;
        }
    }

    // Both ways after each step, one after the other; the steps may change client and scroll.
    template <class Steps>
    void ExpectTheSameAfter(const Steps& steps, const wxSize& client, const wxPoint& scroll)
    {
        for (const Step& step : steps) {
            step.change();
            EXPECT_EQ(FastAgainstPlain(client, scroll), "") << "after " << step.what;
        }
    }
};

const Case kCases[] = {
    {0, wxSize(400, 300), wxPoint(0, 0)},     {0, wxSize(333, 251), wxPoint(37, 11)},
    {1, wxSize(400, 300), wxPoint(50, 100)},  {3, wxSize(300, 260), wxPoint(200, 150)},
    {5, wxSize(257, 199), wxPoint(650, 400)}, {7, wxSize(300, 200), wxPoint(1500, 1200)},
    {-1, wxSize(400, 300), wxPoint(0, 0)},    {-3, wxSize(300, 200), wxPoint(0, 0)},
};

TEST_F(PaintBuffers, TheFastRenderingIsThePlainOneByteForByte)
{
    TempDir dir;
    LoadPicture(dir, 470, 360);
    AddPackages(4, 150);
    canvas->SetPackageShown(1);
    canvas->SetGridMode(0);
    AddCalibration();
    ExpectTheSameIn(kCases);
}

// Zoomed out far enough that the converted picture is not kept, edits that leave the picture as
// it is reuse the background and picture drawn before; each must still give the plain bytes.
TEST_F(PaintBuffers, ZoomedOutTheEditsAfterAPaintRenderTheSameBothWays)
{
    TempDir dir;
    LoadPicture(dir, 470, 360);
    AddPackages(2, 60);
    canvas->SetPackageShown(1);
    canvas->SetGridMode(0);
    AddCalibration();
    // The whole picture in view, so that a small scroll moves it without changing the part of it
    // in view.
    SetZoom(-5);
    const wxSize client(100, 80);
    wxPoint scroll(0, 0);
    const Step steps[] = {
        {"nothing", [] {}},
        {"a group colour", [&] { canvas->SetGroupColour(0, wxColour(9, 99, 199)); }},
        {"the decimals", [&] { canvas->SetDecimals(4); }},
        {"a calibration label", [&] { TestState(*canvas).settings.calibReal[1].y = 7; }},
        {"the grid", [&] { canvas->SetGridMode(2); }},
        // Less than the margin the picture's part in view has around the view: the same part.
        {"the scroll position a little", [&] { scroll = wxPoint(2, 1); }},
        {"the scroll position", [&] { scroll = wxPoint(10, 5); }},
        {"the decimals again", [&] { canvas->SetDecimals(1); }},
        {"the zoom", [&] { canvas->ZoomIn(); }},
    };
    ExpectTheSameAfter(steps, client, scroll);
}

// A picture with an alpha channel goes through the library's own conversion.
TEST_F(PaintBuffers, APictureWithAlphaRendersTheSameBothWays)
{
    TempDir dir;
    LoadPicture(dir, 470, 360, 0, true);
    AddPackages(2, 80);
    canvas->SetPackageShown(1);
    ExpectTheSameIn(std::vector<Case>{kCases[0], kCases[2], kCases[4]});
}

// The fast way keeps what it drew and reuses it while nothing it shows has changed: after each
// kind of change, one after the other, it must still give the plain way's bytes.
TEST_F(PaintBuffers, AfterEveryKindOfChangeTheFastRenderingIsStillThePlainOne)
{
    TempDir dir;
    LoadPicture(dir, 470, 360);
    AddPackages(3, 120);
    canvas->SetPackageShown(1);
    canvas->SetGridMode(0);
    SetZoom(2);
    wxSize client(320, 240);
    wxPoint scroll(60, 40);
    std::vector<DataPackage>& packages = TestState(*canvas).packages;

    const Step steps[] = {
        {"nothing", [] {}},
        {"nothing again", [] {}},
        {"the selection",
         [&] {
             packages[2].selectedRows = {1, 2, 50};
         }},
        {"no selection", [&] { packages[2].selectedRows.clear(); }},
        {"a point added", [&] { packages[1].screenPoints.emplace_back(100.25, 80.5); }},
        {"a point moved a little", [&] { packages[0].screenPoints[5].x += 1e-9; }},
        {"a point deleted", [&] { packages[0].screenPoints.erase(packages[0].screenPoints.begin() + 7); }},
        {"a group colour", [&] { canvas->SetGroupColour(0, wxColour(9, 99, 199)); }},
        {"a marker colour", [&] { canvas->SetMarkerColour(2, wxColour(200, 180, 0)); }},
        {"a data type", [&] { canvas->SetDataType(1, 1); }},
        {"a polygon type", [&] { canvas->SetPolygonType(0, 1); }},
        {"a half-transparent group colour", [&] { packages[1].groupColour = wxColour(10, 200, 30, 128); }},
        {"a half-transparent marker colour", [&] { packages[0].markerColour = wxColour(200, 10, 30, 77); }},
        {"opaque colours again",
         [&] {
             packages[1].groupColour = wxColour(10, 200, 30);
             packages[0].markerColour = wxColour(200, 10, 30);
         }},
        {"two packages swapped", [&] { std::swap(packages[0], packages[1]); }},
        {"the first package removed", [&] { packages.erase(packages.begin()); }},
        {"Selected shown", [&] { canvas->SetPackageShown(0); }},
        {"another package selected", [&] { TestState(*canvas).selectedPackage = 0; }},
        {"no package selected", [&] { TestState(*canvas).selectedPackage = -1; }},
        {"a package selected again", [&] { TestState(*canvas).selectedPackage = 1; }},
        {"None shown", [&] { canvas->SetPackageShown(2); }},
        {"All Package shown", [&] { canvas->SetPackageShown(1); }},
        {"the decimals", [&] { canvas->SetDecimals(4); }},
        {"a calibration mark", [&] { TestState(*canvas).settings.calibScreen[0].x += 3; }},
        {"a calibration label", [&] { TestState(*canvas).settings.calibReal[1].y = 7; }},
        {"the grid", [&] { canvas->SetGridMode(1); }},
        {"the scroll position", [&] { scroll = wxPoint(110, 75); }},
        {"the zoom", [&] { canvas->ZoomIn(); }},
        {"the client size", [&] { client = wxSize(280, 250); }},
        {"another picture of the same size", [&] { LoadPicture(dir, 470, 360, 1); }},
        {"the angle", [&] { canvas->SetBitmapAngle(30); }},
        {"nothing at the end", [] {}},
    };
    ExpectTheSameAfter(steps, client, scroll);
}

}  // namespace
