// Hostile and damaged files met by the main window: pictures too large to hold or cut short.
#include <functional>
#include <string>
#include <vector>

#include <wx/file.h>
#include <wx/mstream.h>
#include <wx/quantize.h>

#include "guitest.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Encode(const wxImage& picture, wxBitmapType type)
{
    wxImage image = picture;
    if (type == wxBITMAP_TYPE_GIF) {
        wxImage reduced;
        wxQuantize::Quantize(picture, reduced, 16);
        image = reduced;
    }
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, type));
    Bytes bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

wxImage Stripes(int width, int height)
{
    wxImage image(width, height);
    for (int x = 0; x < width; ++x)
        image.SetRGB(wxRect(x, 0, 1, height), (x * 7) & 0xff, 90, (x * 3) & 0xff);
    return image;
}

void Put32(Bytes& b, size_t at, std::uint32_t v, bool big)
{
    for (int i = 0; i < 4; ++i)
        b[at + (big ? 3 - i : i)] = (v >> (8 * i)) & 0xff;
}
void Put16(Bytes& b, size_t at, unsigned v, bool big)
{
    b[at + (big ? 1 : 0)] = v & 0xff;
    b[at + (big ? 0 : 1)] = (v >> 8) & 0xff;
}

Bytes HugePng()
{
    Bytes b = Encode(Stripes(40, 30), wxBITMAP_TYPE_PNG);
    Put32(b, 16, 100000, true);
    Put32(b, 20, 100000, true);
    return b;
}
Bytes HugeBmp()
{
    Bytes b = Encode(Stripes(40, 30), wxBITMAP_TYPE_BMP);
    Put32(b, 18, 100000, false);
    Put32(b, 22, 100000, false);
    return b;
}
Bytes HugeGif()
{
    Bytes b = Encode(Stripes(40, 30), wxBITMAP_TYPE_GIF);
    Put16(b, 6, 65535, false);
    Put16(b, 8, 65535, false);
    return b;
}
Bytes HugeJpeg()
{
    Bytes b = Encode(Stripes(40, 30), wxBITMAP_TYPE_JPEG);
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            Put16(b, i + 5, 65535, true);
            Put16(b, i + 7, 65535, true);
            break;
        }
    return b;
}
Bytes Cut(wxBitmapType type)
{
    Bytes b = Encode(Stripes(300, 200), type);
    b.resize(b.size() * 2 / 3);
    return b;
}

struct PictureCase
{
    const char* name;
    std::function<Bytes()> make;
    const char* message;
};

class HostilePicture : public FrameTest, public testing::WithParamInterface<PictureCase>
{
protected:
    TempDir dir;
};

TEST_P(HostilePicture, IsRefusedWithAMessageAndTheCanvasKeepsItsPicture)
{
    const wxString good = dir.File("good.png");
    ASSERT_TRUE(Stripes(60, 40).SaveFile(good, wxBITMAP_TYPE_PNG));
    canvas->LoadImage(good);
    canvas->SetBitmapAngle(30);
    const wxSize bitmap = canvas->GetBitmap().GetSize();

    const wxString path = dir.File(GetParam().name);
    const Bytes bytes = GetParam().make();
    ASSERT_TRUE(wxFile(path, wxFile::write).Write(bytes.data(), bytes.size()));
    {
        LogCapture log;
        canvas->LoadImage(path);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(GetParam().message), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find(std::string("'") + GetParam().name + "'"), std::string::npos) << log.errors[0];
    }
    ASSERT_TRUE(canvas->GetImage().IsOk());
    EXPECT_EQ(canvas->GetImage().GetSize(), wxSize(60, 40));
    EXPECT_EQ(canvas->GetImage().GetRed(5, 5), (5 * 7) & 0xff);
    EXPECT_EQ(canvas->GetBitmap().GetSize(), bitmap);
}

// A real strip of 40000 x 100 pixels, small as a file and decodable: turned into a bitmap it
// would pass the 32767-pixel side of a GTK 3 bitmap, where wxBitmap crashes the program.
Bytes LongStrip()
{
    return Encode(Stripes(40000, 100), wxBITMAP_TYPE_PNG);
}

INSTANTIATE_TEST_SUITE_P(
    All, HostilePicture,
    testing::Values(PictureCase{"huge.png", HugePng, "100000 x 100000 pixels"},
                    PictureCase{"huge.bmp", HugeBmp, "100000 x 100000 pixels"},
                    PictureCase{"huge.gif", HugeGif, "65535 x 65535 pixels"},
                    PictureCase{"huge.jpg", HugeJpeg, "65535 x 65535 pixels"},
                    PictureCase{"strip.png", LongStrip, "is too large: 40000 x 100 pixels"},
                    PictureCase{"cut.png", [] { return Cut(wxBITMAP_TYPE_PNG); }, "is damaged or incomplete"},
                    PictureCase{"cut.jpg", [] { return Cut(wxBITMAP_TYPE_JPEG); }, "is damaged or incomplete"},
                    PictureCase{"cut.gif", [] { return Cut(wxBITMAP_TYPE_GIF); }, "is damaged or incomplete"},
                    PictureCase{"cut.bmp", [] { return Cut(wxBITMAP_TYPE_BMP); }, "is damaged or incomplete"}),
    [](const testing::TestParamInfo<PictureCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '.')
                c = '_';
        return name;
    });

TEST_F(FrameTest, TheLargestStripTheCanvasCanTurnLoadsAndTurns)
{
    // 32000 x 100: its diagonal stays under the bitmap side, at every angle.
    TempDir dir;
    const wxString path = dir.File("wide.png");
    ASSERT_TRUE(Stripes(32000, 100).SaveFile(path, wxBITMAP_TYPE_PNG));
    LogCapture log;
    canvas->LoadImage(path);
    EXPECT_TRUE(log.errors.empty());
    ASSERT_TRUE(canvas->GetBitmap().IsOk());
    EXPECT_EQ(canvas->GetBitmap().GetWidth(), 32001);
    canvas->SetBitmapAngle(1);
    EXPECT_TRUE(canvas->GetBitmap().IsOk());
    EXPECT_LE(canvas->GetBitmap().GetWidth(), 32767);
}

} // namespace
