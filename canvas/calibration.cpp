// Calibration and conversion of image positions into real chart coordinates.
#include "canvas/guipanel.h"

#include "app/tolvekdigitizerframe.h"
#include "canvas/conversion.h"

wxRealPoint GUIPanel::ScreenToReal(double x, double y) const
{
    // TODO(calibration): the two-point conversion.
    return wxRealPoint(x, y);
}

void GUIPanel::RecalculateRealPoints() {}
void GUIPanel::NewCalibration() {}
void GUIPanel::SetCalibrationRealPoint(int, double, double) {}
void GUIPanel::SetXAxisLog(bool) {}
void GUIPanel::SetYAxisLog(bool) {}
void GUIPanel::CalibrationPick() {}
