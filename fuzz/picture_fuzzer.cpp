// The picture guard on any bytes: it must read every header and walk every structure without
// reading past the data, and a picture it lets through must be no larger than it says.
#include <cstddef>
#include <cstdint>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "persist/pictureguard.h"
#include "persist/pnm.h"
#include "persist/webp.h"

#include "assert_trap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer initializer;
    static const bool trapping = (TrapOnWxAssert(), true);
    (void)trapping;
    static const bool handlers = (wxInitAllImageHandlers(), true);
    (void)handlers;
    static wxLogNull quiet;
    wxMemoryInputStream in(data, size);
    const PictureHeader header = ReadPictureHeader(in);
    if (header.format == PictureHeader::Unknown && header.complete)
        __builtin_trap();
    wxMemoryInputStream again(data, size);
    const wxString message = CheckPicture(again, "fuzz.pic");
    // The second page of a TIFF is walked to as Import Image's page dialog asks for it.
    wxMemoryInputStream secondPage(data, size);
    CheckPicture(secondPage, "fuzz.pic", PictureLimits(), 1);
    // Whatever passes is whole and fits the canvas at every angle.
    if (message.empty() && header.format != PictureHeader::Unknown &&
        (!header.complete || LargestTurnedSide(header) > PictureLimits().maxBitmapSide))
        __builtin_trap();
    // And the image handlers decode what passes without harm (small pictures only, to keep the
    // run fast; the size rule is checked above).
    if (message.empty() && header.format != PictureHeader::Unknown && header.width * header.height <= 1u << 20) {
        wxImage image;
        if (header.format == PictureHeader::Webp) {
            // libwebp decodes what the guard passes, at no larger a size than its header claims.
            if (DecodeWebp(data, size, image) &&
                (std::uint64_t(image.GetWidth()) > header.width || std::uint64_t(image.GetHeight()) > header.height))
                __builtin_trap();
        } else if (header.format == PictureHeader::Pnm) {
            // The program decodes PNM itself, with the reader the guard used: what passes decodes,
            // at the size the header gave.
            if (!DecodePnm(data, size, image) || std::uint64_t(image.GetWidth()) != header.width ||
                std::uint64_t(image.GetHeight()) != header.height)
                __builtin_trap();
        } else {
            wxMemoryInputStream picture(data, size);
            image.LoadFile(picture);
        }
    }
    return 0;
}
