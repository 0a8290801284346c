// Mouse handling: the pointer position, calibration and data picks, point selection and deletion.
#include "canvas/guipanel.h"

#include <algorithm>

#include "core/numbers.h"

wxBEGIN_EVENT_TABLE(GUIPanel, wxScrolled<wxWindow>)
    EVT_MOTION(GUIPanel::OnMotion)
    EVT_LEFT_UP(GUIPanel::OnLeftUp)
    EVT_SCROLLWIN_TOP(GUIPanel::OnScroll)
    EVT_SCROLLWIN_BOTTOM(GUIPanel::OnScroll)
    EVT_SCROLLWIN_LINEUP(GUIPanel::OnScroll)
    EVT_SCROLLWIN_LINEDOWN(GUIPanel::OnScroll)
    EVT_SCROLLWIN_PAGEUP(GUIPanel::OnScroll)
    EVT_SCROLLWIN_PAGEDOWN(GUIPanel::OnScroll)
    EVT_SCROLLWIN_THUMBTRACK(GUIPanel::OnScroll)
    EVT_SCROLLWIN_THUMBRELEASE(GUIPanel::OnScroll)
wxEND_EVENT_TABLE()

namespace {

// Pixels per scroll unit; every view operation sets this rate, so it is not read back.
const double kScrollRate = 50.0;

} // namespace

void GUIPanel::OnMotion(wxMouseEvent& event)
{
    // Window pixels to image pixels of the rotated picture at zoom 1.
    int viewX = 0, viewY = 0;
    GetViewStart(&viewX, &viewY);
    m_mouseX = event.GetX() / m_zoom + (kScrollRate * viewX) / m_zoom;
    m_mouseY = event.GetY() / m_zoom + (kScrollRate * viewY) / m_zoom;

    // The main window shows the position in its status bar.
    const int decimals = m_doc->Settings().decimals;
    wxCommandEvent moved(EVT_CANVAS_POSITION, GetId());
    moved.SetEventObject(this);
    wxString text = FormatNumber(m_mouseX, decimals) + "," + FormatNumber(m_mouseY, decimals);
    // With an axis calibration or a date axis the chart values follow, as the data grid shows
    // them: the picture position alone no longer tells them.
    const CalibrationSettings& settings = m_doc->Settings();
    if (settings.axisKind || settings.xDate || settings.yDate) {
        const wxRealPoint real = m_doc->ScreenToReal(m_mouseX, m_mouseY);
        text << "  (" << FormatAxisValue(real.x, settings.XScale(), decimals) << ", "
             << FormatAxisValue(real.y, settings.YScale(), decimals) << ")";
    }
    moved.SetString(text);
    ProcessWindowEvent(moved);
}

void GUIPanel::OnLeftUp(wxMouseEvent&)
{
    // Both picks use the position of the latest move, not the release's own coordinates.
    if (m_doc->IsCalibrating())
        CalibrationPick();
    else if (m_doc->IsAxisCalibrating())
        AxisCalibrationPick();

    if (m_pickMode)
        m_doc->PickPoint(m_mouseX, m_mouseY);
}

void GUIPanel::OnScroll(wxScrollWinEvent& event)
{
    // Paint what the scroll uncovered at once instead of waiting for the next idle time.
    Update();
    // The scrolling itself is done by the scrolled window's own handler of the same event,
    // which runs only when this handler lets the event go on.
    event.Skip();
}

void GUIPanel::SetPickMode(bool on)
{
    m_pickMode = on;
    SetCursor(on || m_doc->IsCalibrating() || m_doc->IsAxisCalibrating() ? *wxCROSS_CURSOR : *wxSTANDARD_CURSOR);
}

void GUIPanel::SetSelectedPoints(int index, const std::vector<int>& rows)
{
    m_doc->SetSelectedPoints(index, rows);
}

int GUIPanel::GetLastSelectedPoint() const
{
    return m_doc->LastSelectedPoint();
}

void GUIPanel::DeleteSelectedPoints()
{
    m_doc->DeleteSelectedPoints();
}
