// The window paint (own rasteriser, frame kept between paints, only uncovered strips drawn after
// a scroll) and the plain paint (everything through the graphics context) must show the same
// drawing: the same shapes at the same places, in the same colours and order, anti-aliased
// alike. Their pixels may differ a little at anti-aliased edges and where the zoomed-out picture
// is filtered, so they are compared with a tolerance that still fails for a missing marker, a
// shifted line, a wrong colour or a stale part of the frame (the last test shows it does).
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "guitest.h"

namespace {

// Where two renderings disagree. A pixel of one agrees when each of its channels lies within the
// range that channel takes in the other over the pixel and its eight neighbours, widened by
// kTolerance: an edge that lies a fraction of a pixel elsewhere, anti-aliased a little
// differently, or a picture filtered a little differently passes; a shape that is missing, moved
// by a pixel or more, or in another colour does not. "" when every pixel of both agrees.
constexpr int kTolerance = 40;
// Zoomed out, the picture itself is a reduction that the two ways filter differently (the plain
// paint averages boxes of pixels, the window paint blends a reduction made beforehand): sharp
// detail of the picture may come out a little lighter or darker.
constexpr int kFilterTolerance = 64;

bool Near(const wxImage& a, int x, int y, const wxImage& b, int tolerance)
{
    const unsigned char* pa = a.GetData() + (y * a.GetWidth() + x) * 3;
    for (int c = 0; c < 3; ++c) {
        int low = 255, high = 0;
        for (int v = std::max(0, y - 1); v <= std::min(b.GetHeight() - 1, y + 1); ++v)
            for (int u = std::max(0, x - 1); u <= std::min(b.GetWidth() - 1, x + 1); ++u) {
                const int value = b.GetData()[(v * b.GetWidth() + u) * 3 + c];
                low = std::min(low, value);
                high = std::max(high, value);
            }
        if (pa[c] < low - tolerance || pa[c] > high + tolerance)
            return false;
    }
    return true;
}

std::string Disagreement(const wxImage& a, const wxImage& b, int tolerance = kTolerance)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return "sizes differ";
    size_t count = 0;
    int left = a.GetWidth(), top = a.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (!Near(a, x, y, b, tolerance) || !Near(b, x, y, a, tolerance)) {
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (count == 0)
        return "";
    std::ostringstream text;
    text << count << " pixels disagree, within (" << left << "," << top << ")-(" << right << "," << bottom << ")";
    return text.str();
}

class FastPaint : public FrameTest
{
protected:
    // A picture of blocks with soft insides and sharp edges, white (the mask colour) in places.
    void LoadPicture(const TempDir& dir, int width, int height, int seed = 0)
    {
        wxImage picture(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool dark = ((x / 40 + y / 30 + seed) % 2) != 0;
                picture.SetRGB(x, y, static_cast<unsigned char>(dark ? 60 + x % 40 : 200 - y % 30),
                               static_cast<unsigned char>(dark ? 90 : 170 + seed * 20),
                               static_cast<unsigned char>((x + y) / 8 % 256));
            }
        picture.SetRGB(wxRect(width / 3, height / 3, 30, 20), 255, 255, 255);
        const wxString path = dir.File(wxString::Format("blocks%d.png", seed));
        ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
        Context().LoadPicture(path);
    }

    // Packages of every kind, with points inside the picture, beyond it and on top of each other,
    // and a selection in the last one.
    void AddPackages(int count, int points)
    {
        std::vector<DataPackage> packages;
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
            packages.push_back(package);
        }
        Document& doc = Doc();
        doc.ReplacePackages(packages);
        doc.SelectPackage(count - 1);
        doc.SetSelectedPoints(count - 1, {0, 5, 17, points - 1});
    }

    void SetZoom(int steps)
    {
        while (canvas->GetZoom() > 1.0001) canvas->ZoomOut();
        while (canvas->GetZoom() < 0.9999) canvas->ZoomIn();
        for (int i = 0; i < steps; ++i) canvas->ZoomIn();
        for (int i = 0; i < -steps; ++i) canvas->ZoomOut();
    }

    void AddCalibration()
    {
        TestState(Doc()).settings.calibScreen = {wxRealPoint(40.3, 60.7), wxRealPoint(300.5, 200)};
        TestState(Doc()).settings.calibReal = {wxRealPoint(1, 2), wxRealPoint(3.5, 4)};
        Announce(DocumentChange::Calibration);
    }

    wxImage Fast(const wxSize& client, const wxPoint& scroll)
    {
        return GUIPanelTestAccess::RenderFrame(*canvas, client, scroll, true);
    }
    wxImage Plain(const wxSize& client, const wxPoint& scroll)
    {
        return GUIPanelTestAccess::RenderFrame(*canvas, client, scroll, false);
    }
    // The fast rendering as it stands after the renderings before it, against the plain one.
    std::string FastAgainstPlain(const wxSize& client, const wxPoint& scroll)
    {
        const wxImage fast = Fast(client, scroll);
        return Disagreement(fast, Plain(client, scroll), canvas->GetZoom() < 1 ? kFilterTolerance : kTolerance);
    }
};

