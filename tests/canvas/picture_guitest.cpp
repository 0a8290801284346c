// The canvas picture: loading, the Bitmap Angle, zoom and the scroll settings that follow.
#include <wx/dcmemory.h>
#include <wx/file.h>
#include <wx/graphics.h>

#include <algorithm>
#include <random>

#include "guitest.h"

namespace {

// A canvas on its own, in a frame small enough that the virtual sizes below exceed its client
// area (the window reports the larger of the two).
class Picture : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "picture", wxDefaultPosition, wxSize(120, 80));
        canvas = new GUIPanel(frame, wxID_ANY, context);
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
    // The project the canvas shows; it outlives the canvas, which goes with the frame.
    ProjectContext context;
    ProjectContext& Context() { return context; }
    Document& Doc() { return context.Doc(); }
    GUIPanel* canvas = nullptr;
};

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST_F(Picture, LoadShowsThePictureAtTheBitmapsTopLeftWithWhiteTransparent)
{
    TestState(Doc()).settings.calibScreen = {wxRealPoint(3, 4), wxRealPoint(50, 60)};
    Context().LoadPicture(MakePicture("a.png", 200, 100));

    const wxImage& image = Doc().Picture();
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
    // One pixel a unit, so that zooming keeps an image point at its window pixel.
    EXPECT_EQ(xUnit, 1);
    EXPECT_EQ(yUnit, 1);

    // Loading changes neither the view settings nor the calibration.
    EXPECT_EQ(canvas->GetZoom(), 1.0);
    EXPECT_EQ(Doc().Settings().angle, 0.0);
    EXPECT_EQ(TestState(Doc()).settings.calibScreen[0], wxRealPoint(3, 4));
}

// A canvas made for a project that already holds a turned picture shows it as the canvas that
// was there at the load does.
TEST_F(Picture, ACanvasMadeLaterShowsThePictureAlreadyThere)
{
    Context().LoadPicture(MakePicture("a.png", 60, 40));
    Doc().SetAngle(30);
    ASSERT_TRUE(canvas->GetBitmap().IsOk());
    GUIPanel* later = new GUIPanel(frame, wxID_ANY, Context());
    ASSERT_TRUE(later->GetBitmap().IsOk());
    EXPECT_EQ(later->GetBitmap().GetSize(), canvas->GetBitmap().GetSize());
    // Scrolled over the bitmap at zoom 1 (its window smaller than that).
    later->SetSize(10, 10);
    EXPECT_EQ(later->GetVirtualSize(), later->GetBitmap().GetSize());
    const wxImage shown = canvas->GetBitmap().ConvertToImage(), shownLater = later->GetBitmap().ConvertToImage();
    EXPECT_TRUE(
        std::equal(shown.GetData(), shown.GetData() + shown.GetWidth() * shown.GetHeight() * 3, shownLater.GetData()));
    later->Destroy();
}

TEST_F(Picture, ALaterLoadReplacesThePictureAndKeepsAngleAndZoom)
{
    Context().LoadPicture(MakePicture("a.png", 200, 100));
    Doc().SetAngle(30);
    canvas->ZoomIn();
    const double zoom = canvas->GetZoom();

    Context().LoadPicture(MakePicture("b.png", 40, 30));
    EXPECT_EQ(Doc().Picture().GetSize(), wxSize(40, 30));
    EXPECT_EQ(Doc().Settings().angle, 30.0);
    EXPECT_EQ(canvas->GetZoom(), zoom);
    const wxSize bitmap = canvas->GetBitmap().GetSize();
    // Turned by 30 degrees: the box is larger than the picture on both axes.
    EXPECT_GT(bitmap.x, 41);
    EXPECT_GT(bitmap.y, 31);
    EXPECT_EQ(VirtualSize(), Reported(wxSize(static_cast<int>(bitmap.x * zoom), static_cast<int>(bitmap.y * zoom))));
}

