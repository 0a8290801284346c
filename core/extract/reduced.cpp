/*
 * Builds a pyramid of ever smaller minimum maps from a distance plane limited to a region mask.
 * Level 0 is not stored but computed from the plane and mask on each read, while higher levels
 * live in m_levels, with level n at index n - 1. Prepare must have built a level before its size
 * or values are read, since the accessors do no range check.
 */
#include "core/extract/reduced.h"

#include <algorithm>

#include "core/parallel.h"

namespace extract {

// Keeps only the addresses, so both objects must outlive this one.
Reductions::Reductions(const DistancePlane& distances, const RegionMask& mask) : m_distances(&distances), m_mask(&mask)
{ }

int Reductions::Width(int level) const
{
    if (level <= 0)
        return m_distances ? m_distances->Width() : 0;
    return m_levels[level - 1].width;
}

int Reductions::Height(int level) const
{
    if (level <= 0)
        return m_distances ? m_distances->Height() : 0;
    return m_levels[level - 1].height;
}

uint8_t Reductions::At(int level, int x, int y) const
{
    if (level > 0)
        return Row(level, y)[x];
    if (!m_mask->Contains(x, y))
        return kOutside;
    // The cap keeps large distances inside the region from exceeding kInRegion.
    return std::min(m_distances->Row(y)[x], kInRegion);
}

void Reductions::Prepare(int level)
{
    if (!m_distances || !m_distances->IsOk())
        return;
    // Each pass reads the level before it, so levels are added in order and existing ones are
    // kept.
    while (Levels() < level) {
        const int from = Levels();
        const int w = Width(from), h = Height(from);
        Level next;
        // Rounds up so an odd last column keeps its own block: width 5 gives 3, the last covering
        // column 4 alone.
        next.width = std::max(1, (w + 1) / 2);
        next.height = std::max(1, (h + 1) / 2);
        // Blocks that no region pixel touches keep this value.
        next.values.assign(static_cast<size_t>(next.width) * next.height, kOutside);
        const wxRect bounds = m_mask->Bounds();
        // Output row y reads only source rows 2y and 2y + 1 and writes only itself, so bands never
        // share a block.
        parallel::For(next.height, 16, 16, [&](long begin, long end) {
            for (long y = begin; y < end; ++y) {
                uint8_t* out = next.values.data() + static_cast<size_t>(y) * next.width;
                for (int dy = 0; dy < 2; ++dy) {
                    const int sy = static_cast<int>(2 * y + dy);
                    if (sy >= h)
                        break;
                    if (from == 0) {
                        // The plane's pixels inside the region only.
                        if (sy < bounds.y || sy >= bounds.y + bounds.height)
                            continue;
                        const uint8_t* values = m_distances->Row(sy);
                        const uint8_t* inside = m_mask->Row(sy);
                        for (int i = 0; i < bounds.width; ++i) {
                            // The mask row is indexed from bounds.x, the plane row from 0.
                            if (!inside[i])
                                continue;
                            const int x = bounds.x + i;
                            uint8_t& block = out[x / 2];
                            block = std::min({block, values[x], kInRegion});
                        }
                    } else {
                        const uint8_t* row = Row(from, sy);
                        for (int x = 0; x < w; ++x) {
                            uint8_t& block = out[x / 2];
                            block = std::min(block, row[x]);
                        }
                    }
                }
            }
        });
        m_levels.push_back(std::move(next));
    }
}

} // namespace extract
