/*
 * Recognises WebP data by its header and decodes still pictures through libwebp into a wxImage,
 * leaving the caller's picture untouched on every failure.
 */
#include "persist/webp.h"

#include <cstdlib>
#include <cstring>

#include <webp/decode.h>

bool IsWebpData(const unsigned char* data, std::size_t size)
{
    // The size test comes first so that neither compare reads past a short buffer; bytes 4 to 7,
    // the RIFF size field, are not checked.
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

bool DecodeWebp(const unsigned char* data, std::size_t size, wxImage& picture)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK || features.has_animation || features.width <= 0 ||
        features.height <= 0)
        return false;
    const int width = features.width, height = features.height;
    // Passing false skips clearing the pixels, which the decoded picture overwrites anyway.
    wxImage image(width, height, false);
    if (!image.IsOk())
        return false;
    const size_t pixels = static_cast<size_t>(width) * height;
    if (!features.has_alpha) {
        // Straight into the image's own RGB rows.
        if (!WebPDecodeRGBInto(data, size, image.GetData(), pixels * 3, width * 3))
            return false;
        picture = image;
        return true;
    }
    // With alpha: decoded as RGBA, then split into the image's colour and alpha planes.
    unsigned char* rgba = static_cast<unsigned char*>(std::malloc(pixels * 4));
    if (!rgba)
        return false;
    // This must come from malloc, because the wxImage that receives it releases it with free.
    unsigned char* alpha = static_cast<unsigned char*>(std::malloc(pixels));
    if (!alpha || !WebPDecodeRGBAInto(data, size, rgba, pixels * 4, width * 4)) {
        std::free(rgba);
        std::free(alpha);
        return false;
    }
    unsigned char* rgb = image.GetData();
    // Pixel 2, for example, reads rgba[8] to rgba[11] and fills rgb[6] to rgb[8] and alpha[2].
    for (size_t i = 0; i < pixels; ++i) {
        rgb[3 * i] = rgba[4 * i];
        rgb[3 * i + 1] = rgba[4 * i + 1];
        rgb[3 * i + 2] = rgba[4 * i + 2];
        alpha[i] = rgba[4 * i + 3];
    }
    std::free(rgba);
    image.SetAlpha(alpha); // the image takes the plane over
    picture = image;
    return true;
}
