// Calibration and conversion of image positions into real chart coordinates.
#include "canvas/guipanel.h"

#include <wx/msgdlg.h>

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

void GUIPanel::SetXAxisLog(bool logarithmic)
{
    m_doc->SetXAxisLog(logarithmic);
}

void GUIPanel::SetYAxisLog(bool logarithmic)
{
    m_doc->SetYAxisLog(logarithmic);
}
