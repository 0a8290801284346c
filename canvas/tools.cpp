// What every tool shares, the tool made for a kind, and the middle-button pan.
#include "canvas/tool.h"
#include "canvas/guipanel.h"

// Builds the tool for a kind through one of four factory functions and hands ownership to the
// caller. It also supplies the defaults tools inherit, and a pan that works by increments: Begin
// records a screen position, and each Move scrolls by the distance from the last one.
std::unique_ptr<CanvasTool> MakeSelectTool(GUIPanel& canvas);
std::unique_ptr<CanvasTool> MakePickTool(GUIPanel& canvas);
std::unique_ptr<CanvasTool> MakeCalibrationTool(GUIPanel& canvas, bool axis);
std::unique_ptr<CanvasTool> MakeRegionTool(ToolKind kind, GUIPanel& canvas);

const std::vector<wxRealPoint>& CanvasTool::Draft() const
{
    // Static because a reference is returned: it must outlive the call.
    static const std::vector<wxRealPoint> none;
    return none;
}

wxRealPoint CanvasTool::ClickPosition(const ToolMouse& mouse) const
{
    return mouse.shift || !m_canvas.IsSnapToFeature() ? mouse.latest
                                                      : m_canvas.SnapPosition(mouse.latest.x, mouse.latest.y);
}

std::unique_ptr<CanvasTool> MakeTool(ToolKind kind, GUIPanel& canvas)
{
    switch (kind) {
    case ToolKind::Select:
        return MakeSelectTool(canvas);
    case ToolKind::Pick:
        return MakePickTool(canvas);
    case ToolKind::Calibrate:
    case ToolKind::AxisCalibrate:
        return MakeCalibrationTool(canvas, kind == ToolKind::AxisCalibrate);
    case ToolKind::PickColour:
    case ToolKind::Box:
    case ToolKind::Polygon:
    case ToolKind::LeaveOutBox:
    case ToolKind::LeaveOutPolygon:
        return MakeRegionTool(kind, canvas);
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return MakeSelectTool(canvas);
}

void PanTool::Begin(const wxPoint& window)
{
    m_active = true;
    m_from = m_canvas.ClientToScreen(window);
}

bool PanTool::Move(const wxPoint& window)
{
    if (!m_active)
        return false;
    // Screen pixels: the canvas scrolls under the mouse, so its own coordinates would drift.
    const wxPoint now = m_canvas.ClientToScreen(window);
    int sx = 0, sy = 0;
    m_canvas.CalcUnscrolledPosition(0, 0, &sx, &sy);
    // The view moves against the mouse, so the image follows it: at 100, a move 10 right scrolls
    // to 90.
    m_canvas.Scroll(sx - (now.x - m_from.x), sy - (now.y - m_from.y));
    // Without this, the next move would count this distance again.
    m_from = now;
    return true;
}
