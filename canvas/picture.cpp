// The picture: loading, rotation by the Bitmap Angle, zoom and the scroll settings.
//
// m_image is the picture as loaded and never changes with the angle; m_bitmap is what is shown,
// m_image turned by m_angle. Every stored position (calibration points, package points) is in
// m_bitmap's pixels at zoom 1, so the bitmap keeps exactly the size that the rotation gives it,
// even where that is a pixel larger than the picture on each axis (as at angle 0).
#include "canvas/guipanel.h"

#include <wx/log.h>
#include <wx/utils.h>

#include "canvas/rotation.h"
#include "persist/pictureguard.h"

namespace
{

// Zoom steps and limits: the zoom only ever takes powers of 1.4, from 1.4^-5 to 1.4^7.
constexpr double kZoomStep = 1.4;
constexpr double kZoomInLimit = 10.0;
constexpr double kZoomOutLimit = 0.2;
// Pixels per scroll unit, in both directions; the mouse handling maps back with the same rate.
constexpr int kScrollRate = 50;

}  // namespace

void GUIPanel::LoadImage(const wxString& path)
{
    // A picture too large to hold at every angle, or a damaged one, is refused from its header
    // before the decoder allocates for it; the canvas keeps what it has.
    const wxString refusal = CheckPictureFile(path);
    if (!refusal.empty()) {
        wxLogError("%s", refusal);
        return;
    }

    // A failed load may leave the image it loads into emptied, so load into a picture of our own
    // and keep what the canvas has until the new one is complete. The library logs the failure
    // in its own words.
    wxImage loaded;
    if (!loaded.LoadFile(path, wxBITMAP_TYPE_ANY, -1) || !loaded.IsOk())
        return;

    m_image = loaded;
    // White pixels of the picture are transparent once shown; the corners that a rotation
    // uncovers take this colour too.
    m_image.SetMaskColour(255, 255, 255);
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
    m_bitmap = wxBitmap(RotateImage(m_image, radians, centre));
    UpdateScrollSettings();
    Refresh();
}

void GUIPanel::UpdateScrollSettings()
{
    // The virtual size is the shown bitmap at the current zoom, each side truncated.
    SetVirtualSize(static_cast<int>(m_bitmap.GetWidth() * m_zoom), static_cast<int>(m_bitmap.GetHeight() * m_zoom));
    SetScrollRate(kScrollRate, kScrollRate);
}
