// The canvas paint: background, picture, grid, calibration marks, packages, selection.
//
// Everything is drawn in image pixels of the shown bitmap (the units of the calibration points
// and of the packages' screenPoints) and scaled by the zoom, pen widths, marker sizes and the
// label font included; canvas/scene.* draws each of these things.
//
// The window paint renders the client area into an image (the frame) and copies that image to
// the window unscaled, in one go: the window never shows a half-drawn canvas. Two ways render it:
// - plain: the whole canvas through a graphics context on the image, as Draw draws it;
// - fast: the canvas's own rasteriser, on every core, in bands of rows, drawing only what reaches
//   into the rectangles that need it. The frame is kept between paints: after a scroll and
//   nothing else, what it shows is moved and only the uncovered strips are drawn; after any
//   other change (the canvas counts every repaint it asks for) it is drawn whole. The picture is
//   drawn from reductions to 1/2, 1/4 … of its size when zoomed out, so that a view of the whole
//   picture costs what a view of its size costs. While the extraction's tint shows, the view is
//   drawn twice in the same pass, untinted and with the whole region tinted, and the frame takes
//   each pixel from one or the other: a move of the distance slider only chooses again.
#include <cairo.h>
#include <wx/bitmap.h>
#ifdef __WXGTK3__
#include <gdk-pixbuf/gdk-pixbuf.h>
#endif
#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "canvas/guipanel.h"
#include "canvas/raster.h"
#include "canvas/scene.h"
#include "canvas/workers.h"

namespace paint {

// An RGB image the size of the client area.
class Image
{
public:
    Image() = default;
    ~Image()
    {
        if (m_surface)
            cairo_surface_destroy(m_surface);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    void Resize(const wxSize& size)
    {
        if (m_surface && size == m_size)
            return;
        if (m_surface)
            cairo_surface_destroy(m_surface);
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.x, size.y);
        m_size = size;
    }
    cairo_surface_t* Surface() const { return m_surface; }
    const wxSize& Size() const { return m_size; }
    unsigned char* Data() const { return cairo_image_surface_get_data(m_surface); }
    int Stride() const { return cairo_image_surface_get_stride(m_surface); }
    // The whole image as the rasteriser draws on it, limited to rect.
    raster::Target Target(const wxRect& rect) const
    {
        raster::Target t;
        t.pixels = reinterpret_cast<uint32_t*>(Data());
        t.stride = Stride() / 4;
        t.x0 = std::max(0, rect.x);
        t.y0 = std::max(0, rect.y);
        t.x1 = std::min(m_size.x, rect.x + rect.width);
        t.y1 = std::min(m_size.y, rect.y + rect.height);
        return t;
    }
    // Moves what the image shows by (dx, dy) pixels; what moves out is lost, what comes in is
    // left as it was.
    void Move(int dx, int dy)
    {
        const int w = m_size.x, h = m_size.y;
        if (std::abs(dx) >= w || std::abs(dy) >= h)
            return;
        unsigned char* data = Data();
        const int stride = Stride();
        const size_t bytes = static_cast<size_t>(w - std::abs(dx)) * 4;
        const int from = std::max(0, -dx) * 4, to = std::max(0, dx) * 4;
        if (dy > 0)
            for (int y = h - 1; y >= dy; --y)
                std::memmove(data + static_cast<ptrdiff_t>(y) * stride + to,
                             data + static_cast<ptrdiff_t>(y - dy) * stride + from, bytes);
        else
            for (int y = 0; y < h + dy; ++y)
                std::memmove(data + static_cast<ptrdiff_t>(y) * stride + to,
                             data + static_cast<ptrdiff_t>(y - dy) * stride + from, bytes);
    }

private:
    cairo_surface_t* m_surface = nullptr;
    wxSize m_size;
};

} // namespace paint

using paint::Image;