TEST_F(Picture, ZoomStepsByOnePointFourUpToItsLimits)
{
    Context().LoadPicture(MakePicture("a.png", 200, 100));
    ASSERT_EQ(canvas->GetBitmap().GetSize(), wxSize(201, 101));
    ASSERT_LT(canvas->GetClientSize().x, 201);
    ASSERT_LT(canvas->GetClientSize().y, 101);

    const double in[] = {1.4, 1.96, 2.744, 3.8416, 5.37824, 7.529536, 10.5413504, 10.5413504};
    for (size_t i = 0; i < sizeof in / sizeof in[0]; ++i) {
        canvas->ZoomIn();
        EXPECT_NEAR(canvas->GetZoom(), in[i], 1e-9) << "zoom in step " << i + 1;
        if (i == 0) {
            EXPECT_EQ(VirtualSize(), Reported(wxSize(281, 141))); // 281.4 x 141.4 truncated
        } else if (i == 1) {
            EXPECT_EQ(VirtualSize(), Reported(wxSize(393, 197))); // 393.96 x 197.96 truncated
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

    Doc().SetAngle(90);
    EXPECT_EQ(Doc().Settings().angle, 90.0);
    EXPECT_FALSE(canvas->GetBitmap().IsOk());

    Context().LoadPicture(MakePicture("a.png", 200, 100));
    const wxSize turned = canvas->GetBitmap().GetSize();
    EXPECT_GT(turned.x, 100);
    EXPECT_GT(turned.y, 200);
    EXPECT_LT(turned.x, turned.y);
}

TEST_F(Picture, TheAngleTurnsTheShownBitmapOnlyByTwentyTwoSevenths)
{
    Context().LoadPicture(MakePicture("a.png", 200, 100));
    TestState(Doc()).settings.calibScreen = {wxRealPoint(3, 4), wxRealPoint(50, 60)};

    Doc().SetAngle(90);
    const wxSize turned = canvas->GetBitmap().GetSize();
    // 90 stands for a little more than a quarter turn (22/7 for pi), so the box of the turned
    // 200 x 100 picture is wider than 100 and taller than 200.
    EXPECT_GT(turned.x, 100);
    EXPECT_GT(turned.y, 200);
    EXPECT_EQ(VirtualSize(), Reported(turned));
    // The loaded picture itself and the stored positions are not turned.
    EXPECT_EQ(Doc().Picture().GetSize(), wxSize(200, 100));
    EXPECT_EQ(TestState(Doc()).settings.calibScreen[1], wxRealPoint(50, 60));

    // The corners that the turn uncovers are transparent.
    Doc().SetAngle(45);
    const wxImage shown = canvas->GetBitmap().ConvertToImage();
    ASSERT_TRUE(shown.HasMask());
    EXPECT_TRUE(shown.IsTransparent(0, 0));
    EXPECT_FALSE(shown.IsTransparent(shown.GetWidth() / 2, shown.GetHeight() / 2));

    Doc().SetAngle(0);
    EXPECT_EQ(canvas->GetBitmap().GetSize(), wxSize(201, 101));
}

// The shown bitmap is built straight from the turned pixels; it must be the bitmap that the
// library's own wxBitmap(image.Rotate(...)) gives, in every way the program or a user sees it:
// size, depth, the pixels and the mask it converts back to, and what it draws, whole or in
// part, at zoom 1 or scaled. Each picture goes through a series of angles, so that each bitmap
// is made in the memory of the one before, larger or smaller.
struct Turned {
    const char* name;
    int width, height;
    bool alpha;
};

class TurnedPicture : public Picture, public testing::WithParamInterface<Turned>
{
protected:
    // Noise, with a white block (transparent once shown), a flat grey patch (whose turned
    // pixels weigh four equal neighbours) and, with alpha, a transparent and a half-transparent
    // band.
    wxString MakeNoisyPicture()
    {
        const Turned& t = GetParam();
        wxImage image(t.width, t.height, false);
        std::mt19937 random(5u + t.width);
        for (long i = 0; i < 3L * t.width * t.height; ++i) image.GetData()[i] = static_cast<unsigned char>(random());
        image.SetRGB(wxRect(3, 3, 9, 7), 255, 255, 255);
        image.SetRGB(wxRect(t.width / 2, t.height / 3, t.width / 4, t.height / 4), 128, 128, 128);
        if (t.alpha) {
            image.SetAlpha();
            for (int y = 0; y < t.height; ++y) {
                for (int x = 0; x < t.width; ++x)
                    image.SetAlpha(x, y, y < 5 ? 0 : y < 10 ? 128 : static_cast<unsigned char>(random()));
            }
        }
        const wxString path = dir.File(wxString(t.name) + ".png");
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }
};

size_t DifferingBytes(const wxImage& a, const wxImage& b)
{
    if (a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha() || a.HasMask() != b.HasMask())
        return static_cast<size_t>(-1);
    const size_t pixels = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    size_t differing = 0;
    for (size_t i = 0; i < 3 * pixels; ++i) differing += a.GetData()[i] != b.GetData()[i];
    if (a.HasAlpha()) {
        for (size_t i = 0; i < pixels; ++i) differing += a.GetAlpha()[i] != b.GetAlpha()[i];
    }
    if (a.HasMask())
        differing += a.GetMaskRed() != b.GetMaskRed() || a.GetMaskGreen() != b.GetMaskGreen() ||
                     a.GetMaskBlue() != b.GetMaskBlue();
    return differing;
}

// part of bitmap drawn by a graphics context into a green picture, scaled, as the canvas paint
// draws it (the whole bitmap, or the part in view).
wxImage DrawnByGraphicsContext(const wxBitmap& bitmap, const wxRect& part, double scale)
{
    wxImage drawn(static_cast<int>(part.width * scale) + 4, static_cast<int>(part.height * scale) + 4);
    drawn.SetRGB(wxRect(drawn.GetSize()), 30, 160, 60);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(drawn));
        gc->Translate(2, 2);
        gc->Scale(scale, scale);
        if (part == wxRect(bitmap.GetSize()))
            gc->DrawBitmap(bitmap, 0, 0, part.width, part.height);
        else
            gc->DrawBitmap(bitmap.GetSubBitmap(part), 0, 0, part.width, part.height);
    }
    return drawn;
}

