// The picture: loading, rotation by the Bitmap Angle, zoom and the scroll settings.
//
// m_image is the picture as loaded and never changes with the angle; m_bitmap is what is shown,
// m_image turned by m_angle. Every stored position (calibration points, package points) is in
// m_bitmap's pixels at zoom 1, so the bitmap keeps exactly the size that the rotation gives it,
// even where that is a pixel larger than the picture on each axis (as at angle 0).
#include "canvas/guipanel.h"

#include <wx/rawbmp.h>
#include <wx/utils.h>

#ifdef __WXGTK3__
#include <cairo.h>
#endif

#include "canvas/rotation.h"

namespace
{

// Zoom steps and limits: the zoom only ever takes powers of 1.4, from 1.4^-5 to 1.4^7.
constexpr double kZoomStep = 1.4;
constexpr double kZoomInLimit = 10.0;
constexpr double kZoomOutLimit = 0.2;
// Pixels per scroll unit, in both directions; the mouse handling maps back with the same rate.
constexpr int kScrollRate = 50;

// The bitmap that wxBitmap(RotateImage(image, angle, centre)) makes, without the turned image in
// between: the turned pixels go straight into the bitmap's own rows and the mask straight into
// its mask, on every core, where the library would convert the image on one. The same pixels,
// the same depth (24 bits, 32 with alpha), the same mask (0 where the pixel has the mask
// colour, 255 elsewhere), so that it draws and converts back as the library's does.
wxBitmap RotatedBitmap(const wxImage& image, double angle, const wxPoint& centre)
{
#ifdef __WXGTK3__
    const wxSize size = RotatedSize(image, angle, centre);
    cairo_surface_t* mask = nullptr;
    if (image.HasMask()) {
        mask = cairo_image_surface_create(CAIRO_FORMAT_A8, size.x, size.y);
        if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(mask);
            return wxBitmap(RotateImage(image, angle, centre));
        }
        cairo_surface_flush(mask);
    }
    RotationTarget target;
    if (mask) {
        target.mask = cairo_image_surface_get_data(mask);
        target.maskStride = cairo_image_surface_get_stride(mask);
    }
    wxBitmap bitmap;
    bool done = false;
    if (image.HasAlpha()) {
        if (bitmap.Create(size, 32)) {
            wxAlphaPixelData data(bitmap);
            if (data) {
                wxAlphaPixelData::Iterator first(data);
                target.pixels = &first.Red() - wxAlphaPixelFormat::RED;
                target.stride = data.GetRowStride();
                target.pixelSize = wxAlphaPixelFormat::SizePixel;
                target.red = wxAlphaPixelFormat::RED;
                target.green = wxAlphaPixelFormat::GREEN;
                target.blue = wxAlphaPixelFormat::BLUE;
                target.alpha = target.pixels + wxAlphaPixelFormat::ALPHA;
                target.alphaStride = target.stride;
                target.alphaStep = wxAlphaPixelFormat::SizePixel;
                RotateInto(image, angle, centre, target);
                done = true;
            }
        }
    } else if (bitmap.Create(size, 24)) {
        wxNativePixelData data(bitmap);
        if (data) {
            wxNativePixelData::Iterator first(data);
            target.pixels = &first.Red() - wxNativePixelFormat::RED;
            target.stride = data.GetRowStride();
            target.pixelSize = wxNativePixelFormat::SizePixel;
            target.red = wxNativePixelFormat::RED;
            target.green = wxNativePixelFormat::GREEN;
            target.blue = wxNativePixelFormat::BLUE;
            RotateInto(image, angle, centre, target);
            done = true;
        }
    }
    if (!done) {
        if (mask)
            cairo_surface_destroy(mask);
        return wxBitmap(RotateImage(image, angle, centre));
    }
    if (mask) {
        cairo_surface_mark_dirty(mask);
        // The mask takes the surface over.
        bitmap.SetMask(new wxMask(mask));
    }
    return bitmap;
#else
    return wxBitmap(RotateImage(image, angle, centre));
#endif
}

}  // namespace

void GUIPanel::LoadImage(const wxString& path)
{
    // A failed load may leave the image it loads into emptied, so load into a picture of our own
    // and keep what the canvas has until the new one is complete. The library logs the failure
    // in its own words.
    wxImage loaded;
    if (!loaded.LoadFile(path, wxBITMAP_TYPE_ANY, -1) || !loaded.IsOk())
        return;

    // White pixels of the picture are transparent once shown; the corners that a rotation
    // uncovers take this colour too. Set before the picture is shared with m_image: a change
    // to a shared picture copies it first.
    loaded.SetMaskColour(255, 255, 255);
    m_image = loaded;
    loaded = wxImage();
    RebuildBitmap();
}

void GUIPanel::SetBitmapAngle(double degrees)
{
    m_angle = degrees;
    // Without a picture the angle is only kept; the next load shows the picture turned by it.
    if (!m_image.IsOk())
        return;
    RebuildBitmap();
}

void GUIPanel::ZoomIn()
{
    if (!m_bitmap.IsOk())
        return;
    if (m_zoom < kZoomInLimit)
        m_zoom = m_zoom * kZoomStep;
    UpdateScrollSettings();
    Refresh();
}

void GUIPanel::ZoomOut()
{
    if (!m_bitmap.IsOk())
        return;
    if (m_zoom > kZoomOutLimit)
        m_zoom = m_zoom / kZoomStep;
    UpdateScrollSettings();
    Refresh();
}

void GUIPanel::RebuildBitmap()
{
    // 22/7 stands for pi, in this order of evaluation: a setting of 90 turns the picture by about
    // 90.036 degrees. Projects rely on it, since their points are positions in the turned bitmap.
    const double radians = (m_angle / 180.0) * 22.0 / 7.0;
    const wxPoint centre(m_image.GetWidth() / 2, m_image.GetHeight() / 2);
    // The library's interpolating rotation, byte for byte, on every core: a scan of 24
    // megapixels takes a second on one.
    wxBusyCursor busy;
    // The old bitmap goes first, so that two full-size bitmaps are never held at once.
    m_bitmap = wxBitmap();
    m_bitmap = RotatedBitmap(m_image, radians, centre);
    UpdateScrollSettings();
    Refresh();
}

void GUIPanel::UpdateScrollSettings()
{
    // The virtual size is the shown bitmap at the current zoom, each side truncated.
    SetVirtualSize(static_cast<int>(m_bitmap.GetWidth() * m_zoom), static_cast<int>(m_bitmap.GetHeight() * m_zoom));
    SetScrollRate(kScrollRate, kScrollRate);
}
