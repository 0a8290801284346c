// Calibration and conversion of image positions into real chart coordinates.
#include "canvas/guipanel.h"

#include <wx/msgdlg.h>

#include "core/numbers.h"
#include "gui/dialogs.h"

wxRealPoint GUIPanel::ScreenToReal(double x, double y) const
{
    return m_doc->ScreenToReal(x, y);
}

void GUIPanel::RecalculateRealPoints()
{
    m_doc->RecalculateRealPoints();
}

void GUIPanel::NewCalibration()
{
    // Cancelling the guide returns before anything is touched, so the pick mode, the document's
    // calibration and the cursor stay as they were.
    dlgCalibration guide(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxCAPTION | wxSTAY_ON_TOP);
    if (guide.ShowModal() != wxID_OK)
        return;
    m_pickMode = false;
    m_doc->BeginCalibration();
    SetCursor(*wxCROSS_CURSOR);
}

void GUIPanel::CalibrationPick(double x, double y)
{
    // The document stores and judges the pick; only the outcomes named here are reported, and any
    // other result passes without a message.
    switch (m_doc->CalibrationPick(x, y)) {
    case Document::CalibrationPickResult::Valid:
        wxMessageBox("Two selected calibration points are VALID. Please change the value of Real-X and Real-Y "
                     "in the table to get correct coordinate conversion.",
                     "TolvekDigitizer", wxOK | wxICON_INFORMATION);
        break;
    case Document::CalibrationPickResult::SameXOrY:
        wxMessageBox("The 2 calibration points have either same X or Y value. Please re-pick the second "
                     "coordinate.",
                     "TolvekDigitizer", wxOK | wxICON_INFORMATION);
        break;
    default:
        break;
    }
}

void GUIPanel::SetCalibrationRealPoint(int index, double realX, double realY)
{
    m_doc->SetCalibrationRealPoint(index, realX, realY);
}

// The fault goes back to the caller and no message is shown here, unlike in AskAxisValues, which
// reports faults itself.
CalibrationFault GUIPanel::SetXAxisLog(bool logarithmic)
{
    return m_doc->SetXAxisLog(logarithmic);
}

CalibrationFault GUIPanel::SetYAxisLog(bool logarithmic)
{
    return m_doc->SetYAxisLog(logarithmic);
}

CalibrationFault GUIPanel::SetXAxisScale(AxisScale scale)
{
    return m_doc->SetXAxisScale(scale);
}

CalibrationFault GUIPanel::SetYAxisScale(AxisScale scale)
{
    return m_doc->SetYAxisScale(scale);
}

void GUIPanel::SetAxesGrid(bool shown)
{
    m_doc->SetAxesGrid(shown);
}

void GUIPanel::NewAxisCalibration()
{
    dlgAxisCalibration guide(this);
    if (guide.ShowModal() != wxID_OK)
        return;
    m_pickMode = false;
    // The argument says whether three points are picked: entry 1 of the choice means three, any
    // other selection means four.
    m_doc->BeginAxisCalibration(guide.m_pointsChoice->GetSelection() == 1);
    SetCursor(*wxCROSS_CURSOR);
}

void GUIPanel::AxisCalibrationPick(double x, double y)
{
    // The picks before the last return quietly; the one that completes the set opens the value
    // dialog from within the click.
    if (m_doc->AxisCalibrationPick(x, y) == Document::AxisPickResult::AllPicked)
        AskAxisValues();
}

void GUIPanel::AskAxisValues()
{
    // Runs once all points are picked, since the rows below index the picks unchecked: three must
    // exist, or four when the origin is not shared.
    const CalibrationSettings& settings = m_doc->Settings();
    const std::vector<wxRealPoint>& picks = m_doc->AxisPicks();
    // With three picks, Y2 is picks[2]; with four, Y1 is picks[2] and Y2 is picks[3], so back()
    // gives Y2 either way.
    const bool three = m_doc->IsAxisThreePoints();
    // The clicks as rows X1, X2, Y1, Y2: with three points the origin stands for X1 and Y1.
    const wxRealPoint rows[4] = {picks[0], picks[1], three ? picks[0] : picks[2], picks.back()};
    // Rows, scales and values share one index, so each text is written and parsed on the scale of
    // its own axis.
    const AxisScale scales[4] = {settings.XScale(), settings.XScale(), settings.YScale(), settings.YScale()};
    // Created outside the loop, so that what was typed is still there when the dialog opens again
    // after an error.
    dlgAxisValues dialog(this);
    for (int row = 0; row < 4; ++row) {
        // The pick positions are rounded for display only; FinishAxisCalibration is given the
        // values, not these texts.
        dialog.m_valuesGrid->SetCellValue(row, 0, FormatNumber(rows[row].x, settings.decimals));
        dialog.m_valuesGrid->SetCellValue(row, 1, FormatNumber(rows[row].y, settings.decimals));
    }
    // The values of the calibration in force, when it is an axis calibration, as a start.
    if (settings.axisKind) {
        const double values[4] = {settings.axisPoints.valueX1, settings.axisPoints.valueX2,
                                  settings.axisPoints.valueY1, settings.axisPoints.valueY2};
        for (int row = 0; row < 4; ++row)
            dialog.m_valuesGrid->SetCellValue(row, 2, FormatAxisValue(values[row], scales[row], settings.decimals));
    }
    // Ends in one of three ways: cancelled, accepted, or restarted with new clicks. Anything else
    // shows the dialog again.
    while (true) {
        if (dialog.ShowModal() != wxID_OK) {
            m_doc->CancelAxisCalibration();
            return;
        }
        double values[4] = {0, 0, 0, 0};
        wxString unreadable;
        // Stops at the first row that fails to parse, so the message names one row at a time. If
        // X2 fails, Y1 and Y2 are left unparsed at 0, and the continue below keeps those zeros
        // from the document.
        for (int row = 0; row < 4 && unreadable.empty(); ++row)
            if (!ParseAxisValue(dialog.ValueText(row), scales[row], values[row]))
                unreadable = dialog.m_valuesGrid->GetRowLabelValue(row);
        if (!unreadable.empty()) {
            wxMessageBox("The value of " + unreadable + " is not a date. Type it as 2024-03-05, 2024-03-05 14:30 or "
                         "2024-03-05 14:30:15.250 (UTC).",
                         "Tolvek Digitizer", wxOK | wxICON_WARNING);
            continue;
        }
        const CalibrationFault fault = m_doc->FinishAxisCalibration(values[0], values[1], values[2], values[3]);
        if (fault == CalibrationFault::None)
            return;
        // No typed value can cure these three faults, so asking again would trap the user in the
        // dialog.
        if (fault == CalibrationFault::XSamePlace || fault == CalibrationFault::YSamePlace ||
            fault == CalibrationFault::AxesParallel) {
            // The clicks themselves are wrong: the calibration starts again.
            wxMessageBox(DescribeCalibrationFault(fault) + " The calibration starts again with the first point.",
                         "Tolvek Digitizer", wxOK | wxICON_WARNING);
            // Restarts with the same number of points; the last new click leads back here through
            // AxisCalibrationPick.
            m_doc->BeginAxisCalibration(three);
            return;
        }
        // The remaining faults leave the clicks in place, and the loop asks for the values again.
        wxMessageBox(DescribeCalibrationFault(fault), "Tolvek Digitizer", wxOK | wxICON_WARNING);
    }
}