namespace {

// Everything in view: what the plain paint and Draw use.
wxRect2DDouble Everything()
{
    const double everything = 1e300;
    return wxRect2DDouble(-everything / 2, -everything / 2, everything, everything);
}

// The image pixels that the device pixels of rect show at this zoom and scroll position.
wxRect2DDouble InView(const wxRect& rect, const wxPoint& scroll, double zoom)
{
    return wxRect2DDouble((scroll.x + rect.x) / zoom, (scroll.y + rect.y) / zoom, rect.width / zoom,
                          rect.height / zoom);
}

// A graphics context on all of image, set up as the window's own for the paint: half-pixel
// offset for odd pen widths (the library enables it on window contexts) and the scroll
// translation, limited to clip (device pixels) when one is given. The image starts out in the
// window's background colour, as the window does beneath the paint, unless it is to be drawn
// over.
class ImageGraphics
{
public:
    ImageGraphics(const Image& image, const wxColour& background, const wxPoint& scroll, bool clear = true,
                  const wxRect* clip = nullptr)
        : m_cr(cairo_create(image.Surface()))
    {
        if (clip) {
            cairo_rectangle(m_cr, clip->x, clip->y, clip->width, clip->height);
            cairo_clip(m_cr);
        }
        if (clear) {
            cairo_set_source_rgb(m_cr, background.Red() / 255.0, background.Green() / 255.0, background.Blue() / 255.0);
            cairo_paint(m_cr);
        }
        m_gc.reset(wxGraphicsContext::CreateFromNative(m_cr));
        if (m_gc) {
            m_gc->EnableOffset(true);
            m_gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            m_gc->Translate(-scroll.x, -scroll.y);
        }
    }
    ~ImageGraphics()
    {
        m_gc.reset();
        cairo_surface_t* target = cairo_get_target(m_cr);
        cairo_destroy(m_cr);
        cairo_surface_flush(target);
    }
    ImageGraphics(const ImageGraphics&) = delete;
    ImageGraphics& operator=(const ImageGraphics&) = delete;
    wxGraphicsContext* Get() const { return m_gc.get(); }

private:
    cairo_t* m_cr;
    std::unique_ptr<wxGraphicsContext> m_gc;
};

// Whether a calibration mark or its label may reach into the device rectangle: the circle and
// the cross around the point, the label right of it (generously: a label of 200 image pixels).
bool MarksReach(const CalibrationSettings& settings, const scene::Place& place, const wxRect& rect)
{
    for (const wxRealPoint& mark : settings.calibScreen) {
        const wxRealPoint p = scene::Drawn(mark);
        const double left = place.X(p.x - scene::kCalibCross - 2),
                     right = place.X(p.x + scene::kCalibLabelOffset + 200);
        const double top = place.Y(p.y - scene::kCalibCross - 2), bottom = place.Y(p.y + scene::kCalibCross + 30);
        if (right >= rect.x && left <= rect.x + rect.width && bottom >= rect.y && top <= rect.y + rect.height)
            return true;
    }
    return false;
}

// The rectangles of a client area of this size that a move by (dx, dy) uncovers.
std::vector<wxRect> Uncovered(const wxSize& size, int dx, int dy)
{
    std::vector<wxRect> strips;
    if (std::abs(dx) >= size.x || std::abs(dy) >= size.y) {
        strips.emplace_back(size);
        return strips;
    }
    if (dy > 0)
        strips.emplace_back(0, 0, size.x, dy);
    else if (dy < 0)
        strips.emplace_back(0, size.y + dy, size.x, -dy);
    const int top = std::max(0, dy), bottom = size.y + std::min(0, dy);
    if (dx > 0)
        strips.emplace_back(0, top, dx, bottom - top);
    else if (dx < 0)
        strips.emplace_back(size.x + dx, top, -dx, bottom - top);
    return strips;
}

} // namespace

