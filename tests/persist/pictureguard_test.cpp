#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/quantize.h>

#include "persist/pictureguard.h"
#include "testfiles.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct FormatCase {
    const char* name;
    wxBitmapType type;
    PictureHeader::Format format;
};

void AddHandlers()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
}

// A small picture with a few colours, written by the image handlers as the type asks.
Bytes Encode(wxBitmapType type, int width = 37, int height = 23)
{
    AddHandlers();
    return EncodePicture(PatternPicture(width, height), type);
}

PictureHeader Read(const Bytes& bytes)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return ReadPictureHeader(in);
}

wxString Check(const Bytes& bytes, const PictureLimits& limits = PictureLimits())
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return CheckPicture(in, "/some/folder/chart.pic", limits);
}

bool Decodes(const Bytes& bytes)
{
    wxLogNull quiet;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    return image.LoadFile(in) && image.IsOk();
}

void Put16(Bytes& b, size_t at, unsigned v, bool big)
{
    b[at + (big ? 1 : 0)] = v & 0xff;
    b[at + (big ? 0 : 1)] = (v >> 8) & 0xff;
}
void Put32(Bytes& b, size_t at, std::uint32_t v, bool big)
{
    for (int i = 0; i < 4; ++i) b[at + (big ? 3 - i : i)] = (v >> (8 * i)) & 0xff;
}

// The same file with its header claiming width x height pixels.
Bytes Claim(Bytes b, PictureHeader::Format format, std::uint32_t width, std::uint32_t height)
{
    switch (format) {
    case PictureHeader::Png:
        Put32(b, 16, width, true);
        Put32(b, 20, height, true);
        break;
    case PictureHeader::Gif:
        Put16(b, 6, width, false);
        Put16(b, 8, height, false);
        break;
    case PictureHeader::Jpeg:
        for (size_t i = 2; i + 9 < b.size(); ++i)
            if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
                Put16(b, i + 5, height, true);
                Put16(b, i + 7, width, true);
                break;
            }
        break;
    case PictureHeader::Bmp:
        Put32(b, 18, width, false);
        Put32(b, 22, height, false);
        break;
    default:
        break;
    }
    return b;
}

class PictureGuardFormats : public testing::TestWithParam<FormatCase>
{ };

TEST_P(PictureGuardFormats, ReadsTheSizeOfAWholePictureAndLetsItThrough)
{
    const Bytes file = Encode(GetParam().type);
    const PictureHeader h = Read(file);
    EXPECT_EQ(h.format, GetParam().format);
    EXPECT_EQ(h.width, 37u);
    EXPECT_EQ(h.height, 23u);
    EXPECT_TRUE(h.complete);
    EXPECT_TRUE(Check(file).empty()) << Check(file);
}

TEST_P(PictureGuardFormats, RefusesEveryCutOfTheFile)
{
    const Bytes file = Encode(GetParam().type);
    for (size_t length = 0; length < file.size(); ++length) {
        const Bytes cut(file.begin(), file.begin() + length);
        const wxString message = Check(cut);
        if (length < 2) {
            // Too short to tell the format: the image handlers decide, and find nothing.
            EXPECT_TRUE(message.empty());
            continue;
        }
        EXPECT_NE(message.find("damaged or incomplete"), wxString::npos)
            << GetParam().name << " cut to " << length << " of " << file.size() << " bytes: '" << message << "'";
        EXPECT_NE(message.find("'chart.pic'"), wxString::npos) << message;
    }
}

TEST_P(PictureGuardFormats, RefusesAHugeClaimBeforeDecoding)
{
    // GIF and JPEG headers hold 16-bit sides; PNG and BMP up to 31 bits.
    const bool sixteenBits = GetParam().format == PictureHeader::Gif || GetParam().format == PictureHeader::Jpeg;
    const std::uint32_t side = sixteenBits ? 65535 : 100000;
    const Bytes huge = Claim(Encode(GetParam().type), GetParam().format, side, side);
    const PictureHeader h = Read(huge);
    EXPECT_EQ(h.width, side);
    EXPECT_EQ(h.height, side);
    const wxString message = Check(huge);
    EXPECT_NE(message.find("is too large"), wxString::npos) << message;
    EXPECT_NE(message.find(wxString::Format("%u x %u pixels", side, side)), wxString::npos) << message;
}