// bitmap drawn with its mask by a memory DC onto green.
wxImage DrawnByMemoryDC(const wxBitmap& bitmap)
{
    wxBitmap drawn(bitmap.GetWidth() + 4, bitmap.GetHeight() + 4, 24);
    {
        wxMemoryDC dc(drawn);
        dc.SetBackground(wxBrush(wxColour(30, 160, 60)));
        dc.Clear();
        dc.DrawBitmap(bitmap, 2, 2, true);
    }
    return drawn.ConvertToImage();
}

TEST_P(TurnedPicture, ShowsTheBitmapTheLibraryMakesFromTheTurnedImage)
{
    Context().LoadPicture(MakeNoisyPicture());
    const wxImage& image = Doc().Picture();
    ASSERT_TRUE(image.IsOk());
    ASSERT_EQ(image.HasAlpha(), GetParam().alpha);
    const wxPoint centre(image.GetWidth() / 2, image.GetHeight() / 2);

    for (double angle : {0.0, 7.0, 30.0, 90.0, -45.0, 180.0, 1.0, 0.0}) {
        SCOPED_TRACE(testing::Message() << "angle " << angle);
        Doc().SetAngle(angle);
        const wxBitmap& shown = canvas->GetBitmap();
        const wxBitmap library(image.Rotate((angle / 180.0) * 22.0 / 7.0, centre, true, nullptr));
        ASSERT_TRUE(shown.IsOk());
        ASSERT_EQ(shown.GetSize(), library.GetSize());
        EXPECT_EQ(shown.GetDepth(), library.GetDepth());
        ASSERT_NE(shown.GetMask(), nullptr);
        ASSERT_NE(library.GetMask(), nullptr);

        EXPECT_EQ(DifferingBytes(shown.ConvertToImage(), library.ConvertToImage()), 0u);
        EXPECT_EQ(DifferingBytes(shown.GetMask()->GetBitmap().ConvertToImage(),
                                 library.GetMask()->GetBitmap().ConvertToImage()),
                  0u);

        const wxRect whole(shown.GetSize());
        const wxRect part(shown.GetWidth() / 5, shown.GetHeight() / 4, shown.GetWidth() / 2, shown.GetHeight() / 3);
        for (double scale : {1.0, 1.4 * 1.4}) {
            EXPECT_EQ(DifferingBytes(DrawnByGraphicsContext(shown, whole, scale),
                                     DrawnByGraphicsContext(library, whole, scale)),
                      0u)
                << "scale " << scale;
            EXPECT_EQ(DifferingBytes(DrawnByGraphicsContext(shown, part, scale),
                                     DrawnByGraphicsContext(library, part, scale)),
                      0u)
                << "scale " << scale;
        }
        EXPECT_EQ(DifferingBytes(DrawnByMemoryDC(shown), DrawnByMemoryDC(library)), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, TurnedPicture,
                         testing::Values(Turned{"small", 61, 47, false}, Turned{"smallWithAlpha", 61, 47, true},
                                         // Large enough to be turned on several threads.
                                         Turned{"large", 700, 500, false}, Turned{"largeWithAlpha", 640, 480, true}),
                         [](const testing::TestParamInfo<Turned>& info) { return std::string(info.param.name); });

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
    Context().LoadPicture(MakePicture("good.png", 30, 20));
    canvas->ZoomIn();
    const wxSize bitmap = canvas->GetBitmap().GetSize();
    const wxSize virtualSize = VirtualSize();
    const wxString bad = MakeBadFile();

    {
        LogCapture log;
        Context().LoadPicture(bad);
        EXPECT_FALSE(log.errors.empty());
        // A cut picture is refused from its header, and a missing file before anything opens it,
        // in the program's words.
        const std::string what = GetParam().what;
        EXPECT_TRUE(log.Contains(what == "truncated" ? "is damaged or incomplete"
                                 : what == "missing" ? "The file '" + bad.ToStdString() + "' does not exist."
                                                     : "Failed to load image"))
            << what;
    }
    const wxImage& image = Doc().Picture();
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetSize(), wxSize(30, 20));
    EXPECT_EQ(Pixel(image, 0, 0), *wxRED);
    ASSERT_TRUE(canvas->GetBitmap().IsOk());
    EXPECT_EQ(canvas->GetBitmap().GetSize(), bitmap);
    EXPECT_EQ(VirtualSize(), virtualSize);

    // Still a working picture: it turns as before.
    Doc().SetAngle(90);
    EXPECT_GT(canvas->GetBitmap().GetHeight(), 30);
}

