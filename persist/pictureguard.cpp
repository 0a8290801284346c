#include "persist/pictureguard.h"
#include "persist/pnm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <cstdio>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

namespace {

// Reads exact byte counts from a stream and skips over data without keeping it. Every read that
// the file cannot satisfy makes the reader fail, which the format walks take as a truncated file.
class Reader
{
public:
    explicit Reader(wxInputStream& in) : m_in(in) { }

    bool Read(void* buffer, size_t count)
    {
        if (count == 0)
            return true;
        m_in.Read(buffer, count);
        return m_in.LastRead() == count;
    }

    bool Byte(unsigned& value)
    {
        unsigned char b;
        if (!Read(&b, 1))
            return false;
        value = b;
        return true;
    }

    bool Skip(std::uint64_t count)
    {
        // Large skips seek when the stream can, after checking that the data is there.
        if (count > sizeof m_scratch && m_in.IsSeekable()) {
            const wxFileOffset here = m_in.TellI();
            const wxFileOffset length = m_in.GetLength();
            if (here != wxInvalidOffset && length != wxInvalidOffset) {
                if (std::uint64_t(length - here) < count)
                    return false;
                return m_in.SeekI(here + wxFileOffset(count)) != wxInvalidOffset;
            }
        }
        while (count > 0) {
            const size_t part = size_t(std::min<std::uint64_t>(count, sizeof m_scratch));
            if (!Read(m_scratch, part))
                return false;
            count -= part;
        }
        return true;
    }

    // Reads bytes into out until count are there or the data ends; how many came.
    size_t ReadSome(unsigned char* out, size_t count)
    {
        size_t done = 0;
        while (done < count) {
            m_in.Read(out + done, count - done);
            const size_t got = m_in.LastRead();
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    // Reads on until the two bytes first, second follow each other; false at the end of the data.
    bool FindPair(unsigned char first, unsigned char second)
    {
        bool afterFirst = false;
        for (;;) {
            m_in.Read(m_scratch, sizeof m_scratch);
            const size_t got = m_in.LastRead();
            if (got == 0)
                return false;
            for (size_t i = 0; i < got; ++i) {
                if (afterFirst && m_scratch[i] == second)
                    return true;
                afterFirst = m_scratch[i] == first;
            }
        }
    }

private:
    wxInputStream& m_in;
    unsigned char m_scratch[16384];
};

std::uint32_t Big32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
unsigned Big16(const unsigned char* p)
{
    return unsigned(p[0]) << 8 | p[1];
}
unsigned Little16(const unsigned char* p)
{
    return unsigned(p[1]) << 8 | p[0];
}
std::uint32_t Little32(const unsigned char* p)
{
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// PNG: the signature, IHDR first, then chunk after chunk up to IEND, with at least one IDAT.
void ReadPng(Reader& r, PictureHeader& h)
{
    unsigned char head[8 + 8 + 13];
    if (!r.Read(head + 8, sizeof head - 8))
        return;
    const unsigned char* ihdr = head + 8;
    if (Big32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0)
        return;
    h.width = Big32(ihdr + 8);
    h.height = Big32(ihdr + 12);
    // The handler reads the whole picture into RGBA rows, then copies it out, with an alpha
    // channel when the picture has one.
    h.decoderBytes = 5 * h.width * h.height;
    if (!r.Skip(4)) // IHDR's CRC
        return;
    bool sawData = false;
    for (;;) {
        unsigned char chunk[8];
        if (!r.Read(chunk, sizeof chunk))
            return;
        const std::uint32_t length = Big32(chunk);
        if (length > 0x7fffffffu)
            return;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) {
            h.complete = sawData && r.Skip(4); // IEND's CRC
            return;
        }
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0)
            sawData = true;
        if (!r.Skip(std::uint64_t(length) + 4))
            return;
    }
}

// Follows a frame's LZW code stream without producing pixels: every code must be one the table
// holds, and the codes must make exactly the pixels the frame has. The library's GIF decoder
// writes past its buffers on streams with more, and takes unset bytes for colour indices (and
// reads far off its palette) on streams with fewer, so the guard refuses both.
class LzwCheck
{
public:
    LzwCheck(unsigned minCodeSize, std::uint64_t pixels)
        : m_min(minCodeSize), m_clear(1u << minCodeSize), m_limit(pixels)
    {
        Restart();
    }

    // False at the first code that breaks the rules; data after the end code is ignored.
    bool Feed(const unsigned char* data, size_t count)
    {
        for (size_t i = 0; i < count && !m_ended; ++i) {
            m_acc |= std::uint32_t(data[i]) << m_bits;
            m_bits += 8;
            while (m_bits >= m_size && !m_ended) {
                const unsigned code = m_acc & ((1u << m_size) - 1);
                m_acc >>= m_size;
                m_bits -= m_size;
                if (!Take(code))
                    return false;
            }
        }
        return true;
    }

    // Every pixel of the frame came out of the stream.
    bool Whole() const { return m_count == m_limit; }

private:
    void Restart()
    {
        m_size = m_min + 1;
        m_next = m_clear + 2;
        m_prev = -1;
    }