TEST_P(PictureGuardFormats, DrawsTheLineAtTheLargestPictureTheCanvasCanTurn)
{
    // A square of 23168 pixels has a diagonal of 32764.2: turned by the worst angle, its box has
    // sides of 32767 pixels, the largest a bitmap can have. One pixel more is refused.
    const Bytes file = Encode(GetParam().type);
    const Bytes fits = Claim(file, GetParam().format, 23168, 23168);
    const Bytes over = Claim(file, GetParam().format, 23169, 23169);
    EXPECT_EQ(LargestTurnedSide(Read(fits)), 32767u);
    EXPECT_EQ(Check(fits).find("too large"), wxString::npos) << Check(fits);
    EXPECT_NE(Check(over).find("too large"), wxString::npos) << Check(over);
    // A long strip is held by its diagonal as well, not by its area.
    EXPECT_EQ(Check(Claim(file, GetParam().format, 32760, 100)).find("too large"), wxString::npos);
    EXPECT_NE(Check(Claim(file, GetParam().format, 32766, 100)).find("too large"), wxString::npos);
}

TEST_P(PictureGuardFormats, RefusesWhatExceedsTheMemoryBudget)
{
    const Bytes file = Encode(GetParam().type);
    const PictureHeader h = Read(file);
    PictureLimits limits;
    limits.memoryBytes = EstimatePictureBytes(h);
    EXPECT_TRUE(Check(file, limits).empty());
    limits.memoryBytes -= 1;
    EXPECT_NE(Check(file, limits).find("more memory"), wxString::npos);
}

