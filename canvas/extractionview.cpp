// The canvas as a view of the Extract Automatically panel's session: the preview (every matching
// pixel of the region tinted, the drawn region outlined, the points found as crosses); the click
// tools that pick the colour and draw the region are in regiontool.cpp.
//
// The tint is read from the session's colour differences, computed once per colour: a move of
// the distance slider only compares the bytes of the pixels in view with a new threshold, so it
// costs what the view costs, never what the picture costs.
#include <cairo.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/guipanel.h"
#include "canvas/raster.h"
#include "core/extract/extract.h"

namespace {

// Found points: crosses of this half size and pen width, in window pixels at every zoom.
constexpr double kCrossHalf = 3.5;
constexpr double kCrossPen = 1.5;
// Region outlines, window pixels wide.
constexpr double kOutlinePen = 2.0;

const wxColour kFoundColour(0, 210, 0);
const wxColour kIncludeColour(255, 140, 0);
const wxColour kExcludeColour(220, 0, 0);

// The tint over one pixel (cairo's RGB24 layout) as cairo composites a premultiplied colour of
// alpha a over it, with its rounding, so that both paints give the same bytes.
inline unsigned Mul(unsigned a, unsigned b)
{
    const unsigned t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

inline uint32_t Tinted(uint32_t pixel, uint32_t premultiplied, unsigned alpha)
{
    const unsigned keep = 255 - alpha;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned c = Mul((pixel >> shift) & 0xff, keep) + ((premultiplied >> shift) & 0xff);
        out |= std::min(255u, c) << shift;
    }
    return out;
}

// The tint colour premultiplied by its alpha, as cairo's ARGB32 keeps it.
uint32_t PremultipliedTint()
{
    const wxColour& c = GUIPanel::TintColour();
    const unsigned a = GUIPanel::kTintAlpha;
    return a << 24 | Mul(c.Red(), a) << 16 | Mul(c.Green(), a) << 8 | Mul(c.Blue(), a);
}

void StrokePolygon(wxGraphicsContext& gc, const extract::Polygon& polygon, bool closed, const wxColour& colour,
                   double width, wxPenStyle style)
{
    if (polygon.size() < 2)
        return;
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(polygon[0].x + 0.5, polygon[0].y + 0.5);
    for (size_t i = 1; i < polygon.size(); ++i) path.AddLineToPoint(polygon[i].x + 0.5, polygon[i].y + 0.5);
    if (closed)
        path.CloseSubpath();
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(colour).Width(width).Style(style)));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.StrokePath(path);
}

} // namespace

const wxColour& GUIPanel::TintColour()
{
    static const wxColour magenta(255, 0, 255);
    return magenta;
}

void GUIPanel::SetExtraction(ExtractionSession* session)
{
    if (session == m_extraction)
        return;
    if (m_extraction)
        m_extraction->RemoveListener(this);
    m_extraction = session;
    if (m_extraction)
        m_extraction->AddListener(this);
    if (!m_extraction && IsExtractionTool(ActiveTool()))
        EndTool();
    Refresh();
}

void GUIPanel::OnExtractionChanged()
{
    Refresh();
}

void GUIPanel::OnExtractionDistanceChanged()
{
    // Only which pixels are tinted: the frame, drawn once untinted and once tinted, takes each
    // pixel from one or the other again, and nothing else is drawn anew.
    wxScrolled<wxWindow>::Refresh();
}

// --- The preview ---

GUIPanel::TintSource GUIPanel::Tint(double zoom) const
{
    TintSource source;
    if (!m_extraction || !m_bitmap.IsOk())
        return source;
    const extract::DistancePlane* distances = m_extraction->Distances();
    // The session's picture is the shown bitmap, unless the document changed and the session
    // has not heard of it yet.
    if (!distances || distances->Width() != m_bitmap.GetWidth() || distances->Height() != m_bitmap.GetHeight())
        return source;
    source.distances = distances;
    source.mask = &m_extraction->Mask();
    if (zoom < 1.0)
        source.reduced = m_extraction->Reduced(raster::Picture::LevelFor(zoom));
    return source;
}