    bool Take(unsigned code)
    {
        if (code == m_clear) {
            Restart();
            return true;
        }
        if (code == m_clear + 1) {
            m_ended = true;
            return true;
        }
        std::uint32_t length;
        if (m_prev < 0) {
            if (code > m_clear)
                return false;
            length = 1;
        } else {
            if (code < m_clear)
                length = 1;
            else if (code < m_next)
                length = m_length[code];
            else if (code == m_next)
                length = m_length[m_prev] + 1;
            else
                return false;
            if (m_next < 4096) {
                m_length[m_next] = m_length[m_prev] + 1;
                ++m_next;
                if (m_next == (1u << m_size) && m_size < 12)
                    ++m_size;
            }
        }
        if (code < m_clear)
            m_length[code] = 1;
        m_count += length;
        m_prev = int(code);
        return m_count <= m_limit;
    }

    unsigned m_min;
    unsigned m_clear;
    unsigned m_size = 0;
    unsigned m_next = 0;
    int m_prev = -1;
    std::uint32_t m_acc = 0;
    unsigned m_bits = 0;
    bool m_ended = false;
    std::uint64_t m_count = 0;
    std::uint64_t m_limit;
    std::uint32_t m_length[4096] = {};
};

bool CheckGifFrameData(Reader& r, unsigned minCodeSize, std::uint64_t pixels)
{
    if (minCodeSize < 2 || minCodeSize > 8)
        return false;
    LzwCheck lzw(minCodeSize, pixels);
    unsigned char block[255];
    for (;;) {
        unsigned size;
        if (!r.Byte(size))
            return false;
        if (size == 0)
            return lzw.Whole();
        if (!r.Read(block, size) || !lzw.Feed(block, size))
            return false;
    }
}

bool SkipGifSubBlocks(Reader& r)
{
    for (;;) {
        unsigned size;
        if (!r.Byte(size))
            return false;
        if (size == 0)
            return true;
        if (!r.Skip(size))
            return false;
    }
}

// GIF: the logical screen, then extensions and frames up to the trailer. The decoder keeps every
// frame in memory, a byte per pixel, before the first one becomes the picture.
void ReadGif(Reader& r, PictureHeader& h)
{
    unsigned char screen[7];
    if (!r.Read(screen, sizeof screen))
        return;
    h.width = Little16(screen);
    h.height = Little16(screen + 2);
    const bool globalColours = (screen[4] & 0x80) != 0;
    if (globalColours && !r.Skip(3u << ((screen[4] & 7) + 1)))
        return;
    std::uint64_t frames = 0;
    for (;;) {
        unsigned kind;
        if (!r.Byte(kind))
            return;
        if (kind == 0x3B) {
            h.complete = frames > 0;
            return;
        }
        if (kind == 0x21) {
            unsigned label;
            if (!r.Byte(label) || !SkipGifSubBlocks(r))
                return;
        } else if (kind == 0x2C) {
            unsigned char frame[9];
            if (!r.Read(frame, sizeof frame))
                return;
            const std::uint64_t w = Little16(frame + 4), hh = Little16(frame + 6);
            // The decoder cannot make an image of a frame without area and asserts trying.
            if (w == 0 || hh == 0)
                return;
            h.width = std::max(h.width, w);
            h.height = std::max(h.height, hh);
            h.decoderBytes += w * hh + 3 * 256 + 64;
            ++frames;
            // A frame without any colour table makes the decoder read a palette it never set.
            const bool localColours = (frame[8] & 0x80) != 0;
            if (!globalColours && !localColours)
                return;
            if (localColours && !r.Skip(3u << ((frame[8] & 7) + 1)))
                return;
            unsigned codeSize;
            if (!r.Byte(codeSize) || !CheckGifFrameData(r, codeSize, w * hh))
                return;
        } else {
            return;
        }
    }
}

// JPEG: markers and their segments up to the first scan, which holds the frame header (SOFn)
// before it; then the entropy-coded data must run up to the end marker EOI.
void ReadJpeg(Reader& r, PictureHeader& h)
{
    bool sawFrame = false;
    for (;;) {
        unsigned b;
        if (!r.Byte(b) || b != 0xFF)
            return;
        unsigned marker;
        do {
            if (!r.Byte(marker))
                return;
        } while (marker == 0xFF);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD8 || marker == 0xD9)
            return;
        unsigned char lengthBytes[2];
        if (!r.Read(lengthBytes, 2))
            return;
        const unsigned length = Big16(lengthBytes);
        if (length < 2)
            return;
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            unsigned char frame[6];
            if (length < 2 + sizeof frame || !r.Read(frame, sizeof frame) || !r.Skip(length - 2 - sizeof frame))
                return;
            h.height = Big16(frame + 1);
            h.width = Big16(frame + 3);
            const std::uint64_t components = frame[5];
            // A progressive picture keeps all its coefficients, two bytes each, until the end.
            const bool progressive = (marker & 3) == 2;
            h.decoderBytes = progressive ? 2 * components * h.width * h.height : components * h.width * 16;
            sawFrame = true;
            continue;
        }
        if (!r.Skip(length - 2))
            return;
        if (marker == 0xDA) {
            h.complete = sawFrame && r.FindPair(0xFF, 0xD9);
            return;
        }
    }
}