INSTANTIATE_TEST_SUITE_P(All, PictureGuardFormats,
                         testing::Values(FormatCase{"png", wxBITMAP_TYPE_PNG, PictureHeader::Png},
                                         FormatCase{"gif", wxBITMAP_TYPE_GIF, PictureHeader::Gif},
                                         FormatCase{"jpeg", wxBITMAP_TYPE_JPEG, PictureHeader::Jpeg},
                                         FormatCase{"bmp", wxBITMAP_TYPE_BMP, PictureHeader::Bmp}),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(PictureGuard, CutPicturesThatTheHandlersWouldStillLoadAreRefused)
{
    // The JPEG and GIF handlers come back with a half-grey or half-empty picture from a cut file
    // and report success: the guard is what keeps such a picture out.
    for (wxBitmapType type : {wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_GIF}) {
        const Bytes file = Encode(type, 300, 200);
        const Bytes cut(file.begin(), file.begin() + file.size() * 2 / 3);
        EXPECT_TRUE(Decodes(cut)) << "the handler now refuses the cut file itself: type " << type;
        EXPECT_FALSE(Check(cut).empty());
    }
}

TEST(PictureGuard, LeavesOtherFormatsToTheirHandlers)
{
    for (const char* text : {"", "x", "not a picture at all"}) {
        const Bytes bytes(text, text + std::char_traits<char>::length(text));
        EXPECT_EQ(Read(bytes).format, PictureHeader::Unknown);
        EXPECT_TRUE(Check(bytes).empty());
    }
}

TEST(PictureGuard, CountsEveryGifFrameTheDecoderKeeps)
{
    // A GIF of many frames: the decoder holds all of them at once.
    const Bytes one = Encode(wxBITMAP_TYPE_GIF);
    const PictureHeader single = Read(one);
    // Repeat the part between the logical screen (with its colour table) and the trailer.
    const size_t start = 13 + ((one[10] & 0x80) ? (3u << ((one[10] & 7) + 1)) : 0);
    Bytes many(one.begin(), one.begin() + start);
    for (int i = 0; i < 50; ++i) many.insert(many.end(), one.begin() + start, one.end() - 1);
    many.push_back(0x3B);
    const PictureHeader h = Read(many);
    ASSERT_TRUE(h.complete);
    EXPECT_GE(h.decoderBytes, 50 * single.decoderBytes);
    PictureLimits limits;
    limits.memoryBytes = EstimatePictureBytes(single) + 10 * single.decoderBytes;
    EXPECT_TRUE(Check(one, limits).empty());
    EXPECT_NE(Check(many, limits).find("more memory"), wxString::npos);
}

// A GIF of 4 x 2 pixels with a two-colour table (unless colourTable is false) whose single
// frame's LZW stream is the given codes, each with its width in bits.
Bytes HandMadeGif(const std::vector<std::pair<unsigned, unsigned>>& codes, bool colourTable = true)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 2, 0, std::uint8_t(colourTable ? 0x80 : 0), 0, 0};
    if (colourTable)
        b.insert(b.end(), {0, 0, 0, 255, 255, 255});
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0, 2});
    Bytes data;
    std::uint32_t acc = 0;
    unsigned bits = 0;
    for (const auto& [code, width] : codes) {
        acc |= code << bits;
        bits += width;
        while (bits >= 8) {
            data.push_back(acc & 0xff);
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        data.push_back(acc & 0xff);
    b.push_back(std::uint8_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    b.insert(b.end(), {0, 0x3B});
    return b;
}

TEST(PictureGuard, FollowsTheLzwCodesOfEachGifFrame)
{
    // Minimum code size 2: clear is 4, end 5, the first free code 6; codes are 3 bits wide until
    // the table reaches 8 entries. Eight pixels 0 1 0 1 0 1 0 1:
    const std::vector<std::pair<unsigned, unsigned>> whole = {{4, 3}, {0, 3}, {1, 3}, {6, 3},
                                                              {6, 4}, {0, 4}, {1, 4}, {5, 4}};
    const Bytes good = HandMadeGif(whole);
    ASSERT_TRUE(Check(good).empty()) << Check(good);
    {
        AddHandlers();
        wxLogNull quiet;
        wxMemoryInputStream in(good.data(), good.size());
        wxImage image;
        ASSERT_TRUE(image.LoadFile(in, wxBITMAP_TYPE_GIF));
        EXPECT_EQ(image.GetRed(0, 0), 0);
        EXPECT_EQ(image.GetRed(1, 0), 255);
        EXPECT_EQ(image.GetRed(3, 1), 255);
    }

    // Inputs the fuzzer found to make wxWidgets 3.2.2's GIF decoder write past its buffers or
    // read memory it never set, reduced to their rule.
    const struct {
        const char* what;
        Bytes file;
    } damaged[] = {
        {"a code the table does not hold yet", HandMadeGif({{4, 3}, {0, 3}, {7, 3}, {5, 3}})},
        {"a first code that is no colour", HandMadeGif({{4, 3}, {6, 3}, {5, 3}})},
        {"more pixels than the frame", HandMadeGif({{4, 3}, {0, 3}, {1, 3}, {6, 3}, {6, 4}, {7, 4}, {0, 4}, {5, 4}})},
        {"fewer pixels than the frame", HandMadeGif({{4, 3}, {0, 3}, {1, 3}, {5, 3}})},
        {"no pixel at all", HandMadeGif({{5, 3}})},
        {"no colour table anywhere", HandMadeGif(whole, false)},
        // A 4096 x 0 frame inside a 16 x 8 screen: the decoder asserts making an image of it.
        {"a frame without area",
         Bytes{0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x10, 0x00, 0x08, 0x00, 0xf2, 0x00, 0x00, 0x00, 0x6d, 0x6d, 0x00,
               0x92, 0x49, 0x00, 0x63, 0x6b, 0x0d, 0x67, 0x61, 0x6d, 0x6d, 0x61, 0x3d, 0x35, 0x2e, 0x34, 0x35, 0x34,
               0x35, 0x35, 0x00, 0x2c, 0x40, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x47, 0x02, 0x00, 0x3b}},
    };
    for (const auto& c : damaged) EXPECT_NE(Check(c.file).find("damaged"), wxString::npos) << c.what;
}

TEST(PictureGuard, ZeroSidesAreDamaged)
{
    const Bytes zero = Claim(Encode(wxBITMAP_TYPE_PNG), PictureHeader::Png, 0, 40);
    EXPECT_NE(Check(zero).find("damaged"), wxString::npos);
}

} // namespace
