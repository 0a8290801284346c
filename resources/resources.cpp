/*
 * Decodes PNG data compiled into the program on each call; icons are made from the bitmap lookup,
 * so both share one set of names.
 */
#include "resources/resources.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include "aaaa_png.h"
#include "bmp1_png.h"

namespace {

wxBitmap FromPng(const unsigned char* data, size_t size)
{
    // Without a PNG handler the decoding below fails; wxImage keeps and deletes the one added, so
    // later calls find it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(data, size);
    wxImage image(stream, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

} // namespace

wxBitmap LoadResourceBitmap(const wxString& name)
{
    if (name == "BMP1")
        return FromPng(bmp1_png, sizeof bmp1_png);
    if (name == "aaaa")
        return FromPng(aaaa_png, sizeof aaaa_png);
    return wxBitmap();
}

wxIcon LoadResourceIcon(const wxString& name)
{
    wxIcon icon;
    const wxBitmap bitmap = LoadResourceBitmap(name);
    // An unknown name or failed decode leaves the icon invalid.
    if (bitmap.IsOk())
        icon.CopyFromBitmap(bitmap);
    return icon;
}