// BMP: file header and information header; an uncompressed picture must hold its whole pixel
// array after the offset that the file header gives.
void ReadBmp(Reader& r, PictureHeader& h)
{
    unsigned char head[12 + 4];
    if (!r.Read(head, sizeof head))
        return;
    const std::uint32_t offset = Little32(head + 8);
    const std::uint32_t infoSize = Little32(head + 12);
    std::int64_t width = 0, height = 0;
    unsigned bits = 0;
    std::uint32_t compression = 0;
    unsigned char info[16];
    if (infoSize == 12) {
        if (!r.Read(info, 8))
            return;
        width = Little16(info);
        height = Little16(info + 2);
        bits = Little16(info + 6);
    } else if (infoSize >= 40) {
        if (!r.Read(info, 16))
            return;
        width = std::int32_t(Little32(info));
        height = std::int32_t(Little32(info + 4));
        bits = Little16(info + 10);
        compression = Little32(info + 12);
    } else {
        return;
    }
    if (width < 0)
        return;
    if (height < 0)
        height = -height; // rows stored top-down
    h.width = std::uint64_t(width);
    h.height = std::uint64_t(height);
    h.decoderBytes = h.width * h.height; // an alpha channel for 32-bit pictures
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return;
    const std::uint64_t consumed = 14 + 4 + (infoSize == 12 ? 8 : 16);
    if (offset < consumed || !r.Skip(offset - consumed))
        return;
    if (compression == 0 || compression == 3 || compression == 6) {
        const std::uint64_t rowBytes = (h.width * bits + 31) / 32 * 4;
        h.complete = r.Skip(rowBytes * h.height);
    } else {
        // Run-length data ends where its end-of-picture code says; the decoder checks it.
        h.complete = true;
    }
}

// --- Formats with weaker signatures, found by content as the image handlers find them ---

// PNM (P1 to P6): read with the decoder's own reader (persist/pnm.h), then the samples, as bytes
// (P4 to P6) or as decimal numbers (P1 to P3), each of which must be there.
class PnmSource
{
public:
    PnmSource(Reader& r, unsigned kind) : m_r(r), m_magic{'P', kind} { }
    int Next()
    {
        if (m_replayed < 2)
            return int(m_magic[m_replayed++]);
        unsigned b;
        return m_r.Byte(b) ? int(b) : -1;
    }

private:
    Reader& m_r;
    unsigned m_magic[2];
    int m_replayed = 0; // the magic number, read already to tell the kind, is read again
};

void ReadPnm(Reader& r, unsigned kind, PictureHeader& h)
{
    PnmSource source(r, kind);
    PnmReader<PnmSource> reader(source);
    PnmLayout layout;
    if (!reader.Header(layout))
        return;
    h.width = layout.width;
    h.height = layout.height;
    if (layout.Raw()) {
        h.complete = r.Skip(layout.RawBytes());
        return;
    }
    const std::uint64_t samples = layout.width * layout.height * layout.Channels();
    for (std::uint64_t i = 0; i < samples; ++i) {
        std::uint32_t value;
        if (!reader.PlainSample(layout, value))
            return;
    }
    h.complete = true;
}

