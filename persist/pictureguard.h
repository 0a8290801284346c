// A look at a picture file before the image handlers decode it: the size its header claims, and
// whether the file holds all the data its structure announces. A picture the canvas cannot hold,
// or a damaged one, is refused here with a message instead of making the decoder allocate
// gigabytes, crash, or come back with half a picture.
#pragma once

#include <cstdint>

#include <wx/string.h>

class wxInputStream;

struct PictureHeader {
    // Every kind the image handlers find by content: the four a project uses, and the others that
    // wxInitAllImageHandlers registers (Import Image reads them; a project's picture is loaded by
    // content too, whatever its name), and WebP, which the loader decodes with libwebp.
    enum Format { Unknown, Png, Gif, Jpeg, Bmp, Tga, Pnm, Xpm, Pcx, Ico, Cur, Ani, Tiff, Iff, Webp };
    Format format = Unknown;
    // The picture's size in pixels as the header claims it (for a GIF, the largest of the
    // logical screen and its frames).
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // Memory the decoder needs besides the picture itself, in bytes: every frame of a GIF, the
    // coefficients of a progressive JPEG, the RGBA rows a PNG is read into.
    std::uint64_t decoderBytes = 0;
    // The header was read whole and the file runs to the end marker of its format (PNG IEND,
    // GIF trailer, JPEG EOI, a BMP's whole pixel array), or holds all the data its header
    // announces (the pixels of a TGA, PNM or PCX, raw or in runs; every row string of an XPM;
    // every icon of an ICO or CUR; the strips or tiles of a TIFF; the BMHD and BODY of an IFF
    // within its FORM). A PNM whose maximum value is 0 is never complete. CheckPicture refuses an
    // animated cursor (ANI), an IFF and an XPM whatever their headers say: a chart is no cursor,
    // and the library's IFF and XPM decoders are unsafe on files whose structure is whole.
    bool complete = false;
    // The directories (pages) of a TIFF, counted along their chain up to kMaxPicturePages; the
    // header describes the one asked for. morePages: the chain goes on past the count.
    std::uint64_t pages = 0;
    bool morePages = false;
    // A WebP that holds an animation (CheckPicture refuses it).
    bool animated = false;
};

// The most pages of a TIFF that are counted and can be chosen: a million, which a scan never
// reaches, while a chain of that many directories is walked in a fraction of a second.
constexpr std::uint64_t kMaxPicturePages = 1000000;

// Reads the header of a picture of any of the formats above from in and follows its structure
// to the end without decoding pixels. Anything else comes back as Unknown. page chooses the
// directory of a TIFF (0, the first, for every other kind); at most maxPages are counted.
PictureHeader ReadPictureHeader(wxInputStream& in, unsigned page = 0, std::uint64_t maxPages = kMaxPicturePages);

// What the canvas can hold. With GTK 3 a bitmap is a cairo image surface, which refuses a side
// above 32767 pixels (and wxBitmap then crashes). The canvas turns the picture by any whole angle,
// so the turned picture's box, up to the picture's diagonal plus the rotation's two extra pixels,
// must stay within that side. The memory budget is that of a machine of 24 GB.
struct PictureLimits {
    std::uint64_t maxBitmapSide = 32767;
    std::uint64_t memoryBytes = std::uint64_t(24) << 30;
};

// The most memory, in bytes, the canvas needs while it holds this picture at its worst angle:
// the picture (3 bytes a pixel), and for the turned box R (at 45 degrees, w*h + (w*w + h*h)/2
// pixels) the turned copy (3 B/px), the bitmap (4 B/px) and the surface cairo makes from it to
// paint (4 B/px), plus what the decoder needs. Measured on GTK 3: 3 + 11 bytes per turned pixel
// at the peak of a paint, as this estimate says.
std::uint64_t EstimatePictureBytes(const PictureHeader& header);

// The largest side of the box of the picture turned by the worst angle: its diagonal, rounded
// up, plus the two pixels wxImage::Rotate adds.
std::uint64_t LargestTurnedSide(const PictureHeader& header);

// Empty when the canvas can hold the picture at path, or when no registered image handler can
// read the file (the loader then fails with its own message). Otherwise the message that tells
// the user why the picture is refused: it is damaged or incomplete, it is larger than the canvas
// can hold, or it is of a kind no check here knows and that a handler would decode unchecked.
// page is the TIFF directory the loader will decode (0 for every other kind); one the file does
// not have is refused.
wxString CheckPictureFile(const wxString& path, const PictureLimits& limits = PictureLimits(), unsigned page = 0);
wxString CheckPicture(wxInputStream& in, const wxString& path, const PictureLimits& limits = PictureLimits(),
                      unsigned page = 0);

// The too-large message of CheckPicture for a picture of the header's size (its decoder's memory
// included), named name; empty when the canvas can hold it. Used for pictures that come from no
// picture file: a rendered PDF page, a picture from the clipboard.
wxString CheckPictureSize(const PictureHeader& header, const wxString& name,
                          const PictureLimits& limits = PictureLimits());

// How many pages the picture file at path holds: the directories of a TIFF, 1 for any other kind
// the guard knows, 0 when it is none of them. At most maxPages are counted; *more (when given)
// says whether the file holds more.
unsigned CountPicturePages(const wxString& path, bool* more = nullptr, std::uint64_t maxPages = kMaxPicturePages);