TEST_P(BadPicture, LeavesACanvasWithoutPictureWithout)
{
    const wxString bad = MakeBadFile();
    {
        LogCapture log;
        Context().LoadPicture(bad);
        EXPECT_FALSE(log.errors.empty());
    }
    EXPECT_FALSE(Doc().Picture().IsOk());
    EXPECT_FALSE(canvas->GetBitmap().IsOk());
}

INSTANTIATE_TEST_SUITE_P(Files, BadPicture,
                         testing::Values(BadFile{"notes.txt", "text"}, BadFile{"empty.png", "empty"},
                                         BadFile{"cut.png", "truncated"}, BadFile{"missing.png", "missing"}),
                         [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.what); });

} // namespace

namespace {

// A picture whose bitmap cannot be made: one longer than a bitmap's side (the picture guard keeps
// every loaded one within it, so it is set into the document directly). The canvas says so once,
// shows nothing, and goes on as without a picture; the project keeps the picture, and the next
// one shows.
TEST_F(Picture, APictureWhoseBitmapCannotBeMadeIsReportedAndTheCanvasStaysWhole)
{
    Context().LoadPicture(MakePicture("good.png", 60, 40));
    const wxSize good = canvas->GetBitmap().GetSize();
    {
        LogCapture log;
        Doc().SetPicture(wxImage(40000, 2), "long.png");
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0], "The picture could not be shown: turned by 0 degrees it is 40001 x 3 pixels, and the "
                                 "canvas shows at most 32767 pixels on a side. The project keeps the picture; import "
                                 "a smaller one to go on.");
        EXPECT_FALSE(canvas->GetBitmap().IsOk());
        EXPECT_EQ(Doc().Picture().GetSize(), wxSize(40000, 2));
        EXPECT_EQ(canvas->GetVirtualSize(), canvas->GetClientSize());
        canvas->ZoomIn();
        canvas->FitPicture();
        EXPECT_EQ(canvas->GetZoom(), 1.0);
        canvas->Refresh();
        canvas->Update();
        Pump();
        EXPECT_EQ(log.errors.size(), 1u);
    }
    Doc().Undo();
    ASSERT_TRUE(canvas->GetBitmap().IsOk());
    EXPECT_EQ(canvas->GetBitmap().GetSize(), good);
}

} // namespace