// TGA: the 18-byte header, the image id, the palette and the pixels, raw or in run-length
// packets, each of which must be there whole.
bool IsTgaHeader(const unsigned char* hdr)
{
    const unsigned colourType = hdr[1], imageType = hdr[2], bits = hdr[16];
    return (colourType == 0 || colourType == 1) && imageType != 0 && imageType != 32 && imageType != 33 &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

void ReadTga(Reader& r, const unsigned char* hdr, PictureHeader& h)
{
    const long w = long(Little16(hdr + 12)) - long(Little16(hdr + 8));
    const long hh = long(Little16(hdr + 14)) - long(Little16(hdr + 10));
    if (w <= 0 || hh <= 0)
        return;
    h.width = std::uint64_t(w);
    h.height = std::uint64_t(hh);
    const unsigned imageType = hdr[2], pixelBytes = hdr[16] / 8u;
    h.decoderBytes = h.width * h.height * (pixelBytes + 1);
    const bool mapped = hdr[1] == 1;
    // Indexed pixels without a palette make the decoder read through a null one.
    if ((imageType == 1 || imageType == 9) && !mapped)
        return;
    std::uint64_t palette = 0;
    if (mapped) {
        const unsigned entryBits = hdr[7];
        if (Little16(hdr + 3) != 0 || (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32))
            return;
        palette = std::uint64_t(Little16(hdr + 5)) * (entryBits == 15 ? 2 : entryBits / 8);
    }
    if (!r.Skip(hdr[0] + palette))
        return;
    const std::uint64_t pixels = h.width * h.height;
    if (imageType == 1 || imageType == 2 || imageType == 3) {
        h.complete = r.Skip(pixels * pixelBytes);
    } else if (imageType == 9 || imageType == 10 || imageType == 11) {
        std::uint64_t done = 0;
        while (done < pixels) {
            unsigned packet;
            if (!r.Byte(packet))
                return;
            const std::uint64_t count = (packet & 0x7f) + 1;
            if (done + count > pixels)
                return;
            if (!r.Skip(packet & 0x80 ? pixelBytes : count * pixelBytes))
                return;
            done += count;
        }
        h.complete = true;
    }
}

// PCX: the 128-byte header, then the run-length coded rows, planes times bytes a line each.
void ReadPcx(Reader& r, const unsigned char* first2, PictureHeader& h)
{
    unsigned char hdr[128];
    hdr[0] = first2[0];
    hdr[1] = first2[1];
    if (!r.Read(hdr + 2, sizeof hdr - 2))
        return;
    if (hdr[2] != 1)
        return;
    const long w = long(Little16(hdr + 8)) - long(Little16(hdr + 4)) + 1;
    const long hh = long(Little16(hdr + 10)) - long(Little16(hdr + 6)) + 1;
    if (w <= 0 || hh <= 0)
        return;
    h.width = std::uint64_t(w);
    h.height = std::uint64_t(hh);
    const std::uint64_t lineBytes = std::uint64_t(Little16(hdr + 66)) * hdr[65];
    if (lineBytes == 0 || lineBytes < h.width * hdr[3] / 8)
        return;
    h.decoderBytes = lineBytes * 2;
    std::uint64_t need = lineBytes * h.height, done = 0;
    while (done < need) {
        unsigned b;
        if (!r.Byte(b))
            return;
        if ((b & 0xC0) == 0xC0) {
            unsigned value;
            if (!r.Byte(value))
                return;
            done += b & 0x3F;
        } else {
            ++done;
        }
    }
    h.complete = true;
}

// The size a BMP information header (as inside an icon) or a PNG claims, from its first bytes.
bool EmbeddedSize(const unsigned char* data, size_t size, std::uint64_t& w, std::uint64_t& hh)
{
    if (size >= 24 && std::memcmp(data, "\x89PNG", 4) == 0) {
        w = Big32(data + 16);
        hh = Big32(data + 20);
        return true;
    }
    if (size >= 12) {
        const std::int32_t bw = std::int32_t(Little32(data + 4)), bh = std::int32_t(Little32(data + 8));
        if (bw <= 0 || bh == 0 || bh == INT32_MIN)
            return false;
        w = std::uint64_t(bw);
        hh = std::uint64_t(bh < 0 ? -std::int64_t(bh) : bh) / 2; // colour and mask rows
        return hh > 0;
    }
    return false;
}

// ICO and CUR: the directory, and for each picture its data within the file; the size that
// counts is the one its own header claims (the directory keeps only a byte a side).
void ReadIcons(Reader& r, const unsigned char* head18, PictureHeader& h)
{
    const unsigned count = Little16(head18 + 4);
    if (count == 0)
        return;
    struct Entry {
        std::uint64_t offset, size;
    };
    std::vector<Entry> entries;
    for (unsigned i = 0; i < count; ++i) {
        unsigned char entry[16];
        if (i == 0) {
            std::memcpy(entry, head18 + 6, 12);
            if (!r.Read(entry + 12, 4))
                return;
        } else if (!r.Read(entry, sizeof entry)) {
            return;
        }
        entries.push_back({Little32(entry + 12), Little32(entry + 8)});
    }
    std::uint64_t consumed = 6 + 16ull * count;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
    for (const Entry& e : entries) {
        if (e.offset < consumed || e.size < 12 || !r.Skip(e.offset - consumed))
            return;
        unsigned char start[24];
        const size_t got = std::min<std::uint64_t>(e.size, sizeof start);
        std::uint64_t w, hh;
        if (!r.Read(start, got) || !EmbeddedSize(start, got, w, hh) || !r.Skip(e.size - got))
            return;
        h.width = std::max(h.width, w);
        h.height = std::max(h.height, hh);
        h.decoderBytes += 5 * w * hh;
        consumed = e.offset + e.size;
    }
    h.complete = true;
}

// TIFF: the directory of the given page (0 for the first) with its width, length and data
// (strips or tiles), each within the file; the directories are counted along their chain (a
// chain that loops back ends where it does). libtiff reads the picture as RGBA rows.
void ReadTiff(wxInputStream& in, bool big, unsigned page, std::uint64_t maxPages, PictureHeader& h)
{
    if (!in.IsSeekable())
        return;
    const wxFileOffset length = in.GetLength();
    if (length == wxInvalidOffset)
        return;
    // The chain of a file of 100000 pages is walked with 200000 small reads, each after a seek,
    // which a stream's buffer does not keep across (a third of a second each walk): small reads
    // are served from one block of the file read at a time.
    std::vector<unsigned char> block;
    std::uint64_t blockStart = 0;
    auto at = [&](std::uint64_t offset, unsigned char* out, size_t count) {
        constexpr size_t kBlock = 64 * 1024;
        if (offset + count > std::uint64_t(length))
            return false;
        if (count > kBlock) {
            if (in.SeekI(wxFileOffset(offset)) == wxInvalidOffset)
                return false;
            in.Read(out, count);
            return in.LastRead() == count;
        }
        if (block.empty() || offset < blockStart || offset + count > blockStart + block.size()) {
            block.resize(size_t(std::min<std::uint64_t>(kBlock, std::uint64_t(length) - offset)));
            blockStart = offset;
            if (in.SeekI(wxFileOffset(offset)) == wxInvalidOffset) {
                block.clear();
                return false;
            }
            in.Read(block.data(), block.size());
            if (in.LastRead() != block.size()) {
                block.clear();
                return false;
            }
        }
        std::memcpy(out, block.data() + (offset - blockStart), count);
        return true;
    };
    auto u16 = [&](const unsigned char* p) { return big ? Big16(p) : Little16(p); };
    auto u32 = [&](const unsigned char* p) { return big ? Big32(p) : Little32(p); };
    unsigned char head[8];
    if (!at(0, head, 8))
        return;
    // The chain of directories: each ends with the offset of the next, 0 after the last.
    std::vector<std::uint64_t> directories;
    std::set<std::uint64_t> seen;
    for (std::uint64_t next = u32(head + 4); next != 0;) {
        if (!seen.insert(next).second)
            break;
        if (directories.size() >= maxPages) {
            h.morePages = true;
            break;
        }
        unsigned char countBytes[2];
        if (!at(next, countBytes, 2))
            break;
        directories.push_back(next);
        unsigned char link[4];
        if (!at(next + 2 + 12ull * u16(countBytes), link, 4))
            break;
        next = u32(link);
    }
    h.pages = directories.size();
    if (page >= directories.size())
        return;
    const std::uint64_t ifd = directories[page];
    unsigned char countBytes[2];
    if (!at(ifd, countBytes, 2))
        return;
    const unsigned count = u16(countBytes);
    // The strips' (or tiles') offsets and byte counts: each an array of SHORT or LONG values,
    // kept in the entry itself when it fits in four bytes, elsewhere in the file otherwise.
    struct Array {
        std::uint64_t number = 0;
        unsigned type = 0;
        unsigned char inline4[4] = {};
        std::uint64_t offset = 0;
        bool inlined = false;
    } arrays[2];
    std::uint64_t w = 0, hh = 0, compression = 1, samplesPerPixel = 1, bitsPerSample = 1;
    static const unsigned typeBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    std::set<unsigned> tags;
    for (unsigned i = 0; i < count; ++i) {
        unsigned char entry[12];
        if (!at(ifd + 2 + 12ull * i, entry, 12))
            return;
        const unsigned tag = u16(entry), type = u16(entry + 2);
        // libtiff takes a tag's first entry and passes over the ones after it: a second width
        // must not make this read another size than the decoder allocates for.
        if (!tags.insert(tag).second)
            continue;
        const std::uint64_t n = u32(entry + 4);
        const std::uint64_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        // Values that do not fit the entry lie elsewhere in the file, and must be there.
        const std::uint64_t valueBytes = type < 13 ? n * typeBytes[type] : 0;
        if (valueBytes > 4 && std::uint64_t(u32(entry + 8)) + valueBytes > std::uint64_t(length))
            return;
        if (tag == 256)
            w = value;
        else if (tag == 257)
            hh = value;
        else if (tag == 259)
            compression = value;
        else if (tag == 277)
            samplesPerPixel = value;
        else if (tag == 258 && type == 3) {
            // One value a sample; when they do not fit the entry, the first lies at its offset.
            unsigned char first[2];
            if (valueBytes <= 4)
                bitsPerSample = value;
            else if (at(u32(entry + 8), first, 2))
                bitsPerSample = u16(first);
        } else if (tag == 273 || tag == 324 || tag == 279 || tag == 325) {
            Array& a = arrays[tag == 273 || tag == 324 ? 0 : 1];
            a.number = n;
            a.type = type;
            std::memcpy(a.inline4, entry + 8, 4);
            a.inlined = valueBytes <= 4;
            a.offset = u32(entry + 8);
        }
    }
    h.width = w;
    h.height = hh;
    h.decoderBytes = 4 * w * hh;
    if (w == 0 || hh == 0 || arrays[0].number == 0 || arrays[0].number != arrays[1].number ||
        arrays[0].number > 1000000)
        return;
    for (const Array& a : arrays)
        if (a.type != 3 && a.type != 4)
            return;
    std::vector<unsigned char> values[2];
    for (int k = 0; k < 2; ++k) {
        const Array& a = arrays[k];
        values[k].resize(a.number * (a.type == 3 ? 2 : 4));
        if (a.inlined)
            std::memcpy(values[k].data(), a.inline4, values[k].size());
        else if (!at(a.offset, values[k].data(), values[k].size()))
            return;
    }
    auto item = [&](int k, std::uint64_t i) -> std::uint64_t {
        return arrays[k].type == 3 ? u16(&values[k][i * 2]) : u32(&values[k][i * 4]);
    };
    std::uint64_t stored = 0;
    for (std::uint64_t i = 0; i < arrays[0].number; ++i) {
        if (item(0, i) + item(1, i) > std::uint64_t(length))
            return;
        stored += item(1, i);
    }
    // The strips must be able to hold the pixels: the decoder allocates for the whole picture
    // before it finds that they cannot. Each compression packs its samples at most so tightly:
    // raw samples not at all, PackBits 128 bytes in 2, LZW a 12-bit code for at most 4096 bytes,
    // Deflate 258 bytes in less than two bits, JPEG an 8 x 8 block in no less than two bits,
    // CCITT a bitmap's row in a bit. libtiff's other codecs are taken as they come; a compression
    // it has no codec for is refused.
    const std::uint64_t samples = std::max<std::uint64_t>(1, std::min<std::uint64_t>(samplesPerPixel, 16));
    const std::uint64_t bits = std::max<std::uint64_t>(1, std::min<std::uint64_t>(bitsPerSample, 64));
    const std::uint64_t rawBytes = (w * samples * bits + 7) / 8 * hh;
    std::uint64_t needed = 0;
    switch (compression) {
    case 1:
        needed = rawBytes;
        break; // none
    case 32773:
        needed = rawBytes / 64;
        break; // PackBits
    case 5:
        needed = rawBytes / 2731;
        break; // LZW
    case 8:
    case 32946:
        needed = rawBytes / 1032;
        break; // Deflate
    case 6:
    case 7:
        needed = rawBytes / 2048;
        break; // JPEG
    case 2:
    case 3:
    case 4:
        needed = hh / 8;
        break;  // CCITT
    case 32766: // NeXT
    case 32809: // ThunderScan
    case 32908: // PixarLog
    case 32909:
    case 34661: // JBIG
    case 34676: // SGILog
    case 34677:
    case 34887: // LERC
    case 34925: // LZMA
    case 50000: // ZSTD
    case 50001: // WebP
        break;
    default:
        // No codec libtiff has: it allocates for the picture before it finds that out.
        return;
    }
    h.complete = stored >= needed;
}

// IFF ILBM: the FORM must hold its size within the file, a BMHD with the size and a BODY.
void ReadIff(Reader& r, PictureHeader& h)
{
    unsigned char head[10];
    if (!r.Read(head, sizeof head)) // the FORM's size, "ILBM"; the "FO" came before
        return;
    if (std::memcmp(head, "RM", 2) != 0 || std::memcmp(head + 6, "ILBM", 4) != 0)
        return;
    const std::uint64_t formSize = Big32(head + 2);
    if (formSize < 4)
        return;
    std::uint64_t left = formSize - 4;
    bool sawBody = false;
    std::uint64_t planes = 0;
    while (left >= 8) {
        unsigned char chunk[8];
        if (!r.Read(chunk, sizeof chunk))
            return;
        const std::uint64_t size = Big32(chunk + 4);
        const std::uint64_t padded = size + (size & 1);
        if (8 + size > left)
            return;
        if (std::memcmp(chunk, "BMHD", 4) == 0) {
            unsigned char bmhd[20];
            if (size < sizeof bmhd || !r.Read(bmhd, sizeof bmhd) || !r.Skip(padded - sizeof bmhd))
                return;
            h.width = Big16(bmhd);
            h.height = Big16(bmhd + 2);
            planes = bmhd[8];
        } else {
            if (std::memcmp(chunk, "BODY", 4) == 0)
                sawBody = size > 0 && h.width > 0;
            if (!r.Skip(padded))
                return;
        }
        left -= std::min(left, 8 + padded);
    }
    h.decoderBytes = (planes + 4) * h.width * h.height;
    h.complete = sawBody && planes > 0;
}

// XPM: the values line in the first string, then a string for each colour and each row.
void ReadXpm(Reader& r, PictureHeader& h)
{
    // The text is read whole (a picture of any real size is a few megabytes of it).
    std::string text;
    unsigned char block[16384];
    for (;;) {
        const size_t got = r.ReadSome(block, sizeof block);
        text.append(reinterpret_cast<const char*>(block), got);
        if (got < sizeof block)
            break;
        if (text.size() > (std::size_t(1) << 30))
            return;
    }
    std::vector<std::pair<size_t, size_t>> strings; // begin, length
    size_t values = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string::npos)
                return;
            i = end + 1;
        } else if (text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            if (end == std::string::npos)
                return;
            strings.emplace_back(i + 1, end - i - 1);
            i = end;
            if (values == std::string::npos)
                values = 0;
        }
    }
    if (strings.empty())
        return;
    unsigned long long w = 0, hh = 0, colours = 0, cpp = 0;
    const std::string first = text.substr(strings[0].first, strings[0].second);
    if (std::sscanf(first.c_str(), "%llu %llu %llu %llu", &w, &hh, &colours, &cpp) != 4)
        return;
    h.width = w;
    h.height = hh;
    // The counts are compared one by one before they are added: "%llu" takes "-3" as a number
    // near 2^64, whose sum with the others wraps round to a small one.
    if (cpp == 0 || cpp > 4 || colours == 0 || colours >= strings.size() || hh >= strings.size() ||
        w > (std::uint64_t(1) << 40) || strings.size() < 1 + colours + hh)
        return;
    for (std::uint64_t row = 0; row < hh; ++row)
        if (strings[1 + colours + row].second < w * cpp)
            return;
    h.complete = true;
}