struct Case {
    int zoomSteps; // positive in, negative out
    wxSize client;
    wxPoint scroll; // device pixels
};

const Case kCases[] = {
    {0, wxSize(400, 300), wxPoint(0, 0)},     {0, wxSize(333, 251), wxPoint(37, 11)},
    {1, wxSize(400, 300), wxPoint(50, 100)},  {3, wxSize(300, 260), wxPoint(200, 150)},
    {5, wxSize(257, 199), wxPoint(650, 400)}, {7, wxSize(300, 200), wxPoint(1500, 1200)},
    {-1, wxSize(400, 300), wxPoint(0, 0)},    {-3, wxSize(300, 200), wxPoint(0, 0)},
    {-5, wxSize(300, 200), wxPoint(3, 2)},
};

TEST_F(FastPaint, ShowsTheDrawingOfThePlainPaintAtEveryZoom)
{
    TempDir dir;
    LoadPicture(dir, 470, 360);
    AddPackages(4, 150);
    Doc().SetPackageShown(static_cast<PackageShown>(1));
    Doc().SetGridMode(static_cast<GridMode>(0));
    AddCalibration();
    for (const Case& c : kCases) {
        SetZoom(c.zoomSteps);
        EXPECT_EQ(FastAgainstPlain(c.client, c.scroll), "")
            << "zoom steps " << c.zoomSteps << ", scroll " << c.scroll.x << "," << c.scroll.y;
    }
}

// The frame is kept: after every kind of change, one after the other, and after scrolls that
// move what it shows, it must still show what the plain paint shows.
TEST_F(FastPaint, AfterEveryKindOfChangeAndScrollTheFrameShowsTheDrawing)
{
    TempDir dir;
    LoadPicture(dir, 470, 360);
    AddPackages(3, 120);
    Doc().SetPackageShown(static_cast<PackageShown>(1));
    Doc().SetGridMode(static_cast<GridMode>(0));
    AddCalibration();
    SetZoom(2);
    Document& doc = Doc();
    wxSize client(320, 240);
    wxPoint scroll(60, 40);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"nothing", [] {}},
        {"a scroll right", [&] { scroll.x += 17; }},
        {"a scroll up and left", [&] { scroll += wxPoint(-40, -25); }},
        {"a scroll by more than the view", [&] { scroll += wxPoint(400, 0); }},
        {"the selection",
         [&] {
             doc.SetSelectedPoints(2, {1, 2, 50});
         }},
        {"a point picked", [&] { doc.PickPoint(100.25, 80.5); }},
        {"a scroll down", [&] { scroll.y += 33; }},
        {"the points deleted", [&] { doc.DeleteSelectedPoints(); }},
        {"undo", [&] { doc.Undo(); }},
        {"a group colour", [&] { Doc().SetGroupColour(0, wxColour(9, 99, 199)); }},
        {"a marker colour", [&] { Doc().SetMarkerColour(2, wxColour(200, 180, 0)); }},
        {"a data type", [&] { Doc().SetDataType(1, static_cast<DataType>(1)); }},
        {"a polygon type", [&] { Doc().SetPolygonType(0, static_cast<PolygonType>(1)); }},
        {"Selected shown", [&] { Doc().SetPackageShown(static_cast<PackageShown>(0)); }},
        {"another package selected", [&] { doc.SelectPackage(0); }},
        {"None shown", [&] { Doc().SetPackageShown(static_cast<PackageShown>(2)); }},
        {"All Package shown", [&] { Doc().SetPackageShown(static_cast<PackageShown>(1)); }},
        {"the decimals", [&] { Doc().SetDecimals(4); }},
        {"the grid", [&] { Doc().SetGridMode(static_cast<GridMode>(1)); }},
        {"the zoom", [&] { canvas->ZoomIn(); }},
        {"a scroll left", [&] { scroll.x -= 9; }},
        {"the client size", [&] { client = wxSize(280, 250); }},
        {"another picture of the same size", [&] { LoadPicture(dir, 470, 360, 1); }},
        {"the angle", [&] { Doc().SetAngle(30); }},
        {"zoomed out", [&] { SetZoom(-4); }},
        {"a scroll zoomed out", [&] { scroll = wxPoint(5, 3); }},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(FastAgainstPlain(client, scroll), "") << "after " << step.what;
    }
}

