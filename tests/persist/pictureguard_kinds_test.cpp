// The picture check on every kind the image handlers find by content, beyond the four a
// project uses: a whole picture passes and loads, every cut is refused, a huge claim is refused
// before decoding. Each once crashed in wxBitmap, divided by zero or loaded padded with black.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "persist/pictureguard.h"
#include "testfiles.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Encode(wxBitmapType type, int width = 21, int height = 13)
{
    static const bool handlers = (wxInitAllImageHandlers(), true);
    (void)handlers;
    return EncodePicture(PatternPicture(width, height), type);
}

wxString Check(const Bytes& bytes)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return CheckPicture(in, "/x/picture");
}

PictureHeader Read(const Bytes& bytes)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return ReadPictureHeader(in);
}

Bytes FromText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

struct Kind {
    const char* name;
    wxBitmapType type;
    PictureHeader::Format format;
};

class PictureKinds : public testing::TestWithParam<Kind>
{ };

TEST_P(PictureKinds, AWholePicturePassesAndEveryCutIsRefused)
{
    const Bytes whole = Encode(GetParam().type);
    const PictureHeader h = Read(whole);
    EXPECT_EQ(h.format, GetParam().format);
    EXPECT_EQ(h.width, 21u);
    EXPECT_EQ(h.height, 13u);
    EXPECT_TRUE(h.complete);
    EXPECT_EQ(Check(whole), "");
    for (size_t cut = 0; cut < whole.size(); cut += 1 + whole.size() / 97) {
        const Bytes part(whole.begin(), whole.begin() + cut);
        EXPECT_FALSE(Check(part).empty() && Read(part).format != PictureHeader::Unknown) << cut;
        const wxString message = Check(part);
        if (Read(part).format != PictureHeader::Unknown) {
            EXPECT_EQ(message, "The picture 'picture' is damaged or incomplete.") << cut;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, PictureKinds,
                         testing::Values(Kind{"PNM", wxBITMAP_TYPE_PNM, PictureHeader::Pnm},
                                         Kind{"PCX", wxBITMAP_TYPE_PCX, PictureHeader::Pcx},
                                         Kind{"TIFF", wxBITMAP_TYPE_TIFF, PictureHeader::Tiff},
                                         Kind{"TGA", wxBITMAP_TYPE_TGA, PictureHeader::Tga},
                                         Kind{"ICO", wxBITMAP_TYPE_ICO, PictureHeader::Ico},
                                         Kind{"CUR", wxBITMAP_TYPE_CUR, PictureHeader::Cur}),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// Pictures as the library writes them at a chart's size pass whole: a TIFF of many strips keeps
// their offsets and counts elsewhere in the file, a TIFF of two strips keeps them in its entries.
// Without their last byte, those whose end holds pixels are refused (a PCX ends in a byte that
// its decoder does not need).
TEST(PictureKinds, PicturesOfManyRowsPassWhole)
{
    for (const wxSize size : {wxSize(400, 300), wxSize(40, 2000), wxSize(3000, 2)}) {
        for (const wxBitmapType type : {wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_TGA, wxBITMAP_TYPE_PCX, wxBITMAP_TYPE_PNM}) {
            const Bytes whole = Encode(type, size.x, size.y);
            EXPECT_EQ(Check(whole), "") << size.x << "x" << size.y << " type " << type;
            const Bytes cut(whole.begin(), whole.end() - 1);
            if (type != wxBITMAP_TYPE_PCX) {
                EXPECT_NE(Check(cut), "") << size.x << "x" << size.y << " type " << type;
            }
        }
    }
}

// Small files that claim 40000 x 1 pixels, in each kind: refused from the header.
TEST(PictureKinds, AHugeClaimIsRefusedBeforeDecoding)
{
    std::string tga(18, '\0');
    tga[2] = 2, tga[12] = char(40000 & 0xff), tga[13] = char(40000 >> 8), tga[14] = 1, tga[16] = 24;
    std::string pcx(128, '\0');
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = char(39999 & 0xff), pcx[9] = char(39999 >> 8);
    pcx[65] = 3, pcx[66] = char(40000 & 0xff), pcx[67] = char(40000 >> 8);
    const std::string cases[] = {
        "P6\n40000 1\n255\n", "P5\n40000 1 65535\n", "P3\n40000 1\n255\n1 2 3\n", tga, pcx,
    };
    for (const std::string& c : cases) {
        const wxString message = Check(FromText(c));
        EXPECT_NE(message.find("is too large: 40000 x 1 pixels"), wxString::npos) << c.substr(0, 2) << ": " << message;
    }
}

// Files the decoders took badly: refused as damaged.
TEST(PictureKinds, DamagedHeadersAreRefused)
{
    const char* const cases[] = {
        "P5\n3 2\n0\n\x01\x02\x03\x04\x05\x06", // maximum value 0: a division by zero
        "P2\n3 2\n0\n1 2 3 4 5 6\n",
        "P6\n2 2\n255\n\x01\x02\x03", // three bytes of twelve
        "P3\n2 1\n255\n1 2 3 4 5\n",  // five numbers of six
        "II*\0 a tiff header",        // its first directory is not there
    };
    for (const char* c : cases) {
        const std::string text(c, c + (std::string(c).rfind("FORM", 0) == 0 ? 12 : std::strlen(c)));
        EXPECT_EQ(Check(FromText(text)), "The picture 'picture' is damaged or incomplete.") << c;
    }
    // An XPM is read for its size, and refused whatever it is.
    const Bytes xpm = Encode(wxBITMAP_TYPE_XPM);
    EXPECT_EQ(Read(xpm).format, PictureHeader::Xpm);
    EXPECT_EQ(Read(xpm).width, 21u);
    EXPECT_TRUE(Read(xpm).complete);
    EXPECT_EQ(Check(xpm), "The picture 'picture' is of a kind Tolvek Digitizer does not read (XPM).");
    // A negative count of colours, read as a number near 2^64, is no whole XPM (found by the
    // fuzzer: the sum of the counts wrapped round and the rows were looked for before the text).
    const Bytes negative =
        FromText("/* XPM */\nstatic const char *x[] = {\n\"9 7 -3 1\",\n\"a c #000000\",\n\"b\"};\n");
    EXPECT_EQ(Read(negative).format, PictureHeader::Xpm);
    EXPECT_FALSE(Read(negative).complete);
    // An IFF, of size zero or whole, is refused: the library's decoder is unsafe on either.
    for (const std::string& iff : {std::string("FORM\0\0\0\0ILBM", 12), std::string("FORM\0\0\0\x04ILBM", 12)})
        EXPECT_EQ(Check(FromText(iff)), "The picture 'picture' is of a kind Tolvek Digitizer does not read (IFF).");
    std::string tga(18, '\0');
    tga[2] = 2, tga[12] = 4, tga[14] = 4, tga[16] = 24;
    EXPECT_EQ(Check(FromText(tga + std::string(47, 'x'))), "The picture 'picture' is damaged or incomplete.");
    EXPECT_EQ(Check(FromText(tga + std::string(48, 'x'))), "");
    // Indexed pixels without a palette: the decoder read through a null one (found by the fuzzer).
    tga[2] = 1, tga[16] = 8;
    EXPECT_EQ(Check(FromText(tga + std::string(16, 'x'))), "The picture 'picture' is damaged or incomplete.");
}

} // namespace
