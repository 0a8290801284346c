#include "guitest.h"
#include "resources/resources.h"

namespace {

struct ResourceCase {
    const char* name;
    int width;
    int height;
};

// The pictures the dialogs and the main window load by name, at the sizes they are laid out for.
const ResourceCase kResources[] = {
    {"BMP1", 496, 277},
    {"aaaa", 48, 48},
};

TEST(Resources, LoadByNameAtTheirSizes)
{
    for (const ResourceCase& c : kResources) {
        const wxBitmap bitmap = LoadResourceBitmap(c.name);
        ASSERT_TRUE(bitmap.IsOk()) << c.name;
        EXPECT_EQ(bitmap.GetSize(), wxSize(c.width, c.height)) << c.name;
    }
    const wxIcon icon = LoadResourceIcon("aaaa");
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetSize(), wxSize(48, 48));
}

TEST(Resources, UnknownNamesGiveNothing)
{
    for (const char* name : {"", "bmp1", "AAAA", "BMP2", "aaaa.png"}) {
        EXPECT_FALSE(LoadResourceBitmap(name).IsOk()) << name;
        EXPECT_FALSE(LoadResourceIcon(name).IsOk()) << name;
    }
}

// The guide is a drawing on white and the icon stands on a transparent ground: a blank or
// placeholder picture in either place would show an empty dialog.
TEST(Resources, PicturesAreDrawn)
{
    const wxImage guide = LoadResourceBitmap("BMP1").ConvertToImage();
    const wxImage icon = LoadResourceBitmap("aaaa").ConvertToImage();
    ASSERT_TRUE(guide.IsOk());
    ASSERT_TRUE(icon.IsOk());

    EXPECT_EQ(wxColour(guide.GetRed(5, 5), guide.GetGreen(5, 5), guide.GetBlue(5, 5)), *wxWHITE);
    int inked = 0, reddish = 0;
    for (int y = 0; y < guide.GetHeight(); ++y) {
        for (int x = 0; x < guide.GetWidth(); ++x) {
            const int r = guide.GetRed(x, y), g = guide.GetGreen(x, y), b = guide.GetBlue(x, y);
            if (r + g + b < 600)
                ++inked;
            if (r > 150 && g < 80 && b < 80)
                ++reddish; // the calibration marks and their labels
        }
    }
    EXPECT_GT(inked, guide.GetWidth() * guide.GetHeight() / 50);
    EXPECT_GT(reddish, 200);

    ASSERT_TRUE(icon.HasAlpha());
    EXPECT_EQ(icon.GetAlpha(0, 47), 0);    // a corner of the ground
    EXPECT_EQ(icon.GetAlpha(20, 25), 255); // the paper on the board
}

} // namespace