// WebP: the chunks of the RIFF form, each within it and the form within the file. The size comes
// from the bitstream's own header (VP8 or VP8L) and from the extended header (VP8X), where there
// is one; an animation is reported as such (CheckPicture refuses it). libwebp decodes into RGBA
// and, for a lossy picture, keeps its planes of luma and chroma besides.
void ReadWebp(Reader& r, std::uint64_t riffSize, PictureHeader& h)
{
    if (riffSize < 4 || riffSize > 0xfffffff6u)
        return;
    std::uint64_t left = riffSize - 4;
    bool sawImage = false;
    while (left > 0) {
        unsigned char chunk[8];
        if (left < 8 || !r.Read(chunk, sizeof chunk))
            return;
        const std::uint64_t size = Little32(chunk + 4);
        const std::uint64_t padded = size + (size & 1);
        if (8 + padded > left)
            return;
        left -= 8 + padded;
        unsigned char head[10] = {};
        const size_t wanted = size_t(std::min<std::uint64_t>(size, sizeof head));
        if (!r.Read(head, wanted) || !r.Skip(padded - wanted))
            return;
        std::uint64_t w = 0, hh = 0;
        if (std::memcmp(chunk, "VP8X", 4) == 0) {
            if (size < 10)
                return;
            if (head[0] & 0x02)
                h.animated = true;
            w = 1 + (std::uint64_t(head[4]) | std::uint64_t(head[5]) << 8 | std::uint64_t(head[6]) << 16);
            hh = 1 + (std::uint64_t(head[7]) | std::uint64_t(head[8]) << 8 | std::uint64_t(head[9]) << 16);
        } else if (std::memcmp(chunk, "VP8 ", 4) == 0) {
            // A key frame: the frame tag, the start code, then 14 bits of width and of height.
            if (size < 10 || (head[0] & 1) != 0 || head[3] != 0x9d || head[4] != 0x01 || head[5] != 0x2a)
                return;
            w = Little16(head + 6) & 0x3fff;
            hh = Little16(head + 8) & 0x3fff;
            sawImage = true;
        } else if (std::memcmp(chunk, "VP8L", 4) == 0) {
            // The signature byte, then 14 bits of width - 1 and 14 of height - 1.
            if (size < 5 || head[0] != 0x2f)
                return;
            const std::uint32_t bits = Little32(head + 1);
            w = 1 + (bits & 0x3fff);
            hh = 1 + ((bits >> 14) & 0x3fff);
            sawImage = true;
        } else if (std::memcmp(chunk, "ANIM", 4) == 0 || std::memcmp(chunk, "ANMF", 4) == 0) {
            h.animated = true;
        }
        h.width = std::max(h.width, w);
        h.height = std::max(h.height, hh);
    }
    h.decoderBytes = 6 * h.width * h.height;
    h.complete = sawImage || h.animated;
}