struct GUIPanel::PaintBuffers {
    Image frame; // what the window gets
    // What the frame shows, when valid.
    bool valid = false;
    wxSize window;
    wxPoint scroll;
    double zoom = 0;
    unsigned version = 0, generation = 0;
    wxColour background;
    // The shown bitmap as the rasteriser reads it, for the bitmap of generation.
    raster::Picture picture;
    bool pictureSet = false;
    unsigned pictureGeneration = 0;
    scene::Shapes shapes;
    // While the extraction tints its matches: the frame's view drawn with no pixel tinted and
    // with every pixel of the region tinted, so that a new distance only chooses each pixel of
    // the frame from one or the other (twinned), and the distance it chose with.
    Image plain, tinted;
    bool twinned = false;
    uint8_t threshold = 0;
    // The magnifier's view of the same drawing.
    Image magnified;
    scene::Shapes magnifiedShapes;
    wxBitmap magnifiedBitmap;
    Workers workers;
};

void GUIPanel::Refresh(bool eraseBackground, const wxRect* rect)
{
    // Whatever asks for a repaint may have changed what the canvas shows.
    ++m_paintVersion;
    wxScrolled<wxWindow>::Refresh(eraseBackground, rect);
}

void GUIPanel::ScrollWindow(int dx, int dy, const wxRect* rect)
{
    wxScrolled<wxWindow>::ScrollWindow(dx, dy, rect);
    // The window's scroll bars too, in the same paint.
    if (!m_settingView)
        wxGetTopLevelParent(this)->Update();
}

wxString GUIPanel::CalibrationLabel(const wxRealPoint& real, int decimals)
{
    return scene::CalibrationLabel(real, decimals);
}

void GUIPanel::OnDraw(wxDC&)
{
    // The DC handed in is not drawn on: the canvas paints through a graphics context of its own.
    wxPaintDC dc(this);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    int sx = 0, sy = 0;
    CalcUnscrolledPosition(0, 0, &sx, &sy);
    const wxSize client = GetClientSize();
#ifdef __WXGTK3__
    // With GTK 3 both paint DCs of one paint share the toolkit's cairo context, so the origin
    // that the scrolled window set on the DC handed in (minus the scroll position) applies here
    // too: the client area's top-left pixel is at (sx, sy). The rendered image is copied there
    // whole pixel for whole pixel; on a scaled display it would be enlarged, so there the canvas
    // is drawn straight onto the window instead.
    cairo_t* window = static_cast<cairo_t*>(gc->GetNativeContext());
    if (window && client.x > 0 && client.y > 0 && GetContentScaleFactor() == 1.0) {
        RenderFrame(client, wxPoint(sx, sy), m_fastPaint);
        cairo_save(window);
        cairo_set_source_surface(window, m_paintBuffers->frame.Surface(), sx, sy);
        cairo_pattern_set_filter(cairo_get_source(window), CAIRO_FILTER_NEAREST);
        cairo_rectangle(window, sx, sy, client.x, client.y);
        cairo_fill(window);
        cairo_restore(window);
        return;
    }
#else
    // Other toolkits start a new paint DC at the window's origin: shift by the scroll
    // position before the zoom scale, so that image (x, y) lands at (x * zoom - sx, y * zoom - sy).
    gc->Translate(-sx, -sy);
#endif
    DrawInView(*gc, GetSize(), InView(wxRect(client), wxPoint(sx, sy), m_zoom));
}

