// A picture held in fewer bytes while the history keeps it.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/image.h>

// The picture's rows in bands of about a megabyte, packed on all cores: each row's bytes less those
// of the pixel to their left (PNG's Sub filter), deflated with zlib's fastest level and its
// run-length strategy. Measured on 50-MP pictures, against the 150 MB of the pixels: a photo
// keeps 53 % (79 MB), a rendered chart under 1 %; one core packs either in under a second, as
// fast as libpng at its fastest settings, which gives 90 % for the photo.
// Unpacked, it gives the same pixels, alpha and mask colour back.
class PackedPicture
{
public:
    // No picture: unpacks to an image that is not ok.
    PackedPicture() = default;
    // Packs picture. When memory runs out on the way, the result holds nothing and IsComplete is
    // false.
    explicit PackedPicture(const wxImage& picture);

    // False when packing ran out of memory.
    bool IsComplete() const { return m_complete; }
    // Whether a picture (an ok image) was packed.
    bool HoldsPicture() const { return m_picture; }
    // The picture as it was packed: not ok when none was packed, packing was not complete, or
    // memory ran out here.
    wxImage Unpack() const;
    // The bytes held beyond the object itself.
    size_t Bytes() const;

private:
    struct Band {
        std::vector<unsigned char> rgb, alpha;
    };
    bool m_complete = true;
    bool m_picture = false;
    int m_width = 0, m_height = 0, m_bandRows = 1;
    bool m_alpha = false, m_mask = false;
    unsigned char m_maskRed = 0, m_maskGreen = 0, m_maskBlue = 0;
    std::vector<Band> m_bands;
};
