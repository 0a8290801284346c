// The picture: loading, rotation by the Bitmap Angle, zoom and the scroll settings.
//
// The document's picture is the picture as loaded and never changes with the angle; m_bitmap is
// what is shown, the picture turned by the document's angle. Every stored position (calibration points, package points) is in
// m_bitmap's pixels at zoom 1, so the bitmap keeps exactly the size that the rotation gives it,
// even where that is a pixel larger than the picture on each axis (as at angle 0).
#include "canvas/guipanel.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <wx/utils.h>

#ifdef __WXGTK3__
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <utility>
#endif

#include "core/rotation.h"

namespace {

// Zoom steps and limits: the zoom only ever takes powers of 1.4, from 1.4^-5 to 1.4^7.
constexpr double kZoomStep = 1.4;
constexpr double kZoomInLimit = 10.0;
constexpr double kZoomOutLimit = 0.2;
// Pixels per scroll unit, in both directions: one, so that a zoom can keep an image point at the
// window pixel where it was. The wheel scrolls by steps of its own (mouse.cpp).
constexpr int kScrollRate = 1;
constexpr int kMinZoomStep = -5;
constexpr int kMaxZoomStep = 7;

#ifdef __WXGTK3__

// The memory of a turned bitmap's pixels and of its mask, kept from the bitmap that a new angle
// replaces for the one that replaces it. A 24-megapixel picture takes about 100 MB; handing it
// back to the system and asking for it again, page by page, costs a good part of a turn. The
// new bitmap is a little larger or smaller than the old one, so the memory is resized in place
// (which moves no byte of a block this large). Memory is kept only while a Recycling lives,
// and what is left over when it ends goes back to the system: the program holds no more
// memory than the bitmap it shows.
class Recycled
{
public:
    enum Kind { kPixels, kMask, kKinds };

    // While one lives, the memory of a bitmap freed is kept for the next.
    class Recycling
    {
    public:
        Recycling() { Recycled::Open(true); }
        ~Recycling() { Recycled::Open(false); }
        Recycling(const Recycling&) = delete;
        Recycling& operator=(const Recycling&) = delete;
    };

    // bytes of memory, the kept block resized where there is one; null when there is no memory.
    static unsigned char* Take(Kind kind, size_t bytes)
    {
        void* kept = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            std::swap(kept, s_kept[kind]);
        }
        if (kept) {
            if (void* resized = std::realloc(kept, bytes))
                return static_cast<unsigned char*>(resized);
            std::free(kept);
        }
        return static_cast<unsigned char*>(std::malloc(bytes));
    }

    // Called by the bitmap's pixels and mask when they are freed.
    static void GiveBackPixels(guchar* pixels, gpointer) { GiveBack(kPixels, pixels); }
    static void GiveBackMask(void* mask) { GiveBack(kMask, mask); }

private:
    static void GiveBack(Kind kind, void* memory)
    {
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            if (s_open && !s_kept[kind]) {
                s_kept[kind] = memory;
                return;
            }
        }
        std::free(memory);
    }

    static void Open(bool open)
    {
        void* left[kKinds] = {};
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_open = open;
            if (!open)
                std::swap(left, s_kept);
        }
        for (void* memory : left) std::free(memory);
    }

    static std::mutex s_mutex;
    static bool s_open;
    static void* s_kept[kKinds];
};

std::mutex Recycled::s_mutex;
bool Recycled::s_open = false;
void* Recycled::s_kept[Recycled::kKinds] = {};

const cairo_user_data_key_t kMaskMemory = {};

#endif

// The library's way: the turned image, then its bitmap. No bitmap when there is no memory for
// the turned image (the library would assert on the empty image).
wxBitmap LibraryRotatedBitmap(const wxImage& image, double angle, const wxPoint& centre)
{
    const wxImage turned = RotateImage(image, angle, centre);
    return turned.IsOk() ? wxBitmap(turned) : wxBitmap();
}