namespace {

// The image pixels [first, last] under device pixels [at, at + 1) of a view at this zoom, with
// scroll added to the device position, within a picture size pixels long; first > last when
// none is.
void Under(double at, double zoom, int size, int& first, int& last)
{
    first = std::max(0, static_cast<int>(std::floor(at / zoom)));
    last = std::min(size - 1, static_cast<int>(std::ceil((at + 1) / zoom)) - 1);
}

// Calls row(y) for each row y of target (device pixels), then match(y, i) for each pixel i of
// that row that shows a matching pixel: one in the region and within threshold of the colour.
// From zoom 1 on that is the image pixel under the device pixel's centre, as the picture shows
// it there; below, any image pixel under it, read from the reductions.
template <class Row, class Match>
void EachMatch(const raster::Target& target, double zoom, const wxPoint& scroll,
               const extract::DistancePlane& distances, const extract::RegionMask& mask,
               const extract::Reductions* reduced, uint8_t threshold, Row&& row, Match&& match)
{
    if (target.x0 >= target.x1 || target.y0 >= target.y1)
        return;
    const int columns = target.x1 - target.x0;
    if (zoom < 1.0 && reduced) {
        const int level = std::min(raster::Picture::LevelFor(zoom), reduced->Levels());
        const uint8_t within = std::min(threshold, extract::Reductions::kInRegion);
        // The blocks of the level under each column.
        std::vector<int> first(columns), last(columns);
        for (int i = 0; i < columns; ++i) {
            Under(target.x0 + i + scroll.x, zoom, distances.Width(), first[i], last[i]);
            if (first[i] <= last[i]) {
                first[i] >>= level;
                last[i] >>= level;
            }
        }
        for (int y = target.y0; y < target.y1; ++y) {
            row(y);
            int top, bottom;
            Under(y + scroll.y, zoom, distances.Height(), top, bottom);
            if (top > bottom)
                continue;
            top >>= level;
            bottom >>= level;
            for (int i = 0; i < columns; ++i) {
                uint8_t closest = extract::Reductions::kOutside;
                for (int by = top; by <= bottom; ++by)
                    for (int bx = first[i]; bx <= last[i]; ++bx)
                        closest = std::min(closest, level > 0 ? reduced->Row(level, by)[bx] : reduced->At(0, bx, by));
                if (closest <= within)
                    match(y, i);
            }
        }
        return;
    }
    const wxRect bounds = mask.Bounds();
    std::vector<int> column(columns);
    for (int i = 0; i < columns; ++i) {
        const double u = (target.x0 + i + 0.5 + scroll.x) / zoom;
        column[i] = u >= bounds.x && u < bounds.x + bounds.width ? static_cast<int>(u) : -1;
    }
    for (int y = target.y0; y < target.y1; ++y) {
        row(y);
        const double v = (y + 0.5 + scroll.y) / zoom;
        if (bounds.IsEmpty() || !(v >= bounds.y && v < bounds.y + bounds.height))
            continue;
        const int sy = static_cast<int>(v);
        const uint8_t* values = distances.Row(sy);
        const uint8_t* inside = mask.Row(sy) - bounds.x;
        for (int i = 0; i < columns; ++i) {
            const int sx = column[i];
            if (sx >= 0 && values[sx] <= threshold && inside[sx])
                match(y, i);
        }
    }
}

} // namespace

void GUIPanel::DrawTint(const raster::Target& target, double zoom, const wxPoint& scroll, const TintSource& source,
                        uint8_t threshold) const
{
    const uint32_t tint = PremultipliedTint();
    uint32_t* row = nullptr;
    EachMatch(
        target, zoom, scroll, *source.distances, *source.mask, source.reduced, threshold,
        [&](int y) { row = target.pixels + static_cast<ptrdiff_t>(y) * target.stride + target.x0; },
        [&](int, int i) { row[i] = Tinted(row[i], tint, kTintAlpha); });
}

void GUIPanel::ChooseTint(const raster::Target& target, const uint32_t* plain, const uint32_t* tinted, double zoom,
                          const wxPoint& scroll, const TintSource& source) const
{
    const uint8_t threshold = extract::DistancePlane::Threshold(m_extraction->Distance());
    const size_t columns = static_cast<size_t>(std::max(0, target.x1 - target.x0));
    ptrdiff_t offset = 0;
    EachMatch(
        target, zoom, scroll, *source.distances, *source.mask, source.reduced, threshold,
        [&](int y) {
            offset = static_cast<ptrdiff_t>(y) * target.stride + target.x0;
            std::copy_n(plain + offset, columns, target.pixels + offset);
        },
        [&](int, int i) { target.pixels[offset + i] = tinted[offset + i]; });
}

