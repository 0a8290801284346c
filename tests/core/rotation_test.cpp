// RotateImage against the library's own interpolating wxImage::Rotate, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <wx/image.h>

#include "core/rotation.h"

namespace {

wxImage Noise(int width, int height, unsigned seed, bool alpha)
{
    wxImage image(width, height, false);
    std::mt19937 random(seed);
    unsigned char* data = image.GetData();
    for (long i = 0; i < 3L * width * height; ++i) data[i] = static_cast<unsigned char>(random());
    if (alpha) {
        image.SetAlpha();
        for (long i = 0; i < 1L * width * height; ++i) image.GetAlpha()[i] = static_cast<unsigned char>(random());
    }
    return image;
}

struct Case {
    int width, height;
    double angle;
    bool mask, alpha;
};

class RotateImageTest : public testing::TestWithParam<Case>
{ };

TEST_P(RotateImageTest, GivesTheLibrarysPicture)
{
    const Case& c = GetParam();
    wxImage image = Noise(c.width, c.height, 7u + c.width, c.alpha);
    if (c.mask)
        image.SetMaskColour(255, 255, 255);
    const wxPoint centre(c.width / 2, c.height / 2);
    const wxImage expected = image.Rotate(c.angle, centre, true, nullptr);
    const wxImage actual = RotateImage(image, c.angle, centre);

    ASSERT_EQ(actual.GetSize(), expected.GetSize());
    const size_t pixels = static_cast<size_t>(expected.GetWidth()) * expected.GetHeight();
    size_t differing = 0;
    for (size_t i = 0; i < 3 * pixels; ++i) differing += actual.GetData()[i] != expected.GetData()[i];
    EXPECT_EQ(differing, 0u);
    ASSERT_EQ(actual.HasAlpha(), expected.HasAlpha());
    if (expected.HasAlpha()) {
        size_t differingAlpha = 0;
        for (size_t i = 0; i < pixels; ++i) differingAlpha += actual.GetAlpha()[i] != expected.GetAlpha()[i];
        EXPECT_EQ(differingAlpha, 0u);
    }
    ASSERT_EQ(actual.HasMask(), expected.HasMask());
    if (expected.HasMask()) {
        EXPECT_EQ(actual.GetMaskRed(), expected.GetMaskRed());
        EXPECT_EQ(actual.GetMaskGreen(), expected.GetMaskGreen());
        EXPECT_EQ(actual.GetMaskBlue(), expected.GetMaskBlue());
    }
}

// The canvas's angles are degrees times 22/7 / 180; 90 is about 1.5714 radians.
INSTANTIATE_TEST_SUITE_P(Pictures, RotateImageTest,
                         testing::Values(Case{1, 1, 0.3, true, false}, Case{7, 5, 0.0, true, false},
                                         Case{7, 5, 1.5714285714, false, false}, Case{200, 100, 0.0174603, true, false},
                                         Case{200, 100, -0.7, false, true}, Case{201, 99, 3.1428571, true, true},
                                         Case{640, 480, 0.122222, true, false}, Case{700, 900, -2.5, false, false},
                                         Case{1000, 600, 6.2857142857, true, false}));

// RotateInto writes any row layout: packed RGB or RGBA (alpha in the pixel) as the bitmaps take
// them, or the colours in another order with room between pixels and rows; the mask plane holds
// 0 exactly where the library's turned picture shows the mask colour.
struct Layout {
    const char* name;
    int pixelSize, red, green, blue;
    int alphaAt; // offset of alpha within the pixel, or -1 for a plane of its own
    int rowPadding;
};

class RotateIntoTest : public testing::TestWithParam<std::tuple<Case, Layout>>
{ };

TEST_P(RotateIntoTest, WritesTheLibrarysPixelsAlphaAndMask)
{
    const Case& c = std::get<0>(GetParam());
    const Layout& layout = std::get<1>(GetParam());
    wxImage image = Noise(c.width, c.height, 11u + c.height, c.alpha);
    // A white block and flat patches, so that some turned pixels are the mask colour and some
    // weigh four equal neighbours.
    image.SetRGB(wxRect(0, 0, std::min(4, c.width), std::min(3, c.height)), 255, 255, 255);
    if (c.width > 20 && c.height > 20)
        image.SetRGB(wxRect(8, 8, 12, 12), 40, 40, 40);
    if (c.mask)
        image.SetMaskColour(255, 255, 255);
    const wxPoint centre(c.width / 2, c.height / 2);
    const wxImage expected = image.Rotate(c.angle, centre, true, nullptr);
    const wxSize size = RotatedSize(image, c.angle, centre);
    ASSERT_EQ(size, expected.GetSize());

    const long stride = static_cast<long>(size.x) * layout.pixelSize + layout.rowPadding;
    const long maskStride = size.x + layout.rowPadding;
    // One byte more than the rows take: nothing is written after a row's last pixel.
    std::vector<unsigned char> pixels(stride * size.y + 1, 7), alpha(size.x * size.y, 7), mask(maskStride * size.y, 7);
    RotationTarget target;
    target.pixels = pixels.data();
    target.stride = stride;
    target.pixelSize = layout.pixelSize;
    target.red = layout.red;
    target.green = layout.green;
    target.blue = layout.blue;
    if (layout.alphaAt >= 0) {
        target.alpha = pixels.data() + layout.alphaAt;
        target.alphaStride = stride;
        target.alphaStep = layout.pixelSize;
    } else {
        target.alpha = alpha.data();
        target.alphaStride = size.x;
    }
    target.mask = mask.data();
    target.maskStride = maskStride;
    RotateInto(image, c.angle, centre, target);

    size_t differing = 0, differingAlpha = 0, differingMask = 0, masked = 0, written = 0;
    for (int y = 0; y < size.y; ++y) {
        const unsigned char* rowEnd = pixels.data() + y * stride + size.x * layout.pixelSize;
        written += std::count_if(rowEnd, rowEnd + layout.rowPadding + (y + 1 == size.y),
                                 [](unsigned char b) { return b != 7; });
        for (int x = 0; x < size.x; ++x) {
            const unsigned char* p = pixels.data() + y * stride + x * layout.pixelSize;
            const unsigned char r = expected.GetRed(x, y), g = expected.GetGreen(x, y), b = expected.GetBlue(x, y);
            differing += (p[layout.red] != r) + (p[layout.green] != g) + (p[layout.blue] != b);
            if (c.alpha) {
                const unsigned char a = layout.alphaAt >= 0 ? p[layout.alphaAt] : alpha[y * size.x + x];
                differingAlpha += a != expected.GetAlpha(x, y);
            }
            if (c.mask) {
                const bool transparent = r == 255 && g == 255 && b == 255;
                masked += transparent;
                differingMask += mask[y * maskStride + x] != (transparent ? 0 : 255);
            }
        }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(differingAlpha, 0u);
    EXPECT_EQ(differingMask, 0u);
    if (c.mask) {
        EXPECT_GT(masked, 0u);
    } else {
        // Without a mask colour in the picture, or alpha in it, the planes are left alone.
        EXPECT_EQ(std::count(mask.begin(), mask.end(), 7), static_cast<long>(mask.size()));
    }
    if (!c.alpha && layout.alphaAt < 0) {
        EXPECT_EQ(std::count(alpha.begin(), alpha.end(), 7), static_cast<long>(alpha.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RotateIntoTest,
    // A hair's turn either way puts every source position a hair off a pixel centre, on every
    // side of it: each of the four neighbours is taken unweighted somewhere.
    testing::Combine(testing::Values(Case{1, 1, 0.3, true, false}, Case{2, 1, 0.0, true, true},
                                     Case{64, 48, 1e-9, true, true}, Case{64, 48, -1e-9, true, false},
                                     Case{7, 5, 1.5714285714, true, false}, Case{200, 100, 0.0174603, true, true},
                                     Case{640, 480, -0.122222, true, false}, Case{701, 899, 2.5, false, true},
                                     Case{1000, 600, 6.2857142857, true, false}),
                     testing::Values(Layout{"PackedRGB", 3, 0, 1, 2, -1, 0},
                                     Layout{"RGBWithRowPadding", 3, 0, 1, 2, -1, 3},
                                     Layout{"PackedRGBA", 4, 0, 1, 2, 3, 0}, Layout{"BGRSpaced", 5, 3, 2, 0, 4, 1})),
    [](const testing::TestParamInfo<std::tuple<Case, Layout>>& info) {
        const Case& c = std::get<0>(info.param);
        return std::to_string(info.index) + "_" + std::to_string(c.width) + "x" + std::to_string(c.height) + "_" +
               std::get<1>(info.param).name;
    });

} // namespace
