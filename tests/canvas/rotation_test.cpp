// RotateImage against the library's own interpolating wxImage::Rotate, byte for byte.
#include <gtest/gtest.h>

#include <random>

#include <wx/image.h>

#include "canvas/rotation.h"

namespace {

// Fills the picture from a generator seeded by the caller, so a case gets the same bytes on every
// run. Colours are drawn before alpha, so asking for alpha leaves the colour bytes unchanged.
wxImage Noise(int width, int height, unsigned seed, bool alpha)
{
    wxImage image(width, height, false);
    std::mt19937 random(seed);
    unsigned char* data = image.GetData();
    for (long i = 0; i < 3L * width * height; ++i)
        data[i] = static_cast<unsigned char>(random());
    if (alpha) {
        // Allocates the alpha plane, which must exist before GetAlpha() can be written through.
        image.SetAlpha();
        for (long i = 0; i < 1L * width * height; ++i)
            image.GetAlpha()[i] = static_cast<unsigned char>(random());
    }
    return image;
}

// One picture and turn; the angle is in radians, and mask and alpha can be set independently.
struct Case
{
    int width, height;
    double angle;
    bool mask, alpha;
};

class RotateImageTest : public testing::TestWithParam<Case>
{
};

TEST_P(RotateImageTest, GivesTheLibrarysPicture)
{
    const Case& c = GetParam();
    // The seed follows the width alone: both 200 x 100 cases use 207 and so share their colour
    // bytes.
    wxImage image = Noise(c.width, c.height, 7u + c.width, c.alpha);
    if (c.mask)
        image.SetMaskColour(255, 255, 255);
    // Integer division: 7 x 5 turns about (3, 2), 1 x 1 about (0, 0).
    const wxPoint centre(c.width / 2, c.height / 2);
    const wxImage expected = image.Rotate(c.angle, centre, true, nullptr);
    const wxImage actual = RotateImage(image, c.angle, centre);

    // Must stop here on a mismatch, as the loops below index both buffers by the expected size.
    ASSERT_EQ(actual.GetSize(), expected.GetSize());
    const size_t pixels = static_cast<size_t>(expected.GetWidth()) * expected.GetHeight();
    size_t differing = 0;
    // Differences are counted, so a mismatch gives one failure with its extent, not one per byte.
    for (size_t i = 0; i < 3 * pixels; ++i)
        differing += actual.GetData()[i] != expected.GetData()[i];
    EXPECT_EQ(differing, 0u);
    // Also fatal: without an alpha plane GetAlpha() has no data to compare.
    ASSERT_EQ(actual.HasAlpha(), expected.HasAlpha());
    if (expected.HasAlpha()) {
        size_t differingAlpha = 0;
        for (size_t i = 0; i < pixels; ++i)
            differingAlpha += actual.GetAlpha()[i] != expected.GetAlpha()[i];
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

} // namespace
