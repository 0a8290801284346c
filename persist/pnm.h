// PNM pictures (PBM, PGM and PPM, plain and raw: P1 to P6), read by the program itself. The
// picture check and the decoder share the one reader below, so that a header the check passes is
// the header the decoder reads, byte for byte: wx's own PNM handler reads the header as text in
// the locale's encoding, so that a comment with a byte outside ASCII made it read other numbers
// than a byte-wise reader and assert on an image it had not made.
//
// The layout is netpbm's: the magic number, then width, height and (except for bitmaps) the
// maximum sample value as decimal numbers, separated by white space and comments (from '#' to the
// end of its line) in any number; one white-space byte after the last of them; then the samples,
// as bytes (one per sample up to a maximum of 255, two big-endian ones above) or as decimal
// numbers (a plain bitmap's digits need no space between them). A bitmap's 1 is black.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/image.h>

struct PnmLayout {
    unsigned kind = 0; // 1 to 6, the digit after the 'P'
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t maxValue = 1; // 1 for bitmaps

    bool Bitmap() const { return kind == 1 || kind == 4; }
    bool Raw() const { return kind >= 4; }
    unsigned Channels() const { return kind == 3 || kind == 6 ? 3 : 1; }
    // The bytes of a raw picture's samples.
    std::uint64_t RawBytes() const
    {
        if (kind == 4)
            return (width + 7) / 8 * height;
        return width * height * Channels() * (maxValue > 255 ? 2 : 1);
    }
};

// Reads a PNM from a source of bytes: Next() gives the next byte (0 to 255) or a negative value at
// the end of the data.
template <class Source> class PnmReader
{
public:
    explicit PnmReader(Source& source) : m_source(source) { }

    // The magic number and the header's numbers. False when the data is no PNM header of the
    // layout above: a width, height or maximum of 0, a maximum above 65535, a number of more than
    // twelve digits, anything but white space or a comment between the numbers, or no white space
    // after the last one.
    bool Header(PnmLayout& layout)
    {
        if (m_source.Next() != 'P')
            return false;
        const int kind = m_source.Next();
        if (kind < '1' || kind > '6')
            return false;
        layout.kind = unsigned(kind - '0');
        int c = m_source.Next();
        if (!HeaderNumber(c, layout.width) || !HeaderNumber(c, layout.height))
            return false;
        if (!layout.Bitmap() && (!HeaderNumber(c, layout.maxValue) || layout.maxValue > 65535))
            return false;
        if (layout.width == 0 || layout.height == 0 || layout.maxValue == 0)
            return false;
        return true;
    }

    // The next sample of a plain picture (P1 to P3): white space before it is passed over; a plain
    // bitmap's sample is the single digit 0 or 1. False at the end of the data, on anything that
    // is not a sample, and on a sample above the maximum.
    bool PlainSample(const PnmLayout& layout, std::uint32_t& value)
    {
        int c = m_source.Next();
        while (IsSpace(c)) c = m_source.Next();
        if (layout.Bitmap()) {
            if (c != '0' && c != '1')
                return false;
            value = std::uint32_t(c - '0');
            return true;
        }
        if (c < '0' || c > '9')
            return false;
        std::uint64_t v = 0;
        for (; c >= '0' && c <= '9'; c = m_source.Next()) {
            v = v * 10 + unsigned(c - '0');
            if (v > layout.maxValue)
                return false;
        }
        // A number ends in white space or at the end of the data.
        if (c >= 0 && !IsSpace(c))
            return false;
        value = std::uint32_t(v);
        return true;
    }

    static bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

private:
    // White space and comments, then a number and the one byte after it, which must be white space
    // or a comment to the end of its line. c holds the byte read last, on entry and on return.
    bool HeaderNumber(int& c, std::uint64_t& value)
    {
        for (;;) {
            if (c == '#') {
                while (c >= 0 && c != '\n' && c != '\r') c = m_source.Next();
            }
            if (!IsSpace(c))
                break;
            c = m_source.Next();
        }
        if (c < '0' || c > '9')
            return false;
        value = 0;
        int digits = 0;
        for (; c >= '0' && c <= '9'; c = m_source.Next()) {
            if (++digits > 12)
                return false;
            value = value * 10 + unsigned(c - '0');
        }
        if (c == '#') {
            // A comment right after the number ends the header only with its line end.
            while (c >= 0 && c != '\n' && c != '\r') c = m_source.Next();
            if (c < 0)
                return false;
        }
        // c, the white space after the number, is left for the next number to pass over: after the
        // last one it is the single byte that ends the header.
        return IsSpace(c);
    }

    Source& m_source;
};

// Decodes a PNM held in memory into picture (RGB, no alpha). False, with picture left as it was,
// when the data is no whole PNM or the picture cannot be allocated.
bool DecodePnm(const unsigned char* data, std::size_t size, wxImage& picture);

// Whether the data begins as a PNM does ("P1" to "P6").
inline bool IsPnmData(const unsigned char* data, std::size_t size)
{
    return size >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6';
}