bool GUIPanel::PreparePicture()
{
    PaintBuffers& buffers = *m_paintBuffers;
    if (buffers.pictureSet && buffers.pictureGeneration == m_bitmapGeneration)
        return true;
    buffers.picture.Clear();
    buffers.pictureSet = true;
    buffers.pictureGeneration = m_bitmapGeneration;
    if (!m_bitmap.IsOk())
        return true;
#ifdef __WXGTK3__
    // The bitmap's own pixels and mask, read in place.
    GdkPixbuf* pixbuf = m_bitmap.GetPixbufNoMask();
    const unsigned char* mask = nullptr;
    int maskStride = 0;
    if (wxMask* m = m_bitmap.GetMask()) {
        cairo_surface_t* surface = *m;
        if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
            cairo_image_surface_get_format(surface) != CAIRO_FORMAT_A8 ||
            cairo_image_surface_get_width(surface) != m_bitmap.GetWidth() ||
            cairo_image_surface_get_height(surface) != m_bitmap.GetHeight())
            return false;
        cairo_surface_flush(surface);
        mask = cairo_image_surface_get_data(surface);
        maskStride = cairo_image_surface_get_stride(surface);
    }
    if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_width(pixbuf) != m_bitmap.GetWidth() ||
        gdk_pixbuf_get_height(pixbuf) != m_bitmap.GetHeight())
        return false;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (channels != 3 && channels != 4)
        return false;
    buffers.picture.Set(gdk_pixbuf_read_pixels(pixbuf), gdk_pixbuf_get_rowstride(pixbuf), channels, mask, maskStride,
                        m_bitmap.GetWidth(), m_bitmap.GetHeight());
    return true;
#else
    return false;
#endif
}

void GUIPanel::RenderFrame(const wxSize& client, const wxPoint& scroll, bool fast)
{
    if (!m_paintBuffers)
        m_paintBuffers = std::make_shared<PaintBuffers>();
    PaintBuffers& buffers = *m_paintBuffers;
    const wxSize window = GetSize();
    const wxColour background = GetBackgroundColour();
    if (buffers.frame.Size() != client)
        buffers.valid = false;
    buffers.frame.Resize(client);

    if (!fast || !PreparePicture()) {
        // Everything, through the graphics context, in one go.
        buffers.valid = false;
        ImageGraphics graphics(buffers.frame, background, scroll);
        if (graphics.Get())
            Draw(*graphics.Get(), window);
        return;
    }

    // What to draw: nothing when the frame shows this already, the uncovered strips when it
    // shows it moved, else everything. With a tint shown, a new distance alone chooses again.
    const bool twinned = static_cast<bool>(Tint(m_zoom));
    const uint8_t threshold = twinned ? extract::DistancePlane::Threshold(m_extraction->Distance()) : 0;
    // The two images are held only while a tint shows.
    buffers.plain.Resize(twinned ? client : wxSize(0, 0));
    buffers.tinted.Resize(twinned ? client : wxSize(0, 0));
    std::vector<wxRect> rects;
    const bool same = buffers.valid && buffers.window == window && buffers.zoom == m_zoom &&
                      buffers.version == m_paintVersion && buffers.generation == m_bitmapGeneration &&
                      buffers.background == background && buffers.twinned == twinned;
    if (same && buffers.scroll == scroll) {
        if (twinned && buffers.threshold != threshold) {
            buffers.threshold = threshold;
            cairo_surface_flush(buffers.frame.Surface());
            FinishRects(buffers.frame, {wxRect(client)}, scroll, m_zoom, true);
        }
        return;
    }
    cairo_surface_flush(buffers.frame.Surface());
    if (same) {
        const int dx = buffers.scroll.x - scroll.x, dy = buffers.scroll.y - scroll.y;
        buffers.frame.Move(dx, dy);
        if (twinned) {
            buffers.plain.Move(dx, dy);
            buffers.tinted.Move(dx, dy);
        }
        rects = Uncovered(client, dx, dy);
    } else {
        rects.emplace_back(client);
    }
    buffers.valid = true;
    buffers.window = window;
    buffers.scroll = scroll;
    buffers.zoom = m_zoom;
    buffers.version = m_paintVersion;
    buffers.generation = m_bitmapGeneration;
    buffers.background = background;
    buffers.twinned = twinned;
    buffers.threshold = threshold;

    DrawRects(buffers.frame, buffers.shapes, rects, scroll, m_zoom, twinned);
}

