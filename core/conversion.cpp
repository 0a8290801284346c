#include "core/conversion.h"

#include <cmath>
#include <limits>

double Interpolate(double v, double s0, double s1, double r0, double r1)
{
    if (s1 == s0)
        return 0;
    return r0 + ((v - s0) / (s1 - s0)) * (r1 - r0);
}

namespace {

// One axis: linear, or linear in log10 of the real values and raised back to a power of ten.
// A real calibration value of 0 or below on a logarithmic axis gives -inf or NaN results; the
// program lets them through as they are.
double ConvertAxis(double v, double s0, double s1, double r0, double r1, bool logarithmic)
{
    if (logarithmic)
        return std::pow(10.0, Interpolate(v, s0, s1, std::log10(r0), std::log10(r1)));
    return Interpolate(v, s0, s1, r0, r1);
}

} // namespace

wxRealPoint ScreenToReal(double x, double y, const std::vector<wxRealPoint>& screen,
                         const std::vector<wxRealPoint>& real, bool xLog, bool yLog)
{
    if (screen.size() < 2 || real.size() < 2) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return wxRealPoint(nan, nan);
    }
    const wxRealPoint& s0 = screen[0];
    const wxRealPoint& s1 = screen[1];
    const wxRealPoint& r0 = real[0];
    const wxRealPoint& r1 = real[1];
    return wxRealPoint(ConvertAxis(x, s0.x, s1.x, r0.x, r1.x, xLog), ConvertAxis(y, s0.y, s1.y, r0.y, r1.y, yLog));
}
