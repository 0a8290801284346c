// The canvas paint: background, picture, grid, calibration marks, packages, selection.
//
// Everything is drawn in image pixels of the shown bitmap (the units of m_calibScreen and of the
// packages' screenPoints) and scaled by the zoom, pen widths, marker sizes and the label font
// included. The window paint leaves out what lies wholly outside the view and hands over only the
// part of the picture in view, so that a paint costs what it shows, not the size of the picture
// or of the packages; every paint still draws everything in view anew, in the same order.
#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <algorithm>
#include <memory>

#include "canvas/guipanel.h"
#include "persist/function.h"

namespace
{

// Grid lines lie at every multiple of this many image pixels.
constexpr int kGridSpacing = 100;

// Calibration mark: a circle of this radius and a cross of this half-length; the label starts
// this far right of the point.
constexpr double kCalibRadius = 10.0;
constexpr double kCalibCross = 12.0;
constexpr double kCalibLabelOffset = 15.0;
constexpr int kCalibFontPoints = 12;

// Package markers are circles of this diameter; selected points get a square of this side.
constexpr double kMarkerSize = 8.0;
constexpr double kSelectionSize = 14.0;
constexpr int kPackagePenWidth = 2;

bool ValidPackage(int index, const std::vector<DataPackage>& packages)
{
    return index >= 0 && index < static_cast<int>(packages.size());
}

// The part of the canvas in view, in image pixels, grown by a margin that covers a shape's pen
// and its anti-aliased edge: a shape whose box lies outside changes no pixel in view.
class View
{
public:
    View(const wxRect2DDouble& view, double zoom)
        // Half the widest pen, plus two device pixels of anti-aliasing.
        : m_margin(kPackagePenWidth / 2.0 + 2.0 / zoom),
          m_left(view.m_x - m_margin), m_top(view.m_y - m_margin),
          m_right(view.m_x + view.m_width + m_margin), m_bottom(view.m_y + view.m_height + m_margin)
    {
    }
    // Whether the square of half-side r around (x, y) reaches into view.
    bool Near(const wxRealPoint& p, double r) const
    {
        return p.x + r >= m_left && p.x - r <= m_right && p.y + r >= m_top && p.y - r <= m_bottom;
    }
    bool Segment(const wxRealPoint& a, const wxRealPoint& b) const
    {
        return std::max(a.x, b.x) >= m_left && std::min(a.x, b.x) <= m_right && std::max(a.y, b.y) >= m_top &&
               std::min(a.y, b.y) <= m_bottom;
    }

private:
    double m_margin;
    double m_left, m_top, m_right, m_bottom;
};

void DrawPackage(wxGraphicsContext& gc, const DataPackage& package, const View& view)
{
    gc.SetPen(wxPen(package.groupColour, kPackagePenWidth, wxPENSTYLE_SOLID));
    gc.SetBrush(wxBrush(package.markerColour, wxBRUSHSTYLE_SOLID));
    const bool line = package.dataType == 0;
    const std::vector<wxRealPoint>& points = package.screenPoints;
    // Each segment goes over the markers at its ends and under the next marker.
    for (size_t j = 0; j < points.size(); ++j) {
        const wxRealPoint& p = points[j];
        if (view.Near(p, kMarkerSize / 2))
            gc.DrawEllipse(p.x - kMarkerSize / 2, p.y - kMarkerSize / 2, kMarkerSize, kMarkerSize);
        if (j > 0 && line && view.Segment(points[j - 1], p))
            gc.StrokeLine(points[j - 1].x, points[j - 1].y, p.x, p.y);
    }
    if (package.polygonType == 1 && points.size() >= 2 && line && view.Segment(points.front(), points.back()))
        gc.StrokeLine(points.front().x, points.front().y, points.back().x, points.back().y);
}

}  // namespace

wxString GUIPanel::CalibrationLabel(const wxRealPoint& real, int decimals)
{
    return "(" + FormatNumber(real.x, decimals) + "," + FormatNumber(real.y, decimals) + ")";
}

void GUIPanel::OnDraw(wxDC&)
{
    // The DC handed in is not drawn on: the canvas paints through a graphics context of its own,
    // anti-aliased.
    wxPaintDC dc(this);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    int sx = 0, sy = 0;
    CalcUnscrolledPosition(0, 0, &sx, &sy);
#ifndef __WXGTK3__
    // With GTK 3 both paint DCs of one paint share the toolkit's cairo context, so the origin
    // that the scrolled window set on the DC handed in (minus the scroll position) applies here
    // too. Other toolkits start a new paint DC at the window's origin: shift by the scroll
    // position before the zoom scale, so that image (x, y) lands at (x * zoom - sx, y * zoom - sy).
    gc->Translate(-sx, -sy);
#endif
    if (!m_fastPaint) {
        Draw(*gc, GetSize());
        return;
    }
    // What lies in view, in image pixels: the client area at the scroll position.
    const wxSize client = GetClientSize();
    DrawInView(*gc, GetSize(), wxRect2DDouble(sx / m_zoom, sy / m_zoom, client.x / m_zoom, client.y / m_zoom));
}

