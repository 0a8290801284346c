// The window paint renders the canvas into an image before it copies it to the window. The fast
// way (caches, tiles drawn on several threads with cairo directly, only what is in view) must give
// the very bytes of the plain way (everything through the graphics context, in one go), whatever
// the scene, the zoom, the scroll position and whatever changed since the last paint.
#include <algorithm>
#include <sstream>
#include <string>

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

class PaintBuffers : public FrameTest
{
protected:
    // A picture with detail everywhere and white (the mask colour) in places, so that a wrongly
    // placed, filtered or masked part shows.
    void LoadPicture(const TempDir& dir, int width, int height)
    {
        wxImage picture(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.SetRGB(x, y, static_cast<unsigned char>(x * 5 + y), static_cast<unsigned char>(y * 3 + x / 3),
                               (x / 7 + y / 5) % 2 ? 255 : static_cast<unsigned char>(x ^ y));
        picture.SetRGB(wxRect(width / 3, height / 3, 30, 20), 255, 255, 255);
        const wxString path = dir.File("detail.png");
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
            package.dataType = n % 3 == 1 ? 1 : 0;
            package.polygonType = n % 3 == 2 ? 1 : 0;
            for (int i = 0; i < points; ++i) {
                const double x = -30 + (i * 37 + n * 101) % 520 + 0.37 * n + i * 0.013;
                const double y = -20 + (i * 53 + n * 67) % 410 + 0.61 - i * 0.007;
                package.screenPoints.emplace_back(x, y);
            }
            package.realPoints = package.screenPoints;
            package.selectedRows = {0, 5, 17, points - 1, points + 3};
            canvas->m_packages.push_back(package);
        }
        canvas->m_selectedPackage = count - 1;
    }

    void SetZoom(int steps)
    {
        while (canvas->GetZoom() > 1.0001) canvas->ZoomOut();
        while (canvas->GetZoom() < 0.9999) canvas->ZoomIn();
        for (int i = 0; i < steps; ++i) canvas->ZoomIn();
        for (int i = 0; i < -steps; ++i) canvas->ZoomOut();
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
};

struct Case
{
    int zoomSteps; // positive in, negative out
    wxSize client;
    wxPoint scroll; // device pixels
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
    canvas->m_calibScreen = {wxRealPoint(40.3, 60.7), wxRealPoint(300.5, 200)};
    canvas->m_calibReal = {wxRealPoint(1, 2), wxRealPoint(3.5, 4)};
    for (const Case& c : kCases) {
        SetZoom(c.zoomSteps);
        EXPECT_EQ(FastAgainstPlain(c.client, c.scroll), "")
            << "zoom steps " << c.zoomSteps << ", scroll " << c.scroll.x << "," << c.scroll.y;
    }
}

}  // namespace
namespace {
TEST_F(PaintBuffers, ScratchDiag)
{
    TempDir dir;
    LoadPicture(dir, 470, 360);
    AddPackages(4, 150);
    canvas->SetGridMode(0);
    const int modes[][2] = {{2, 0}, {2, 1}, {1, 0}, {1, 1}};
    for (auto& m : modes) {
        canvas->SetPackageShown(m[0]);
        for (auto& p : canvas->m_packages) p.selectedRows = m[1] ? std::vector<int>{0, 5, 17} : std::vector<int>{};
        for (const Case& c : kCases) {
            SetZoom(c.zoomSteps);
            EXPECT_EQ(FastAgainstPlain(c.client, c.scroll), "")
                << "shown " << m[0] << " sel " << m[1] << " zoom steps " << c.zoomSteps;
        }
    }
}
}
namespace {
TEST_F(PaintBuffers, ScratchDiag2)
{
    AddPackages(4, 150);
    canvas->SetGridMode(3);
    canvas->SetPackageShown(1);
    int type = getenv("PTYPE") ? atoi(getenv("PTYPE")) : 1;
    for (auto& p : canvas->m_packages) { p.selectedRows.clear(); p.dataType = type; }
    const wxSize client(400, 300);
    const wxImage fast = GUIPanelTestAccess::RenderFrame(*canvas, client, wxPoint(0,0), true);
    const wxImage plain = GUIPanelTestAccess::RenderFrame(*canvas, client, wxPoint(0,0), false);
    int shown = 0;
    for (int y = 0; y < 300; ++y) for (int x = 0; x < 400; ++x) {
        int i = (y*400+x)*3;
        if (memcmp(fast.GetData()+i, plain.GetData()+i, 3) && shown++ < 40)
            printf("(%d,%d) fast %d %d %d plain %d %d %d\n", x, y, fast.GetData()[i], fast.GetData()[i+1], fast.GetData()[i+2], plain.GetData()[i], plain.GetData()[i+1], plain.GetData()[i+2]);
    }
    printf("total %d\n", shown);
}
}
