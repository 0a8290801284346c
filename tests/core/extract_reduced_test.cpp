// The reductions a zoomed-out tint reads: each block holds the closest difference of its pixels
// in the region, capped below the value that means "no pixel of the region".
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/extract/reduced.h"

namespace {

// A picture of random greys and some pure blue pixels, of an odd size so that the last blocks
// of each level are cut.
wxImage Speckled(int width, int height)
{
    wxImage picture(width, height);
    // The fixed seed gives the same picture on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // About one pixel in 23 is the exact blue that the distances are later measured from.
            // These are the pixels expected at distance 0.
            if (random() % 23 == 0) {
                picture.SetRGB(x, y, 0, 0, 255);
            } else {
                const unsigned char grey = static_cast<unsigned char>(random() % 256);
                picture.SetRGB(x, y, grey, grey, grey);
            }
        }
    return picture;
}

} // namespace

TEST(ExtractReductions, EachBlockHoldsTheClosestPixelOfTheRegionInIt)
{
    const wxImage picture = Speckled(53, 37);
    const extract::DistancePlane distances =
        extract::DistancePlane::Compute(picture, extract::ColourMode::Colour, wxColour(0, 0, 255));
    struct Case {
        const char* name;
        extract::Region region;
    };
    // A region takes its included polygons first and the ones left out second. The strip from x 18
    // to 27 is taller than the box, so it splits it in two. The last box starts at 60, beyond the
    // 53 by 37 picture, so its mask is empty and each block must read kOutside.
    const Case cases[] = {
        {"the whole picture", {}},
        {"a triangle", {{{wxRealPoint(3, 2), wxRealPoint(50, 9), wxRealPoint(20, 35)}}, {}}},
        {"a box with a strip left out",
         {{extract::Box(wxRealPoint(5, 5), wxRealPoint(45, 30))},
          {extract::Box(wxRealPoint(18, 0), wxRealPoint(27, 37))}}},
        {"nothing", {{extract::Box(wxRealPoint(60, 60), wxRealPoint(70, 70))}, {}}},
    };
    for (const Case& c : cases) {
        const extract::RegionMask mask(c.region, picture.GetSize());
        extract::Reductions reduced(distances, mask);
        // The argument is the highest level, not a count: levels 0 to 4 are then readable, with
        // blocks of 1 to 16 pixels a side.
        reduced.Prepare(4);
        ASSERT_EQ(reduced.Levels(), 4) << c.name;
        int wrong = 0, blocks = 0, matching = 0;
        for (int level = 0; level <= 4; ++level) {
            const int side = 1 << level;
            // Sizes round up so that cut blocks are kept: at level 4 a width of 53 gives (53 + 15)
            // / 16 = 4 blocks, the last only 5 pixels wide.
            ASSERT_EQ(reduced.Width(level), (picture.GetWidth() + side - 1) / side) << c.name;
            ASSERT_EQ(reduced.Height(level), (picture.GetHeight() + side - 1) / side) << c.name;
            for (int by = 0; by < reduced.Height(level); ++by)
                for (int bx = 0; bx < reduced.Width(level); ++bx) {
                    // Recomputes the block straight from the full-size distances. A block without
                    // a region pixel keeps this starting value, while the kInRegion cap keeps a
                    // far but included pixel distinct from it.
                    int closest = extract::Reductions::kOutside;
                    for (int y = by * side; y < std::min(picture.GetHeight(), (by + 1) * side); ++y)
                        for (int x = bx * side; x < std::min(picture.GetWidth(), (bx + 1) * side); ++x)
                            if (mask.Contains(x, y))
                                closest = std::min<int>({closest, distances.Row(y)[x], extract::Reductions::kInRegion});
                    // Mismatches are counted rather than asserted one by one, so a broken level
                    // gives a single message per region.
                    wrong += reduced.At(level, bx, by) != closest;
                    ++blocks;
                    matching += closest == 0;
                }
        }
        EXPECT_EQ(wrong, 0) << c.name << ": of " << blocks << " blocks";
        // Guards against a comparison that passes without meeting a match: a region with pixels
        // must have some block at distance 0.
        if (mask.Count() > 0) {
            EXPECT_GT(matching, 0) << c.name;
        }
    }
}
