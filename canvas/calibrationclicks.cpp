// The calibration's clicks: each is handed to the document, and the main window hears of the
// outcome (it tells the user, or asks for the values of the axis clicks).
#include "canvas/guipanel.h"

void GUIPanel::CalibrationPick(double x, double y)
{
    const Document::CalibrationPickResult result = m_doc->CalibrationPick(x, y);
    wxCommandEvent picked(EVT_CANVAS_CALIBRATION_PICK, GetId());
    picked.SetEventObject(this);
    picked.SetInt(static_cast<int>(result));
    ProcessWindowEvent(picked);
}

void GUIPanel::AxisCalibrationPick(double x, double y)
{
    if (m_doc->AxisCalibrationPick(x, y) != Document::AxisPickResult::AllPicked)
        return;
    wxCommandEvent done(EVT_CANVAS_AXIS_PICKS_DONE, GetId());
    done.SetEventObject(this);
    ProcessWindowEvent(done);
}
