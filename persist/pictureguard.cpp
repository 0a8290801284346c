#include "persist/pictureguard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

namespace {

// Reads exact byte counts from a stream and skips over data without keeping it. Every read that
// the file cannot satisfy makes the reader fail, which the format walks take as a truncated file.
class Reader
{
public:
    explicit Reader(wxInputStream& in) : m_in(in) {}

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
unsigned Big16(const unsigned char* p) { return unsigned(p[0]) << 8 | p[1]; }
unsigned Little16(const unsigned char* p) { return unsigned(p[1]) << 8 | p[0]; }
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
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                                 marker != 0xCC;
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

double TurnedArea(const PictureHeader& h)
{
    const double w = double(h.width), hh = double(h.height);
    return w * hh + (w * w + hh * hh) / 2;
}

wxString Pixels(std::uint64_t value) { return wxString::Format("%llu", static_cast<unsigned long long>(value)); }

} // namespace

PictureHeader ReadPictureHeader(wxInputStream& in)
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

wxString CheckPicture(wxInputStream& in, const wxString& path, const PictureLimits& limits)
{
    const PictureHeader h = ReadPictureHeader(in);
    if (h.format == PictureHeader::Unknown)
        return wxString();
    const wxString name = wxFileName(path).GetFullName();
    if (h.width > 0 && h.height > 0) {
        if (LargestTurnedSide(h) > limits.maxBitmapSide)
            return wxString::Format("The picture '%s' is too large: %s x %s pixels. Tolvek Digitizer shows "
                                    "pictures whose diagonal is at most %s pixels.",
                                    name, Pixels(h.width), Pixels(h.height), Pixels(limits.maxBitmapSide - 2));
        if (EstimatePictureBytes(h) > limits.memoryBytes)
            return wxString::Format("The picture '%s' is too large: %s x %s pixels would need more memory "
                                    "than Tolvek Digitizer can use.",
                                    name, Pixels(h.width), Pixels(h.height));
    }
    if (!h.complete)
        return wxString::Format("The picture '%s' is damaged or incomplete.", name);
    return wxString();
}

wxString CheckPictureFile(const wxString& path, const PictureLimits& limits)
{
    wxLogNull quiet; // an unreadable file is the image handlers' to report
    wxFileInputStream file(path);
    if (!file.IsOk())
        return wxString();
    wxBufferedInputStream in(file);
    return CheckPicture(in, path, limits);
}