void GUIPanel::DrawRects(Image& image, scene::Shapes& shapes, const std::vector<wxRect>& rects, const wxPoint& scroll,
                         double zoom, bool twinned)
{
    PaintBuffers& buffers = *m_paintBuffers;
    const wxSize window = GetSize();
    const wxColour background = GetBackgroundColour();
    buffers.picture.Prepare(zoom,
                            [&](int count, const std::function<void(int)>& job) { buffers.workers.Run(count, job); });
    scene::Place place;
    place.zoom = zoom;
    place.scrollX = scroll.x;
    place.scrollY = scroll.y;
    const wxSize bitmapSize = m_bitmap.IsOk() ? m_bitmap.GetSize() : wxSize();
    const CalibrationSettings& settings = m_doc->Settings();
    // The extraction's colour differences and region are made, when first asked for, here on
    // this thread; the bands only read them.
    const TintSource tint = Tint(zoom);
    twinned = twinned && tint;
    // Twinned, everything under the overlay is drawn twice: on the plain image, and with the
    // same shapes on the tinted one, whose ground is the plain one's with the region tinted.
    Image& ground = twinned ? buffers.plain : image;
    std::vector<const Image*> marked{&ground};
    if (twinned)
        marked.push_back(&buffers.tinted);
    for (const wxRect& rect : rects) {
        shapes.Collect(*m_doc, place, rect, buffers.workers);
        raster::Target target = ground.Target(rect);
        if (twinned)
            target.twin = reinterpret_cast<uint32_t*>(buffers.tinted.Data());
        // Under the marks: background, picture and grid.
        buffers.workers.Run(shapes.Bands(), [&](int band) {
            raster::Target part = target;
            const int rows = (rect.height + shapes.Bands() - 1) / shapes.Bands();
            part.y0 = std::max(target.y0, rect.y + band * rows);
            part.y1 = std::min(target.y1, rect.y + (band + 1) * rows);
            if (part.y0 >= part.y1)
                return;
            raster::Target under = part;
            under.twin = nullptr;
            scene::DrawBackground(under, place, window, background);
            buffers.picture.Draw(under, zoom, scroll.x, scroll.y);
            if (twinned) {
                raster::Target tinted = under;
                tinted.pixels = part.twin;
                for (int y = part.y0; y < part.y1; ++y) {
                    const ptrdiff_t offset = static_cast<ptrdiff_t>(y) * part.stride + part.x0;
                    std::copy_n(part.pixels + offset, part.x1 - part.x0, part.twin + offset);
                }
                DrawTint(tinted, zoom, scroll, tint, 255);
            } else if (tint) {
                DrawTint(under, zoom, scroll, tint, extract::DistancePlane::Threshold(m_extraction->Distance()));
            }
            scene::DrawGrid(part, place, settings.gridMode, window, bitmapSize);
        });
        // The calibration marks with their labels, through the graphics context.
        if (MarksReach(settings, place, rect) || HasAxesOverlay()) {
            for (const Image* on : marked) {
                cairo_surface_mark_dirty(on->Surface());
                ImageGraphics graphics(*on, background, scroll, false, &rect);
                if (graphics.Get()) {
                    graphics.Get()->Scale(zoom, zoom);
                    scene::PaintMarks(*graphics.Get(), settings);
                    DrawAxesOverlay(*graphics.Get());
                }
            }
        }
        // Over them: the packages and the selection.
        buffers.workers.Run(shapes.Bands(), [&](int band) { shapes.DrawBand(target, band); });
    }
    FinishRects(image, rects, scroll, zoom, twinned);
}

