// The window paint draws only what lies in view, and only the part of the picture in view; the
// plain paint draws everything. Both must put the same pixels on the screen.
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "guitest.h"

namespace
{

class FastPaint : public FrameTest
{
protected:
    // Paints the canvas the chosen way and reads the window back, waiting (two seconds at most)
    // until a paint has come through.
    wxImage PaintAndCapture(bool fast)
    {
        GUIPanelTestAccess::fastPaint(*canvas) = fast;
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
        EXPECT_GT(paints, 0);
        const wxSize client = canvas->GetClientSize();
        wxBitmap bitmap(client.x, client.y);
        {
            wxClientDC window(canvas);
            wxMemoryDC memory(bitmap);
            memory.Blit(0, 0, client.x, client.y, &window, 0, 0);
        }
        return bitmap.ConvertToImage();
    }
};

// A picture with detail everywhere, so that a wrongly placed or filtered part shows.
wxString MakePicture(const TempDir& dir)
{
    wxImage picture(700, 520);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            picture.SetRGB(x, y, static_cast<unsigned char>(x * 7 + y), static_cast<unsigned char>(y * 3),
                           (x / 9 + y / 7) % 2 ? 255 : static_cast<unsigned char>(x ^ y));
    picture.SetRGB(wxRect(200, 200, 40, 30), 255, 255, 255);
    const wxString path = dir.File("detail.png");
    EXPECT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
}

TEST_F(FastPaint, PutsTheSamePixelsOnTheWindowAsThePlainPaint)
{
    TempDir dir;
    frame->SetClientSize(900, 600);
    frame->Show();
    frame->SendSizeEvent();
    Pump();
    ASSERT_GT(canvas->GetClientSize().x, 100);
    ASSERT_GT(canvas->GetClientSize().y, 100);
    canvas->LoadImage(MakePicture(dir));
    std::vector<DataPackage> packages;
    for (int n = 0; n < 3; ++n) {
        DataPackage package;
        package.groupColour = wxColour(40 * n, 200, 90);
        package.markerColour = wxColour(250, 30 * n, 10);
        package.dataType = static_cast<DataType>(n == 1 ? 1 : 0);
        package.polygonType = static_cast<PolygonType>(n == 2 ? 1 : 0);
        for (int i = 0; i < 120; ++i) {
            // Points across the picture and beyond it, so some lie in view and some do not.
            const double x = -30 + (i * 37 + n * 101) % 800 + 0.37 * n;
            const double y = -20 + (i * 53 + n * 67) % 600 + 0.61;
            package.screenPoints.emplace_back(x, y);
        }
        package.realPoints = package.screenPoints;
        packages.push_back(package);
    }
    Document& doc = canvas->GetDocument();
    doc.ReplacePackages(packages);
    for (int n = 0; n < 3; ++n) doc.SetSelectedPoints(n, {0, 5, 17, 60, 119});
    doc.SelectPackage(2);
    doc.SetSelectedPoints(2, {0, 5, 17, 60, 119});
    canvas->SetPackageShown(1);
    canvas->SetGridMode(0);

    struct Case
    {
        int zoomSteps; // positive in, negative out
        int scrollX, scrollY;
    };
    const Case cases[] = {{0, 0, 0}, {0, 3, 2}, {3, 4, 5}, {5, 20, 13}, {-2, 0, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        while (canvas->GetZoom() > 1.0001)
            canvas->ZoomOut();
        while (canvas->GetZoom() < 0.9999)
            canvas->ZoomIn();
        for (int i = 0; i < c.zoomSteps; ++i)
            canvas->ZoomIn();
        for (int i = 0; i < -c.zoomSteps; ++i)
            canvas->ZoomOut();
        canvas->Scroll(c.scrollX, c.scrollY);
        Pump();
        const wxImage plain = PaintAndCapture(false);
        const wxImage fast = PaintAndCapture(true);
        ASSERT_EQ(fast.GetSize(), plain.GetSize());
        const size_t bytes = static_cast<size_t>(plain.GetWidth()) * plain.GetHeight() * 3;
        size_t differing = 0;
        for (size_t i = 0; i < bytes; ++i)
            differing += fast.GetData()[i] != plain.GetData()[i];
        EXPECT_EQ(differing, 0u) << "zoom steps " << c.zoomSteps << ", scroll " << c.scrollX << "," << c.scrollY;
    }
}

}  // namespace
