// The overlay over the picture: the axes grid (lines at round values of the calibrated axes,
// drawn through the calibration) and the marks of the axis calibration, its points with their
// values, or the clicks of one being made.
#include "canvas/guipanel.h"

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "core/axesgrid.h"
#include "core/numbers.h"

namespace {

const wxColour kGridColour(30, 90, 230, 170);
const wxColour kAxisMarkColour(200, 0, 160);
const double kMarkRadius = 6;
const double kLabelGap = 3;

const char* const kPointNames[4] = {"X1", "X2", "Y1", "Y2"};

void DrawMark(wxGraphicsContext& gc, const wxRealPoint& p, const wxString& label)
{
    gc.DrawEllipse(p.x - kMarkRadius, p.y - kMarkRadius, 2 * kMarkRadius, 2 * kMarkRadius);
    gc.StrokeLine(p.x - kMarkRadius - 3, p.y, p.x + kMarkRadius + 3, p.y);
    gc.StrokeLine(p.x, p.y - kMarkRadius - 3, p.x, p.y + kMarkRadius + 3);
    gc.DrawText(label, p.x + kMarkRadius + kLabelGap, p.y + kLabelGap);
}

} // namespace

bool GUIPanel::HasAxesOverlay() const
{
    const CalibrationSettings& s = m_doc->Settings();
    return (s.axesGrid && m_bitmap.IsOk()) || s.axisKind || m_doc->IsAxisCalibrating();
}

void GUIPanel::DrawAxesOverlay(wxGraphicsContext& gc) const
{
    if (!HasAxesOverlay())
        return;
    const CalibrationSettings& s = m_doc->Settings();
    // Positions name the middle of their pixel, as the packages' points do (scene::Drawn); the
    // lines lie there exactly, without the half pixel the context adds for thin pens.
    gc.PushState();
    gc.Translate(0.5, 0.5);
    const bool offset = gc.OffsetEnabled();
    gc.DisableOffset();
    struct PopState {
        wxGraphicsContext& gc;
        bool offset;
        ~PopState()
        {
            gc.PopState();
            gc.EnableOffset(offset);
        }
    } popState{gc, offset};
    const wxFont font(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString);

    if (s.axesGrid && m_bitmap.IsOk()) {
        const std::vector<AxesGridLine> lines =
            AxesGridLines(s.MakeCalibration(), m_bitmap.GetWidth(), m_bitmap.GetHeight());
        gc.SetPen(wxPen(kGridColour, 1));
        gc.SetFont(font, kGridColour);
        for (const AxesGridLine& line : lines) {
            gc.StrokeLine(line.from.x, line.from.y, line.to.x, line.to.y);
            // The value at the line's end nearest the bottom (X lines) or the left (Y lines),
            // moved inside the picture.
            const wxRealPoint& end = line.xLine ? (line.from.y > line.to.y ? line.from : line.to)
                                                : (line.from.x < line.to.x ? line.from : line.to);
            double w = 0, h = 0;
            gc.GetTextExtent(line.label, &w, &h);
            const double x = line.xLine ? std::min(std::max(end.x + kLabelGap, 0.0), m_bitmap.GetWidth() - w)
                                        : std::max(end.x + kLabelGap, 0.0);
            const double y = line.xLine ? std::min(end.y, double(m_bitmap.GetHeight())) - h - kLabelGap
                                        : std::min(std::max(end.y - h - 1, 0.0), m_bitmap.GetHeight() - h);
            gc.DrawText(line.label, x, y);
        }
    }

    gc.SetPen(wxPen(kAxisMarkColour, 2));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.SetFont(font.Bold(), kAxisMarkColour);
    if (m_doc->IsAxisCalibrating()) {
        // The clicks so far, named by what they stand for.
        const std::vector<wxRealPoint>& picks = m_doc->AxisPicks();
        const bool three = m_doc->IsAxisThreePoints();
        for (size_t i = 0; i < picks.size(); ++i) {
            const wxString name = three ? (i == 0   ? wxString("Origin")
                                           : i == 1 ? wxString("X2")
                                                    : wxString("Y2"))
                                        : wxString(kPointNames[i]);
            DrawMark(gc, picks[i], name);
        }
        return;
    }
    if (!s.axisKind)
        return;
    const AxisPoints& a = s.axisPoints;
    const wxRealPoint points[4] = {a.x1, a.x2, a.y1, a.y2};
    const double values[4] = {a.valueX1, a.valueX2, a.valueY1, a.valueY2};
    for (int i = 0; i < 4; ++i) {
        if (a.threePoints && i == 2)
            continue;
        const AxisScale scale = i < 2 ? s.XScale() : s.YScale();
        wxString label = wxString(kPointNames[i]) + " = " + FormatAxisValue(values[i], scale, s.decimals);
        if (a.threePoints && i == 0)
            label = "Origin: X1 = " + FormatAxisValue(values[0], s.XScale(), s.decimals) +
                    ", Y1 = " + FormatAxisValue(values[2], s.YScale(), s.decimals);
        DrawMark(gc, points[i], label);
    }
}
