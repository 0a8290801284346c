/*
 * Splits an image into bands of whole rows, filters and deflates each band on its own, and later
 * inflates them into a new image. The packed bytes carry no layout: Unpack works out each band's
 * first row and row count from m_bandRows and m_height just as the constructor did, and must pass
 * Inflate the same row length and step that Deflate got. Bands share no rows and no element of
 * m_bands, so the parallel loops need no lock; they share an atomic flag that stops further bands
 * once one has failed.
 */
#include "document/packedpicture.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <zlib.h>

#include "core/parallel.h"

namespace {

// About a megabyte of pixels a band: enough for zlib to find its runs, and a 50-MP picture gives
// every core many bands.
constexpr size_t kBandBytes = size_t(1) << 20;

// rows rows of rowBytes bytes, each byte less the one step bytes before it in its row, deflated.
// Throws std::bad_alloc when memory runs out.
std::vector<unsigned char> Deflate(const unsigned char* rows, size_t rowBytes, int count, int step)
{
    const size_t total = rowBytes * static_cast<size_t>(count);
    std::vector<unsigned char> filtered(total);
    for (int y = 0; y < count; ++y) {
        const unsigned char* in = rows + rowBytes * y;
        unsigned char* out = filtered.data() + rowBytes * y;
        // The first step bytes have no pixel to their left and are stored as they are. With step
        // 3, a row 10 20 30 12 21 30 becomes 10 20 30 2 1 0.
        const size_t first = std::min<size_t>(step, rowBytes);
        std::memcpy(out, in, first);
        // The difference wraps modulo 256 and loses nothing: 5 after 250 is stored as 11, and 250
        // + 11 = 261 wraps back to 5 in Inflate.
        for (size_t i = first; i < rowBytes; ++i) out[i] = static_cast<unsigned char>(in[i] - in[i - step]);
    }
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        throw std::bad_alloc();
    std::vector<unsigned char> packed;
    try {
        // Room for the worst case lets a single deflate call with Z_FINISH do the whole band. The
        // resize can throw, and z's own memory must be released before that leaves.
        packed.resize(deflateBound(&z, total));
    } catch (...) {
        deflateEnd(&z);
        throw;
    }
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(total);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    const int result = deflate(&z, Z_FINISH);
    const size_t size = z.total_out;
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        throw std::bad_alloc();
    // Exactly its size: the history counts what is held.
    return std::vector<unsigned char>(packed.begin(), packed.begin() + size);
}

// The reverse of Deflate into rows; false when the bytes do not fill them exactly.
bool Inflate(const std::vector<unsigned char>& packed, unsigned char* rows, size_t rowBytes, int count, int step)
{
    const size_t total = rowBytes * static_cast<size_t>(count);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<unsigned char*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = rows;
    z.avail_out = static_cast<uInt>(total);
    const int result = inflate(&z, Z_FINISH);
    // A stream that ends early also gives Z_STREAM_END, so the length is checked too.
    const bool whole = result == Z_STREAM_END && z.total_out == total;
    inflateEnd(&z);
    if (!whole)
        return false;
    for (int y = 0; y < count; ++y) {
        unsigned char* row = rows + rowBytes * y;
        // Must run left to right: row[i - step] has to be restored already when it is added.
        for (size_t i = step; i < rowBytes; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - step]);
    }
    return true;
}

} // namespace

PackedPicture::PackedPicture(const wxImage& picture)
{
    if (!picture.IsOk() || picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return;
    m_picture = true;
    m_width = picture.GetWidth();
    m_height = picture.GetHeight();
    m_alpha = picture.HasAlpha();
    m_mask = picture.HasMask();
    if (m_mask) {
        m_maskRed = picture.GetMaskRed();
        m_maskGreen = picture.GetMaskGreen();
        m_maskBlue = picture.GetMaskBlue();
    }
    const size_t rowBytes = 3 * static_cast<size_t>(m_width);
    // At 4000 x 3000, a row has 12000 bytes, so a band gets 87 rows and there are 35 bands, the
    // last with 42 rows. A row longer than kBandBytes would give 0, hence the lower limit of 1.
    m_bandRows = static_cast<int>(std::clamp<size_t>(kBandBytes / rowBytes, 1, static_cast<size_t>(m_height)));
    const int bands = (m_height + m_bandRows - 1) / m_bandRows;
    std::atomic<bool> failed{false};
    try {
        m_bands.resize(bands);
        const unsigned char* const rgb = picture.GetData();
        const unsigned char* const alpha = m_alpha ? picture.GetAlpha() : nullptr;
        parallel::For(bands, 1, 1, [&](long begin, long end) {
            for (long b = begin; b < end && !failed; ++b) {
                const int first = static_cast<int>(b) * m_bandRows;
                const int count = std::min(m_bandRows, m_height - first);
                try {
                    m_bands[b].rgb = Deflate(rgb + rowBytes * first, rowBytes, count, 3);
                    if (alpha)
                        m_bands[b].alpha = Deflate(alpha + static_cast<size_t>(m_width) * first, m_width, count, 1);
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
            }
        });
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) {
        m_complete = false;
        // Replaced rather than cleared, because clear() would keep the capacity that Bytes counts.
        // m_picture stays true, which tells a failed packing from no picture.
        m_bands = std::vector<Band>();
    }
}

wxImage PackedPicture::Unpack() const
{
    if (!m_picture || !m_complete)
        return wxImage();
    // The pixels are left uninitialised, since the bands overwrite all of them.
    wxImage picture(m_width, m_height, false);
    if (!picture.IsOk())
        return wxImage();
    unsigned char* alpha = nullptr;
    if (m_alpha) {
        // From malloc, because wxImage releases its alpha with free().
        alpha = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(m_width) * m_height));
        if (!alpha)
            return wxImage();
        picture.SetAlpha(alpha); // the image frees it
    }
    if (m_mask)
        picture.SetMaskColour(m_maskRed, m_maskGreen, m_maskBlue);
    const size_t rowBytes = 3 * static_cast<size_t>(m_width);
    unsigned char* const rgb = picture.GetData();
    std::atomic<bool> failed{false};
    parallel::For(static_cast<long>(m_bands.size()), 1, 1, [&](long begin, long end) {
        for (long b = begin; b < end && !failed; ++b) {
            const int first = static_cast<int>(b) * m_bandRows;
            const int count = std::min(m_bandRows, m_height - first);
            if (!Inflate(m_bands[b].rgb, rgb + rowBytes * first, rowBytes, count, 3) ||
                (alpha && !Inflate(m_bands[b].alpha, alpha + static_cast<size_t>(m_width) * first, m_width, count, 1)))
                failed = true;
        }
    });
    return failed ? wxImage() : picture;
}

size_t PackedPicture::Bytes() const
{
    // Capacities, not sizes, since spare room is held too.
    size_t bytes = m_bands.capacity() * sizeof(Band);
    for (const Band& band : m_bands) bytes += band.rgb.capacity() + band.alpha.capacity();
    return bytes;
}
