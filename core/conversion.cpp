/*
 * Interpolates along one axis, and converts a whole point by building a temporary Calibration for
 * each call.
 */
#include "core/conversion.h"

#include "core/calibration.h"

double Interpolate(double v, double s0, double s1, double r0, double r1)
{
    // Avoids the division by zero; only exact equality counts, so nearly equal positions still
    // extrapolate steeply.
    if (s1 == s0)
        return 0;
    return r0 + ((v - s0) / (s1 - s0)) * (r1 - r0);
}

wxRealPoint ScreenToReal(double x, double y, const std::vector<wxRealPoint>& screen,
                         const std::vector<wxRealPoint>& real, bool xLog, bool yLog)
{
    // The two-point kind of the one calibration type.
    return Calibration::TwoPoint(screen, real, xLog ? AxisScale::Logarithmic : AxisScale::Linear,
                                 yLog ? AxisScale::Logarithmic : AxisScale::Linear)
        .ToReal(x, y);
}
