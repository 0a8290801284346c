// The canvas's tools: what the left button and the keys mean on the canvas. One tool is active at
// a time (GUIPanel::ActiveTool); it takes the mouse and the keys before the canvas's own handling
// (wheel, arrows, M) and draws its own overlay over everything else. A pan with the middle button
// works under every tool (PanTool, held by the canvas while the button is down).
#pragma once

#include <memory>
#include <vector>

#include <wx/cursor.h>
#include <wx/gdicmn.h>

class GUIPanel;
class wxGraphicsContext;
class wxKeyEvent;

enum class ToolKind : int {
    Select = 0,    // a press on a point of the selected package drags it; a click selects
    Pick,          // a click adds a data point (Pick Mode)
    Calibrate,     // a click is a pick of the two-point calibration waiting for it
    AxisCalibrate, // a click is one of the axis calibration's points
    PickColour,    // the colour of the pixel clicked becomes the colour the extraction looks for
    Box,           // a box dragged from corner to corner is a region to look in
    Polygon,       // a polygon clicked corner by corner (double click or Enter closes it)
    LeaveOutBox,   // the same, for parts to leave out
    LeaveOutPolygon,
};

// Whether kind is one of the Extract Automatically panel's tools, which end by themselves.
inline bool IsExtractionTool(ToolKind kind)
{
    return kind >= ToolKind::PickColour;
}

// A mouse event as the tools see it.
struct ToolMouse {
    wxPoint window;     // window pixels of the event itself
    wxRealPoint image;  // the image position there
    wxRealPoint latest; // the image position of the latest move, which picks and releases use
    bool shift = false;
    bool control = false;
    bool leftDown = false;
};

class CanvasTool
{
public:
    explicit CanvasTool(GUIPanel& canvas) : m_canvas(canvas) { }
    virtual ~CanvasTool() = default;
    CanvasTool(const CanvasTool&) = delete;
    CanvasTool& operator=(const CanvasTool&) = delete;

    virtual ToolKind Kind() const = 0;
    virtual void OnLeftDown(const ToolMouse&) { }
    virtual void OnLeftUp(const ToolMouse&) { }
    // Elsewhere than in a polygon a double click is a press as any other.
    virtual void OnLeftDClick(const ToolMouse& mouse) { OnLeftDown(mouse); }
    // True when the overlay follows the mouse and the canvas must be painted again.
    virtual bool OnMove(const ToolMouse&) { return false; }
    // True when the tool took the key.
    virtual bool OnKey(const wxKeyEvent&) { return false; }
    virtual void OnCaptureLost() { }
    // Whether the tool needs the mouse captured (a drag under way).
    virtual bool HoldsMouse() const { return false; }
    // Its drawing over everything, on a context scaled by zoom (image pixels).
    virtual bool HasOverlay() const { return false; }
    virtual void DrawOverlay(wxGraphicsContext&, double /*zoom*/) const { }
    virtual const wxCursor& Cursor() const { return *wxCROSS_CURSOR; }
    // Whether the magnifier shows while the tool is active, whatever its own choice.
    virtual bool ShowsMagnifier() const { return false; }
    // The corners of the region being drawn (image positions), empty when none is.
    virtual const std::vector<wxRealPoint>& Draft() const;

protected:
    // Where a click given at the latest move's position lands: on the feature under it when Snap
    // to Feature is on, as it is with Shift held.
    wxRealPoint ClickPosition(const ToolMouse& mouse) const;

    GUIPanel& m_canvas;
};

std::unique_ptr<CanvasTool> MakeTool(ToolKind kind, GUIPanel& canvas);

// The middle-button pan: the view follows the mouse while the button is down.
class PanTool
{
public:
    explicit PanTool(GUIPanel& canvas) : m_canvas(canvas) { }
    void Begin(const wxPoint& window);
    // Scrolls by the mouse's move since the last one; false when no pan is under way.
    bool Move(const wxPoint& window);
    void End() { m_active = false; }
    bool Active() const { return m_active; }

private:
    GUIPanel& m_canvas;
    bool m_active = false;
    wxPoint m_from; // screen pixels
};
