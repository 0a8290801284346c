// Mouse and keyboard: the pointer position, the left button and keys handed to the active tool
// (tool.h), nudging points, the magnifier, the wheel and the middle-button pan.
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

ToolMouse GUIPanel::MakeToolMouse(const wxMouseEvent& event) const
{
    ToolMouse mouse;
    mouse.window = event.GetPosition();
    mouse.image = WindowToImage(event.GetPosition());
    mouse.latest = wxRealPoint(m_mouseX, m_mouseY);
    mouse.shift = event.ShiftDown();
    mouse.control = event.ControlDown();
    mouse.leftDown = event.LeftIsDown();
    return mouse;
}

void GUIPanel::OnMotion(wxMouseEvent& event)
{
    if (event.GetPosition() != m_zoomAt)
        m_zoomAnchored = false;
    if (m_pan.Move(event.GetPosition()))
        Refresh();

    const wxRealPoint image = WindowToImage(event.GetPosition());
    m_mouseX = image.x;
    m_mouseY = image.y;
    const std::shared_ptr<CanvasTool> tool = m_tool;
    if (tool->OnMove(MakeToolMouse(event)))
        Refresh();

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
    const bool wanted =
        (m_magnifierOn || m_doc->IsCalibrating() || m_doc->IsAxisCalibrating() || m_tool->ShowsMagnifier()) &&
        m_mouseInside && IsShownOnScreen();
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
    CalcScrolledPosition(static_cast<int>((m_mouseX + 0.5) * m_zoom), static_cast<int>((m_mouseY + 0.5) * m_zoom), &sx,
                         &sy);
    m_magnifier->Follow(ClientToScreen(wxPoint(sx, sy)), bounds);
}

void GUIPanel::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    event.Skip();
    const std::shared_ptr<CanvasTool> tool = m_tool;
    m_pressedTool = tool;
    tool->OnLeftDown(MakeToolMouse(event));
    UpdateCapture();
}

void GUIPanel::OnLeftDClick(wxMouseEvent& event)
{
    SetFocus();
    event.Skip();
    const std::shared_ptr<CanvasTool> tool = m_tool;
    m_pressedTool = tool;
    tool->OnLeftDClick(MakeToolMouse(event));
    UpdateCapture();
}

void GUIPanel::OnLeftUp(wxMouseEvent& event)
{
    const std::shared_ptr<CanvasTool> tool = m_tool;
    // The release of a press that ended its tool (a double click closing a polygon) is not the
    // next tool's.
    const bool pressedOther = m_pressedTool && m_pressedTool != tool;
    m_pressedTool.reset();
    if (!pressedOther)
        tool->OnLeftUp(MakeToolMouse(event));
    UpdateCapture();
}

void GUIPanel::OnMiddleDown(wxMouseEvent& event)
{
    SetFocus();
    m_zoomAnchored = false;
    m_pan.Begin(event.GetPosition());
    UpdateCapture();
}

void GUIPanel::OnMiddleUp(wxMouseEvent&)
{
    m_pan.End();
    UpdateCapture();
}

void GUIPanel::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    m_pan.End();
    const std::shared_ptr<CanvasTool> tool = m_tool;
    tool->OnCaptureLost();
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
    // The tool first: an extraction tool gives itself up with Escape, a polygon closes with Enter.
    const std::shared_ptr<CanvasTool> tool = m_tool;
    if (tool->OnKey(event))
        return;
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
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        dx = -1;
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        dx = 1;
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        dy = -1;
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        dy = 1;
        break;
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
