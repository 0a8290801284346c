// The canvas paint: background, picture, grid, calibration marks, packages, selection.
//
// Everything is drawn in image pixels of the shown bitmap (the units of m_calibScreen and of the
// packages' screenPoints) and scaled by the zoom, pen widths, marker sizes and the label font
// included. Nothing is cached: every paint draws everything anew.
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

void DrawPackage(wxGraphicsContext& gc, const DataPackage& package)
{
    gc.SetPen(wxPen(package.groupColour, kPackagePenWidth, wxPENSTYLE_SOLID));
    gc.SetBrush(wxBrush(package.markerColour, wxBRUSHSTYLE_SOLID));
    const bool line = package.dataType == 0;
    const std::vector<wxRealPoint>& points = package.screenPoints;
    // Each segment goes over the markers at its ends and under the next marker.
    for (size_t j = 0; j < points.size(); ++j) {
        const wxRealPoint& p = points[j];
        gc.DrawEllipse(p.x - kMarkerSize / 2, p.y - kMarkerSize / 2, kMarkerSize, kMarkerSize);
        if (j > 0 && line)
            gc.StrokeLine(points[j - 1].x, points[j - 1].y, p.x, p.y);
    }
    if (package.polygonType == 1 && points.size() >= 2 && line)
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
#ifndef __WXGTK3__
    // With GTK 3 both paint DCs of one paint share the toolkit's cairo context, so the origin
    // that the scrolled window set on the DC handed in (minus the scroll position) applies here
    // too. Other toolkits start a new paint DC at the window's origin: shift by the scroll
    // position before the zoom scale, so that image (x, y) lands at (x * zoom - sx, y * zoom - sy).
    int sx = 0, sy = 0;
    CalcUnscrolledPosition(0, 0, &sx, &sy);
    gc->Translate(-sx, -sy);
#endif
    Draw(*gc, GetSize());
}

void GUIPanel::Draw(wxGraphicsContext& gc, const wxSize& windowSize) const
{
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
    if (havePicture)
        gc.DrawBitmap(m_bitmap, 0, 0, bw, bh);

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
        DrawPackage(gc, m_packages[m_selectedPackage]);
    } else if (m_packageShown == 1) {
        for (const DataPackage& package : m_packages) DrawPackage(gc, package);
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
        gc.DrawRectangle(p.x - kSelectionSize / 2, p.y - kSelectionSize / 2, kSelectionSize, kSelectionSize);
    }
}
