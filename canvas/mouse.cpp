// Mouse and keyboard: the pointer position, calibration and data picks (snapped to the feature
// under the mouse), dragging and nudging points, point selection and deletion, the wheel and the
// middle-button pan.
#include "canvas/guipanel.h"
#include "canvas/magnifier.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "core/snap.h"

wxBEGIN_EVENT_TABLE(GUIPanel, wxScrolled<wxWindow>)
    EVT_MOTION(GUIPanel::OnMotion)
    EVT_LEAVE_WINDOW(GUIPanel::OnLeaveWindow)
    EVT_LEFT_DOWN(GUIPanel::OnLeftDown)
    EVT_LEFT_UP(GUIPanel::OnLeftUp)
    EVT_LEFT_DCLICK(GUIPanel::OnLeftDClick)
    EVT_MIDDLE_DOWN(GUIPanel::OnMiddleDown)
    EVT_MIDDLE_UP(GUIPanel::OnMiddleUp)
    EVT_MOUSEWHEEL(GUIPanel::OnWheel)
    EVT_KEY_DOWN(GUIPanel::OnKeyDown)
    EVT_MOUSE_CAPTURE_LOST(GUIPanel::OnCaptureLost)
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

// A press within this many image pixels of a point takes it (the marker's radius), or within a
// few window pixels where the marker is drawn smaller than that.
constexpr double kMarkerRadius = 4.0;
constexpr double kGrabPixels = 4.0;
// A press on a point becomes a drag once the mouse moved this many window pixels.
constexpr int kDragThreshold = 2;
// Window pixels that one notch of the wheel scrolls.
constexpr int kWheelPixels = 40;
// The arrow keys move points by this many image pixels; Shift by ten, Ctrl by a tenth.
constexpr double kNudge = 1.0;

} // namespace

wxRealPoint GUIPanel::WindowToImage(const wxPoint& window) const
{
    int sx = 0, sy = 0;
    CalcUnscrolledPosition(window.x, window.y, &sx, &sy);
    return wxRealPoint((sx + 0.5) / m_zoom - 0.5, (sy + 0.5) / m_zoom - 0.5);
}

bool GUIPanel::IsOnPicture(double x, double y) const
{
    if (!m_bitmap.IsOk())
        return true;
    // Pixel i covers the positions [i - 0.5, i + 0.5).
    return x >= -0.5 && y >= -0.5 && x < m_bitmap.GetWidth() - 0.5 && y < m_bitmap.GetHeight() - 0.5;
}

wxRealPoint GUIPanel::SnapPosition(double x, double y) const
{
    if (!m_bitmap.IsOk())
        return wxRealPoint(x, y);
    // Only the pixels the snap reads are taken from the shown bitmap.
    const wxRect window = snap::Window(x, y).Intersect(wxRect(0, 0, m_bitmap.GetWidth(), m_bitmap.GetHeight()));
    if (window.IsEmpty())
        return wxRealPoint(x, y);
    const wxImage piece = m_bitmap.GetSubBitmap(window).ConvertToImage();
    return snap::ToFeature(piece, window.GetPosition(), x, y).position;
}

void GUIPanel::OnMotion(wxMouseEvent& event)
{
    if (event.GetPosition() != m_zoomAt)
        m_zoomAnchored = false;
    if (m_panning) {
        const wxPoint now = ClientToScreen(event.GetPosition());
        int sx = 0, sy = 0;
        CalcUnscrolledPosition(0, 0, &sx, &sy);
        Scroll(sx - (now.x - m_panFrom.x), sy - (now.y - m_panFrom.y));
        m_panFrom = now;
        Refresh();
    }

    const wxRealPoint image = WindowToImage(event.GetPosition());
    m_mouseX = image.x;
    m_mouseY = image.y;
    // A box or polygon being drawn follows the mouse.
    if (!m_regionDraft.empty())
        Refresh();

    if (m_dragRow >= 0 && event.LeftIsDown()) {
        const wxPoint d = event.GetPosition() - m_pressAt;
        if (m_dragMoved || std::max(std::abs(d.x), std::abs(d.y)) >= kDragThreshold) {
            if (!m_dragMoved) {
                // The dragged point becomes the selection, unless it is among them already: the
                // grid shows its row, and the arrow keys move it afterwards.
                const DataPackage* package = m_doc->Package(m_doc->SelectedPackage());
                if (package && std::find(package->selectedRows.begin(), package->selectedRows.end(), m_dragRow) ==
                                   package->selectedRows.end())
                    m_doc->SetSelectedPoints(m_doc->SelectedPackage(), {m_dragRow});
            }
            m_dragMoved = true;
            // The point follows the mouse; the grid shows its real coordinates as it goes.
            m_doc->DragPoint(m_dragRow, m_mouseX, m_mouseY);
        }
    }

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
    m_mouseInside = true;
    UpdateMagnifier();
}