// The tolerance lets the small differences of anti-aliasing and filtering through, and nothing
// a user would see as wrong.
TEST_F(FastPaint, TheComparisonFailsForWhatAUserWouldSeeAsWrong)
{
    TempDir dir;
    LoadPicture(dir, 470, 360);
    AddPackages(2, 40);
    Doc().SetPackageShown(static_cast<PackageShown>(1));
    Document& doc = Doc();
    const wxSize client(400, 300);
    const wxPoint scroll(0, 0);
    std::vector<DataPackage>& packages = TestState(Doc()).packages;
    ASSERT_EQ(FastAgainstPlain(client, scroll), "");
    struct Fault {
        const char* what;
        std::function<void()> make, undo;
    };
    wxRealPoint kept;
    wxColour colour;
    const Fault faults[] = {
        {"a marker left out",
         [&] {
             kept = packages[1].screenPoints[3];
             packages[1].screenPoints[3] = {-500, -500};
         },
         [&] { packages[1].screenPoints[3] = kept; }},
        {"a line two pixels off",
         [&] {
             kept = packages[0].screenPoints[4];
             packages[0].screenPoints[4].y += 2;
         },
         [&] { packages[0].screenPoints[4] = kept; }},
        {"a wrong colour",
         [&] {
             colour = packages[1].markerColour;
             packages[1].markerColour = wxColour(colour.Red(), 255 - colour.Green(), colour.Blue());
         },
         [&] { packages[1].markerColour = colour; }},
    };
    for (const Fault& fault : faults) {
        // The plain paint of the faulty drawing against the fast one of the right drawing.
        const wxImage right = Fast(client, scroll);
        fault.make();
        const wxImage wrong = Plain(client, scroll);
        fault.undo();
        EXPECT_NE(Disagreement(right, wrong), "") << fault.what;
    }
    // A frame that kept what it showed before a change (as a paint that missed the change
    // would) and drew only a strip after a scroll.
    Fast(client, scroll);
    packages[0].groupColour = wxColour(0, 0, 255); // the canvas is not told
    const wxPoint moved(0, 20);
    const wxImage stale = Fast(client, moved);
    EXPECT_NE(Disagreement(stale, Plain(client, moved)), "") << "a stale frame";
    doc.SelectPackage(0);
}

// The window itself gets the fast rendering, and it shows the same drawing as the plain one.
TEST_F(FastPaint, TheWindowShowsTheDrawingOfThePlainPaint)
{
    TempDir dir;
    frame->SetClientSize(900, 600);
    frame->Show();
    frame->SendSizeEvent();
    Pump();
    const wxSize client = canvas->GetClientSize();
    ASSERT_GT(client.x, 100);
    ASSERT_GT(client.y, 100);
    LoadPicture(dir, 700, 520);
    AddPackages(3, 120);
    Doc().SetPackageShown(static_cast<PackageShown>(1));
    Doc().SetGridMode(static_cast<GridMode>(0));
    for (const int steps : {0, 3, -2}) {
        SetZoom(steps);
        canvas->Scroll(1, 1);
        Pump();
        int paints = 0;
        auto count = [&paints](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        };
        canvas->Bind(wxEVT_PAINT, count);
        canvas->Refresh();
        canvas->Update();
        const wxMilliClock_t deadline = wxGetLocalTimeMillis() + 2000;
        while (paints == 0 && wxGetLocalTimeMillis() < deadline) {
            wxYield();
            wxMilliSleep(10);
        }
        canvas->Unbind(wxEVT_PAINT, count);
        ASSERT_GT(paints, 0);
        wxBitmap bitmap(client.x, client.y);
        {
            wxClientDC window(canvas);
            wxMemoryDC memory(bitmap);
            memory.Blit(0, 0, client.x, client.y, &window, 0, 0);
        }
        int sx = 0, sy = 0;
        canvas->CalcUnscrolledPosition(0, 0, &sx, &sy);
        EXPECT_EQ(Disagreement(bitmap.ConvertToImage(), Plain(client, wxPoint(sx, sy))), "") << "zoom steps " << steps;
    }
}

// A marker is drawn where its point is, at any fraction of a device pixel, both ways.
TEST_F(FastPaint, AMarkerLiesWhereItsPointIsAtAnyFraction)
{
    const auto inkX = [](const wxImage& image) {
        double sum = 0, weight = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const double ink = 255 - image.GetRed(x, y);
                sum += ink * (x + 0.5);
                weight += ink;
            }
        return weight > 0 ? sum / weight : -1;
    };
    for (const int zoomSteps : {0, 2, -1}) {
        SetZoom(zoomSteps);
        const double zoom = canvas->GetZoom();
        for (const double fraction : {0.0, 0.125, 0.25, 0.5, 0.8}) {
            DataPackage package;
            package.dataType = PointsData;
            package.groupColour = wxColour(0, 0, 0);
            package.markerColour = wxColour(0, 0, 0);
            // Drawn on the middle of the image pixel the point names.
            const double deviceX = 60 + fraction;
            package.screenPoints = {wxRealPoint(deviceX / zoom - 0.5, 40 / zoom)};
            // No calibration marks to draw.
            CalibrationSettings settings;
            settings.calibScreen.clear();
            settings.calibReal.clear();
            Doc().Load({package}, settings, wxImage(), wxString());
            TestState(Doc()).packages[0].selectedRows.clear();
            Announce(DocumentChange::Selection);
            for (const bool fast : {true, false}) {
                const wxImage image = GUIPanelTestAccess::RenderFrame(*canvas, wxSize(120, 80), wxPoint(0, 0), fast);
                EXPECT_NEAR(inkX(image), deviceX, 0.125)
                    << (fast ? "fast" : "plain") << ", zoom " << zoom << ", fraction " << fraction;
            }
        }
    }
}

} // namespace
