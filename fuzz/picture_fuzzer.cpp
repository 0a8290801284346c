// The picture guard on any bytes: it must read every header and walk every structure without
// reading past the data, and a picture it lets through must be no larger than it says.
#include <cstddef>
#include <cstdint>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "persist/pictureguard.h"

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
    // Whatever passes is whole and fits the canvas at every angle.
    if (message.empty() && header.format != PictureHeader::Unknown &&
        (!header.complete || LargestTurnedSide(header) > PictureLimits().maxBitmapSide))
        __builtin_trap();
    // And the image handlers decode what passes without harm (small pictures only, to keep the
    // run fast; the size rule is checked above).
    if (message.empty() && header.format != PictureHeader::Unknown && header.width * header.height <= 1u << 20) {
        wxMemoryInputStream picture(data, size);
        wxImage image;
        image.LoadFile(picture);
    }
    return 0;
}
