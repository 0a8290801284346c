// The canvas picture: loading, the Bitmap Angle, zoom and the scroll settings that follow.
#include <wx/file.h>

#include "guitest.h"

namespace
{

// A canvas on its own, in a frame small enough that the virtual sizes below exceed its client
// area (the window reports the larger of the two).
class Picture : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "picture", wxDefaultPosition, wxSize(120, 80));
        canvas = new GUIPanel(frame, wxID_ANY);
        frame->Show();
        Pump();
    }
    void TearDown() override
    {
        frame->Destroy();
        Pump();
    }

    // A picture of width x height: blue, a red pixel at the top-left corner, a green one at the
    // bottom-right corner and a white block (transparent once shown) at (2, 2)-(5, 5).
    wxString MakePicture(const wxString& name, int width, int height)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 0, 0, 255);
        image.SetRGB(0, 0, 255, 0, 0);
        image.SetRGB(width - 1, height - 1, 0, 255, 0);
        image.SetRGB(wxRect(2, 2, 4, 4), 255, 255, 255);
        const wxString path = dir.File(name);
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    wxSize VirtualSize() const { return canvas->GetVirtualSize(); }
    // What the window reports for a virtual size of size: never less than its client area.
    wxSize Reported(const wxSize& size) const
    {
        const wxSize client = canvas->GetClientSize();
        return wxSize(std::max(size.x, client.x), std::max(size.y, client.y));
    }

    TempDir dir;
    wxFrame* frame = nullptr;
    GUIPanel* canvas = nullptr;
};

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST_F(Picture, LoadShowsThePictureAtTheBitmapsTopLeftWithWhiteTransparent)
{
    canvas->m_calibScreen = {wxRealPoint(3, 4), wxRealPoint(50, 60)};
    canvas->LoadImage(MakePicture("a.png", 200, 100));

    const wxImage& image = canvas->GetImage();
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetSize(), wxSize(200, 100));
    ASSERT_TRUE(image.HasMask());
    EXPECT_EQ(wxColour(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue()), *wxWHITE);

    // The rotation, even by 0, makes its box one pixel larger on each axis; positions are in
    // that box, so the bitmap keeps it.
    const wxBitmap& bitmap = canvas->GetBitmap();
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetSize(), wxSize(201, 101));
    ASSERT_NE(bitmap.GetMask(), nullptr);
    const wxImage shown = bitmap.ConvertToImage();
    EXPECT_EQ(Pixel(shown, 0, 0), *wxRED);
    EXPECT_EQ(Pixel(shown, 199, 99), *wxGREEN);
    EXPECT_EQ(Pixel(shown, 100, 50), *wxBLUE);
    ASSERT_TRUE(shown.HasMask());
    EXPECT_TRUE(shown.IsTransparent(3, 3));
    EXPECT_FALSE(shown.IsTransparent(100, 50));
    EXPECT_TRUE(shown.IsTransparent(200, 100));

    EXPECT_EQ(VirtualSize(), Reported(wxSize(201, 101)));
    int xUnit = 0, yUnit = 0;
    canvas->GetScrollPixelsPerUnit(&xUnit, &yUnit);
    EXPECT_EQ(xUnit, 50);
    EXPECT_EQ(yUnit, 50);

    // Loading changes neither the view settings nor the calibration.
    EXPECT_EQ(canvas->GetZoom(), 1.0);
    EXPECT_EQ(canvas->GetAngle(), 0.0);
    EXPECT_EQ(canvas->m_calibScreen[0], wxRealPoint(3, 4));
}

