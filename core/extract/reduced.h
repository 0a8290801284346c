// The matches of a colour inside a region, reduced for a view zoomed out: for each block of
// 2^k × 2^k pixels, the closest colour difference of its pixels in the region, so that one byte
// tells whether any pixel of the block matches at a distance. A view that shows a block in one
// screen pixel then tints that pixel when any pixel under it matches, and a thin curve keeps its
// tint however far the view is zoomed out.
#pragma once

#include <cstdint>
#include <vector>

#include "core/extract/extract.h"

namespace extract {

class Reductions
{
public:
    // The value of a block with no pixel in the region; a block with one holds at most kInRegion.
    static constexpr uint8_t kOutside = 255;
    static constexpr uint8_t kInRegion = 254;

    Reductions() = default;
    // Keeps both by reference: they must outlive the reductions. Nothing is made yet.
    Reductions(const DistancePlane& distances, const RegionMask& mask);

    // Makes the levels 1 … level that are not made yet, on all cores. Not thread-safe; the
    // levels made may be read from any thread.
    void Prepare(int level);
    // The levels made (level 0 is the plane and the mask themselves).
    int Levels() const { return static_cast<int>(m_levels.size()); }
    int Width(int level) const;
    int Height(int level) const;
    // Block x of row y at a level from 1 to Levels(); at level 0, pixel (x, y) of the plane, or
    // kOutside outside the region.
    uint8_t At(int level, int x, int y) const;
    const uint8_t* Row(int level, int y) const
    {
        const Level& l = m_levels[level - 1];
        return l.values.data() + static_cast<size_t>(y) * l.width;
    }

private:
    struct Level {
        int width = 0, height = 0;
        std::vector<uint8_t> values;
    };
    const DistancePlane* m_distances = nullptr;
    const RegionMask* m_mask = nullptr;
    std::vector<Level> m_levels;
};

} // namespace extract