double TurnedArea(const PictureHeader& h)
{
    const double w = double(h.width), hh = double(h.height);
    return w * hh + (w * w + hh * hh) / 2;
}

wxString Pixels(std::uint64_t value)
{
    return wxString::Format("%llu", static_cast<unsigned long long>(value));
}

} // namespace

PictureHeader ReadPictureHeader(wxInputStream& in, unsigned page, std::uint64_t maxPages)
{
    PictureHeader h;
    Reader r(in);
    unsigned char magic[8];
    if (!r.Read(magic, 2))
        return h;
    // A file that ends inside a signature is a cut picture; one that goes on differently is
    // something else.
    if (magic[0] == 0x89 && magic[1] == 'P') {
        h.format = PictureHeader::Png;
        if (!r.Read(magic + 2, 6))
            return h;
        if (std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) != 0)
            return PictureHeader();
        ReadPng(r, h);
    } else if (magic[0] == 'G' && magic[1] == 'I') {
        h.format = PictureHeader::Gif;
        if (!r.Read(magic + 2, 4))
            return h;
        if (std::memcmp(magic, "GIF87a", 6) != 0 && std::memcmp(magic, "GIF89a", 6) != 0)
            return PictureHeader();
        ReadGif(r, h);
    } else if (magic[0] == 0xFF && magic[1] == 0xD8) {
        h.format = PictureHeader::Jpeg;
        ReadJpeg(r, h);
    } else if (magic[0] == 'B' && magic[1] == 'M') {
        h.format = PictureHeader::Bmp;
        ReadBmp(r, h);
    } else if (magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '6') {
        h.format = PictureHeader::Pnm;
        ReadPnm(r, magic[1], h);
    } else if (magic[0] == 0x0A && magic[1] <= 5) {
        h.format = PictureHeader::Pcx;
        ReadPcx(r, magic, h);
    } else if (magic[0] == 'F' && magic[1] == 'O') {
        h.format = PictureHeader::Iff;
        ReadIff(r, h);
    } else if ((magic[0] == 'I' && magic[1] == 'I') || (magic[0] == 'M' && magic[1] == 'M')) {
        h.format = PictureHeader::Tiff;
        if (!r.Read(magic + 2, 2))
            return h;
        if (std::memcmp(magic, "II*\0", 4) != 0 && std::memcmp(magic, "MM\0*", 4) != 0)
            return PictureHeader();
        ReadTiff(in, magic[0] == 'M', page, maxPages, h);
    } else if (magic[0] == '/' && magic[1] == '*') {
        unsigned char rest[7];
        if (r.ReadSome(rest, sizeof rest) != sizeof rest || std::memcmp(rest, " XPM */", 7) != 0)
            return PictureHeader();
        h.format = PictureHeader::Xpm;
        ReadXpm(r, h);
    } else if (magic[0] == 'R' && magic[1] == 'I') {
        // An animated cursor: RIFF "ACON" with icons inside; refused unread (a project's
        // picture is never one).
        // A WebP is RIFF "WEBP" with its chunks inside.
        unsigned char rest[10];
        if (r.ReadSome(rest, sizeof rest) != sizeof rest || std::memcmp(rest, "FF", 2) != 0)
            return PictureHeader();
        if (std::memcmp(rest + 6, "WEBP", 4) == 0) {
            h.format = PictureHeader::Webp;
            ReadWebp(r, Little32(rest + 2), h);
        } else if (std::memcmp(rest + 6, "ACON", 4) == 0) {
            h.format = PictureHeader::Ani;
        } else {
            return PictureHeader();
        }
    } else {
        // The rest have weak signatures: an icon's directory, or else a TGA header.
        unsigned char hdr[18];
        hdr[0] = magic[0];
        hdr[1] = magic[1];
        const size_t got = 2 + r.ReadSome(hdr + 2, sizeof hdr - 2);
        if (got >= 6 && magic[0] == 0 && magic[1] == 0 && (hdr[2] == 1 || hdr[2] == 2) && hdr[3] == 0) {
            h.format = hdr[2] == 1 ? PictureHeader::Ico : PictureHeader::Cur;
            // The directory's entries follow the six bytes; the twelve read beyond them begin
            // the first.
            const wxFileOffset after = in.IsSeekable() ? in.TellI() : wxInvalidOffset;
            if (got == sizeof hdr)
                ReadIcons(r, hdr, h);
            // The loader tries the next handler when the icon handler fails: a TGA whose header
            // starts 0 0 2 0 (no id, no palette, raw colour) is read as one.
            if (!h.complete && got == sizeof hdr && IsTgaHeader(hdr) && after != wxInvalidOffset &&
                in.SeekI(after) != wxInvalidOffset) {
                h = PictureHeader();
                h.format = PictureHeader::Tga;
                ReadTga(r, hdr, h);
            }
        } else if (got == sizeof hdr && IsTgaHeader(hdr)) {
            h.format = PictureHeader::Tga;
            ReadTga(r, hdr, h);
        }
    }
    if (h.width == 0 || h.height == 0)
        h.complete = false;
    return h;
}