void GUIPanel::OnLeaveWindow(wxMouseEvent& event)
{
    event.Skip();
    // The toolkit also says the mouse left when a window (the magnifier itself) appears or a
    // grab starts; only a mouse outside the canvas has left it.
    if (GetScreenRect().Contains(wxGetMousePosition()))
        return;
    m_mouseInside = false;
    UpdateMagnifier();
}

void GUIPanel::SetMagnifier(bool on)
{
    m_magnifierOn = on;
    UpdateMagnifier();
}

void GUIPanel::SetMagnifierFactor(int factor)
{
    if (!m_magnifier)
        m_magnifier = new Magnifier(this);
    m_magnifier->SetFactor(factor);
}

int GUIPanel::GetMagnifierFactor() const
{
    return m_magnifier ? m_magnifier->Factor() : 4;
}

bool GUIPanel::IsMagnifierShown() const
{
    return m_magnifier && m_magnifier->IsShown();
}

void GUIPanel::UpdateMagnifier()
{
    // It also shows while a colour is being picked for the extraction, a pixel of a thin line being
    // hard to hit without it.
    const bool wanted = (m_magnifierOn || m_doc->IsCalibrating() || m_doc->IsAxisCalibrating() ||
                         m_extractionTool == ExtractionTool::PickColour) &&
                        m_mouseInside &&
                        IsShownOnScreen();
    if (!wanted) {
        if (m_magnifier && m_magnifier->IsShown())
            m_magnifier->Hide();
        return;
    }
    if (!m_magnifier)
        m_magnifier = new Magnifier(this);
    // Beside the mouse, inside the main window's client area.
    wxWindow* top = wxGetTopLevelParent(this);
    const wxRect bounds(top->ClientToScreen(wxPoint(0, 0)), top->GetClientSize());
    int sx = 0, sy = 0;
    CalcScrolledPosition(static_cast<int>((m_mouseX + 0.5) * m_zoom), static_cast<int>((m_mouseY + 0.5) * m_zoom), &sx, &sy);
    m_magnifier->Follow(ClientToScreen(wxPoint(sx, sy)), bounds);
}

void GUIPanel::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    event.Skip();
    if (ExtractionLeftDown(WindowToImage(event.GetPosition())))
        return;
    if (m_pickMode || m_doc->IsCalibrating() || m_doc->Settings().packageShown == ShowNone)
        return;
    const wxRealPoint image = WindowToImage(event.GetPosition());
    const int row = m_doc->PointAt(image.x, image.y, std::max(kMarkerRadius, kGrabPixels / m_zoom));
    if (row < 0)
        return;
    m_dragRow = row;
    m_dragMoved = false;
    m_pressAt = event.GetPosition();
    m_doc->EndEditRun();
    if (!HasCapture())
        CaptureMouse();
}