TEST_F(Picture, ALaterLoadReplacesThePictureAndKeepsAngleAndZoom)
{
    canvas->LoadImage(MakePicture("a.png", 200, 100));
    canvas->SetBitmapAngle(30);
    canvas->ZoomIn();
    const double zoom = canvas->GetZoom();

    canvas->LoadImage(MakePicture("b.png", 40, 30));
    EXPECT_EQ(canvas->GetImage().GetSize(), wxSize(40, 30));
    EXPECT_EQ(canvas->GetAngle(), 30.0);
    EXPECT_EQ(canvas->GetZoom(), zoom);
    const wxSize bitmap = canvas->GetBitmap().GetSize();
    // Turned by 30 degrees: the box is larger than the picture on both axes.
    EXPECT_GT(bitmap.x, 41);
    EXPECT_GT(bitmap.y, 31);
    EXPECT_EQ(VirtualSize(), Reported(wxSize(static_cast<int>(bitmap.x * zoom), static_cast<int>(bitmap.y * zoom))));
}

TEST_F(Picture, ZoomStepsByOnePointFourUpToItsLimits)
{
    canvas->LoadImage(MakePicture("a.png", 200, 100));
    ASSERT_EQ(canvas->GetBitmap().GetSize(), wxSize(201, 101));
    ASSERT_LT(canvas->GetClientSize().x, 201);
    ASSERT_LT(canvas->GetClientSize().y, 101);

    const double in[] = {1.4, 1.96, 2.744, 3.8416, 5.37824, 7.529536, 10.5413504, 10.5413504};
    for (size_t i = 0; i < sizeof in / sizeof in[0]; ++i) {
        canvas->ZoomIn();
        EXPECT_NEAR(canvas->GetZoom(), in[i], 1e-9) << "zoom in step " << i + 1;
        if (i == 0) {
            EXPECT_EQ(VirtualSize(), Reported(wxSize(281, 141)));  // 281.4 x 141.4 truncated
        } else if (i == 1) {
            EXPECT_EQ(VirtualSize(), Reported(wxSize(393, 197)));  // 393.96 x 197.96 truncated
        }
    }
    // The eighth step left the zoom alone but still set the virtual size for it.
    EXPECT_EQ(VirtualSize(), Reported(wxSize(static_cast<int>(201 * in[7]), static_cast<int>(101 * in[7]))));

    GUIPanelTestAccess::zoom(*canvas) = 1.0;
    const double out[] = {0.714285714, 0.510204082, 0.364431487, 0.260308205, 0.185934432, 0.185934432};
    for (size_t i = 0; i < sizeof out / sizeof out[0]; ++i) {
        canvas->ZoomOut();
        EXPECT_NEAR(canvas->GetZoom(), out[i], 1e-8) << "zoom out step " << i + 1;
    }
}

TEST_F(Picture, WithoutAPictureZoomDoesNothingAndTheAngleWaitsForTheNextLoad)
{
    canvas->ZoomIn();
    EXPECT_EQ(canvas->GetZoom(), 1.0);
    canvas->ZoomOut();
    EXPECT_EQ(canvas->GetZoom(), 1.0);

    canvas->SetBitmapAngle(90);
    EXPECT_EQ(canvas->GetAngle(), 90.0);
    EXPECT_FALSE(canvas->GetBitmap().IsOk());

    canvas->LoadImage(MakePicture("a.png", 200, 100));
    const wxSize turned = canvas->GetBitmap().GetSize();
    EXPECT_GT(turned.x, 100);
    EXPECT_GT(turned.y, 200);
    EXPECT_LT(turned.x, turned.y);
}

TEST_F(Picture, TheAngleTurnsTheShownBitmapOnlyByTwentyTwoSevenths)
{
    canvas->LoadImage(MakePicture("a.png", 200, 100));
    canvas->m_calibScreen = {wxRealPoint(3, 4), wxRealPoint(50, 60)};

    canvas->SetBitmapAngle(90);
    const wxSize turned = canvas->GetBitmap().GetSize();
    // 90 stands for a little more than a quarter turn (22/7 for pi), so the box of the turned
    // 200 x 100 picture is wider than 100 and taller than 200.
    EXPECT_GT(turned.x, 100);
    EXPECT_GT(turned.y, 200);
    EXPECT_EQ(VirtualSize(), Reported(turned));
    // The loaded picture itself and the stored positions are not turned.
    EXPECT_EQ(canvas->GetImage().GetSize(), wxSize(200, 100));
    EXPECT_EQ(canvas->m_calibScreen[1], wxRealPoint(50, 60));

    // The corners that the turn uncovers are transparent.
    canvas->SetBitmapAngle(45);
    const wxImage shown = canvas->GetBitmap().ConvertToImage();
    ASSERT_TRUE(shown.HasMask());
    EXPECT_TRUE(shown.IsTransparent(0, 0));
    EXPECT_FALSE(shown.IsTransparent(shown.GetWidth() / 2, shown.GetHeight() / 2));

    canvas->SetBitmapAngle(0);
    EXPECT_EQ(canvas->GetBitmap().GetSize(), wxSize(201, 101));
}