std::uint64_t EstimatePictureBytes(const PictureHeader& h)
{
    const double bytes = 3.0 * double(h.width) * double(h.height) + 11.0 * TurnedArea(h) + double(h.decoderBytes);
    if (bytes >= double(std::numeric_limits<std::uint64_t>::max()))
        return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(bytes);
}

std::uint64_t LargestTurnedSide(const PictureHeader& h)
{
    const double w = double(h.width), hh = double(h.height);
    return std::uint64_t(std::ceil(std::sqrt(w * w + hh * hh))) + 2;
}

wxString CheckPictureSize(const PictureHeader& h, const wxString& name, const PictureLimits& limits)
{
    if (h.width == 0 || h.height == 0)
        return wxString();
    if (LargestTurnedSide(h) > limits.maxBitmapSide)
        return wxString::Format("The picture '%s' is too large: %s x %s pixels. Tolvek Digitizer shows "
                                "pictures whose diagonal is at most %s pixels.",
                                name, Pixels(h.width), Pixels(h.height), Pixels(limits.maxBitmapSide - 2));
    if (EstimatePictureBytes(h) > limits.memoryBytes)
        return wxString::Format("The picture '%s' is too large: %s x %s pixels would need more memory "
                                "than Tolvek Digitizer can use.",
                                name, Pixels(h.width), Pixels(h.height));
    return wxString();
}