void GUIPanel::OnLeftUp(wxMouseEvent& event)
{
    // The extraction's tools take the position of the latest move, as the picks do.
    if (ExtractionLeftUp(wxRealPoint(m_mouseX, m_mouseY)))
        return;
    if (m_dragRow >= 0) {
        const int row = m_dragRow;
        const bool moved = m_dragMoved;
        EndDrag();
        if (moved) {
            // The drop snaps as a pick does.
            const wxRealPoint at = event.ShiftDown() || !m_snapToFeature ? wxRealPoint(m_mouseX, m_mouseY)
                                                                           : SnapPosition(m_mouseX, m_mouseY);
            m_doc->DragPoint(row, at.x, at.y);
            m_doc->EndEditRun();
            return;
        }
        // A click on a point selects it alone; with Ctrl it joins the selection.
        std::vector<int> rows;
        if (event.ControlDown())
            if (const DataPackage* package = m_doc->Package(m_doc->SelectedPackage()))
                rows = package->selectedRows;
        if (std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
        m_doc->SetSelectedPoints(m_doc->SelectedPackage(), rows);
        return;
    }

    // Both picks use the position of the latest move, not the release's own coordinates. A pick
    // in the margin beside or below the picture adds nothing.
    if (!m_doc->IsCalibrating() && !m_doc->IsAxisCalibrating() && !m_pickMode)
        return;
    if (!IsOnPicture(m_mouseX, m_mouseY))
        return;
    const wxRealPoint at = event.ShiftDown() || !m_snapToFeature ? wxRealPoint(m_mouseX, m_mouseY)
                                                                   : SnapPosition(m_mouseX, m_mouseY);
    if (m_doc->IsCalibrating())
        CalibrationPick(at.x, at.y);
    else if (m_doc->IsAxisCalibrating())
        AxisCalibrationPick(at.x, at.y);

    if (m_pickMode)
        m_doc->PickPoint(at.x, at.y);
}

void GUIPanel::EndDrag()
{
    m_dragRow = -1;
    m_dragMoved = false;
    if (HasCapture() && !m_panning)
        ReleaseMouse();
}

void GUIPanel::OnMiddleDown(wxMouseEvent& event)
{
    SetFocus();
    m_zoomAnchored = false;
    m_panning = true;
    m_panFrom = ClientToScreen(event.GetPosition());
    if (!HasCapture())
        CaptureMouse();
}

void GUIPanel::OnMiddleUp(wxMouseEvent&)
{
    m_panning = false;
    if (HasCapture() && m_dragRow < 0)
        ReleaseMouse();
}

void GUIPanel::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    if (m_boxDragging) {
        m_boxDragging = false;
        m_regionDraft.clear();
        Refresh();
    }
    m_panning = false;
    if (m_dragRow >= 0)
        m_doc->EndEditRun();
    m_dragRow = -1;
    m_dragMoved = false;
}

void GUIPanel::OnWheel(wxMouseEvent& event)
{
    const int rotation = event.GetWheelRotation();
    if (rotation == 0)
        return;
    const int notches = rotation > 0 ? 1 : -1;
    if (event.ControlDown()) {
        ZoomAt(notches, event.GetPosition());
        return;
    }
    m_zoomAnchored = false;
    int sx = 0, sy = 0;
    CalcUnscrolledPosition(0, 0, &sx, &sy);
    if (event.ShiftDown() || event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) {
        // A horizontal wheel turned right (positive) scrolls right; Shift + the vertical wheel
        // turned up scrolls left, as the vertical one scrolls up.
        const int direction = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL ? notches : -notches;
        Scroll(std::max(0, sx + direction * kWheelPixels), sy);
    } else {
        Scroll(sx, std::max(0, sy - notches * kWheelPixels));
    }
    Refresh();
}

void GUIPanel::OnKeyDown(wxKeyEvent& event)
{
    // While an extraction tool is on, Escape gives it up and Enter closes the polygon drawn.
    if (m_extractionTool != ExtractionTool::None && event.GetModifiers() == wxMOD_NONE) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            EndExtractionTool();
            return;
        }
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
            CloseRegionDraft();
            return;
        }
    }
    if ((event.GetKeyCode() == 'M' || event.GetKeyCode() == 'm') && event.GetModifiers() == wxMOD_NONE) {
        SetMagnifier(!m_magnifierOn);
        wxCommandEvent toggled(EVT_CANVAS_MAGNIFIER, GetId());
        toggled.SetEventObject(this);
        toggled.SetInt(m_magnifierOn);
        ProcessWindowEvent(toggled);
        return;
    }
    double dx = 0, dy = 0;
    switch (event.GetKeyCode()) {
    case WXK_LEFT: case WXK_NUMPAD_LEFT: dx = -1; break;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: dx = 1; break;
    case WXK_UP: case WXK_NUMPAD_UP: dy = -1; break;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: dy = 1; break;
    default:
        event.Skip();
        return;
    }
    const double step = event.ShiftDown() ? 10 * kNudge : event.ControlDown() ? kNudge / 10 : kNudge;
    // Without selected points the arrows scroll as they always did.
    if (!m_doc->MoveSelectedPoints(dx * step, dy * step))
        event.Skip();
}

void GUIPanel::OnScroll(wxScrollWinEvent& event)
{
    m_zoomAnchored = false;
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