void GUIPanel::FinishRects(Image& image, const std::vector<wxRect>& rects, const wxPoint& scroll, double zoom,
                           bool twinned)
{
    PaintBuffers& buffers = *m_paintBuffers;
    const TintSource tint = twinned ? Tint(zoom) : TintSource();
    const bool overlay = HasExtractionOverlay();
    for (const wxRect& rect : rects) {
        if (tint) {
            const raster::Target target = image.Target(rect);
            const uint32_t* plain = reinterpret_cast<const uint32_t*>(buffers.plain.Data());
            const uint32_t* tinted = reinterpret_cast<const uint32_t*>(buffers.tinted.Data());
            constexpr int kRows = 64;
            const int bands = (target.y1 - target.y0 + kRows - 1) / kRows;
            buffers.workers.Run(bands, [&](int band) {
                raster::Target part = target;
                part.y0 = target.y0 + band * kRows;
                part.y1 = std::min(target.y1, part.y0 + kRows);
                ChooseTint(part, plain, tinted, zoom, scroll, tint);
            });
        }
        // Over everything: the extraction's region and the points it found.
        if (overlay) {
            cairo_surface_mark_dirty(image.Surface());
            ImageGraphics graphics(image, GetBackgroundColour(), scroll, false, &rect);
            if (graphics.Get()) {
                graphics.Get()->Scale(zoom, zoom);
                PaintExtractionOverlay(*graphics.Get(), zoom);
            }
        }
    }
    cairo_surface_mark_dirty(image.Surface());
}

const wxBitmap& GUIPanel::RenderMagnified(const wxSize& size, double factor)
{
    if (!m_paintBuffers)
        m_paintBuffers = std::make_shared<PaintBuffers>();
    PaintBuffers& buffers = *m_paintBuffers;
    buffers.magnified.Resize(size);
    if (!PreparePicture()) {
        buffers.magnifiedBitmap = wxBitmap(size.x, size.y);
        return buffers.magnifiedBitmap;
    }
    // The middle of the image pixel under the mouse at the middle of the view.
    const double zoom = m_zoom * factor;
    const wxPoint scroll(static_cast<int>(std::lround((m_mouseX + 0.5) * zoom - size.x / 2.0)),
                         static_cast<int>(std::lround((m_mouseY + 0.5) * zoom - size.y / 2.0)));
    cairo_surface_flush(buffers.magnified.Surface());
    DrawRects(buffers.magnified, buffers.magnifiedShapes, {wxRect(size)}, scroll, zoom);
    cairo_surface_flush(buffers.magnified.Surface());
    // The bitmap shares nothing with the image: the window paints it as any bitmap.
    wxImage image(size.x, size.y, false);
    unsigned char* out = image.GetData();
    const Image& m = buffers.magnified;
    for (int y = 0; y < size.y; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(m.Data() + y * m.Stride());
        for (int x = 0; x < size.x; ++x) {
            *out++ = static_cast<unsigned char>(row[x] >> 16);
            *out++ = static_cast<unsigned char>(row[x] >> 8);
            *out++ = static_cast<unsigned char>(row[x]);
        }
    }
    buffers.magnifiedBitmap = wxBitmap(image);
    return buffers.magnifiedBitmap;
}

wxImage GUIPanel::FrameImage() const
{
    if (!m_paintBuffers || !m_paintBuffers->frame.Surface())
        return wxImage();
    const Image& frame = m_paintBuffers->frame;
    cairo_surface_flush(frame.Surface());
    wxImage image(frame.Size().x, frame.Size().y, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < frame.Size().y; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(frame.Data() + y * frame.Stride());
        for (int x = 0; x < frame.Size().x; ++x) {
            *out++ = static_cast<unsigned char>(row[x] >> 16);
            *out++ = static_cast<unsigned char>(row[x] >> 8);
            *out++ = static_cast<unsigned char>(row[x]);
        }
    }
    return image;
}

void GUIPanel::Draw(wxGraphicsContext& gc, const wxSize& windowSize) const
{
    DrawInView(gc, windowSize, Everything());
}