void GUIPanel::Draw(wxGraphicsContext& gc, const wxSize& windowSize) const
{
    const double everything = 1e300;
    DrawInView(gc, windowSize, wxRect2DDouble(-everything / 2, -everything / 2, everything, everything));
}

void GUIPanel::DrawInView(wxGraphicsContext& gc, const wxSize& windowSize, const wxRect2DDouble& inView) const
{
    const View view(inView, m_zoom);
    gc.Scale(m_zoom, m_zoom);

    // Background. The window size is taken as image pixels and so scaled with the rest; below
    // zoom 1 the window's own white background shows beyond it.
    gc.SetBrush(*wxWHITE_BRUSH);
    gc.SetPen(*wxWHITE_PEN);
    gc.DrawRectangle(0, 0, windowSize.x, windowSize.y);

    // Picture.
    const bool havePicture = m_bitmap.IsOk();
    const int bw = havePicture ? m_bitmap.GetWidth() : 0;
    const int bh = havePicture ? m_bitmap.GetHeight() : 0;
    if (havePicture) {
        // Only the part in view, with a few pixels around it that the scaling filter reads for
        // the pixels at the view's edges (more when zoomed out, where it averages 1 / zoom
        // pixels); the whole bitmap when that is all of it.
        const double margin = 2.0 + 2.0 / m_zoom;
        const int left = static_cast<int>(std::max(0.0, std::floor(inView.m_x - margin)));
        const int top = static_cast<int>(std::max(0.0, std::floor(inView.m_y - margin)));
        const int right = static_cast<int>(std::min<double>(bw, std::ceil(inView.m_x + inView.m_width + margin)));
        const int bottom = static_cast<int>(std::min<double>(bh, std::ceil(inView.m_y + inView.m_height + margin)));
        if (left == 0 && top == 0 && right == bw && bottom == bh)
            gc.DrawBitmap(m_bitmap, 0, 0, bw, bh);
        else if (left < right && top < bottom)
            gc.DrawBitmap(m_bitmap.GetSubBitmap(wxRect(left, top, right - left, bottom - top)), left, top,
                          right - left, bottom - top);
    }

    // Grid: mode 0 both families, 1 the vertical lines only, 2 the horizontal ones only, others
    // none. The extent compares the window size (device pixels) with the bitmap size (image
    // pixels) as they are, so that the grid covers both.
    if (m_gridMode >= 0 && m_gridMode <= 2) {
        gc.SetPen(*wxLIGHT_GREY_PEN);
        const int extent = std::max(std::max(windowSize.x, windowSize.y), std::max(bw, bh));
        const bool vertical = m_gridMode == 0 || m_gridMode == 1;
        const bool horizontal = m_gridMode == 0 || m_gridMode == 2;
        for (int t = 0; t < extent; t += kGridSpacing) {
            if (vertical)
                gc.StrokeLine(t, 0, t, extent);
            if (horizontal)
                gc.StrokeLine(0, t, extent, t);
        }
    }

    // Calibration marks with their real coordinates.
    gc.SetPen(*wxRED_PEN);
    gc.SetFont(
        wxFont(kCalibFontPoints, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString),
        *wxRED);
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (size_t i = 0; i < m_calibScreen.size(); ++i) {
        const wxRealPoint& p = m_calibScreen[i];
        gc.DrawEllipse(p.x - kCalibRadius, p.y - kCalibRadius, 2 * kCalibRadius, 2 * kCalibRadius);
        gc.StrokeLine(p.x - kCalibCross, p.y, p.x + kCalibCross, p.y);
        gc.StrokeLine(p.x, p.y - kCalibCross, p.x, p.y + kCalibCross);
        // The two lists are kept the same length; a mark without a real point gets no label.
        if (i < m_calibReal.size())
            gc.DrawText(CalibrationLabel(m_calibReal[i], m_decimals), p.x + kCalibLabelOffset, p.y);
    }

    // Packages: 0 the selected one (nothing more when none is), 1 all in list order, so later
    // ones lie over earlier ones, other values none.
    const bool haveSelected = ValidPackage(m_selectedPackage, m_packages);
    if (m_packageShown == 0) {
        if (!haveSelected)
            return;
        DrawPackage(gc, m_packages[m_selectedPackage], view);
    } else if (m_packageShown == 1) {
        for (const DataPackage& package : m_packages) DrawPackage(gc, package, view);
    }

    // The selected points of the selected package, whether its package is shown or not. Rows
    // the data grid reported that are no longer points are passed over.
    if (!haveSelected)
        return;
    const DataPackage& selected = m_packages[m_selectedPackage];
    gc.SetPen(wxPen(wxColour(255, 0, 0), kPackagePenWidth, wxPENSTYLE_SOLID));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (int k : selected.selectedRows) {
        if (k < 0 || k >= static_cast<int>(selected.screenPoints.size()))
            continue;
        const wxRealPoint& p = selected.screenPoints[k];
        if (view.Near(p, kSelectionSize / 2))
            gc.DrawRectangle(p.x - kSelectionSize / 2, p.y - kSelectionSize / 2, kSelectionSize, kSelectionSize);
    }
}
