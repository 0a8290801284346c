// Calibration and conversion of image positions into real chart coordinates.
#include "canvas/guipanel.h"

#include <algorithm>

#include <wx/msgdlg.h>

#include "app/tolvekdigitizerframe.h"
#include "core/conversion.h"
#include "gui/dialogs.h"

wxRealPoint GUIPanel::ScreenToReal(double x, double y) const
{
    return ::ScreenToReal(x, y, m_calibScreen, m_calibReal, m_xLog, m_yLog);
}

void GUIPanel::RecalculateRealPoints()
{
    // While a new calibration waits for its picks the points get NaN; the valid second pick
    // recalculates them all.
    for (DataPackage& package : m_packages) {
        package.realPoints.resize(package.screenPoints.size());
        for (size_t j = 0; j < package.screenPoints.size(); ++j)
            package.realPoints[j] = ScreenToReal(package.screenPoints[j].x, package.screenPoints[j].y);
    }
    if (TolvekDigitizerFrame* frame = GetMainFrame())
        frame->ShowPackageData(m_selectedPackage);
}

void GUIPanel::NewCalibration()
{
    dlgCalibration guide(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxCAPTION | wxSTAY_ON_TOP);
    if (guide.ShowModal() != wxID_OK)
        return;
    // Nothing is redrawn here: the calibration grid shows the old points until the first pick.
    m_pickMode = false;
    m_calibrating = true;
    m_calibCount = 0;
    m_calibScreen.clear();
    m_calibReal.clear();
    SetCursor(*wxCROSS_CURSOR);
}

void GUIPanel::CalibrationPick()
{
    TolvekDigitizerFrame* frame = GetMainFrame();

    // Until the user types the real values, each point stands for its own image position.
    m_calibScreen.push_back(wxRealPoint(m_mouseX, m_mouseY));
    m_calibReal.push_back(wxRealPoint(m_mouseX, m_mouseY));
    if (frame)
        frame->RefreshCalibrationGrid();
    ++m_calibCount;
    Refresh();
    if (m_calibCount != 2)
        return;

    // Each axis needs two different image values, or its conversion would be flat.
    const bool valid = m_calibScreen[0].x != m_calibScreen[1].x && m_calibScreen[0].y != m_calibScreen[1].y;
    if (valid) {
        wxMessageBox("Two selected calibration points are VALID. Please change the value of Real-X and Real-Y "
                     "in the table to get correct coordinate conversion.",
                     "TolvekDigitizer", wxOK | wxICON_INFORMATION);
        m_calibrating = false;
        SetCursor(*wxSTANDARD_CURSOR);
        if (!m_packages.empty())
            RecalculateRealPoints();
    } else {
        wxMessageBox("The 2 calibration points have either same X or Y value. Please re-pick the second "
                     "coordinate.",
                     "TolvekDigitizer", wxOK | wxICON_INFORMATION);
        m_calibCount = 1;
        m_calibScreen.pop_back();
        m_calibReal.pop_back();
        if (frame)
            frame->RefreshCalibrationGrid();
        Refresh();
    }
}

void GUIPanel::SetCalibrationRealPoint(int index, double realX, double realY)
{
    if (index < 0 || index >= static_cast<int>(m_calibReal.size()))
        return;
    m_calibReal[index] = wxRealPoint(realX, realY);
    if (!m_packages.empty())
        RecalculateRealPoints();
    Refresh();
}

namespace {

// A logarithmic axis cannot pass through 0: the switch replaces an exact 0 by a small positive
// value. Only the points that exist are looked at (a new calibration may hold fewer than two).
void ReplaceZeros(std::vector<wxRealPoint>& real, double wxRealPoint::*axis)
{
    const size_t count = std::min<size_t>(real.size(), 2);
    for (size_t i = 0; i < count; ++i)
        if (real[i].*axis == 0)
            real[i].*axis = 0.0001;
}

} // namespace

void GUIPanel::SetXAxisLog(bool logarithmic)
{
    m_xLog = logarithmic;
    if (logarithmic)
        ReplaceZeros(m_calibReal, &wxRealPoint::x);
    if (!m_packages.empty())
        RecalculateRealPoints();
}

void GUIPanel::SetYAxisLog(bool logarithmic)
{
    m_yLog = logarithmic;
    if (logarithmic)
        ReplaceZeros(m_calibReal, &wxRealPoint::y);
    if (!m_packages.empty())
        RecalculateRealPoints();
}