void GUIPanel::PaintTint(wxGraphicsContext& gc, const wxRect2DDouble& view) const
{
    const TintSource source = Tint(m_zoom);
    cairo_t* cr = static_cast<cairo_t*>(gc.GetNativeContext());
    if (!source || !cr)
        return;
    const extract::RegionMask& mask = *source.mask;
    const wxRect part = PicturePart(view).Intersect(mask.Bounds());
    if (part.IsEmpty())
        return;
    const uint8_t threshold = extract::DistancePlane::Threshold(m_extraction->Distance());
    const uint32_t tint = PremultipliedTint();
    if (m_zoom < 1.0) {
        // Zoomed out, one pixel of the tint's image per device pixel, as the fast paint tints
        // them, drawn unscaled.
        const int left = static_cast<int>(std::floor(part.x * m_zoom)),
                  top = static_cast<int>(std::floor(part.y * m_zoom));
        const int right = static_cast<int>(std::ceil((part.GetRight() + 1) * m_zoom));
        const int bottom = static_cast<int>(std::ceil((part.GetBottom() + 1) * m_zoom));
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return;
        }
        raster::Target target;
        target.pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        target.stride = cairo_image_surface_get_stride(surface) / 4;
        target.x1 = right - left;
        target.y1 = bottom - top;
        uint32_t* row = nullptr;
        EachMatch(
            target, m_zoom, wxPoint(left, top), *source.distances, mask, source.reduced, threshold,
            [&](int y) { row = target.pixels + static_cast<ptrdiff_t>(y) * target.stride; },
            [&](int, int i) { row[i] = tint; });
        cairo_surface_mark_dirty(surface);
        cairo_save(cr);
        cairo_scale(cr, 1 / m_zoom, 1 / m_zoom);
        PaintNearest(cr, surface, wxRect(left, top, right - left, bottom - top));
        cairo_restore(cr);
        cairo_surface_destroy(surface);
        return;
    }
    // One pixel of the tint's image per image pixel, transparent where nothing matches, scaled
    // as the picture is: each window pixel shows the image pixel under its centre.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, part.width, part.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < part.height; ++y) {
        const int sy = part.y + y;
        const uint8_t* values = source.distances->Row(sy) + part.x;
        const uint8_t* inside = mask.Row(sy) + (part.x - mask.Bounds().x);
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < part.width; ++x) row[x] = values[x] <= threshold && inside[x] ? tint : 0;
    }
    cairo_surface_mark_dirty(surface);
    PaintNearest(cr, surface, part);
    cairo_surface_destroy(surface);
}

void GUIPanel::StrokeRegion(wxGraphicsContext& gc, const std::vector<wxRealPoint>& polygon, bool closed, bool include,
                            double zoom)
{
    StrokePolygon(gc, polygon, closed, include ? kIncludeColour : kExcludeColour, kOutlinePen / zoom, wxPENSTYLE_SOLID);
}

bool GUIPanel::HasExtractionOverlay() const
{
    if (m_tool->HasOverlay())
        return true;
    if (!m_extraction)
        return false;
    const extract::Region& drawn = m_extraction->DrawnRegion();
    return !drawn.include.empty() || !drawn.exclude.empty() || !m_extraction->FoundPoints().empty();
}

void GUIPanel::PaintExtractionOverlay(wxGraphicsContext& gc, double zoom) const
{
    if (!HasExtractionOverlay())
        return;
    gc.SetAntialiasMode(wxANTIALIAS_DEFAULT);
    if (m_extraction) {
        const extract::Region& drawn = m_extraction->DrawnRegion();
        for (const extract::Polygon& polygon : drawn.include) StrokeRegion(gc, polygon, true, true, zoom);
        for (const extract::Polygon& polygon : drawn.exclude) StrokeRegion(gc, polygon, true, false, zoom);
    }

    // The active tool's own drawing (the polygon or box being drawn, to the mouse).
    m_tool->DrawOverlay(gc, zoom);

    // The points found, as crosses that no package draws.
    static const std::vector<wxRealPoint> none;
    const std::vector<wxRealPoint>& found = m_extraction ? m_extraction->FoundPoints() : none;
    if (!found.empty()) {
        const double half = kCrossHalf / zoom;
        wxGraphicsPath path = gc.CreatePath();
        for (const wxRealPoint& p : found) {
            const double x = p.x + 0.5, y = p.y + 0.5;
            path.MoveToPoint(x - half, y - half);
            path.AddLineToPoint(x + half, y + half);
            path.MoveToPoint(x - half, y + half);
            path.AddLineToPoint(x + half, y - half);
        }
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kFoundColour).Width(kCrossPen / zoom)));
        gc.StrokePath(path);
    }
}
