// A TIFF whose strips cannot hold the pixels it claims is refused from its directory, before
// the decoder allocates for them; blank pictures packed as tightly as libtiff packs them pass.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <tiffio.h>

#include <wx/wfstream.h>

#include "persist/pictureguard.h"
#include "persist/project.h"
#include "persist/scratch.h"

namespace {

// One blank page written by libtiff with the given compression, as a scanner or a plotting
// program would.
void WriteBlankTiff(const std::string& path, unsigned width, unsigned height, int compression)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    const bool bitmap = compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTFAX3;
    const unsigned samples = bitmap ? 1 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bitmap ? 1 : 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, bitmap ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, bitmap ? height : 64u);
    const tsize_t rowBytes = bitmap ? (width + 7) / 8 : tsize_t(width) * samples;
    std::vector<unsigned char> row(size_t(rowBytes), bitmap ? 0 : 255);
    for (unsigned y = 0; y < height; ++y) ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
    TIFFClose(tiff);
}

// A little-endian TIFF of one directory claiming width x height RGB pixels in one strip of the
// given bytes, with the given compression: the 222-byte kind of file that once made the decoder
// allocate 1.2 GB before it failed.
// secondWidth, when not 0, is a second width entry after the others.
std::vector<unsigned char> ClaimingTiff(unsigned width, unsigned height, unsigned compression, unsigned stripBytes,
                                        unsigned secondWidth = 0)
{
    std::vector<unsigned char> f;
    auto put16 = [&](unsigned v) { f.push_back(v & 0xff), f.push_back((v >> 8) & 0xff); };
    auto put32 = [&](unsigned v) { put16(v & 0xffff), put16(v >> 16); };
    f = {'I', 'I', 42, 0};
    put32(8);
    const struct {
        unsigned tag, type, value;
    } entries[] = {
        {256, 4, width},       {257, 4, height}, {258, 3, 8},
        {259, 3, compression}, {262, 3, 2},      {273, 4, 0 /* set below */},
        {277, 3, 3},           {278, 4, height}, {279, 4, stripBytes},
    };
    const unsigned count = sizeof entries / sizeof entries[0] + (secondWidth ? 1 : 0);
    put16(count);
    const unsigned dataAt = 8 + 2 + 12 * count + 4;
    for (const auto& e : entries) {
        put16(e.tag), put16(e.type), put32(1);
        const unsigned v = e.tag == 273 ? dataAt : e.value;
        if (e.type == 3)
            put16(v), put16(0);
        else
            put32(v);
    }
    if (secondWidth)
        put16(256), put16(4), put32(1), put32(secondWidth);
    put32(0);
    f.resize(f.size() + stripBytes, 0x11);
    return f;
}

TEST(TiffGuard, StripsThatCannotHoldThePixelsAreRefused)
{
    const scratch::Folder folder;
    const struct {
        const char* name;
        unsigned compression;
    } cases[] = {
        {"uncompressed", 1}, {"PackBits", 32773}, {"LZW", 5}, {"Deflate", 8}, {"JPEG", 7},
    };
    for (const auto& c : cases) {
        const std::vector<unsigned char> bytes = ClaimingTiff(20000, 20000, c.compression, 100);
        ASSERT_LT(bytes.size(), 300u);
        const std::string path = folder / "claim.tif";
        scratch::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(CheckPictureFile(path), "The picture 'claim.tif' is damaged or incomplete.") << c.name;
    }
}

TEST(TiffGuard, BlankPicturesPackedTightlyPass)
{
    const scratch::Folder folder;
    const struct {
        const char* name;
        int compression;
    } cases[] = {
        {"none", COMPRESSION_NONE}, {"PackBits", COMPRESSION_PACKBITS},
        {"LZW", COMPRESSION_LZW},   {"Deflate", COMPRESSION_ADOBE_DEFLATE},
        {"JPEG", COMPRESSION_JPEG}, {"CCITT G4", COMPRESSION_CCITTFAX4},
    };
    for (const auto& c : cases) {
        const std::string path = folder / (std::string(c.name) + ".tif");
        WriteBlankTiff(path, 3000, 2000, c.compression);
        EXPECT_EQ(CheckPictureFile(path), "") << c.name << ", " << std::filesystem::file_size(path) << " bytes";
    }
}

// What libtiff reads is what is checked: the first of two width entries (libtiff passes over the
// second), and no compression libtiff has no codec for (found by the picture fuzzer: a second
// width of 2 made a 279-byte file pass as 2 x 20000 pixels, which libtiff decoded as 20000 x
// 20000, allocating 4 GB).
TEST(TiffGuard, WhatLibtiffReadsIsWhatIsChecked)
{
    const scratch::Folder folder;
    const std::string path = folder / "claim.tif";
    scratch::WriteBytes(path, [] {
        const std::vector<unsigned char> bytes = ClaimingTiff(20000, 20000, 5, 100, 2);
        return std::string(bytes.begin(), bytes.end());
    }());
    wxFileInputStream in(path);
    EXPECT_EQ(ReadPictureHeader(in).width, 20000u);
    EXPECT_EQ(CheckPictureFile(path), "The picture 'claim.tif' is damaged or incomplete.");

    const std::vector<unsigned char> unknown = ClaimingTiff(2, 2, 3336, 12);
    scratch::WriteBytes(path, std::string(unknown.begin(), unknown.end()));
    EXPECT_EQ(CheckPictureFile(path), "The picture 'claim.tif' is damaged or incomplete.");
    const std::vector<unsigned char> plain = ClaimingTiff(2, 2, 1, 12);
    scratch::WriteBytes(path, std::string(plain.begin(), plain.end()));
    EXPECT_EQ(CheckPictureFile(path), "");
}

} // namespace