// The bitmap that wxBitmap(RotateImage(image, angle, centre)) makes, without the turned image in
// between: the turned pixels go straight into the bitmap's own rows and the mask straight into
// its mask, on every core, where the library would convert the image on one. The same pixels,
// the same depth (24 bits, 32 with alpha), the same mask (0 where the pixel has the mask
// colour, 255 elsewhere), so that it draws and converts back as the library's does. Without
// memory for it, the library's way; without memory for that either, no bitmap.
wxBitmap RotatedBitmap(const wxImage& image, double angle, const wxPoint& centre)
{
#ifdef __WXGTK3__
    const wxSize size = RotatedSize(image, angle, centre);
    const bool alpha = image.HasAlpha();
    const int channels = alpha ? 4 : 3;
    // Rows as the library lays out a bitmap's pixels (4-byte aligned) and its mask.
    const long stride = (static_cast<long>(size.x) * channels + 3) & ~3L;
    const int maskStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, size.x);
    if (size.x <= 0 || size.y <= 0 || maskStride <= 0 || stride > INT_MAX)
        return LibraryRotatedBitmap(image, angle, centre);

    unsigned char* const pixels = Recycled::Take(Recycled::kPixels, static_cast<size_t>(stride) * size.y);
    if (!pixels)
        return LibraryRotatedBitmap(image, angle, centre);
    GdkPixbuf* const pixbuf = gdk_pixbuf_new_from_data(pixels, GDK_COLORSPACE_RGB, alpha, 8, size.x, size.y,
                                                       static_cast<int>(stride), Recycled::GiveBackPixels, nullptr);
    if (!pixbuf) {
        Recycled::GiveBackPixels(pixels, nullptr);
        return LibraryRotatedBitmap(image, angle, centre);
    }
    // The bitmap takes the pixbuf over, and with it the pixels.
    wxBitmap bitmap(pixbuf);

    cairo_surface_t* mask = nullptr;
    if (image.HasMask()) {
        unsigned char* const maskData = Recycled::Take(Recycled::kMask, static_cast<size_t>(maskStride) * size.y);
        if (!maskData)
            return LibraryRotatedBitmap(image, angle, centre);
        mask = cairo_image_surface_create_for_data(maskData, CAIRO_FORMAT_A8, size.x, size.y, maskStride);
        if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS ||
            cairo_surface_set_user_data(mask, &kMaskMemory, maskData, Recycled::GiveBackMask) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(mask);
            Recycled::GiveBackMask(maskData);
            return LibraryRotatedBitmap(image, angle, centre);
        }
    }

    RotationTarget target;
    target.pixels = pixels;
    target.stride = stride;
    target.pixelSize = channels;
    if (alpha) {
        target.alpha = pixels + 3;
        target.alphaStride = stride;
        target.alphaStep = 4;
    }
    if (mask) {
        target.mask = cairo_image_surface_get_data(mask);
        target.maskStride = maskStride;
    }
    RotateInto(image, angle, centre, target);
    if (mask) {
        cairo_surface_mark_dirty(mask);
        // The mask takes the surface over.
        bitmap.SetMask(new wxMask(mask));
    }
    return bitmap;
#else
    return LibraryRotatedBitmap(image, angle, centre);
#endif
}

} // namespace

int GUIPanel::ZoomStep() const
{
    return static_cast<int>(std::lround(std::log(m_zoom) / std::log(kZoomStep)));
}

void GUIPanel::SetZoomStep(int step, const wxRealPoint& image, const wxPoint& at)
{
    step = std::clamp(step, kMinZoomStep, kMaxZoomStep);
    // The zoom as the steps multiply it, one at a time from 1.
    double zoom = 1.0;
    for (int i = 0; i < step; ++i) zoom = zoom * kZoomStep;
    for (int i = 0; i > step; --i) zoom = zoom / kZoomStep;
    // The new zoom and its scroll position are painted once, at once, when both are set.
    m_settingView = true;
    m_zoom = zoom;
    UpdateScrollSettings();
    // Window pixel at shows image position ((scroll + at) + 0.5) / zoom - 0.5.
    const int sx = static_cast<int>(std::lround((image.x + 0.5) * m_zoom - 0.5 - at.x));
    const int sy = static_cast<int>(std::lround((image.y + 0.5) * m_zoom - 0.5 - at.y));
    Scroll(std::max(0, sx), std::max(0, sy));
    m_settingView = false;
    Refresh();
    wxGetTopLevelParent(this)->Update();
}