void GUIPanel::DrawInView(wxGraphicsContext& gc, const wxSize& windowSize, const wxRect2DDouble& inView) const
{
    const scene::Culling view(inView, m_zoom);
    gc.Scale(m_zoom, m_zoom);
    DrawUnder(gc, windowSize, inView);
    PaintTint(gc, inView);
    scene::PaintGrid(gc, m_doc->Settings().gridMode, windowSize, m_bitmap.IsOk() ? m_bitmap.GetSize() : wxSize());
    scene::PaintMarks(gc, m_doc->Settings());
    DrawAxesOverlay(gc);
    // Packages: the selected one for "Selected", all in list order for "All Package", so later
    // ones lie over earlier ones; then the selection over everything.
    for (const DataPackage* package : scene::ShownPackages(*m_doc)) scene::PaintPackage(gc, *package, view);
    scene::PaintSelection(gc, *m_doc, view);
    PaintExtractionOverlay(gc, m_zoom);
}

wxRect GUIPanel::PicturePart(const wxRect2DDouble& inView) const
{
    // The part in view, with a few pixels around it that the scaling filter reads for the pixels
    // at the view's edges (more when zoomed out, where it averages 1 / zoom pixels); the whole
    // bitmap when that is all of it.
    const int bw = m_bitmap.IsOk() ? m_bitmap.GetWidth() : 0;
    const int bh = m_bitmap.IsOk() ? m_bitmap.GetHeight() : 0;
    const double margin = 2.0 + 2.0 / m_zoom;
    const int left = static_cast<int>(std::max(0.0, std::floor(inView.m_x - margin)));
    const int top = static_cast<int>(std::max(0.0, std::floor(inView.m_y - margin)));
    const int right = static_cast<int>(std::min<double>(bw, std::ceil(inView.m_x + inView.m_width + margin)));
    const int bottom = static_cast<int>(std::min<double>(bh, std::ceil(inView.m_y + inView.m_height + margin)));
    if (left >= right || top >= bottom)
        return wxRect();
    return wxRect(left, top, right - left, bottom - top);
}

void GUIPanel::DrawUnder(wxGraphicsContext& gc, const wxSize& windowSize, const wxRect2DDouble& inView) const
{
    // Background. The window size is taken as image pixels and so scaled with the rest; below
    // zoom 1 the window's own white background shows beyond it.
    gc.SetBrush(*wxWHITE_BRUSH);
    gc.SetPen(*wxWHITE_PEN);
    gc.DrawRectangle(0, 0, windowSize.x, windowSize.y);

    // Picture: from zoom 1 on each pixel shows the picture's pixel under its centre, so that the
    // user sees the pixels they aim at; below, a filtered reduction.
    if (!m_bitmap.IsOk())
        return;
    const int bw = m_bitmap.GetWidth(), bh = m_bitmap.GetHeight();
    const wxRect part = PicturePart(inView);
    if (part.IsEmpty())
        return;
    const wxBitmap shown = part == wxRect(0, 0, bw, bh) ? m_bitmap : m_bitmap.GetSubBitmap(part);
    cairo_t* cr = static_cast<cairo_t*>(gc.GetNativeContext());
    const wxGraphicsBitmap converted = m_zoom >= 1.0 && cr ? gc.CreateBitmap(shown) : wxGraphicsBitmap();
    cairo_surface_t* surface =
        converted.IsNull() ? nullptr : static_cast<cairo_surface_t*>(converted.GetNativeBitmap());
    if (surface) {
        // The library's context filters the picture whatever its interpolation setting.
        PaintNearest(cr, surface, part);
    } else {
        gc.DrawBitmap(shown, part.x, part.y, part.width, part.height);
    }
}

void GUIPanel::PaintNearest(cairo_t* cr, cairo_surface_t* surface, const wxRect& part)
{
    cairo_save(cr);
    cairo_set_source_surface(cr, surface, part.x, part.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, part.x, part.y, part.width, part.height);
    cairo_fill(cr);
    cairo_restore(cr);
}