wxString CheckPicture(wxInputStream& in, const wxString& path, const PictureLimits& limits, unsigned page)
{
    const wxFileOffset start = in.IsSeekable() ? in.TellI() : wxInvalidOffset;
    const PictureHeader h = ReadPictureHeader(in, page);
    const wxString name = wxFileName(path).GetFullName();
    if (h.format == PictureHeader::Unknown) {
        // A kind no check here knows, but that a registered handler finds by content, would be
        // decoded unchecked: it is refused. What no handler reads fails in the loader.
        if (start == wxInvalidOffset || in.SeekI(start) == wxInvalidOffset)
            return wxString();
        for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext()) {
            wxImageHandler* handler = static_cast<wxImageHandler*>(node->GetData());
            if (handler->CanRead(in))
                return wxString::Format("The picture '%s' is of a kind Tolvek Digitizer does not read (%s).", name,
                                        handler->GetName());
        }
        return wxString();
    }
    if (h.format == PictureHeader::Ani)
        return wxString::Format("The picture '%s' is of a kind Tolvek Digitizer does not read (an animated cursor).",
                                name);
    // The library's IFF decoder reads past its buffers on files whose structure is whole (found
    // by the picture fuzzer): an IFF is refused, whatever its header says.
    if (h.format == PictureHeader::Iff)
        return wxString::Format("The picture '%s' is of a kind Tolvek Digitizer does not read (IFF).", name);
    // So is its XPM decoder (overlapping copies on text the fuzzer made): an XPM is refused too.
    if (h.format == PictureHeader::Xpm)
        return wxString::Format("The picture '%s' is of a kind Tolvek Digitizer does not read (XPM).", name);
    // An animation would be shown as its first frame only, which is not what the file shows.
    if (h.format == PictureHeader::Webp && h.animated)
        return wxString::Format("The picture '%s' is of a kind Tolvek Digitizer does not read (an animated WebP).",
                                name);
    // A page the file does not have: the user asked for more than there is.
    if (h.format == PictureHeader::Tiff && page > 0 && page >= h.pages)
        return wxString::Format("The picture '%s' has no page %u: it has %u.", name, page + 1, unsigned(h.pages));
    const wxString size = CheckPictureSize(h, name, limits);
    if (!size.empty())
        return size;
    if (!h.complete)
        return wxString::Format("The picture '%s' is damaged or incomplete.", name);
    return wxString();
}

wxString CheckPictureFile(const wxString& path, const PictureLimits& limits, unsigned page)
{
    wxLogNull quiet; // an unreadable file is the image handlers' to report
    wxFileInputStream file(path);
    if (!file.IsOk())
        return wxString();
    wxBufferedInputStream in(file);
    return CheckPicture(in, path, limits, page);
}

unsigned CountPicturePages(const wxString& path, bool* more, std::uint64_t maxPages)
{
    if (more)
        *more = false;
    wxLogNull quiet;
    wxFileInputStream file(path);
    if (!file.IsOk())
        return 0;
    wxBufferedInputStream in(file);
    const PictureHeader h = ReadPictureHeader(in, 0, maxPages);
    if (h.format == PictureHeader::Unknown)
        return 0;
    if (more)
        *more = h.morePages;
    return h.format == PictureHeader::Tiff ? unsigned(h.pages) : 1;
}