void GUIPanel::ZoomAt(int steps, const wxPoint& at)
{
    if (!m_bitmap.IsOk())
        return;
    const int step = ZoomStep();
    if ((steps > 0 && m_zoom >= kZoomInLimit) || (steps < 0 && m_zoom <= kZoomOutLimit))
        return;
    const wxRealPoint image = m_zoomAnchored && m_zoomAt == at ? m_zoomAnchor : WindowToImage(at);
    SetZoomStep(step + steps, image, at);
    m_zoomAnchored = true;
    m_zoomAt = at;
    m_zoomAnchor = image;
}

void GUIPanel::ZoomIn()
{
    const wxSize client = GetClientSize();
    ZoomAt(1, wxPoint(client.x / 2, client.y / 2));
}

void GUIPanel::ZoomOut()
{
    const wxSize client = GetClientSize();
    ZoomAt(-1, wxPoint(client.x / 2, client.y / 2));
}

void GUIPanel::FitPicture()
{
    if (!m_bitmap.IsOk())
        return;
    const wxSize client = GetClientSize();
    int step = kMaxZoomStep;
    for (; step > kMinZoomStep; --step) {
        double zoom = 1.0;
        for (int i = 0; i < step; ++i) zoom = zoom * kZoomStep;
        for (int i = 0; i > step; --i) zoom = zoom / kZoomStep;
        if (static_cast<int>(m_bitmap.GetWidth() * zoom) <= client.x &&
            static_cast<int>(m_bitmap.GetHeight() * zoom) <= client.y)
            break;
    }
    SetZoomStep(step, wxRealPoint(-0.5, -0.5), wxPoint(0, 0));
    m_zoomAnchored = false;
}

void GUIPanel::RebuildBitmap()
{
    const wxImage& picture = m_doc->Picture();
    const double radians = PictureTurn(m_doc->Settings().angle);
    const wxPoint centre(picture.GetWidth() / 2, picture.GetHeight() / 2);
    // The library's interpolating rotation, byte for byte, on every core: a scan of 24
    // megapixels takes a second on one.
    wxBusyCursor busy;
#ifdef __WXGTK3__
    const Recycled::Recycling recycling;
#endif
    // The old bitmap goes first, so that two full-size bitmaps are never held at once; its
    // memory is the new one's.
    m_bitmap = wxBitmap();
    // A side beyond what a bitmap can have would crash the library; the picture guard keeps
    // every picture loaded within it, at any angle.
    const wxSize turned = RotatedSize(picture, radians, centre);
    const int maxSide = TurnedPicture::MaxSide();
    if (turned.x > maxSide || turned.y > maxSide)
        wxLogError("The picture could not be shown: turned by %g degrees it is %d x %d pixels, and the canvas shows at "
                   "most %d pixels on a side. The project keeps the picture; import a smaller one to go on.",
                   m_doc->Settings().angle, turned.x, turned.y, maxSide);
    else if (!(m_bitmap = RotatedBitmap(picture, radians, centre)).IsOk())
        wxLogError("The picture could not be shown: there is not enough memory for its %d x %d pixels. The project "
                   "keeps the picture; close other programs and turn the picture again, or import a smaller one.",
                   turned.x, turned.y);
    ++m_bitmapGeneration;
    UpdateScrollSettings();
    Refresh();
}

void GUIPanel::UpdateScrollSettings()
{
    // The virtual size is the shown bitmap at the current zoom, each side truncated.
    // Without a bitmap (one that could not be made) there is nothing to scroll.
    const wxSize shown = m_bitmap.IsOk() ? m_bitmap.GetSize() : wxSize(0, 0);
    SetVirtualSize(static_cast<int>(shown.x * m_zoom), static_cast<int>(shown.y * m_zoom));
    SetScrollRate(kScrollRate, kScrollRate);
}
