// PNM pictures, read by the program's own reader in the picture check and the decoder alike: the
// netpbm layouts decode to their pixels, and the check passes exactly what the decoder decodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/debug.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "persist/pictureguard.h"
#include "persist/pnm.h"
#include "persist/project.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes FromText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

wxString Check(const Bytes& bytes)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return CheckPicture(in, "/x/picture.pnm");
}

// Fails the test on any wx assertion while it lives (the program shows those as dialogs).
class AssertsFail
{
public:
    AssertsFail()
    {
        m_old = wxSetAssertHandler(
            [](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
                ADD_FAILURE() << "wx assert at " << file << ":" << line << ": " << cond << " " << msg;
            });
    }
    ~AssertsFail() { wxSetAssertHandler(m_old); }

private:
    wxAssertHandler_t m_old;
};

// The grey levels of a decoded picture, row by row (the red channel; the tests check that
// grey pictures are grey).
std::vector<int> Greys(const wxImage& image)
{
    std::vector<int> out;
    const unsigned char* p = image.GetData();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i, p += 3) {
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "pixel " << i;
        out.push_back(p[0]);
    }
    return out;
}

struct Layout {
    const char* name;
    std::string bytes;
    int width, height;
    std::vector<int> greys; // empty for colour pictures, checked apart
};

// netpbm's layouts as other programs write them, each decoded to its pixels.
TEST(Pnm, TheLayoutsOfTheFormatDecodeToTheirPixels)
{
    const Layout layouts[] = {
        {"plain bitmap, digits without spaces", "P1\n3 2\n010\n1 1 0\n", 3, 2, {255, 0, 255, 0, 0, 255}},
        {"raw bitmap, rows padded to a byte",
         std::string("P4\n10 2\n\xC0\x40\x00\x80", 12),
         10,
         2,
         {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 255}},
        {"comments between every number", "P2\n# made by hand\n2 # wide\n# and\n1\n#max\n4\n0 4\n", 2, 1, {0, 255}},
        {"the magic number on the numbers' line", "P2 3 2 255\n0 10 20 30 40 50\n", 3, 2, {0, 10, 20, 30, 40, 50}},
        {"a '#' after a number starts a comment", "P2\n1 1 #3 2\n255\n7\n", 1, 1, {7}},
        {"a comment with bytes outside ASCII",
         "P5\n#3 \xbf"
         "3 4\n2 2\n255\n\x01\x02\x03\x04",
         2,
         2,
         {1, 2, 3, 4}},
        {"a maximum of 15, scaled to the nearest", "P2\n3 1\n15\n0 7 15\n", 3, 1, {0, 119, 255}},
        {"sixteen bits a sample, big-endian", std::string("P5\n2 1\n65535\n\xFF\xFF\x80\x00", 17), 2, 1, {255, 128}},
        {"a comment ends the last header number", std::string("P5 1 1 255#x\n\x09", 14), 1, 1, {9}},
    };
    AssertsFail asserts;
    wxLogNull quiet;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const Bytes bytes = FromText(layout.bytes);
        EXPECT_EQ(Check(bytes), "");
        wxImage image;
        ASSERT_TRUE(LoadPictureData(bytes.data(), bytes.size(), "picture.pnm", image));
        ASSERT_EQ(image.GetWidth(), layout.width);
        ASSERT_EQ(image.GetHeight(), layout.height);
        EXPECT_EQ(Greys(image), layout.greys);
    }
    // Colour: the three samples of a pixel in order, plain and raw.
    for (const std::string& colour :
         {std::string("P3\n2 1\n255\n10 20 30 40 50 60\n"), std::string("P6\n2 1\n255\n\x0a\x14\x1e\x28\x32\x3c")}) {
        const Bytes bytes = FromText(colour);
        wxImage image;
        ASSERT_TRUE(LoadPictureData(bytes.data(), bytes.size(), "picture.pnm", image)) << colour;
        const unsigned char* p = image.GetData();
        EXPECT_EQ(std::vector<int>(p, p + 6), (std::vector<int>{10, 20, 30, 40, 50, 60}));
    }
}

// Headers and samples that are no PNM of that layout: refused by the check, not decoded.
TEST(Pnm, WhatIsNoWholePictureIsRefusedAndNotDecoded)
{
    const std::string cases[] = {
        "P5\n3 2\n0\n\x01\x02\x03\x04\x05\x06", // a maximum of 0
        "P5\n1 1\n65536\n\x01\x02",             // a maximum above sixteen bits
        "P2\n0 2\n255\n",                       // no width
        "P2\n2 1\n9\n3 10\n",                   // a sample above the maximum
        "P2\n2x1\n255\n1 2\n",                  // a letter after a number
        "P3\n2 1\n255\n1 2 3 4 5\n",            // five numbers of six
        "P6\n2 2\n255\n\x01\x02\x03",           // three bytes of twelve
        "P1\n2 1\n02\n",                        // a bitmap's digit that is not 0 or 1
        "P2\n1 1\n1234567890123\n1\n",          // a number of thirteen digits
    };
    AssertsFail asserts;
    wxLogNull quiet;
    for (const std::string& c : cases) {
        const Bytes bytes = FromText(c);
        EXPECT_EQ(Check(bytes), "The picture 'picture.pnm' is damaged or incomplete.") << c;
        wxImage image;
        EXPECT_FALSE(DecodePnm(bytes.data(), bytes.size(), image)) << c;
    }
}

// The check and the decoder read with one reader: at every cut of a few pictures, and with a
// byte changed at every place of their headers, the check passes exactly what decodes.
TEST(Pnm, TheCheckPassesExactlyWhatTheDecoderDecodes)
{
    const std::string pictures[] = {
        "P2\n# a comment \xbf\n3 2\n255\n0 10 20\n30 40 50\n",
        std::string("P5\n#c\n3 2 255\n\x00\x01\x02\x03\x04\x05", 20),
        "P1\n4 2\n0101 1010\n",
        std::string("P6 1 2 65535\n\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 25),
    };
    AssertsFail asserts;
    wxLogNull quiet;
    int compared = 0;
    for (const std::string& picture : pictures) {
        std::vector<std::string> variants;
        for (size_t cut = 0; cut <= picture.size(); ++cut) variants.push_back(picture.substr(0, cut));
        for (size_t at = 0; at < std::min<size_t>(picture.size(), 16); ++at) {
            for (const char b : {' ', '#', '\n', '0', '9', 'x', '\xbf', '\0'}) {
                std::string changed = picture;
                changed[at] = b;
                variants.push_back(changed);
            }
        }
        for (const std::string& v : variants) {
            const Bytes bytes = FromText(v);
            wxImage image;
            const bool decoded = DecodePnm(bytes.data(), bytes.size(), image);
            wxMemoryInputStream in(bytes.data(), bytes.size());
            const PictureHeader h = ReadPictureHeader(in);
            if (h.format != PictureHeader::Pnm)
                continue;
            ++compared;
            EXPECT_EQ(Check(bytes).empty(), decoded) << testing::PrintToString(v);
            if (decoded) {
                EXPECT_EQ(std::uint64_t(image.GetWidth()), h.width) << testing::PrintToString(v);
                EXPECT_EQ(std::uint64_t(image.GetHeight()), h.height) << testing::PrintToString(v);
            }
        }
    }
    EXPECT_GT(compared, 200);
}

} // namespace
