// Decoding a PNM held in memory with the reader the picture check uses.
#include "persist/pnm.h"

#include <limits>

namespace {

class MemorySource
{
public:
    // Only the pointer is kept, so the bytes must outlive the source.
    MemorySource(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) { }
    // At the end m_at stays equal to m_size, so repeated calls keep giving -1 and Left() cannot
    // wrap below zero.
    int Next() { return m_at < m_size ? m_data[m_at++] : -1; }
    std::size_t At() const { return m_at; }
    std::size_t Left() const { return m_size - m_at; }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A sample of 0 to maxValue as 0 to 255, rounded to the nearest.
inline unsigned char Scale(std::uint32_t value, std::uint32_t maxValue)
{
    // Adding half of maxValue rounds the division: 1 of 3 gives (255 + 1) / 3 = 85. A value above
    // maxValue would not fit the byte, so callers keep it in range.
    return maxValue == 255 ? static_cast<unsigned char>(value)
                           : static_cast<unsigned char>((std::uint64_t(value) * 255 + maxValue / 2) / maxValue);
}

} // namespace

bool DecodePnm(const unsigned char* data, std::size_t size, wxImage& picture)
{
    MemorySource source(data, size);
    PnmReader<MemorySource> reader(source);
    PnmLayout layout;
    if (!reader.Header(layout))
        return false;
    const std::uint64_t limit = std::uint64_t(std::numeric_limits<int>::max());
    // Each side is checked first, so that the 64-bit product cannot overflow. The product times 3
    // bytes must then fit an int, which also keeps RawBytes() below from overflowing.
    if (layout.width > limit || layout.height > limit || layout.width * layout.height > limit / 3)
        return false;
    // A raw picture's samples must all be there before anything is allocated.
    if (layout.Raw() && source.Left() < layout.RawBytes())
        return false;
    const int width = static_cast<int>(layout.width), height = static_cast<int>(layout.height);
    // The pixels are not cleared, since each branch below writes all of them before the image is
    // handed over.
    wxImage image(width, height, false);
    if (!image.IsOk())
        return false;
    unsigned char* out = image.GetData();
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    const std::uint32_t maxValue = static_cast<std::uint32_t>(layout.maxValue);
    const unsigned channels = layout.Channels();
    // Raw() is true for kind 4 too, so the packed bits must be handled before the general raw
    // branch.
    if (layout.kind == 4) {
        const unsigned char* row = data + source.At();
        // Rows start on a whole byte: a width of 10 takes 2 bytes, the last 6 bits being padding.
        const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
        for (int y = 0; y < height; ++y, row += rowBytes) {
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted by 5.
                const unsigned char v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
                *out++ = v, *out++ = v, *out++ = v;
            }
        }
    } else if (layout.Raw()) {
        // Header() has consumed the one white-space byte after its last number, so At() is the
        // first sample.
        const unsigned char* in = data + source.At();
        const bool wide = maxValue > 255;
        for (std::size_t i = 0; i < pixels; ++i) {
            unsigned char rgb[3];
            for (unsigned c = 0; c < channels; ++c) {
                std::uint32_t value = wide ? (std::uint32_t(in[0]) << 8) | in[1] : in[0];
                in += wide ? 2 : 1;
                // Unlike a plain sample, a raw one above the maximum is clamped, not refused.
                if (value > maxValue)
                    value = maxValue;
                rgb[c] = Scale(value, maxValue);
            }
            if (channels == 1)
                rgb[1] = rgb[2] = rgb[0];
            *out++ = rgb[0], *out++ = rgb[1], *out++ = rgb[2];
        }
    } else {
        for (std::size_t i = 0; i < pixels; ++i) {
            unsigned char rgb[3];
            for (unsigned c = 0; c < channels; ++c) {
                std::uint32_t value;
                if (!reader.PlainSample(layout, value))
                    return false;
                rgb[c] = layout.Bitmap() ? (value ? 0 : 255) : Scale(value, maxValue);
            }
            if (channels == 1)
                rgb[1] = rgb[2] = rgb[0];
            *out++ = rgb[0], *out++ = rgb[1], *out++ = rgb[2];
        }
    }
    // Assigned only here, so a failure halfway leaves the caller's picture untouched.
    picture = image;
    return true;
}
