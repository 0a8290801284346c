// The calibration's tool, active while the document waits for calibration picks: each click is
// handed to the document, and the main window hears of the outcome (it tells the user, or asks
// for the values of the axis clicks). With Pick chosen meanwhile, the click also adds a data
// point, converted by the calibration as far as it goes.
#include "canvas/guipanel.h"
#include "canvas/tool.h"

wxDEFINE_EVENT(EVT_CANVAS_CALIBRATION_PICK, wxCommandEvent);
wxDEFINE_EVENT(EVT_CANVAS_AXIS_PICKS_DONE, wxCommandEvent);

namespace {

class CalibrationTool : public CanvasTool
{
public:
    CalibrationTool(GUIPanel& canvas, bool axis) : CanvasTool(canvas), m_axis(axis) { }
    ToolKind Kind() const override { return m_axis ? ToolKind::AxisCalibrate : ToolKind::Calibrate; }
    // A point is hard to hit exactly without it.
    bool ShowsMagnifier() const override { return true; }

    void OnLeftUp(const ToolMouse& mouse) override
    {
        if (!m_canvas.IsOnPicture(mouse.latest.x, mouse.latest.y))
            return;
        const wxRealPoint at = ClickPosition(mouse);
        // The last pick ends the calibration and with it this tool: what follows reads nothing
        // of the canvas's tool state.
        const bool alsoPick = m_canvas.IsPickMode();
        Document& doc = m_canvas.Doc();
        if (!m_axis) {
            const Document::CalibrationPickResult result = doc.CalibrationPick(at.x, at.y);
            wxCommandEvent picked(EVT_CANVAS_CALIBRATION_PICK, m_canvas.GetId());
            picked.SetEventObject(&m_canvas);
            picked.SetInt(static_cast<int>(result));
            m_canvas.ProcessWindowEvent(picked);
        } else if (doc.AxisCalibrationPick(at.x, at.y) == Document::AxisPickResult::AllPicked) {
            wxCommandEvent done(EVT_CANVAS_AXIS_PICKS_DONE, m_canvas.GetId());
            done.SetEventObject(&m_canvas);
            m_canvas.ProcessWindowEvent(done);
        }
        if (alsoPick)
            doc.PickPoint(at.x, at.y);
    }

private:
    const bool m_axis;
};

} // namespace

std::unique_ptr<CanvasTool> MakeCalibrationTool(GUIPanel& canvas, bool axis)
{
    return std::make_unique<CalibrationTool>(canvas, axis);
}