// Files that are not pictures. The library says why in its own words; the canvas keeps what it
// had, whole: the picture as loaded and the bitmap shown from it.
struct BadFile {
    const char* name;
    const char* what;
};

class BadPicture : public Picture, public testing::WithParamInterface<BadFile>
{
protected:
    wxString MakeBadFile()
    {
        const wxString path = dir.File(GetParam().name);
        const std::string what = GetParam().what;
        if (what == "text") {
            wxFile(path, wxFile::write).Write(wxString("1.5 2.5\nnot a picture\n"));
        } else if (what == "empty") {
            wxFile file(path, wxFile::write);
        } else if (what == "truncated") {
            wxImage image(64, 64);
            image.SetRGB(wxRect(0, 0, 64, 64), 10, 200, 30);
            const wxString whole = dir.File("whole.png");
            EXPECT_TRUE(image.SaveFile(whole, wxBITMAP_TYPE_PNG));
            wxFile in(whole);
            std::vector<char> data(static_cast<size_t>(in.Length()));
            in.Read(data.data(), data.size());
            wxFile(path, wxFile::write).Write(data.data(), data.size() / 2);
        }
        return path;
    }
};

TEST_P(BadPicture, IsReportedByTheLibraryAndTheCanvasKeepsItsPicture)
{
    canvas->LoadImage(MakePicture("good.png", 30, 20));
    canvas->ZoomIn();
    const wxSize bitmap = canvas->GetBitmap().GetSize();
    const wxSize virtualSize = VirtualSize();
    const wxString bad = MakeBadFile();

    {
        LogCapture log;
        canvas->LoadImage(bad);
        EXPECT_FALSE(log.errors.empty());
        // A cut picture is refused from its header, in the program's words, before decoding.
        const bool cut = std::string(GetParam().what) == "truncated";
        EXPECT_TRUE(log.Contains(cut ? "is damaged or incomplete" : "Failed to load image")) << GetParam().what;
    }
    const wxImage& image = canvas->GetImage();
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetSize(), wxSize(30, 20));
    EXPECT_EQ(Pixel(image, 0, 0), *wxRED);
    ASSERT_TRUE(canvas->GetBitmap().IsOk());
    EXPECT_EQ(canvas->GetBitmap().GetSize(), bitmap);
    EXPECT_EQ(VirtualSize(), virtualSize);

    // Still a working picture: it turns as before.
    canvas->SetBitmapAngle(90);
    EXPECT_GT(canvas->GetBitmap().GetHeight(), 30);
}

TEST_P(BadPicture, LeavesACanvasWithoutPictureWithout)
{
    const wxString bad = MakeBadFile();
    {
        LogCapture log;
        canvas->LoadImage(bad);
        EXPECT_FALSE(log.errors.empty());
    }
    EXPECT_FALSE(canvas->GetImage().IsOk());
    EXPECT_FALSE(canvas->GetBitmap().IsOk());
}

INSTANTIATE_TEST_SUITE_P(Files, BadPicture,
                         testing::Values(BadFile{"notes.txt", "text"}, BadFile{"empty.png", "empty"},
                                         BadFile{"cut.png", "truncated"}, BadFile{"missing.png", "missing"}),
                         [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.what); });

}  // namespace
